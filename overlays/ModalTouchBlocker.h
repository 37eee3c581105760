#pragma once

namespace rr {
class Node;
}

// Makes an overlay modal: a swallowing listener on it claims every touch, so nothing under the overlay
// hears a finger that lands on it. Its own buttons still work: they sit in front of the overlay node.
void blockTouchesBelow(rr::Node* overlay);
