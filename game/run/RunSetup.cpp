#include "game/run/RunSetup.h"

#include "game/record/RunRecording.h"
#include "state/DesignTables.h"
#include "state/Progress.h"

bool RunSetup::check(std::string& error) const {
    // A map beyond the game's is no fault of the setup: its road file is missing, and the run drives on
    // an empty road (with map 1's gravity) until the player leaves it.
    if (mapId < 1 || mapId > kMaxMapId || carId < 1 || carId > kCarCount) {
        error = "map " + std::to_string(mapId) + " or car " + std::to_string(carId) + " does not exist";
        return false;
    }
    for (int level : {levels.engine, levels.tires, levels.tank, levels.suspension}) {
        if (level < 1 || level > Progress::kMaxPartLevel) {
            error = "part level " + std::to_string(level) + " out of range";
            return false;
        }
    }
    if (mapBest < 0 || mapBest > Progress::kMaxBestDistance || carBest < 0 ||
        carBest > Progress::kMaxBestDistance) {
        error = "best distance out of range";
        return false;
    }
    if (!(visibleSize.width >= 1 && visibleSize.width <= RecordingLimits::kMaxVisibleSide &&
          visibleSize.height >= 1 && visibleSize.height <= RecordingLimits::kMaxVisibleSide)) {
        error = "visible size out of range";
        return false;
    }
    if (!(accumulator >= RecordingLimits::kMinAccumulator &&
          accumulator <= RecordingLimits::kMaxAccumulator)) {
        error = "physics clock remainder out of range";
        return false;
    }
    if (!(pictures.wheelWidth > 0) || !(pictures.coinCreditSeconds > 0)) {
        error = "the car's pictures are missing";
        return false;
    }
    return true;
}
