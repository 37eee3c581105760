#pragma once

#include "engine/base/Log.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

// The named child of parent (one level down) as a T; null when there is none of that type, with a log
// line unless the parent itself is missing (already reported where it went missing). Menus go on
// without the widget.
template <class T> T* findWidget(rr::Node* parent, const char* name) {
    if (!parent) {
        return nullptr;
    }
    T* widget = dynamic_cast<T*>(parent->getChildByName(name));
    if (!widget) {
        rr::Log::warning("menus", "widget \"%s\" missing in \"%s\"", name, parent->getName().c_str());
    }
    return widget;
}

// A key formed from a printf pattern with one number: ("map%d", 2) gives "map2".
std::string keyWithNumber(const char* format, int number);
// The display text of a language key.
std::string localized(const std::string& key);
// The keys that act as the back key on the menus: back (also escape), backspace and return.
bool isMenuBackKey(rr::KeyCode code);
// The click of every menu button.
void playButtonSound();

namespace rr {
class Scene;
template <class T> class RefPtr;
} // namespace rr

// Dialog types the menus open (the dialog overlay's own numbering).
constexpr int kNotEnoughCoinsDialog = 1;
constexpr int kUnlockMapDialog = 2;
constexpr int kUnlockCarDialog = 3;

// Going on from a selector's current page: for an unlocked item (element 0 of its record is exactly 1)
// the running scene is replaced by nextScene(); otherwise the unlock dialog of unlockDialogType opens
// over `layer`, or the not-enough-coins dialog when the price (element priceIndex) exceeds the coins held.
void goOnOrOfferUnlock(rr::Node* layer, const std::string& recordKey, size_t priceIndex, int unlockDialogType,
                       const std::function<rr::RefPtr<rr::Scene>()>& nextScene);
