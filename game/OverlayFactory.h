#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// The driving scene opens its overlays through these, so that it does not depend on the overlay
// classes. Each returns a new, initialised overlay to be added as a child with z-order 1 of the driving
// layer; null when it cannot be set up.
rr::RefPtr<rr::Node> createPauseOverlay();
// code: how the run ended (1 out of fuel, 2 crash, 3 end of the map).
rr::RefPtr<rr::Node> createOverOverlay(int code);
