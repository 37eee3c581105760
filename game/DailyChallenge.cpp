/*
 * Turns a calendar date into a run's setup by hashing its day number, and checks recordings
 * against such setups. forDay parses the text, counts the days since 1970, mixes that count with a
 * salt and cuts the map, car, part levels and seed out of repeated mixes. openDayOf goes from a
 * time to a date text through utcDay, then back through forDay. No state is kept, but the picks
 * also depend on kMapCount, kCarCount and arrCarMaxLevel, so editing those tables changes what
 * past dates give.
 */
#include "game/DailyChallenge.h"

#include "state/DesignTables.h"

#include <cstdio>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Mixed into the day number so that the challenges are not the plain hash of small numbers.
constexpr uint64_t kSalt = 0x5269646765446179ull;

uint64_t mix(uint64_t x) {
    // splitmix64's finaliser: every bit of the day moves every bit of the result.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Needs a month from 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a valid date (the proleptic Gregorian calendar).
int64_t daysFromCivil(int year, int month, int day) {
    // The year is counted from 1 March, which puts the leap day last; January and February
    // therefore belong to the year before.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // Days since 1 March: March gives 0, April (153 * 1 + 2) / 5 = 31, January (153 * 10 + 2) / 5
    // = 306.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
    return static_cast<int64_t>(era) * 146097 + dayOfEra - 719468;
}

bool parseDay(const std::string& text, int& year, int& month, int& day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // With digits in these places std::stoi can neither throw nor take a sign or a space.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    year = std::stoi(text.substr(0, 4));
    month = std::stoi(text.substr(5, 2));
    day = std::stoi(text.substr(8, 2));
    // The month is tested before daysInMonth uses it as an index. On false the outputs may already
    // hold the rejected numbers.
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

} // namespace

bool DailyChallenge::forDay(const std::string& text, DailyChallenge& out) {
    int year = 0, month = 0, dayOfMonth = 0;
    if (!parseDay(text, year, month, dayOfMonth)) {
        return false;
    }
    const uint64_t pick = mix(static_cast<uint64_t>(daysFromCivil(year, month, dayOfMonth)) ^ kSalt);
    DailyChallenge challenge;
    challenge.day = text;
    challenge.mapId = 1 + static_cast<int>(pick % kMapCount);
    // The shift gives the car other low bits than the map's, so the two picks do not move
    // together.
    challenge.carId = 1 + static_cast<int>((pick >> 16) % kCarCount);
    const uint64_t levels = mix(pick);
    for (int part = 0; part < kCarPartCount; ++part) {
        const int maxLevel = arrCarMaxLevel[(challenge.carId - 1) * kCarPartCount + part];
        // Each part reads its own 16 bits of the second mix: a slice of 23 with a maximum of 10
        // gives 1 + 3 = level 4.
        challenge.levels[part] = 1 + static_cast<int>(((levels >> (16 * part)) & 0xFFFF) % maxLevel);
    }
    // The pick-ups' random stream must not start at zero, where it would stay.
    challenge.seed = mix(levels) | 1;
    // Written only on success; a bad date leaves the caller's challenge as it was.
    out = challenge;
    return true;
}

// Division must round down for times before 1970: second -1 becomes -86400 / 86400 = day -1, not
// day 0.
std::string DailyChallenge::utcDay(int64_t epochSeconds) {
    // The civil date of a day number, the inverse of daysFromCivil.
    const int64_t days =
        (epochSeconds >= 0 ? epochSeconds : epochSeconds - kSecondsPerDay + 1) / kSecondsPerDay;
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 0 has dayOfEra 135080, so (135080 - 92 +
    // 3 - 0) / 365 = 369, and with era 4 and January's extra year that is 1970.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
    return text;
}

std::string DailyChallenge::openDayOf(const RunRecording& recording, int64_t now) {
    // The current day is tried first, so it wins should both days share a setup.
    for (int64_t back : {0, 1}) {
        DailyChallenge challenge;
        std::string difference;
        if (forDay(utcDay(now - back * kSecondsPerDay), challenge) &&
            challenge.isSetupOf(recording, difference)) {
            return challenge.day;
        }
    }
    return {};
}

// Reports the first mismatch in the order map and car, levels, seed; difference is left untouched
// on a match.
bool DailyChallenge::isSetupOf(const RunRecording& recording, std::string& difference) const {
    char text[160];
    if (recording.mapId != mapId || recording.carId != carId) {
        std::snprintf(text, sizeof text, "map %d with car %d, the day's is map %d with car %d",
                      recording.mapId, recording.carId, mapId, carId);
    } else if (recording.levels[0] != levels[0] || recording.levels[1] != levels[1] ||
               recording.levels[2] != levels[2] || recording.levels[3] != levels[3]) {
        std::snprintf(text, sizeof text, "part levels %d %d %d %d, the day's are %d %d %d %d",
                      recording.levels[0], recording.levels[1], recording.levels[2], recording.levels[3],
                      levels[0], levels[1], levels[2], levels[3]);
    } else if (recording.randomSeed != seed) {
        std::snprintf(text, sizeof text, "another pick-up seed than the day's");
    } else {
        return true;
    }
    difference = text;
    return false;
}
