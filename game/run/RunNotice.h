#pragma once

#include "engine/base/Geometry.h"

#include <cstdint>

// What a step of a run tells the screen that shows it: the pick-ups laid and taken, the coins and fuel
// credited, the tasks, the fuel gauge, the crash and the end. Plain values, in the order they happened;
// the screen plays, shows and stores from them and never changes the run.
struct RunNotice {
    enum class Kind : uint8_t {
        PickUpPlaced,    // list, index: a pick-up now lies at `at`, at that index of its list
        PickUpTaken,     // list, index: the car took it (its credit follows when the pick-up's time has run)
        CoinsCredited,   // value: coins of a taken coin
        Refilled,        // a taken canister filled the tank
        TaskReached,     // index: the task reached; value: the coins it paid (0 for the unlock task)
        NextMapUnlocked, // value: the map id the task unlocked
        FirstPress,      // the first pedal press started the fuel and engine-sound clocks
        FuelTick,        // the fuel clock ticked (not while paused); value: 1 when it newly ran low
        EngineSoundTick, // the engine-sound clock ticked (not while paused)
        HardLanding,     // value: the landing's speed into the ground, cm/s
        Crash,           // at: the driver's head, layer pixels
        RunEnded,        // value: the end code (1 out of fuel, 2 driver down, 3 end of the map)
    };
    RunNotice() = default;
    explicit RunNotice(Kind what) : kind(what) {}

    Kind kind = Kind::PickUpPlaced;
    uint8_t list = 0;
    int index = 0;
    int value = 0;
    rr::Vec2 at;
};

// The pick-up lists, in the order the run keeps them: the four coin kinds, then the canisters.
constexpr int kPickUpListCount = 5;
constexpr uint8_t kCanisterList = 4;
