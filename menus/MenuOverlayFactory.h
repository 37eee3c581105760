#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

// The menus open the dialog and reward overlays through these, so that the menus do not depend on the
// overlay classes. Each returns a new overlay initialised with the type, ready to be added as a child
// with z-order 1 of the opening layer; null when the overlay cannot be set up.
rr::RefPtr<rr::Node> createDialogOverlay(int type);
rr::RefPtr<rr::Node> createRewardOverlay(int type);
