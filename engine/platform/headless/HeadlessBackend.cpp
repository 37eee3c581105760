/*
 * Creates a new RecordingAudio on each call, owned by the caller.
 */
#include "engine/platform/headless/HeadlessBackend.h"

#include "engine/audio/recording/RecordingAudio.h"

namespace rr {

std::unique_ptr<AudioEngine> HeadlessBackend::createAudio() {
    return std::make_unique<RecordingAudio>();
}

} // namespace rr
