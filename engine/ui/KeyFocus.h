#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/FocusMove.h"
#include "engine/ui/Widget.h"

#include <vector>

namespace rr::ui {

class FocusRing;

// A focus that keys move among the buttons (and widgets that ask for it) a finger could press now (those in
// front of the first listener that takes every touch, such as an open dialog's), shown by a ring drawn around
// the chosen one; pressing presses it as a finger would. Nothing shows until the first move.
class KeyFocus {
public:
    KeyFocus();
    ~KeyFocus();

    // Focuses the nearest button that way (the one nearest the middle of the screen when none is
    // focused); a focused widget that takes the move itself keeps the focus. Buttons in `skipped` are
    // never chosen. False when there is no button to focus.
    bool move(FocusMove way, const std::vector<Node*>& skipped);
    // True while the focused button is still one a finger could press.
    bool hasFocus() const;
    // A finger down on the focused button / lifted from it; false (nothing done) without a focus.
    bool press();
    bool release();
    Widget* focused() const { return m_focused.get(); }

    // The buttons a finger could press now, front-most first.
    static std::vector<Widget*> reachableButtons();
    // The widget is running and among them.
    static bool isReachable(const Widget* widget);

private:
    void focus(Widget* widget);

    RefPtr<Widget> m_focused;
    RefPtr<FocusRing> m_ring;
    bool m_pressing = false;
};

} // namespace rr::ui
