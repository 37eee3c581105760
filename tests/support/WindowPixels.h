#pragma once

#include "engine/base/Geometry.h"

#include <SDL2/SDL.h>

#include <vector>

namespace rr::test {

// What the display server shows in the window (not the GL back buffer), top row first; false where the
// window is not on X11. Kept apart from the fixtures: Xlib's macros clash with ordinary names.
bool readWindowPixels(SDL_Window* window, int& width, int& height, std::vector<Color4B>& pixels);
// The window's size as the display server has it; false where the window is not on X11.
bool readWindowSize(SDL_Window* window, int& width, int& height);
// The X11 window's id (for xdotool); 0 where the window is not on X11.
unsigned long x11WindowId(SDL_Window* window);

} // namespace rr::test
