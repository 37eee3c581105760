/*
 * Reads a window's size, id and pixels straight from the X server, using the native handles SDL
 * gives out. Each reader first goes through x11Info and gives up with false or 0 when that fails.
 * Sizes and pixels reach the caller's variables only once the X calls for them have succeeded, so
 * a false result leaves them as they were.
 */
#include "support/WindowPixels.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rr::test {
namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL compares this version with its own before it fills the struct, so it must be set before
    // the call.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

} // namespace

bool readWindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!x11Info(window, info) ||
        !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

unsigned long x11WindowId(SDL_Window* window) {
    SDL_SysWMinfo info;
    return x11Info(window, info) ? info.info.x11.window : 0;
}

bool readWindowPixels(SDL_Window* window, int& width, int& height, std::vector<Color4B>& pixels) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) {
        return false;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) {
        return false;
    }
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Moves a channel's mask down to bit 0, then scales the value to 0..255: with mask 0xf800 the
    // shift is 11 and the mask becomes 31, so 31 gives 255 and 16 gives 131. A zero mask gives 0,
    // without dividing by zero.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1, ++shift;
        }
        return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = {
                channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                channel(pixel, image->blue_mask), 255};
        }
    }
    // Frees the pixel data too, so it comes after the last read of the image and its masks.
    XDestroyImage(image);
    return true;
}

} // namespace rr::test
