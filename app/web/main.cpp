// The web program: the game on the page's canvas. The page passes its options as arguments (the
// configuration URL of its own origin, the canvas size, anything in its query string); content is in the
// preloaded package at /content and progress in the IndexedDB-backed folder /data.
#include "app/Entry.h"
#include "app/GameApplication.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/web/BrowserPlatform.h"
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

bool parseId(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    rr::RunOptions options;
    std::string error;
    std::vector<std::pair<std::string, int>> extraOptions = {{"run", 2}, {"config-url", 1}};
    extraOptions.insert(extraOptions.end(), rr::kDesktopHostOptionNames.begin(),
                        rr::kDesktopHostOptionNames.end());
    // The host stand-in of the desktop: a page has no store or video player either.
    rr::DesktopHostOptions hostOptions;
    if (!rr::parseRunOptions(argc, argv, extraOptions, options, error) ||
        !rr::readDesktopHostOptions(options, hostOptions, error)) {
        std::fprintf(stderr, "ridgerun: %s\n", error.c_str());
        return 2;
    }
    int runMap = 0, runCar = 0;
    if (const auto* run = options.findExtra("run")) {
        if (!parseId((*run)[0], 1, 6, runMap) || !parseId((*run)[1], 1, 3, runCar)) {
            std::fprintf(stderr, "ridgerun: --run takes a map 1 to 6 and a car 1 to 3\n");
            return 2;
        }
    }
    if (options.contentDir.empty()) {
        options.contentDir = "/content";
    }
    if (options.dataDir.empty()) {
        options.dataDir = "/data";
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
    GameApplication* app = ridgerunEntry();
    auto runner = std::make_unique<rr::AppRunner>(*app, options);
    runner->setWindowBackendFactory([](bool) { return rr::createBrowserBackend(); });
    runner->setHostFactory([hostOptions](const std::string& settingsPath) mutable {
        hostOptions.settingsPath = settingsPath;
        return std::make_unique<rr::DesktopHost>(hostOptions);
    });
    runner->bindKeyToWidget(rr::KeyCode::RightArrow, "Panel_Menu/Button_Gas");
    runner->bindKeyToWidget(rr::KeyCode::D, "Panel_Menu/Button_Gas");
    runner->bindKeyToWidget(rr::KeyCode::LeftArrow, "Panel_Menu/Button_Brake");
    runner->bindKeyToWidget(rr::KeyCode::A, "Panel_Menu/Button_Brake");
    if (runMap > 0) {
        runner->setAfterLaunch([runMap, runCar] { startRun(runMap, runCar); });
    }
    rr::runInBrowser(std::move(runner));
    return 0;
}
