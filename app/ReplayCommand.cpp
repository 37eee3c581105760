#include "app/ReplayCommand.h"

#include "game/record/RunArchive.h"

#include "host/HttpClientUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// A watched replay stays on its last picture for a moment (the result card comes up after 1.5 s).
constexpr int kLingerFrames = 150;

} // namespace

std::unique_ptr<ReplayCommand> ReplayCommand::create(const std::string& path, bool verify,
                                                     rr::RunOptions& options, std::string& error) {
    RunRecording recording;
    if (!RunRecording::readFile(path, recording, error)) {
        return nullptr;
    }
    if (recording.flags != 0) {
        error =
            path + ": this run cannot be played again exactly (its frame length or screen changed during it)";
        return nullptr;
    }
    std::unique_ptr<ReplayCommand> command(new ReplayCommand(path, std::move(recording), verify));
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "ridgerun-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error = "cannot make a scratch directory for the replay";
        return nullptr;
    }
    command->m_scratchDir = pattern;
    options.dataDir = pattern;
    options.screenWidth = command->m_replay.recording().frameWidth;
    options.screenHeight = command->m_replay.recording().frameHeight;
    if (verify) {
        options.headless = true;
    }
    HttpClientUtil::setBaseUrl("");
    // The replay records to check itself; it keeps nothing and draws no ghost.
    RunArchive::setStoring(false);
    RunArchive::setGhostAllowed(false);
    return command;
}

ReplayCommand::ReplayCommand(const std::string& path, RunRecording recording, bool verify)
    : m_path(path), m_replay(std::move(recording)), m_nLingerFrames(verify ? 0 : kLingerFrames) {}

ReplayCommand::~ReplayCommand() {
    if (!m_scratchDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_scratchDir, ignored);
    }
}

void ReplayCommand::attach(rr::AppRunner& runner) {
    runner.setAfterLaunch([this] { m_replay.start(); });
    runner.setBeforeFrame([this] { return beforeFrame(); });
    runner.setFrameInterval([this](double clockInterval) { return m_replay.frameInterval(clockInterval); });
}

int ReplayCommand::beforeFrame() {
    switch (m_replay.beforeFrame()) {
    case RunReplay::Status::Running:
        return -1;
    case RunReplay::Status::Diverged:
        return kExitDiverged;
    case RunReplay::Status::Matched:
        break;
    }
    return m_nLingerFrames-- > 0 ? -1 : 0;
}

int ReplayCommand::finish(int runnerCode) {
    switch (m_replay.status()) {
    case RunReplay::Status::Diverged:
        std::fprintf(stderr, "ridgerun: %s: %s\n", m_path.c_str(), m_replay.message().c_str());
        return kExitDiverged;
    case RunReplay::Status::Matched:
        std::printf("%s: %s\n", m_path.c_str(), m_replay.message().c_str());
        return runnerCode;
    case RunReplay::Status::Running:
        break;
    }
    // Stopped from outside (--frames, the window closed): nothing was proven past this tick.
    std::fprintf(stderr, "ridgerun: %s: replay stopped after %u of %u ticks, before its end\n",
                 m_path.c_str(), m_replay.ticksSeen(), m_replay.recording().ticks);
    return runnerCode != 0 ? runnerCode : kExitUnfinished;
}
