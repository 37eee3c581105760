#pragma once

namespace rr {
class Node;
}

// Makes an overlay modal: a swallowing listener on it claims every touch, so nothing under the overlay
// hears a finger that lands on it; its own buttons still work, as they sit in front of it. While the
// overlay is open, the promotion row of the layer it covers is hidden: that row is drawn at a higher
// z-order than overlays and would otherwise show (and take taps) through the dialog.
void blockTouchesBelow(rr::Node* overlay);
