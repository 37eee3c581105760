#pragma once

#include "game/record/RunRecording.h"

#include <cstdint>
#include <string>
#include <vector>

class RunRecorder;

// Compares a run played again with its recording as the new run records itself: every world digest, every
// pose up to the last digest that matched, and the end. Says where the two parted, naming the step.
class RunCheck {
public:
    enum class Status { Running, Matched, Diverged };

    explicit RunCheck(const RunRecording& recording) : m_recording(recording) {}

    // Checks what `now` recorded since the last call; Running while the run goes on and agrees.
    Status check(const RunRecorder& now);
    // The replay cannot go on (its content or screen differ, or its scene could not be built).
    void diverge(uint32_t step, const std::string& what);

    Status status() const { return m_status; }
    const std::string& message() const { return m_message; }
    // Ticks the replayed run had taken at the last check.
    uint32_t ticksSeen() const { return m_nTicksSeen; }

private:
    // Each false after saying where the replay left the recording.
    bool checkCheckpoints(const RunRecording& now);
    // The replay's poses up to the given step, against the recorded ones.
    bool checkPoses(const std::vector<CarPose>& poses, uint32_t upToStep);
    static bool sameEnd(const RunRecording& now, const RunRecording& want);
    void checkEnd(const RunRecording& now);

    const RunRecording& m_recording;
    size_t m_checkedCheckpoints = 0;
    size_t m_checkedPoses = 0;
    uint32_t m_nTicksSeen = 0;
    Status m_status = Status::Running;
    std::string m_message;
};
