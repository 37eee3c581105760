#include "tools/balance/BalanceSession.h"

#include "app/Screens.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "game/record/RunArchive.h"
#include "menus/SelectMapScene.h"
#include "state/DataUtil.h"

#include <filesystem>
#include <memory>

namespace {

// The host is not there: every call does nothing, without the default backend's log line per call.
class SilentHost : public rr::NativeBridge {
public:
    bool callStaticBoolean(const std::string&, const std::string&, const std::string&,
                           const std::vector<rr::BridgeArg>&) override {
        return false;
    }
    void callStaticVoid(const std::string&, const std::string&, const std::string&,
                        const std::vector<rr::BridgeArg>&) override {}
};

// The director is handed a bare pointer to this object, so it is a static that lasts until the
// process exits.
rr::NullRenderer& renderer() {
    static rr::NullRenderer s_renderer;
    return s_renderer;
}

std::string s_storePath;

} // namespace

bool openBalanceSession(const std::string& contentDir, const std::string& dataDir, std::string& error) {
    rr::Log::setMinimumLevel(rr::LogLevel::Warning);
    std::error_code ignored;
    if (!std::filesystem::is_directory(contentDir + "/res", ignored)) {
        error = "content not found at " + contentDir + " (build the game or pass --content DIR)";
        return false;
    }
    std::filesystem::create_directories(dataDir, ignored);
    rr::Director* director = rr::Director::getInstance();
    director->reset();
    director->setRenderer(&renderer());
    // Nobody sees the bot's runs.
    director->setDrawsFrames(false);
    director->setDesignResolutionSize(960, 540);
    director->setFrameSize(960, 540);
    rr::FileUtils* files = rr::FileUtils::getInstance();
    files->setResourceRoot(contentDir);
    files->setSearchPaths({"res", "physics"});
    files->setWritablePath(dataDir);
    s_storePath = dataDir + "/settings.db";
    if (!rr::SettingsStore::getInstance()->open(s_storePath)) {
        error = "cannot open the settings store at " + s_storePath;
        return false;
    }
    rr::NativeBridge::set(std::make_unique<SilentHost>());
    // The bots' and the planner's runs are kept by the tool where it wants them, not in the archive; nobody
    // sees a ghost. Neither changes what a run computes.
    RunArchive::setStoring(false);
    RunArchive::setGhostAllowed(false);
    // The result overlay stores each run, as in the game.
    fillScreenTable();
    DataUtil::setDeviceLanguage("en");
    DataUtil::getInstance()->initLanguage();
    resetBalanceProgress();
    return true;
}

// The order matters: the store is closed before its files are removed, and it is open again before
// the migrations write the first records.
void resetBalanceProgress() {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    store->close();
    std::error_code ignored;
    // SQLite keeps recent writes in the -wal file and its index in -shm, so both go together with
    // the database. A file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(s_storePath + suffix, ignored);
    }
    store->open(s_storePath);
    DataUtil::resetStateForTesting();
    SelectMapScene::migrateMapRecords();
    SelectMapScene::migrateCarRecords();
}
