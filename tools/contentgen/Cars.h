#pragma once

#include "CarDesign.h"
#include "SpriteSheet.h"

namespace contentgen {

// Draws the cars, wheels and driver into "physics/car_images" (side views and menu pictures).
void addCarPictures(SpriteSheet& sheet);

} // namespace contentgen
