#pragma once

// Part levels for the next driving scene only, in place of its car's stored ones: a run in a setup that is
// not the player's own (the daily challenge) drives at these, and the player's records stay as they are.
// The scene takes them as it builds its car; the run after it (a restart) is the player's own again.
class NextRunLevels {
public:
    static void set(const int (&levels)[4]);
    // The levels set for this run, once; false when none were set.
    static bool take(int (&levels)[4]);
};
