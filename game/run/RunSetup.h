#pragma once

#include "engine/base/Geometry.h"
#include "game/run/RunTerrain.h"
#include "game/run/RunView.h"

#include <cstdint>
#include <string>

// The sizes of the pictures a run's simulation depends on, layer pixels: the car's wheel (its radius),
// the chassis (the box that takes pick-ups) and the pick-ups' own boxes, and how long a taken coin's
// sparkle runs before the coin counts.
struct RunPictures {
    float wheelWidth = 32;
    rr::Size chassis;
    rr::Vec2 chassisAnchor{0.5f, 0.5f};
    RunTerrain::PickUpSizes pickUps;
    double coinCreditSeconds = 0.5;
};

// Everything a run starts from. check() says whether it can be run at all.
struct RunSetup {
    // Map ids a setup may name (the game has kMapCount of them).
    static constexpr int kMaxMapId = 1000;

    int mapId = 1;
    int carId = 1;
    RunView::PartLevels levels;
    int mapBest = 0; // metres, as stored before the run
    int carBest = 0;
    uint64_t pickUpSeed = 0;
    rr::Size visibleSize{960, 540};
    // The physics clock's remainder the run's first frame starts from (seconds).
    double accumulator = 0;
    RunPictures pictures;

    // False with a message naming the first value no run can have.
    bool check(std::string& error) const;
};
