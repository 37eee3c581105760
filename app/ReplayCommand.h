#pragma once

#include "engine/platform/AppRunner.h"
#include "engine/platform/RunOptions.h"
#include "game/ReplayBadge.h"
#include "game/record/RecordingProof.h"
#include "game/record/RunReplay.h"

#include <memory>
#include <string>

// `--replay FILE [--verify]`: plays a recorded run in the window or headless (--verify: headless and
// undrawn, as fast as the physics allows) in a scratch data directory, so the player's progress is not
// touched. Exit code 3 when the re-simulation leaves the recording, with a message naming the step; 4
// when the replay was stopped before the recording's end. Watched, it wears a "Replay" badge; Escape or
// Back leaves, Space or P pauses, F doubles the speed (two recorded ticks a frame, so the replay stays
// exact), and in a window the verdict stays until a tap.
class ReplayCommand {
public:
    static constexpr int kExitDiverged = 3;
    static constexpr int kExitUnfinished = 4;

    // Reads the recording and fits the options to it (its screen size, a scratch data directory, no
    // downloads); null with a message when the file cannot be used.
    static std::unique_ptr<ReplayCommand> create(const std::string& path, bool verify,
                                                 rr::RunOptions& options, std::string& error);
    // `--verify-json`: the verdict is also one line of JSON on stdout, for a program that proves runs.
    void setJsonVerdict(bool json) { m_bJsonVerdict = json; }
    // The JSON line of a file that could not be replayed at all.
    static void printUnreadableJson(const std::string& error);
    // `--daily DAY`: whether the recording is of that day's challenge (its map, car, part levels and
    // pick-up seed); otherwise says why (with --verify-json the verdict "other-setup") and is false.
    bool checkDailySetup(const std::string& day) const;
    ~ReplayCommand();

    // --verify: proves the run on the run core alone, with the content in `contentDir`, for at most
    // `frames` ticks (-1: all), and says how it went; the exit code of the whole verify. No window, scene
    // or renderer is made.
    int proveAlone(const std::string& contentDir, long frames);
    void attach(rr::AppRunner& runner);
    RunReplay::Status status() const { return m_replay.status(); }
    // The exit code of the whole replay, after saying how it went.
    int finish(int runnerCode);

private:
    ReplayCommand(const std::string& path, RunRecording recording, bool verify);
    int beforeFrame();
    // Ticks the coming frame runs: none while paused, two at double speed, one once the run has ended.
    int ticksForFrame() const;
    void showBadge();
    void showState();
    void printJsonVerdict(const char* verdict, const std::string& message, bool matched) const;

    std::string m_path;
    RunReplay m_replay;
    std::string m_scratchDir;
    int m_nLingerFrames;
    bool m_bWatched;
    // In a window the verdict waits for a tap; headless it goes after the linger.
    bool m_bWaitsForTap = false;
    bool m_bPaused = false;
    bool m_bFast = false;
    bool m_bLeaving = false;
    rr::RefPtr<ReplayBadge> m_pBadge;
    bool m_bJsonVerdict = false;
};
