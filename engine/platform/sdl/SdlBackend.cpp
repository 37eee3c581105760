/*
 * Lets callers create the SDL backend without including SdlPlatformBackend's own header.
 */
#include "engine/platform/sdl/SdlBackend.h"

#include "engine/platform/sdl/SdlPlatformBackend.h"

namespace rr {

std::unique_ptr<PlatformBackend> createSdlBackend(bool offscreen) {
    return std::make_unique<SdlPlatformBackend>(offscreen);
}

} // namespace rr
