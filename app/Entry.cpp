/*
 * Keeps the application in a function-local static pointer, so it is built on first use, not at
 * load time.
 */
#include "app/Entry.h"

#include "app/GameApplication.h"
#include "engine/base/Log.h"

GameApplication* ridgerunEntry() {
    static GameApplication* application = nullptr;
    if (!application) {
        rr::Log::debug("main", "ridgerun native entry: creating the application");
        application = new GameApplication();
    }
    return application;
}
