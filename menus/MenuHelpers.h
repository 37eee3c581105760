#pragma once

#include "engine/base/Log.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Node.h"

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
