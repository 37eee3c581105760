/*
 * Checks how a calendar date turns into a challenge (map, car, four part levels and seed) and how
 * a recording leads back to its date. Fixed rows hold the derivation still, a sweep over two years
 * checks ranges and spread, and the last test goes from a recording to the day it counts for. No
 * scene is started: the calls work on strings, times in seconds and plain values.
 */
#include "game/DailyChallenge.h"

#include "state/DesignTables.h"

#include <gtest/gtest.h>
#include <set>

namespace {

struct DayCase {
    const char* day;
    int mapId;
    int carId;
    int levels[4];
    uint64_t seed;
};

// What these dates pick, fixed: a change would move every past day's board and make its runs fail their
// proof.
const DayCase kDays[] = {
    {"1970-01-01", 2, 3, {2, 19, 24, 6}, 0xa9298034aebf7863ull},
    {"2024-02-29", 1, 1, {7, 7, 18, 9}, 0x3581f6c5561a8a93ull},
    {"2027-01-04", 4, 3, {25, 7, 6, 9}, 0xdaf9d30a17413aabull},
    {"2027-01-05", 1, 3, {21, 13, 26, 9}, 0x082e1652f2f2bab7ull},
    {"2027-12-31", 6, 1, {5, 19, 18, 10}, 0xd34ee13ccdf20557ull},
    {"2028-02-29", 5, 2, {6, 3, 19, 10}, 0x4d8aa4ceb979f15dull},
    {"2099-12-31", 4, 1, {3, 20, 6, 3}, 0x7cc9d9c28833855full},
};

// Fills in only the fields that make up a setup and leaves the rest at their defaults, so a match
// or a mismatch in the tests comes from these fields.
RunRecording recordingOf(const DailyChallenge& challenge) {
    RunRecording recording;
    recording.mapId = challenge.mapId;
    recording.carId = challenge.carId;
    std::copy(challenge.levels, challenge.levels + 4, recording.levels);
    recording.randomSeed = challenge.seed;
    return recording;
}

} // namespace

TEST(DailyChallengeTest, ADatePicksTheSameMapCarLevelsAndSeedForEveryone) {
    for (const DayCase& c : kDays) {
        DailyChallenge challenge;
        ASSERT_TRUE(DailyChallenge::forDay(c.day, challenge)) << c.day;
        EXPECT_EQ(challenge.day, c.day);
        EXPECT_EQ(challenge.mapId, c.mapId) << c.day;
        EXPECT_EQ(challenge.carId, c.carId) << c.day;
        for (int part = 0; part < 4; ++part) {
            EXPECT_EQ(challenge.levels[part], c.levels[part]) << c.day << " part " << part;
        }
        EXPECT_EQ(challenge.seed, c.seed) << c.day;
    }
}

TEST(DailyChallengeTest, OnlyDatesOfTheCalendarHaveAChallenge) {
    // Each entry breaks the calendar or the format: 2027 is no leap year, April has 30 days, a
    // month needs two digits, 1969-12-31 lies before day one, and a trailing space is refused as
    // well.
    for (const char* day :
         {"2027-02-29", "2027-13-01", "2027-00-10", "2027-01-00", "2027-01-32", "2027-04-31", "2027-1-04",
          "20270104", "1969-12-31", "abcd-ef-gh", "2027-01-04 ", ""}) {
        DailyChallenge challenge;
        EXPECT_FALSE(DailyChallenge::forDay(day, challenge)) << '"' << day << '"';
    }
}

TEST(DailyChallengeTest, TheUtcDayOfATime) {
    // Pairs sit on both sides of midnight: 86399 is the last second of the first day and 86400
    // opens the next. 951782400 falls on the leap day of a century year, and 2147483648 is one
    // more than a signed 32-bit integer holds.
    const struct {
        int64_t seconds;
        const char* day;
    } cases[] = {
        {0, "1970-01-01"},          {86399, "1970-01-01"},      {86400, "1970-01-02"},
        {951782400, "2000-02-29"},  {1830297599, "2027-12-31"}, {1830297600, "2028-01-01"},
        {1835481599, "2028-02-29"}, {2147483648, "2038-01-19"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DailyChallenge::utcDay(c.seconds), c.day) << c.seconds;
    }
}

// Two years of days: each is a real setup (levels a car can have), and the days vary over every map and
// car.
TEST(DailyChallengeTest, EveryDayIsASetupTheGameCanDrive) {
    std::set<int> maps, cars;
    std::set<uint64_t> seeds;
    constexpr int64_t kFirst = 1798761600; // 2027-01-01
    // 365 days of 2027 and 366 of 2028, so the leap day is among them.
    for (int day = 0; day < 731; ++day) {
        DailyChallenge challenge;
        ASSERT_TRUE(DailyChallenge::forDay(DailyChallenge::utcDay(kFirst + day * 86400), challenge));
        ASSERT_GE(challenge.mapId, 1);
        ASSERT_LE(challenge.mapId, kMapCount);
        ASSERT_GE(challenge.carId, 1);
        ASSERT_LE(challenge.carId, kCarCount);
        for (int part = 0; part < kCarPartCount; ++part) {
            ASSERT_GE(challenge.levels[part], 1);
            // The table is flat, with the parts of one car side by side and cars counted from 1:
            // with four parts, part 3 of car 2 is at (2 - 1) * 4 + 3 = 7.
            ASSERT_LE(challenge.levels[part], arrCarMaxLevel[(challenge.carId - 1) * kCarPartCount + part]);
        }
        ASSERT_NE(challenge.seed, 0u);
        maps.insert(challenge.mapId);
        cars.insert(challenge.carId);
        seeds.insert(challenge.seed);
    }
    // Since the values were held within 1 to the count above, a full set means that each map and
    // each car came up.
    EXPECT_EQ(maps.size(), static_cast<size_t>(kMapCount));
    EXPECT_EQ(cars.size(), static_cast<size_t>(kCarCount));
    EXPECT_EQ(seeds.size(), 731u);
}

// A recording is a day's run when its setup is the day's; it is still that day's the next day (a run
// started before midnight), not later.
TEST(DailyChallengeTest, ARecordingIsTheChallengeOfTheDayWhoseSetupItHas) {
    DailyChallenge challenge;
    ASSERT_TRUE(DailyChallenge::forDay("2027-01-04", challenge));
    const int64_t noon = 1798761600 + 3 * 86400 + 43200; // 2027-01-04 12:00 UTC
    RunRecording recording = recordingOf(challenge);
    std::string difference;
    EXPECT_TRUE(challenge.isSetupOf(recording, difference));
    // A recording is matched against the current day and the one before: noon on the 4th and on
    // the 5th both find it, while the 6th is too late and the 3rd too early.
    EXPECT_EQ(DailyChallenge::openDayOf(recording, noon), "2027-01-04");
    EXPECT_EQ(DailyChallenge::openDayOf(recording, noon + 86400), "2027-01-04");
    EXPECT_EQ(DailyChallenge::openDayOf(recording, noon + 2 * 86400), "");
    EXPECT_EQ(DailyChallenge::openDayOf(recording, noon - 86400), "");

    // Each row alters one field. The modulo keeps map and car within their range, moving map 4 to
    // 5 and the last one back to 1. Map and car share one message, hence the same expected text.
    const struct {
        const char* what;
        void (*change)(RunRecording&);
        const char* difference;
    } changes[] = {
        {"map", [](RunRecording& r) { r.mapId = r.mapId % kMapCount + 1; }, "map "},
        {"car", [](RunRecording& r) { r.carId = r.carId % kCarCount + 1; }, "map "},
        {"level", [](RunRecording& r) { r.levels[2] += 1; }, "part levels"},
        {"seed", [](RunRecording& r) { r.randomSeed ^= 4; }, "pick-up seed"},
    };
    for (const auto& c : changes) {
        // Built anew for each row, so that changes don't add up.
        RunRecording other = recordingOf(challenge);
        c.change(other);
        EXPECT_FALSE(challenge.isSetupOf(other, difference)) << c.what;
        EXPECT_NE(difference.find(c.difference), std::string::npos) << c.what << ": " << difference;
        EXPECT_EQ(DailyChallenge::openDayOf(other, noon), "") << c.what;
    }
}
