#pragma once

#include "SpriteSheet.h"

namespace contentgen {

// Pictures of the driving screen and the map pages ("res/game"): coins, fuel, stations, pedals, HUD.
void addGamePictures(SpriteSheet& sheet);

} // namespace contentgen
