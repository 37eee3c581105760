// The desktop program: the game in a window, or headless for tests and tools.
#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/ReplayCommand.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene/Director.h"
#include "game/BugReport.h"
#include "game/RunArchive.h"
#include "game/RunStarter.h"
#include "platform/HttpClientUtil.h"
#include "platform/desktop/DesktopHost.h"
#include "state/DataUtil.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kExtraUsage =
    "  --run MAP CAR          start a run on a map with a car straight away\n"
    "  --config-url URL       base URL of the remote configuration (ends with /;\n"
    "                         empty switches downloads off)\n"
    "  --replay FILE          play a recorded run again, checking it step by step\n"
    "                         (exit code 3 where it differs)\n"
    "  --verify               with --replay: check only, headless and undrawn\n"
    "  --no-ghost             draw no ghost of the best run\n"
    "  --bug-report DIR       at the end, write a bug report folder into DIR (F9 in the\n"
    "                         window writes one into the data directory at any time)\n";

bool parseId(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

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
    rr::RunOptions options;
    std::string error;
    std::vector<std::pair<std::string, int>> extraOptions = {
        {"run", 2}, {"config-url", 1}, {"replay", 1}, {"verify", 0}, {"no-ghost", 0}, {"bug-report", 1}};
    extraOptions.insert(extraOptions.end(), rr::kDesktopHostOptionNames.begin(),
                        rr::kDesktopHostOptionNames.end());
    rr::DesktopHostOptions hostOptions;
    if (!rr::parseRunOptions(argc, argv, extraOptions, options, error) ||
        !rr::readDesktopHostOptions(options, hostOptions, error)) {
        std::fprintf(stderr, "ridgerun: %s\n", error.c_str());
        return 2;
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
    int runMap = 0, runCar = 0;
    if (const auto* run = options.findExtra("run")) {
        if (!parseId((*run)[0], 1, 6, runMap) || !parseId((*run)[1], 1, 3, runCar)) {
            std::fprintf(stderr, "ridgerun: --run takes a map 1 to 6 and a car 1 to 3\n");
            return 2;
        }
    }
    if (options.findExtra("no-ghost")) {
        RunArchive::setGhostAllowed(false);
    }
    std::unique_ptr<ReplayCommand> replay;
    if (const auto* file = options.findExtra("replay")) {
        if (!(replay = ReplayCommand::create((*file)[0], options.findExtra("verify"), options, error))) {
            std::fprintf(stderr, "ridgerun: %s\n", error.c_str());
            return 2;
        }
    } else if (options.findExtra("verify")) {
        std::fprintf(stderr, "ridgerun: --verify goes with --replay FILE\n");
        return 2;
    }
    if (!options.language.empty()) {
        DataUtil::setDeviceLanguage(options.language);
    }
    if (const auto* url = options.findExtra("config-url")) {
        if (!HttpClientUtil::setBaseUrl((*url)[0])) {
            std::fprintf(stderr,
                         "ridgerun: --config-url takes an http(s) URL ending with / (or \"\" for none)\n");
            return 2;
        }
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
    runner.setHostFactory([hostOptions](const std::string& settingsPath) mutable {
        hostOptions.settingsPath = settingsPath;
        return std::make_unique<rr::DesktopHost>(hostOptions);
    });
    if (replay) {
        replay->attach(runner);
        return replay->finish(runner.run());
    }
    runner.bindKeyToAction(rr::KeyCode::F9, [] {
        writeBugReport(rr::FileUtils::getInstance()->getWritablePath() + "bug-reports");
    });
    runner.bindKeyToWidget(rr::KeyCode::RightArrow, "Panel_Menu/Button_Gas");
    runner.bindKeyToWidget(rr::KeyCode::D, "Panel_Menu/Button_Gas");
    runner.bindKeyToWidget(rr::KeyCode::LeftArrow, "Panel_Menu/Button_Brake");
    runner.bindKeyToWidget(rr::KeyCode::A, "Panel_Menu/Button_Brake");
    // The configuration chain finishes within its time-outs (10 s to connect, 30 s per transfer).
    runner.setBusyCheck([] { return rr::HttpClient::getInstance()->pendingCount() > 0; }, 45);
    if (runMap > 0) {
        runner.setAfterLaunch([runMap, runCar] { startRun(runMap, runCar); });
    }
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
