#pragma once

#include "SpriteSheet.h"

namespace contentgen {

// Pictures of the driving screen and the map pages ("res/game"): coins, fuel, pedals, HUD.
void addGamePictures(SpriteSheet& sheet);
// The start and finish gates.
void addStationPictures(SpriteSheet& sheet);

} // namespace contentgen
