// The desktop program: the game in a window, or headless for tests and tools.
#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/Launcher.h"
#include "app/ReplayCommand.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene/Director.h"
#include "game/BoardUploader.h"
#include "game/BugReport.h"
#include "game/GhostSource.h"
#include "game/WorldBoardClient.h"
#include "game/record/RunArchive.h"
#include "state/DataUtil.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* kExtraUsage =
    "  --run MAP CAR          start a run on a map with a car straight away\n"
    "  --config-url URL       base URL of the remote configuration (ends with /;\n"
    "                         empty switches downloads off)\n"
    "  --replay FILE          play a recorded run again, checking it step by step\n"
    "                         (exit code 3 where it differs)\n"
    "  --verify               with --replay: check only, headless and undrawn\n"
    "  --verify-json          as --verify, and the verdict as one line of JSON on stdout\n"
    "  --daily DAY            with --replay: the run must be the daily challenge of DAY\n"
    "                         (YYYY-MM-DD: its map, car, part levels and pick-up seed)\n"
    "  --board-url URL        base URL of the world board (ends with /; empty: no\n"
    "                         uploads; default: the \"board_url\" setting)\n"
    "  --no-ghost             draw no ghost of the best run\n"
    "  --bug-report DIR       at the end, write a bug report folder into DIR (F9 in the\n"
    "                         window writes one into the data directory at any time)\n";

// Used by the F9 key, which ignores the result, and by --bug-report, which turns a failure into
// the exit code.
bool writeBugReport(const std::string& parent) {
    std::string folder, error;
    if (!BugReport::write(parent, folder, error)) {
        std::fprintf(stderr, "ridgerun: %s\n", error.c_str());
        return false;
    }
    std::printf("bug report: %s\n", folder.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Ghosts that are not the player's own are proven by this very program in a child process.
    std::error_code noProgram;
    GhostSource::setProverProgram(std::filesystem::read_symlink("/proc/self/exe", noProgram).string());
    Launcher launch;
    if (!launch.parse(argc, argv,
                      {{"replay", 1},
                       {"verify", 0},
                       {"verify-json", 0},
                       {"daily", 1},
                       {"board-url", 1},
                       {"no-ghost", 0},
                       {"bug-report", 1}})) {
        return 2;
    }
    rr::RunOptions& options = launch.options;
    if (options.verbose) {
        rr::Log::setMinimumLevel(rr::LogLevel::Debug);
    } else if (options.findExtra("replay") &&
               (options.findExtra("verify") || options.findExtra("verify-json"))) {
        // A verify's answer is its verdict line; warnings and errors still show.
        rr::Log::setMinimumLevel(rr::LogLevel::Warning);
    }
    if (options.version) {
        GameApplication app;
        std::printf("%s %s\n", app.productName().c_str(), app.productVersion().c_str());
        return 0;
    }
    if (options.help) {
        std::printf(
            "%s", rr::runOptionsUsage("ridgerun", rr::kDesktopHostUsage + std::string(kExtraUsage)).c_str());
        return 0;
    }
    if (!launch.readRun()) {
        return 2;
    }
    if (options.findExtra("no-ghost")) {
        RunArchive::setGhostAllowed(false);
    }
    if (options.findExtra("replay") && options.findExtra("bug-report")) {
        // A replay keeps nothing of its own: its recording is the file given, and its data directory a
        // scratch one removed at the end.
        std::fprintf(stderr, "ridgerun: --bug-report does not go with --replay\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<ReplayCommand> replay;
    const bool verifyJson = options.findExtra("verify-json") != nullptr;
    if (const auto* file = options.findExtra("replay")) {
        if (!(replay = ReplayCommand::create((*file)[0], verifyJson || options.findExtra("verify"), options,
                                             error))) {
            std::fprintf(stderr, "ridgerun: %s\n", error.c_str());
            if (verifyJson) {
                ReplayCommand::printUnreadableJson(error);
            }
            return 2;
        }
        replay->setJsonVerdict(verifyJson);
        if (const auto* day = options.findExtra("daily"); day && !replay->checkDailySetup((*day)[0])) {
            return 2;
        }
        if (verifyJson || options.findExtra("verify")) {
            // A verify needs the run core and the content, nothing of the application.
            GameApplication app;
            return replay->proveAlone(options.contentDir.empty()
                                          ? rr::AppRunner::defaultContentDir(app.productName())
                                          : options.contentDir,
                                      options.frames);
        }
    } else if (options.findExtra("verify") || verifyJson || options.findExtra("daily")) {
        std::fprintf(stderr, "ridgerun: --verify and --daily go with --replay FILE\n");
        return 2;
    }
    if (!launch.applySettings()) {
        return 2;
    }
    if (const auto* url = options.findExtra("board-url"); url && !BoardUploader::setUrlOverride((*url)[0])) {
        std::fprintf(stderr, "ridgerun: --board-url takes an http(s) URL ending with / (or \"\" for none)\n");
        return 2;
    }

    if (options.headless) {
        // Headless time follows the game clock from the moment of launch, so cooldowns pass with `wait`
        // lines and a scripted session repeats the same way.
        int64_t launchedAt = DataUtil::getTimeStamp();
        DataUtil::setClockForTesting([launchedAt] {
            return launchedAt + static_cast<int64_t>(rr::Director::getInstance()->getGameTime());
        });
    }
    GameApplication* app = ridgerunEntry();
    rr::AppRunner runner(*app, options);
    runner.setWindowBackendFactory([](bool offscreen) { return rr::createSdlBackend(offscreen); });
    launch.setHost(runner);
    if (replay) {
        replay->attach(runner);
        return replay->finish(runner.run());
    }
    runner.bindKeyToAction(rr::KeyCode::F9, [] {
        writeBugReport(rr::FileUtils::getInstance()->getWritablePath() + "bug-reports");
    });
    launch.bindPlay(runner);
    if (!options.headless) {
        // Headless runs repeat their scripts exactly: a pad on the machine stays out of them.
        runner.setGamepads(rr::createSdlGamepads());
    }
    // Uploads to the world board go out between frames, on the HTTP client's worker.
    runner.setBeforeFrame([] {
        BoardUploader::pump();
        WorldBoardClient::pump();
        return -1;
    });
    // The configuration chain and the board's uploads finish within their time-outs (10 s to connect,
    // 30 s per transfer).
    // The board's answers are taken in here too (the settling frames run no before-frame hook), so a
    // headless run ends once its run is proven and its rank shown.
    runner.setBusyCheck(
        [] {
            WorldBoardClient::pump();
            return rr::HttpClient::getInstance()->pendingCount() > 0 || WorldBoardClient::busy();
        },
        45);
    const int code = runner.run();
    if (const auto* dir = options.findExtra("bug-report")) {
        // The run has ended and the store is closed: the report reads the settings file once more.
        rr::SettingsStore* store = rr::SettingsStore::getInstance();
        store->open(rr::FileUtils::getInstance()->getWritablePath() + "settings.db");
        const bool written = writeBugReport((*dir)[0]);
        store->close();
        return written ? code : 1;
    }
    return code;
}
