#pragma once

#include "engine/ui/Button.h"

// Binds an overlay's handler to a button. The overlay stays alive until the handler returns, even when
// the handler removes it from the tree (which would otherwise free it mid-call).
template <class T>
void bindHandler(rr::ui::Button* button, T* overlay,
                 void (T::*handler)(rr::Ref*, rr::ui::Widget::TouchEventType)) {
    if (!button) {
        return;
    }
    button->addTouchEventListener([overlay, handler](rr::Ref* sender, rr::ui::Widget::TouchEventType type) {
        rr::RefPtr<rr::Node> keepAlive(overlay);
        (overlay->*handler)(sender, type);
    });
}
