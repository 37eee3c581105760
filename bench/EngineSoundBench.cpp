// The engine sound of a headless run as the recording audio hears it: the loop's pitch at idle (pedal up,
// car standing) and at full throttle (the gas held eight seconds), with the volumes that go with them.
// Run: ridgerun_bench --benchmark_filter=EngineSound (scripts/measure-sound reads the counters).
#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "host/HttpClientUtil.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Drives a real run without a display and reads back what the game asks of its audio. A recording
// audio object is installed as the engine's audio before the run starts, the director is then
// stepped by hand, and gas presses are sent straight to the game layer. The readings leave the
// loop as benchmark counters, after which the global engine state is taken down again.
constexpr float kStep = 1.0f / 60.0f;

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        rr::Director::getInstance()->mainLoop(kStep);
    }
}

void BM_EngineSoundPitch(benchmark::State& state) {
    rr::Log::setMinimumLevel(rr::LogLevel::Error);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ridgerun-engine-sound-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    rr::NullRenderer renderer;
    rr::test::setUpHeadlessGame(renderer, dir.string() + "/");
    HttpClientUtil::setBaseUrl("");
    DataUtil::getInstance()->initLanguage();
    auto owned = std::make_unique<rr::RecordingAudio>();
    // Ownership moves to rr::Audio on the next line, so this plain pointer is for reading only and
    // must not be used after the audio is replaced at the end.
    rr::RecordingAudio* audio = owned.get();
    rr::Audio::set(std::move(owned));
    using Type = rr::ui::Widget::TouchEventType;
    double idlePitch = 0, idleVolume = 0, fullPitch = 0, fullVolume = 0;
    for (auto _ : state) {
        rr::RefPtr<rr::Scene> scene = startRun(1, 1);
        auto* game = scene && !scene->getChildren().empty()
                         ? dynamic_cast<GameScene*>(scene->getChildren().front().get())
                         : nullptr;
        if (!game) {
            state.SkipWithError("the run did not start");
            break;
        }
        frames(30);
        game->gasCallBack(nullptr, Type::BEGAN);
        game->gasCallBack(nullptr, Type::ENDED);
        frames(60);
        idlePitch = audio->loopPitch();
        idleVolume = audio->loopVolume();
        game->gasCallBack(nullptr, Type::BEGAN);
        // 480 steps of 1/60 s make eight seconds of game time, however long they take to compute.
        frames(8 * 60);
        fullPitch = audio->loopPitch();
        fullVolume = audio->loopVolume();
        game->gasCallBack(nullptr, Type::ENDED);
    }
    state.counters["idle_pitch"] = idlePitch;
    state.counters["idle_volume"] = idleVolume;
    state.counters["full_pitch"] = fullPitch;
    state.counters["full_volume"] = fullVolume;
    // The renderer is a local of this function, so the director has to let go of it before the
    // return.
    rr::Director::getInstance()->reset();
    rr::Director::getInstance()->setRenderer(nullptr);
    rr::Audio::set(nullptr);
    rr::SettingsStore::getInstance()->close();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
// One iteration is 30 + 60 + 480 = 570 frames; the counters hold the last iteration's readings.
BENCHMARK(BM_EngineSoundPitch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
