#pragma once

#include "SpriteSheet.h"

namespace contentgen {

// Buttons, panels, icons and pips of the menus and overlays ("res/ui").
void addUiPictures(SpriteSheet& sheet);

} // namespace contentgen
