#pragma once

#include "engine/base/Geometry.h"

#include <SDL2/SDL.h>

#include <vector>

namespace rr::test {

// What the display server shows in the window (not the GL back buffer), top row first; false where the
// window is not on X11. Kept apart from the fixtures: Xlib's macros clash with ordinary names.
bool readWindowPixels(SDL_Window* window, int& width, int& height, std::vector<Color4B>& pixels);

} // namespace rr::test
