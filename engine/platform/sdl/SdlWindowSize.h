#pragma once

#include <SDL2/SDL.h>

#include <functional>

namespace rr {

// A window's size in points, which mouse and finger positions are measured in and the layout follows,
// and in drawable pixels, which GL draws; on a high-density display there are more pixels than points.
struct SdlWindowSize {
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;

    bool operator==(const SdlWindowSize&) const = default;
    bool empty() const { return width <= 0 || height <= 0 || pixelWidth <= 0 || pixelHeight <= 0; }
};

// Reads the size a window has; tests hand the backend one that fakes SDL's answers.
using SdlWindowSizeQuery = std::function<SdlWindowSize(SDL_Window*)>;

// The size the display server really gave the window. SDL answers with its own record, which after a
// fullscreen or resize request holds what was asked for even where no window manager carried it out
// (on bare X, fullscreen "becomes" the screen's size in a window that stayed as it was); on X11 the
// server's own geometry is taken instead (a round trip, so asked only when the size may have changed).
SdlWindowSize querySdlWindowSize(SDL_Window* window);

} // namespace rr
