// The web build cannot start the verify as a child process, so it races only the own best: no run of
// someone else is drawn unproven.
#include "game/GhostSource.h"

#include "engine/io/FileUtils.h"
#include "game/record/RunArchive.h"

namespace GhostSource {

bool load(int map, int car, RunRecording& out) {
    return RunArchive::isGhostWanted() && RunArchive::loadBest(map, car, out);
}

Ghost choice() {
    return Ghost::OwnBest;
}

void setChoice(Ghost) {}

std::vector<Ghost> choices(int, int) {
    return {Ghost::OwnBest};
}

void prepare(int, int, int64_t, const std::string&) {}
void pump() {}
bool busy() {
    return false;
}
void resetForTesting() {}

std::string worldGhostPath(int map, int car) {
    return rr::FileUtils::getInstance()->getWritablePath() + "ghosts/world_map" + std::to_string(map) +
           "_car" + std::to_string(car) + ".rrrun";
}

std::string proGhostName(int map, int car) {
    return "ghosts/pro_map" + std::to_string(map) + "_car" + std::to_string(car) + ".rrrun";
}

} // namespace GhostSource
