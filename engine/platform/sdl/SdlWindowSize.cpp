#include "engine/platform/sdl/SdlWindowSize.h"

#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace rr {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib is the one SDL has loaded; it is looked up, never loaded, so the program links no X library.
bool x11Geometry(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    using GetGeometry =
        int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    static GetGeometry getGeometry = [] {
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        return xlib ? reinterpret_cast<GetGeometry>(dlsym(xlib, "XGetGeometry")) : nullptr;
    }();
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!getGeometry ||
        !getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
#else
bool x11Geometry(SDL_Window*, int&, int&) {
    return false;
}
#endif

} // namespace

SdlWindowSize querySdlWindowSize(SDL_Window* window) {
    SdlWindowSize size;
    if (!window) {
        return size;
    }
    SDL_GetWindowSize(window, &size.width, &size.height);
    SDL_GL_GetDrawableSize(window, &size.pixelWidth, &size.pixelHeight);
    int width = 0, height = 0;
    if (x11Geometry(window, width, height) && width > 0 && height > 0 &&
        (width != size.width || height != size.height)) {
        // SDL's X11 windows have as many pixels as points; kept as a ratio all the same.
        const double across = size.width > 0 ? double(size.pixelWidth) / size.width : 1;
        const double down = size.height > 0 ? double(size.pixelHeight) / size.height : 1;
        size = {width, height, int(width * across + 0.5), int(height * down + 0.5)};
    }
    return size;
}

} // namespace rr
