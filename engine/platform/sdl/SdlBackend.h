#pragma once

#include "engine/platform/GamepadSource.h"
#include "engine/platform/PlatformBackend.h"

#include <memory>

namespace rr {

// The desktop platform on SDL2: a resizable window (titled RunOptions::windowTitle) with an OpenGL ES 2.0
// context, or, when
// `offscreen`, a surface of SDL's offscreen driver (EGL, no display needed) for screenshots of headless
// runs. Offscreen frames follow the virtual clock; window frames the wall clock.
std::unique_ptr<PlatformBackend> createSdlBackend(bool offscreen);

} // namespace rr

namespace rr {

// Gamepads through SDL's game controller layer, with extra mappings from "gamecontrollerdb.txt" in the
// data directory when there is one (see SdlGamepads).
std::unique_ptr<GamepadSource> createSdlGamepads();

} // namespace rr
