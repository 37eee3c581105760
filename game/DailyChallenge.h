#pragma once

#include "game/record/RunRecording.h"

#include <cstdint>
#include <string>

// The daily challenge: each UTC day picks a map, a car with its four part levels and the seed of the
// terrain's pick-ups from the date alone, so that everyone drives the same run that day and the board can
// tell a day's run by its recording. Changing what a date picks changes past days' boards: don't.
struct DailyChallenge {
    std::string day; // "YYYY-MM-DD"
    int mapId = 1;
    int carId = 1;
    int levels[4] = {1, 1, 1, 1}; // engine, tires, tank, suspension
    uint64_t seed = 0;

    // The challenge of a day written "YYYY-MM-DD"; false for a text that is not a date of the calendar
    // (from 1970 on).
    static bool forDay(const std::string& day, DailyChallenge& out);
    // The UTC day of a time, as "YYYY-MM-DD".
    static std::string utcDay(int64_t epochSeconds);
    // The day a just-finished recording is the challenge of: the day of `now` or the one before it (a
    // run started just before midnight); empty when it is neither.
    static std::string openDayOf(const RunRecording& recording, int64_t now);

    // Whether the recording was made in this challenge's setup; false with what differs.
    bool isSetupOf(const RunRecording& recording, std::string& difference) const;
};
