#pragma once

#include "SpriteSheet.h"

namespace contentgen {

// Buttons, panels, icons and pips of the menus and overlays ("res/ui").
void addUiPictures(SpriteSheet& sheet);
// Pictures of the driving HUD that are not world pictures (the pause button), for the game sheet.
void addHudPictures(SpriteSheet& sheet);

} // namespace contentgen
