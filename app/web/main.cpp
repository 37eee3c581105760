// The web program: the game on the page's canvas. The page passes its options as arguments (the
// configuration URL of its own origin, the canvas size, anything in its query string); content is in the
// preloaded package at /content and progress in the IndexedDB-backed folder /data.
#include "app/Entry.h"
#include "app/GameApplication.h"
#include "app/Launcher.h"
#include "app/PageOptions.h"
#include "app/UprightNotice.h"
#include "engine/platform/AppRunner.h"
#include "engine/platform/web/BrowserPlatform.h"
#include "game/BoardUploader.h"
#include "game/WorldBoardClient.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The page shows each option it left out, in the game's look, and the game starts without it.
void showNotices(const std::vector<std::string>& notices) {
    for (const std::string& notice : notices) {
        EM_ASM(
            {
                if (Module['ridgerunNotice'])
                    Module['ridgerunNotice'](UTF8ToString($0));
            },
            notice.c_str());
    }
}

} // namespace

// The page says whether the phone is held upright (a touch screen taller than wide).
extern "C" EMSCRIPTEN_KEEPALIVE void ridgerun_set_upright(int upright) {
    UprightNotice::setUpright(upright != 0);
}

int main(int argc, char** argv) {
    PageOptions page = sortPageOptions(std::vector<std::string>(argv + 1, argv + argc));
    showNotices(page.notices);
    std::vector<char*> words = {argv[0]};
    for (std::string& word : page.accepted) {
        words.push_back(word.data());
    }
    Launcher launch;
    if (!launch.parse(static_cast<int>(words.size()), words.data(), pageExtraOptions()) ||
        !launch.readRun()) {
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
    // Checked by sortPageOptions already: a refused address never gets here.
    if (const auto* url = options.findExtra("board-url")) {
        BoardUploader::setUrlOverride((*url)[0]);
    }
    GameApplication* app = ridgerunEntry();
    auto runner = std::make_unique<rr::AppRunner>(*app, options);
    runner->setWindowBackendFactory([](bool) { return rr::createBrowserBackend(); });
    launch.setHost(*runner);
    launch.bindPlay(*runner);
    // Uploads to the world board and its answers go out and come in between frames, through fetch.
    runner->setBeforeFrame([] {
        BoardUploader::pump();
        WorldBoardClient::pump();
        return -1;
    });
    rr::runInBrowser(std::move(runner));
    return 0;
}
