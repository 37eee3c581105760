/*
 * Plays a recorded run again and turns the outcome into a message, an optional JSON line and an
 * exit code. create reads the file and adjusts the options and some process-wide settings. After
 * that there are two paths: proveAlone re-simulates without a runner, while attach hooks the
 * command into the runner's frame loop and finish reports once that loop has ended. In the loop,
 * key actions only set flags, which ticksForFrame and beforeFrame read.
 */
#include "app/ReplayCommand.h"

#include "engine/input/KeyCode.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/DailyChallenge.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"

#include "host/HttpClientUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// A watched replay stays on its last picture for a moment (the result card comes up after 1.5 s).
constexpr int kLingerFrames = 150;
// Over the run and its result card.
constexpr int kBadgeZOrder = 100;

} // namespace

// Besides the options, this changes process-wide state, the download address and the archive's
// storing and ghost switches, and nothing in the class puts it back. Those changes come last, so a
// refused file leaves them alone.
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
    // The recording is moved away here, so the screen size below is read back from the command's
    // replay.
    std::unique_ptr<ReplayCommand> command(new ReplayCommand(path, std::move(recording), verify));
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "ridgerun-replay-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards. On
    // failure m_scratchDir is still empty and the destructor has nothing to remove.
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
    // Read after verify has forced headless, and also false when the caller asked for headless
    // without verify.
    command->m_bWaitsForTap = !verify && !options.headless;
    HttpClientUtil::setBaseUrl("");
    // The replay records to check itself; it keeps nothing and draws no ghost.
    RunArchive::setStoring(false);
    RunArchive::setGhostAllowed(false);
    return command;
}

ReplayCommand::ReplayCommand(const std::string& path, RunRecording recording, bool verify)
    : m_path(path), m_replay(std::move(recording)), m_nLingerFrames(verify ? 0 : kLingerFrames),
      m_bWatched(!verify) {}

// Deletes the scratch directory with everything in it, so the command must outlive whatever still
// uses options.dataDir. A failed deletion is ignored instead of thrown from the destructor.
ReplayCommand::~ReplayCommand() {
    if (!m_scratchDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_scratchDir, ignored);
    }
}

// An unknown day and a different setup both fall through to the same report; only a matching setup
// returns early and prints nothing.
bool ReplayCommand::checkDailySetup(const std::string& day) const {
    DailyChallenge challenge;
    std::string difference;
    if (!DailyChallenge::forDay(day, challenge)) {
        difference = "there is no day " + day;
    } else if (challenge.isSetupOf(m_replay.recording(), difference)) {
        return true;
    }
    const std::string message = "not the daily challenge of " + day + ": " + difference;
    std::fprintf(stderr, "ridgerun: %s: %s\n", m_path.c_str(), message.c_str());
    if (m_bJsonVerdict) {
        printJsonVerdict("other-setup", message, false);
    }
    return false;
}

// Static because no command exists when create has returned null.
void ReplayCommand::printUnreadableJson(const std::string& error) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("verdict");
    out.String("unreadable");
    out.Key("message");
    out.String(error.c_str(), static_cast<rapidjson::SizeType>(error.size()));
    out.EndObject();
    std::printf("%s\n", buffer.GetString());
}

void ReplayCommand::printJsonVerdict(const char* verdict, const std::string& message, bool matched) const {
    const RunRecording& rec = m_replay.recording();
    uint64_t terrain = 0, shapes = 0;
    // Digests of the content in use now, set against those stored in the recording: contentMatches
    // helps tell changed content from a run that diverged for another reason.
    RunRecorder::contentDigests(rec.mapId, terrain, shapes);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("verdict");
    out.String(verdict);
    out.Key("message");
    out.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    out.Key("buildKind");
    out.String(rec.buildKind.c_str(), static_cast<rapidjson::SizeType>(rec.buildKind.size()));
    out.Key("map");
    out.Int(rec.mapId);
    out.Key("car");
    out.Int(rec.carId);
    out.Key("contentMatches");
    out.Bool(terrain == rec.terrainDigest && shapes == rec.shapesDigest);
    out.Key("ticks");
    out.Uint(rec.ticks);
    out.Key("steps");
    out.Uint(rec.steps);
    out.Key("gameSeconds");
    // Steps are sixtieths of a second: 1800 steps give 30 seconds.
    out.Double(static_cast<double>(rec.steps) / 60.0);
    if (matched) {
        // Only a matched run's end fields were re-simulated: the replay compared every one of them.
        out.Key("distance");
        out.Int(rec.distance);
        out.Key("coins");
        out.Int(rec.coins);
        out.Key("endCode");
        out.Int(rec.endCode);
    }
    out.EndObject();
    std::printf("%s\n", buffer.GetString());
}

int ReplayCommand::proveAlone(const std::string& contentDir, long frames) {
    rr::FileUtils* files = rr::FileUtils::getInstance();
    std::error_code ignored;
    // This path does not go through the application's launch, so the content root and search paths
    // are set here, before the proof needs them.
    files->setResourceRoot(std::filesystem::absolute(contentDir, ignored).string());
    files->setSearchPaths({"res", "physics"});
    RecordingProof proof(m_replay.recording());
    // A negative count means no limit, so -1 becomes UINT32_MAX.
    const uint32_t limit =
        frames < 0 ? UINT32_MAX : static_cast<uint32_t>(std::min<long>(frames, UINT32_MAX));
    const RecordingProof::Status status = proof.prove(limit);
    if (status == RecordingProof::Status::Matched) {
        std::printf("%s: %s\n", m_path.c_str(), proof.message().c_str());
        if (m_bJsonVerdict) {
            printJsonVerdict("matched", proof.message(), true);
        }
        return 0;
    }
    // Still running after prove means the tick limit was reached before the recording's end.
    if (status == RecordingProof::Status::Running) {
        // Nothing was proven past this tick, which fails a verify.
        std::fprintf(stderr, "ridgerun: %s: replay stopped after %u of %u ticks, before its end\n",
                     m_path.c_str(), proof.ticksSeen(), proof.recording().ticks);
        if (m_bJsonVerdict) {
            printJsonVerdict("unfinished", "replay stopped before its end", false);
        }
        return kExitUnfinished;
    }
    std::fprintf(stderr, "ridgerun: %s: %s\n", m_path.c_str(), proof.message().c_str());
    if (m_bJsonVerdict) {
        printJsonVerdict("diverged", proof.message(), false);
    }
    return kExitDiverged;
}

// The callbacks hold a bare this, so the command must stay alive for as long as the runner can
// call them.
void ReplayCommand::attach(rr::AppRunner& runner) {
    runner.setAfterLaunch([this] {
        m_replay.start();
        showBadge();
    });
    runner.setBeforeFrame([this] { return beforeFrame(); });
    runner.setFrameInterval([this](double clockInterval) { return m_replay.frameInterval(clockInterval); });
    runner.setTicksPerFrame([this] { return ticksForFrame(); });
    // A verify binds no keys, so nothing can pause it, speed it up or leave it.
    if (!m_bWatched) {
        return;
    }
    for (rr::KeyCode leave : {rr::KeyCode::Escape, rr::KeyCode::Backspace}) {
        runner.bindKeyToAction(leave, [this] { m_bLeaving = true; });
    }
    for (rr::KeyCode pause : {rr::KeyCode::Space, rr::KeyCode::P}) {
        runner.bindKeyToAction(pause, [this] {
            m_bPaused = !m_bPaused;
            showState();
        });
    }
    runner.bindKeyToAction(rr::KeyCode::F, [this] {
        m_bFast = !m_bFast;
        showState();
    });
}

// Needs the scene that m_replay.start() brings up, hence the call after it. Without a scene
// m_pBadge stays null, which its other users check for.
void ReplayCommand::showBadge() {
    rr::Scene* scene = m_replay.startedScene();
    if (!m_bWatched || !scene) {
        return;
    }
    m_pBadge = ReplayBadge::create();
    if (m_pBadge) {
        scene->addChild(m_pBadge, kBadgeZOrder);
    }
}

void ReplayCommand::showState() {
    if (m_pBadge) {
        m_pBadge->showState(m_bPaused, m_bFast);
    }
}

int ReplayCommand::ticksForFrame() const {
    if (m_replay.status() != RunReplay::Status::Running) {
        return 1;
    }
    // Pause wins over double speed, and F pressed while paused takes effect on resuming.
    return m_bPaused ? 0 : m_bFast ? 2 : 1;
}

// Returns -1 to keep the loop going, or the exit code to end it. Leaving is tested before the
// running state, so the player can quit midway with 0, while a divergence already found still
// gives 3.
int ReplayCommand::beforeFrame() {
    const RunReplay::Status status = m_replay.beforeFrame();
    const int code = status == RunReplay::Status::Diverged ? kExitDiverged : 0;
    if (m_bLeaving) {
        return code;
    }
    if (status == RunReplay::Status::Running) {
        return -1;
    }
    if (m_pBadge && !m_pBadge->isVerdictShown()) {
        m_pBadge->showVerdict(status == RunReplay::Status::Matched);
    }
    // Without a badge there is nothing to tap, so the replay ends by the rules below instead of
    // waiting forever.
    if (m_bWaitsForTap && m_pBadge) {
        return m_pBadge->wasTapped() ? code : -1;
    }
    if (status == RunReplay::Status::Diverged) {
        return kExitDiverged;
    }
    // A matched replay counting from 150 returns -1 for 150 frames and 0 on the next; a verify
    // starts at 0 and ends at once.
    return m_nLingerFrames-- > 0 ? -1 : 0;
}

int ReplayCommand::finish(int runnerCode) {
    switch (m_replay.status()) {
    case RunReplay::Status::Diverged:
        std::fprintf(stderr, "ridgerun: %s: %s\n", m_path.c_str(), m_replay.message().c_str());
        if (m_bJsonVerdict) {
            printJsonVerdict("diverged", m_replay.message(), false);
        }
        return kExitDiverged;
    case RunReplay::Status::Matched:
        std::printf("%s: %s\n", m_path.c_str(), m_replay.message().c_str());
        if (m_bJsonVerdict) {
            // A match does not hide a runner failure: the verdict becomes "failed" and the
            // runner's code is returned, though the end fields are still printed.
            printJsonVerdict(runnerCode == 0 ? "matched" : "failed", m_replay.message(), true);
        }
        return runnerCode;
    case RunReplay::Status::Running:
        break;
    }
    // Stopped from outside (--frames, the window closed, the player left): nothing was proven past this
    // tick, which fails a verify; a watched replay the player left is no failure.
    std::fprintf(stderr, "ridgerun: %s: replay stopped after %u of %u ticks, before its end\n",
                 m_path.c_str(), m_replay.ticksSeen(), m_replay.recording().ticks);
    if (m_bJsonVerdict) {
        printJsonVerdict("unfinished", "replay stopped before its end", false);
    }
    if (m_bWatched) {
        return runnerCode;
    }
    // The runner's own error takes precedence; a verify cut short with code 0 becomes 4.
    return runnerCode != 0 ? runnerCode : kExitUnfinished;
}
