// The web program: the game on the page's canvas. The page passes its options as arguments (the
// configuration URL of its own origin, the canvas size, anything in its query string); content is in the
// preloaded package at /content and progress in the IndexedDB-backed folder /data.
#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/Launcher.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/web/BrowserPlatform.h"

#include <memory>
#include <utility>

int main(int argc, char** argv) {
    Launcher launch;
    if (!launch.parse(argc, argv, {}) || !launch.readRun()) {
        return 2;
    }
    rr::RunOptions& options = launch.options;
    if (options.contentDir.empty()) {
        options.contentDir = "/content";
    }
    if (options.dataDir.empty()) {
        options.dataDir = "/data";
    }
    if (!launch.applySettings()) {
        return 2;
    }
    GameApplication* app = ridgerunEntry();
    auto runner = std::make_unique<rr::AppRunner>(*app, options);
    runner->setWindowBackendFactory([](bool) { return rr::createBrowserBackend(); });
    launch.setHost(*runner);
    launch.bindPlay(*runner);
    rr::runInBrowser(std::move(runner));
    return 0;
}
