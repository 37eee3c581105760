// Proving a recorded run on the run core alone (no scene, layout or renderer), against the raw Box2D
// steps of its own world: the cost a board's prover pays per submitted run.
#include "AllocWindow.h"
#include "WorldCopy.h"
#include "engine/io/FileUtils.h"
#include "game/record/RecordingProof.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <string>

namespace {

constexpr float kStep = 1.0f / 60.0f;

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

__attribute__((noinline)) void rawStep(b2World* world) {
    world->Step(kStep, 3, 2);
    world->ClearForces();
}

// Every iteration proves the whole 60-second run of the committed test data. Each tick of the proof is
// timed; beside it a copy of the run's world, made afresh every half second so it stays on the same road
// and warmed up for a few untimed steps, takes as many raw steps, timed apart. Allocations are counted
// over the ticks (the set-up before the first is not).
void BM_ProveSixtySecondRunVsRawSteps(benchmark::State& state) {
    rr::FileUtils* files = rr::FileUtils::getInstance();
    files->setResourceRoot(RIDGERUN_CONTENT_DIR);
    files->setSearchPaths({"res", "physics"});
    RunRecording recording;
    std::string error;
    if (!RunRecording::readFile(RIDGERUN_SOURCE_DIR "/tests/app/data/maps/long-map1-car1.rrrun", recording,
                                error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool counting = alloc_count_available();
    double proofSeconds = 0, rawSeconds = 0;
    long steps = 0, allocations = 0, allocatingTicks = 0, ticks = 0;
    for (auto _ : state) {
        RecordingProof proof(recording);
        if (!proof.begin()) {
            state.SkipWithError(proof.message().c_str());
            return;
        }
        std::unique_ptr<b2World> raw;
        double iterationSeconds = 0;
        int sinceCopy = 30;
        bool going = true;
        while (going) {
            if (sinceCopy++ >= 30) {
                raw = cloneWorld(proof.run()->world());
                for (int i = 0; i < 5; ++i) {
                    rawStep(raw.get());
                }
                sinceCopy = 0;
            }
            const int before = proof.run()->physicsSteps();
            if (counting) {
                startCounting();
            }
            const auto t0 = std::chrono::steady_clock::now();
            going = proof.tick();
            const auto t1 = std::chrono::steady_clock::now();
            if (counting) {
                const long inTick = stopCounting();
                allocations += inTick;
                allocatingTicks += inTick > 0;
            }
            ++ticks;
            const int taken = proof.run()->physicsSteps() - before;
            const auto t2 = std::chrono::steady_clock::now();
            for (int i = 0; i < taken; ++i) {
                rawStep(raw.get());
            }
            const auto t3 = std::chrono::steady_clock::now();
            proofSeconds += secondsBetween(t0, t1);
            iterationSeconds += secondsBetween(t0, t1);
            rawSeconds += secondsBetween(t2, t3);
            steps += taken;
        }
        if (proof.status() != RecordingProof::Status::Matched) {
            state.SkipWithError(proof.message().c_str());
            return;
        }
        state.SetIterationTime(iterationSeconds);
    }
    if (steps > 0) {
        state.counters["proof_us_per_step"] = proofSeconds / steps * 1e6;
        state.counters["raw_step_us"] = rawSeconds / steps * 1e6;
        // The share of the Box2D-alone ideal the proof reaches (1: as fast as the raw steps).
        state.counters["of_ideal"] = rawSeconds / proofSeconds;
        state.counters["allocs_per_step"] = counting ? double(allocations) / steps : -1;
        // Ticks that allocated at all, per run proven: a pedal's first press and the verdict, no steady tick.
        state.counters["allocating_ticks_per_run"] =
            counting ? double(allocatingTicks) / static_cast<double>(state.iterations()) : -1;
        state.counters["ticks_per_run"] = double(ticks) / static_cast<double>(state.iterations());
    }
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_ProveSixtySecondRunVsRawSteps)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
