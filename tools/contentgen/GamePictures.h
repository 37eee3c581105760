#pragma once

#include "SpriteSheet.h"

namespace contentgen {

// Pictures of the driving screen and the map pages ("res/game"): coins, fuel, pedals, HUD.
void addGamePictures(SpriteSheet& sheet);
// The start and finish gates.
void addStationPictures(SpriteSheet& sheet);
// The puff and the glint again, for the effects drawn among the car's parts (the wheels' dust, the
// exhaust, coin sparkles), in the car's atlas but in a frame list of their own ("car_effects").
void addCarEffectPictures(SpriteSheet& sheet);

} // namespace contentgen
