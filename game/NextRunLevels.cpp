/*
 * Holds at most one set of four levels for the whole process: a later set replaces one not yet
 * taken, and a take that finds none leaves the caller's array untouched.
 */
#include "game/NextRunLevels.h"

#include <algorithm>
#include <optional>

namespace {

struct Levels {
    int values[4];
};

std::optional<Levels>& pending() {
    static std::optional<Levels> levels;
    return levels;
}

} // namespace

void NextRunLevels::set(const int (&levels)[4]) {
    Levels set;
    std::copy(levels, levels + 4, set.values);
    pending() = set;
}

bool NextRunLevels::take(int (&levels)[4]) {
    if (!pending()) {
        return false;
    }
    std::copy(pending()->values, pending()->values + 4, levels);
    pending().reset();
    return true;
}
