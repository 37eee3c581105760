/*
 * Builds the SDL backend and the SDL gamepad source, handing each to the caller, who owns it, as
 * its general interface.
 */
#include "engine/platform/sdl/SdlBackend.h"

#include "engine/platform/sdl/SdlGamepads.h"
#include "engine/platform/sdl/SdlPlatformBackend.h"

namespace rr {

std::unique_ptr<PlatformBackend> createSdlBackend(bool offscreen) {
    return std::make_unique<SdlPlatformBackend>(offscreen);
}

std::unique_ptr<GamepadSource> createSdlGamepads() {
    return std::make_unique<SdlGamepads>("gamecontrollerdb.txt");
}

} // namespace rr
