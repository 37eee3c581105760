// Run recordings as a damaged or hostile file holds them: read as the game reads a best run or a --replay
// file (bounded, decoded, every value checked), coded again, and every one that passes replayed headless
// on the real content as a verify does, with itself as the best run the ghost follows, for at most a few
// hundred ticks.
#include "FuzzSupport.h"
#include "app/Screens.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecording.h"
#include "game/record/RunReplay.h"
#include "state/DataUtil.h"

#include <filesystem>

namespace {

constexpr int kMaxReplayTicks = 300;

void setUpGame() {
    static bool done = [] {
        static rr::NullRenderer renderer;
        rr::Log::setSink([](rr::LogLevel, const std::string&, const std::string&) {});
        rr::Director* director = rr::Director::getInstance();
        director->reset();
        director->setRenderer(&renderer);
        director->setDesignResolutionSize(960, 540);
        rr::FileUtils* files = rr::FileUtils::getInstance();
        files->setResourceRoot(RIDGERUN_CONTENT_DIR);
        files->setSearchPaths({"res", "physics"});
        files->setWritablePath(fuzz::directory());
        rr::SettingsStore::getInstance()->open(fuzz::directory() + "settings.db");
        DataUtil::resetStateForTesting();
        DataUtil::setDeviceLanguage("en");
        DataUtil::getInstance()->initLanguage();
        fillScreenTable();
        // The replay keeps nothing; the ghost is on, following the input itself.
        RunArchive::setStoring(false);
        RunArchive::setGhostAllowed(true);
        return true;
    }();
    (void)done;
}

// What the reader let through must code again into a recording that reads back the same.
void checkRoundTrip(const RunRecording& rec) {
    const std::vector<unsigned char> bytes = rec.encode();
    RunRecording back;
    std::string error;
    if (!RunRecording::decode(bytes.data(), bytes.size(), back, error) || !back.validate(error) ||
        back.encode() != bytes) {
        std::abort();
    }
}

void replay(const RunRecording& rec) {
    rr::Director* director = rr::Director::getInstance();
    director->setFrameSize(static_cast<float>(rec.frameWidth), static_cast<float>(rec.frameHeight));
    RunReplay replay(rec);
    replay.start();
    for (int tick = 0; tick < kMaxReplayTicks && replay.beforeFrame() == RunReplay::Status::Running; ++tick) {
        director->mainLoop(rec.frameInterval);
    }
    // Leaves the run: the next input starts from an empty screen.
    director->replaceScene(rr::Scene::create());
    director->mainLoop(rec.frameInterval);
    DataUtil::bIsPaused = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpGame();
    const std::string path = fuzz::writeInput("runs/input.rrrun", data, size);
    RunRecording rec;
    std::string error;
    if (!RunRecording::readFile(path, rec, error)) {
        return 0;
    }
    checkRoundTrip(rec);
    if (rec.flags != 0) {
        return 0; // not replayed, as --replay refuses it
    }
    std::error_code ec;
    std::filesystem::copy_file(path, RunArchive::bestPath(rec.mapId, rec.carId),
                               std::filesystem::copy_options::overwrite_existing, ec);
    replay(rec);
    return 0;
}
