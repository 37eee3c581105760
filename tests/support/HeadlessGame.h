#pragma once

// The common ground of scene tests: a reset director at 960 x 540 with the given headless renderer, the
// build's content behind the "res" and "physics" search paths, a fresh settings file and writable
// directory in `dir`, and the game state as a new process has it.
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "state/DataUtil.h"
#include "support/TempDirectory.h"

namespace rr::test {

// False when the settings file cannot be opened.
inline bool setUpHeadlessGame(Renderer& renderer, const TempDirectory& dir) {
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(&renderer);
    director->setDesignResolutionSize(960, 540);
    director->setFrameSize(960, 540);
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(RIDGERUN_CONTENT_DIR);
    files->setSearchPaths({"res", "physics"});
    files->setWritablePath(dir.path());
    bool opened = SettingsStore::getInstance()->open(dir.file("settings.db"));
    DataUtil::resetStateForTesting();
    return opened;
}

} // namespace rr::test
