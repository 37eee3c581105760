// The checking step of a read recording: every value against RecordingLimits and against the values it
// must agree with, so a replay, a verify or the ghost only ever sees what a real run could have made.
#include "game/PhysicsClock.h"
#include "game/record/RunRecording.h"
#include "state/DesignTables.h"
#include "state/Progress.h"

#include <cmath>
#include <string>

namespace {

using Limits = RecordingLimits;

// The kinds a build can name (RIDGERUN_BUILD_KIND).
constexpr const char* kKnownBuildKinds[] = {"native", "web"};
constexpr int kLastEndCode = 3;
constexpr uint32_t kKnownFlags = RunRecording::kFlagTickChanged | RunRecording::kFlagScreenChanged;
// A tick takes at most this many physics steps, so a digest is taken at most this many steps after its
// multiple of the checkpoint interval, and the next one at most this far from it.
constexpr uint32_t kMaxCheckpointGap = RunRecording::kCheckpointInterval + PhysicsClock::kMaxStepsPerFrame;

bool inRange(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

std::string checkSetup(const RunRecording& rec) {
    bool knownKind = false;
    for (const char* kind : kKnownBuildKinds) {
        knownKind = knownKind || rec.buildKind == kind;
    }
    if (!knownKind) {
        return "unknown build kind \"" + rec.buildKind + "\"";
    }
    if (rec.mapId < 1 || rec.mapId > kMapCount || rec.carId < 1 || rec.carId > kCarCount) {
        return "the recording names no map or car";
    }
    for (int level : rec.levels) {
        if (level < 1 || level > Progress::kMaxPartLevel) {
            return "part level " + std::to_string(level) + " out of range";
        }
    }
    if (rec.mapBest < 0 || rec.mapBest > Progress::kMaxBestDistance || rec.carBest < 0 ||
        rec.carBest > Progress::kMaxBestDistance) {
        return "best distance out of range";
    }
    if (!inRange(rec.accumulator, Limits::kMinAccumulator, Limits::kMaxAccumulator)) {
        return "physics clock remainder out of range";
    }
    return {};
}

std::string checkScreen(const RunRecording& rec) {
    if (!inRange(rec.frameInterval, Limits::kMinFrameInterval, Limits::kMaxFrameInterval)) {
        return "frame interval out of range (" + std::to_string(rec.frameInterval) + " s)";
    }
    if (rec.frameWidth < Limits::kMinFrameSide || rec.frameWidth > Limits::kMaxFrameSide ||
        rec.frameHeight < Limits::kMinFrameSide || rec.frameHeight > Limits::kMaxFrameSide) {
        return "frame size " + std::to_string(rec.frameWidth) + " x " + std::to_string(rec.frameHeight) +
               " out of range (" + std::to_string(Limits::kMinFrameSide) + " to " +
               std::to_string(Limits::kMaxFrameSide) + ")";
    }
    if (!inRange(rec.visibleWidth, 1, Limits::kMaxVisibleSide) ||
        !inRange(rec.visibleHeight, 1, Limits::kMaxVisibleSide)) {
        return "visible size out of range";
    }
    return {};
}

// However short its frames, a run of the longest length holds no more ticks than this: a verify of a file
// that claims more (frames of no time at all) would run for hours.
constexpr uint32_t kMaxTicks = static_cast<uint32_t>(Limits::kMaxGameSeconds / Limits::kMinFrameInterval);

// The game time the run's ticks cover: each tick's recorded interval (format 2), else the fixed one.
double gameSeconds(const RunRecording& rec) {
    if (rec.formatVersion < 2) {
        return double(rec.ticks) * rec.frameInterval;
    }
    double seconds = 0;
    for (const TickIntervalRun& run : rec.tickIntervals) {
        seconds += double(run.length) * run.interval;
    }
    return seconds;
}

// The run's length: inside the game-time cap, its inputs adding up to its ticks, no more steps than its
// ticks can take.
std::string checkLength(const RunRecording& rec) {
    if (gameSeconds(rec) > Limits::kMaxGameSeconds || rec.ticks > kMaxTicks) {
        return std::to_string(rec.ticks) + " ticks are longer than " +
               std::to_string(int(Limits::kMaxGameSeconds / 60)) + " minutes";
    }
    if (uint64_t(rec.steps) > uint64_t(rec.ticks) * PhysicsClock::kMaxStepsPerFrame ||
        double(rec.steps) * PhysicsClock::kStepSeconds > Limits::kMaxGameSeconds + 1) {
        return std::to_string(rec.steps) + " steps in " + std::to_string(rec.ticks) + " ticks";
    }
    if (rec.formatVersion >= 2) {
        uint64_t clockTicks = 0;
        for (const TickIntervalRun& run : rec.tickIntervals) {
            if (run.length == 0 || !inRange(run.interval, 0, RunRecording::kMaxTickInterval)) {
                return "the clock holds an empty run or a frame interval out of range";
            }
            clockTicks += run.length;
        }
        if (clockTicks != rec.ticks) {
            return "the clock covers " + std::to_string(clockTicks) + " ticks, the run " +
                   std::to_string(rec.ticks);
        }
    }
    if (rec.inputs.empty() || rec.inputs.front().event != RunEvent::None) {
        return "the inputs do not start with the run's start";
    }
    uint64_t inputTicks = 0;
    for (const InputRun& run : rec.inputs) {
        inputTicks += run.length;
    }
    if (inputTicks != rec.ticks) {
        return "the inputs last " + std::to_string(inputTicks) + " ticks, the run " +
               std::to_string(rec.ticks);
    }
    return {};
}

// A digest after every multiple of the checkpoint interval the run reached, in order: a long run without
// its digests cannot be verified.
std::string checkCheckpoints(const RunRecording& rec) {
    uint32_t previous = 0;
    for (const StateCheckpoint& checkpoint : rec.checkpoints) {
        if (checkpoint.step <= previous || checkpoint.step > rec.steps ||
            checkpoint.step - previous > kMaxCheckpointGap) {
            return "world digest after step " + std::to_string(checkpoint.step) + " out of order";
        }
        previous = checkpoint.step;
    }
    if (rec.steps - previous > kMaxCheckpointGap) {
        return "no world digest after step " + std::to_string(previous) + " of " + std::to_string(rec.steps);
    }
    return {};
}

std::string checkPoses(const RunRecording& rec) {
    if (rec.poses.empty() || rec.poses.size() > rec.steps / RunRecording::kPoseInterval + 1) {
        return std::to_string(rec.poses.size()) + " poses for " + std::to_string(rec.steps) + " steps";
    }
    for (const CarPose& pose : rec.poses) {
        for (int part = 0; part < kPosePartCount; ++part) {
            for (float value : {pose.x[part], pose.y[part], pose.angle[part]}) {
                if (!inRange(value, -Limits::kMaxPoseValue, Limits::kMaxPoseValue)) {
                    return "pose value out of range";
                }
            }
        }
    }
    return {};
}

std::string checkEnd(const RunRecording& rec) {
    if (rec.endCode < 0 || rec.endCode > kLastEndCode) {
        return "unknown end code " + std::to_string(rec.endCode);
    }
    if (rec.distance < 0 || rec.distance > Progress::kMaxBestDistance || rec.coins < 0 ||
        rec.coins > Progress::kMaxTotalCoins) {
        return "end distance or coins out of range";
    }
    if ((rec.flags & ~kKnownFlags) != 0) {
        return "unknown flags " + std::to_string(rec.flags);
    }
    return {};
}

} // namespace

bool RunRecording::validate(std::string& error) const {
    for (auto check : {checkSetup, checkScreen, checkLength, checkCheckpoints, checkPoses, checkEnd}) {
        std::string problem = check(*this);
        if (!problem.empty()) {
            error = "the recording is damaged: " + problem;
            return false;
        }
    }
    return true;
}
