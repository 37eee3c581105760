/*
 * Keeps the process's one audio backend in a static built on first use; set() swaps null for a
 * recording backend, so get() never returns null.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/recording/RecordingAudio.h"

namespace rr {
namespace {

std::unique_ptr<AudioEngine>& current() {
    static std::unique_ptr<AudioEngine> engine = std::make_unique<RecordingAudio>();
    return engine;
}

} // namespace

AudioEngine* Audio::get() {
    return current().get();
}

void Audio::set(std::unique_ptr<AudioEngine> engine) {
    current() = engine ? std::move(engine) : std::make_unique<RecordingAudio>();
}

} // namespace rr
