#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What changes the simulation between two ticks of a run, in the order the handlers saw it.
enum class RunEvent : uint8_t {
    None = 0, // the first run before any event
    GasDown = 1,
    GasUp = 2,
    BrakeDown = 3,
    BrakeUp = 4,
    Pause = 5,
    Resume = 6,
};

// One run of the input stream: `event` happened before tick `start` (the sum of the lengths before it)
// and nothing else happened for `length` ticks. Several events before one tick give runs of length 0.
struct InputRun {
    RunEvent event = RunEvent::None;
    uint32_t length = 0;
};

// A digest of the world state after the given physics step.
struct StateCheckpoint {
    uint32_t step = 0;
    uint64_t digest = 0;
};

// Ticks in a row that ran for the same frame interval.
struct TickIntervalRun {
    double interval = 0; // seconds of game time
    uint32_t length = 0; // ticks
};

// The drawn parts of the car, in this order: body, rear wheel, front wheel, driver's body, driver's head.
constexpr int kPosePartCount = 5;

// Where each drawn part was after a physics step: metres and radians, as the bodies had them.
struct CarPose {
    float x[kPosePartCount] = {};
    float y[kPosePartCount] = {};
    float angle[kPosePartCount] = {};
};

// The bounds a recording read from outside must keep. A run is at most kMaxGameSeconds of game time long,
// so every count and length is bounded by that, and the file by what such a run holds.
struct RecordingLimits {
    static constexpr double kMaxGameSeconds = 30 * 60;
    // A 30-minute run holds about 1.7 MB of poses; room to spare for every field.
    static constexpr size_t kMaxFileBytes = 8u << 20;
    // Frame lengths from 500 frames a second down to 10: a verify of the longest run paused at the
    // fastest rate takes well under a minute.
    static constexpr double kMinFrameInterval = 1.0 / 500;
    static constexpr double kMaxFrameInterval = 1.0 / 10;
    // The sizes --screen takes.
    static constexpr int kMinFrameSide = 16;
    static constexpr int kMaxFrameSide = 16384;
    static constexpr float kMaxVisibleSide = 100000;
    // The physics clock's remainder between frames, with its rounding tolerance.
    static constexpr double kMinAccumulator = -1e-3;
    static constexpr double kMaxAccumulator = 0.1;
    // Metres and radians of a drawn part: far beyond any map, and wheels turning for 30 minutes.
    static constexpr float kMaxPoseValue = 1e7f;
};

// Everything a run needs to be simulated again, and what it came to. The file layout is in
// docs/run-recording.md.
struct RunRecording {
    // Written by this build; version 1 (a fixed frame interval, no clock section) is still read.
    static constexpr uint32_t kFormatVersion = 2;
    static constexpr uint32_t kOldestFormatVersion = 1;
    // The longest frame interval the clock section takes, seconds (real frames are clamped at 0.25 s).
    static constexpr double kMaxTickInterval = 1.0;
    // A digest of the world every this many physics steps, and a pose every kPoseInterval.
    static constexpr uint32_t kCheckpointInterval = 60;
    static constexpr uint32_t kPoseInterval = 4;
    // Flags of a recording the game cannot play again exactly.
    static constexpr uint32_t kFlagTickChanged =
        1; // version 1: a frame had another length than `frameInterval`
    static constexpr uint32_t kFlagScreenChanged = 2; // the visible area changed during the run

    uint32_t formatVersion = kFormatVersion; // as read; encode writes this version's layout
    std::string buildKind;
    int mapId = 1;
    int carId = 1;
    int levels[4] = {1, 1, 1, 1}; // engine, tires, tank, suspension
    int mapBest = 0;
    int carBest = 0;
    uint64_t randomSeed = 0;
    double accumulator = 0;
    double frameInterval = 0; // seconds: the fixed frame length (version 1: every tick's)
    int frameWidth = 0;
    int frameHeight = 0;
    float visibleWidth = 0;
    float visibleHeight = 0;
    uint64_t terrainDigest = 0;
    uint64_t shapesDigest = 0;

    std::vector<InputRun> inputs;
    std::vector<StateCheckpoint> checkpoints;
    std::vector<CarPose> poses; // pose i is the one after step i * kPoseInterval

    // How the run ended: at tick `ticks` after `steps` physics steps, with the run-end code (0 when the
    // run was left through the pause menu or is still going on).
    uint32_t ticks = 0;
    uint32_t steps = 0;
    int endCode = 0;
    int distance = 0;
    int coins = 0;
    uint64_t endDigest = 0;
    uint32_t flags = 0;
    // Not stored: where a crash-ended run stood before its last frame was counted, which is where format 1
    // files end such a run; a replay of one compares these.
    int endDistanceBeforeLastFrame = 0;
    int endCoinsBeforeLastFrame = 0;
    uint64_t endDigestBeforeLastFrame = 0;

    // The clock section (version 2): what the clock did to the run. Every tick's frame interval in
    // order, run-length coded (the lengths add up to `ticks`), and the physics step of the first pedal
    // press (-1 when there was none), which the ghost starts from.
    std::vector<TickIntervalRun> tickIntervals;
    int64_t firstPressStep = -1;

    // Appends one tick's interval to the clock section.
    void addTickInterval(double interval);
    // The physics step the recorded run's first pedal press came before: recorded in version 2; in
    // version 1, where every tick took one step, its tick.
    uint32_t startStep() const;

    std::vector<unsigned char> encode() const;
    // Reads a recording's fields; false with a message naming what is wrong (not a recording, a newer
    // format, a truncated file). The values are not checked against each other here: see validate().
    static bool decode(const unsigned char* data, size_t size, RunRecording& out, std::string& error);
    // Checks every decoded value against RecordingLimits and the others it must agree with; false with a
    // message naming the first value out of bounds. Anything outside these limits cannot come from a run.
    bool validate(std::string& error) const;
    // Reads a regular file of at most RecordingLimits::kMaxFileBytes (never blocking on a FIFO or a
    // device), decodes and validates it.
    static bool readFile(const std::string& path, RunRecording& out, std::string& error);
    // Writes beside the target and renames over it, so a reader never sees half a file.
    bool writeFile(const std::string& path, std::string& error) const;
};

// 64-bit FNV-1a, the digest of recordings: fast, with no table, the same on every platform.
class Digest {
public:
    void add(const void* data, size_t size);
    void addFloat(float value);
    void addInt(int64_t value);
    uint64_t value() const { return m_hash; }
    static uint64_t ofBytes(const void* data, size_t size);

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};
