#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

#include <cstdint>

// Starts a run straight away, as the upgrade screen's go button would (tests, tools, benchmarks and
// the command line's --run): sets the current map and car, makes sure the car sheet, the game sheet and
// the coin animation are loaded, and puts a new driving scene on the screen (at once when nothing runs
// yet, else at the end of the frame, as a scene replacement does). The car's levels come from its
// stored record. Returns the new scene.
rr::RefPtr<rr::Scene> startRun(int mapId, int carId);

// Starts a run in a setup that is not the player's own (the daily challenge): the car drives at `levels`
// (engine, tires, tank, suspension) instead of its stored ones, and the terrain's pick-ups draw from
// `seed`. The player's records are not changed.
rr::RefPtr<rr::Scene> startRunWithSetup(int mapId, int carId, const int (&levels)[4], uint64_t seed);
