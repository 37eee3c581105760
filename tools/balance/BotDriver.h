#pragma once

#include <array>
#include <cstdint>
#include <string>

// A bot that plays one run of the real driving scene headless, pressing the HUD's pedals with touches as
// a player's finger would, and reports how the run went.

enum class BotPolicy {
    Hold,      // holds the gas from the start to the end
    Pitch,     // gas, with the brake while the body tips back past a threshold
    Lookahead, // Pitch, plus a look at the ground ahead: coasts before drops, levels the car in the air
    Planner,   // not a rule: searches pedal inputs within a budget of simulated seconds (Planner.h)
};
constexpr int kBotPolicyCount = 4;
// The simple bots are the policies before the planner.
constexpr int kSimpleBotCount = 3;

// A run that has not ended after this many driving steps (15 minutes of game time) is stopped.
constexpr int kRunStepLimit = 900 * 60;

const char* botPolicyName(BotPolicy policy);
// False when the name is not a policy's.
bool botPolicyFromName(const std::string& name, BotPolicy& out);

// Part levels in the order engine, tires, tank, suspension.
using PartLevels = std::array<int, 4>;

struct BotRun {
    int map = 1;
    int car = 1;
    PartLevels levels{1, 1, 1, 1};
    BotPolicy policy = BotPolicy::Pitch;
    // Seeds the game's random source (the terrain's pick-ups) before the run, as `ridgerun --seed` does
    // at launch; 0 carries on with the sequence of the runs before, as one session of play does.
    uint32_t seed = 1;
};

struct BotRunResult {
    int distance = 0;    // metres
    int endCode = 0;     // 1 out of fuel, 2 driver down, 3 end of the map, 0 time limit
    double seconds = 0;  // game time from the first press to the end
    int coinsPicked = 0; // coins credited by pick-ups
    int taskCoins = 0;   // coins paid by distance tasks
    int canisters = 0;   // fuel canisters that refilled the tank
    int tasksReached = 0;
    bool unlockedNextMap = false;
};

// Text of an end code for people: "fuel", "crash", "finish" or "time limit".
const char* endReasonName(int endCode);

// Plays `run` with a simple bot's policy (the planner is planRun's, in Planner.h) to its end (or the time
// limit) from a fresh driving scene. The car's
// record is written with the run's levels first; the map's stored best decides which tasks are open, as in
// the game. Needs a session set up by BalanceSession. The scene stays on the director afterwards, so the
// game's own result overlay can store the run when the caller lets frames run on.
BotRunResult playBotRun(const BotRun& run);

// Lets the game finish the run it just ended: frames run until the result overlay has stored the run's
// coins and best distances (about 1.5 s of game time).
void settleAfterRun();
