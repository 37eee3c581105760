#pragma once

// The common ground of scene tests and benchmarks: a reset director at 960 x 540 with the given headless
// renderer, the build's content behind the "res" and "physics" search paths, a fresh settings file in
// the writable directory `dir`, the game's screen table, and the game state as a new process has it.
#include "app/Screens.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"

#include <string>

namespace rr::test {

// False when the settings file cannot be opened.
inline bool setUpHeadlessGame(Renderer& renderer, const std::string& dir) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(&renderer);
    director->setDesignResolutionSize(960, 540);
    director->setFrameSize(960, 540);
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(RIDGERUN_CONTENT_DIR);
    files->setSearchPaths({"res", "physics"});
    files->setWritablePath(dir);
    bool opened = SettingsStore::getInstance()->open(files->getWritablePath() + "settings.db");
    DataUtil::resetStateForTesting();
    fillScreenTable();
    return opened;
}

} // namespace rr::test
