#pragma once

#include "engine/platform/AppRunner.h"
#include "engine/platform/RunOptions.h"
#include "game/record/RunReplay.h"

#include <memory>
#include <string>

// `--replay FILE [--verify]`: plays a recorded run in the window or headless (--verify: headless and
// undrawn, as fast as the physics allows) in a scratch data directory, so the player's progress is not
// touched. Exit code 3 when the re-simulation leaves the recording, with a message naming the step; 4
// when the replay was stopped before the recording's end.
class ReplayCommand {
public:
    static constexpr int kExitDiverged = 3;
    static constexpr int kExitUnfinished = 4;

    // Reads the recording and fits the options to it (its screen size, a scratch data directory, no
    // downloads); null with a message when the file cannot be used.
    static std::unique_ptr<ReplayCommand> create(const std::string& path, bool verify,
                                                 rr::RunOptions& options, std::string& error);
    ~ReplayCommand();

    void attach(rr::AppRunner& runner);
    // The exit code of the whole replay, after saying how it went.
    int finish(int runnerCode);

private:
    ReplayCommand(const std::string& path, RunRecording recording, bool verify);
    int beforeFrame();

    std::string m_path;
    RunReplay m_replay;
    std::string m_scratchDir;
    int m_nLingerFrames;
};
