/*
 * Judges a replay step by step against its recording. Each call of check() compares the world
 * digests added since the last call, then the car's poses up to the last digest that matched, and
 * at the end of either run the totals. Two cursors remember how far the digests and poses have
 * been compared, so no matched entry is looked at twice. The first difference goes through
 * diverge(), which writes the message, and from then on check() only returns that verdict.
 */
#include "game/record/RunCheck.h"

#include "game/record/BuildKind.h"
#include "game/record/RunRecorder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Pads to 16 digits so that two digests line up in a message: 255 becomes 00000000000000ff. With
// the closing null that is 17 characters, within the 20 of the buffer.
std::string hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

} // namespace

RunCheck::Status RunCheck::check(const RunRecorder& recorder) {
    if (m_status != Status::Running) {
        return m_status;
    }
    // Taken before the comparisons, so ticksSeen() is right even when one of them fails.
    m_nTicksSeen = recorder.ticks();
    const RunRecording& now = recorder.recording();
    if (!checkCheckpoints(now)) {
        return m_status;
    }
    // The poses up to the last digest that matched: a difference the world digests saw is named by them.
    const uint32_t checkedStep =
        m_checkedCheckpoints > 0 ? now.checkpoints[m_checkedCheckpoints - 1].step : 0;
    // Later poses wait until a further digest has matched. Before the first digest the limit is
    // step 0, so only the starting pose is compared.
    if (!checkPoses(now.poses, checkedStep)) {
        return m_status;
    }
    // A replay that finishes too early also comes here; checkEnd() tells it by its ticks and
    // steps.
    if (recorder.isFinished()) {
        checkEnd(now);
    } else if (recorder.ticks() >= m_recording.ticks) {
        // A code other than 0 means the recorded run ended by itself, so a replay still running
        // after the same number of ticks has parted from it.
        if (m_recording.endCode != 0) {
            diverge(m_recording.steps, "the recorded run ended here with code " +
                                           std::to_string(m_recording.endCode) + ", the replay goes on");
            return m_status;
        }
        // The recorded run was left here: the state now must be the state it was left in.
        checkEnd(recorder.snapshot());
    }
    return m_status;
}

bool RunCheck::checkCheckpoints(const RunRecording& now) {
    const std::vector<StateCheckpoint>& expected = m_recording.checkpoints;
    for (; m_checkedCheckpoints < now.checkpoints.size(); ++m_checkedCheckpoints) {
        const StateCheckpoint& got = now.checkpoints[m_checkedCheckpoints];
        // The replay has more digests than the recording holds, so it has outlasted the recorded
        // run.
        if (m_checkedCheckpoints >= expected.size()) {
            diverge(got.step, "the recorded run ended at step " + std::to_string(m_recording.steps) +
                                  " and the replay goes on");
            return false;
        }
        const StateCheckpoint& want = expected[m_checkedCheckpoints];
        // Digests are paired by their position, not by step. If the replay's is from step 120 and
        // the recorded one from step 60, the difference is reported at step 60, the earlier of the
        // two.
        if (got.step != want.step) {
            // Digests of different steps say nothing about each other: name the steps only.
            diverge(std::min(got.step, want.step),
                    "the replay took its world digest after step " + std::to_string(got.step) +
                        ", the recording after step " + std::to_string(want.step));
            return false;
        }
        if (got.digest != want.digest) {
            diverge(want.step, "world digest " + hex(got.digest) + ", recorded " + hex(want.digest) +
                                   ", both after step " + std::to_string(want.step));
            return false;
        }
    }
    return true;
}

bool RunCheck::checkPoses(const std::vector<CarPose>& poses, uint32_t upToStep) {
    const std::vector<CarPose>& expected = m_recording.poses;
    for (; m_checkedPoses < poses.size(); ++m_checkedPoses) {
        // A pose does not carry its step; its index gives it. Pose 0 is the start and pose 3
        // belongs to step 3 * kPoseInterval.
        const uint32_t step = static_cast<uint32_t>(m_checkedPoses) * RunRecording::kPoseInterval;
        if (step > upToStep) {
            break;
        }
        // The index is tested first, so memcmp never reads past the recorded poses. Bytes are
        // compared, with no tolerance for small differences.
        if (m_checkedPoses >= expected.size() ||
            std::memcmp(&poses[m_checkedPoses], &expected[m_checkedPoses], sizeof(CarPose)) != 0) {
            diverge(step, "the car's pose after step " + std::to_string(step) +
                              (m_checkedPoses >= expected.size() ? " is not in the recording"
                                                                 : " differs from the recorded one"));
            return false;
        }
    }
    return true;
}

// Format 1 files made before a crash's frame was counted into the run's distance end where the run stood
// before that frame; the world is the same.
bool RunCheck::sameEnd(const RunRecording& now, const RunRecording& want) {
    constexpr int kDriverDown = 2;
    if (now.distance == want.distance && now.coins == want.coins && now.endDigest == want.endDigest) {
        return true;
    }
    // All three values must come from before the last frame; a mix of old and new ones does not
    // pass. Other formats and end codes get only the exact comparison above.
    return want.formatVersion == 1 && want.endCode == kDriverDown &&
           now.endDistanceBeforeLastFrame == want.distance && now.endCoinsBeforeLastFrame == want.coins &&
           now.endDigestBeforeLastFrame == want.endDigest;
}

void RunCheck::checkEnd(const RunRecording& now) {
    const RunRecording& want = m_recording;
    if (now.ticks != want.ticks || now.steps != want.steps || now.endCode != want.endCode) {
        diverge(now.steps, "the run ended at step " + std::to_string(now.steps) + " with code " +
                               std::to_string(now.endCode) + ", recorded at step " +
                               std::to_string(want.steps) + " with code " + std::to_string(want.endCode));
        return;
    }
    // With the highest limit, the poses after the last matched digest are compared too.
    if (!checkPoses(now.poses, UINT32_MAX)) {
        return;
    }
    // Surplus poses in the replay were caught just above, so a difference in number here means
    // that the replay has fewer.
    if (now.poses.size() != want.poses.size()) {
        diverge(now.steps, std::to_string(now.poses.size()) + " poses of the car, recorded " +
                               std::to_string(want.poses.size()));
        return;
    }
    if (!sameEnd(now, want)) {
        diverge(now.steps, std::to_string(now.distance) + " m and " + std::to_string(now.coins) +
                               " coins (digest " + hex(now.endDigest) + "), recorded " +
                               std::to_string(want.distance) + " m and " + std::to_string(want.coins) +
                               " coins (digest " + hex(want.endDigest) + ")");
        return;
    }
    // The only place that sets Matched, reached when every comparison above has passed.
    m_status = Status::Matched;
    // The digest of the end is counted with the checkpoints: 4 checkpoints are reported as 5
    // digests.
    m_message = "replay matches: " + std::to_string(now.steps) + " steps, " +
                std::to_string(want.checkpoints.size() + 1) + " digests, " + std::to_string(now.distance) +
                " m, " + std::to_string(now.coins) + " coins, end code " + std::to_string(now.endCode);
}

void RunCheck::diverge(uint32_t step, const std::string& what) {
    m_status = Status::Diverged;
    m_message = "replay diverged at step " + std::to_string(step) + ": " + what;
    if (m_recording.buildKind != buildKind()) {
        // Physics is bit-identical only within one kind of build: say so rather than blame the file.
        m_message += " (recorded by a " + m_recording.buildKind + " build, replayed by a " + buildKind() +
                     " build: their physics differ)";
    }
}
