/*
 * Finds out how the window's GL surface can show a frame, then shows frames that way. open() looks
 * for the GL library that owns the current context, GLX first and EGL second, and its answer tells
 * the renderer how to draw. What it stores for GLX decides present()'s path: with a copy function
 * held, a small box can be copied, and without one the window is swapped. The context must
 * therefore be current when open() runs, and present() relies on the state open() left. In a
 * browser build neither library is probed and frames are swapped.
 */
#include "engine/platform/sdl/SdlWindowPresenter.h"

#include "engine/base/Log.h"

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <dlfcn.h>
#endif

#include <cstring>

namespace rr {
namespace {

#ifndef __EMSCRIPTEN__
constexpr const char* kTag = "sdl";

// A library SDL has already loaded, or null; never loads one.
void* loadedLibrary(const char* const* names) {
    // The names end with a null pointer. A handle found here carries a reference of its own, which
    // the caller gives back with dlclose.
    for (const char* const* name = names; *name; ++name) {
        if (void* library = dlopen(*name, RTLD_NOW | RTLD_NOLOAD)) {
            return library;
        }
    }
    return nullptr;
}

// Gives null when the library lacks the name, so callers test each pointer before the first call
// through it.
template <typename Function> Function symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

// Matches whole words in a space-separated list: a hit inside a longer name, such as one followed
// by "_ext", is skipped and the search goes on behind it. A null list holds nothing.
bool hasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length) {
        bool starts = at == list || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0')) {
            return true;
        }
    }
    return false;
}

constexpr int kGlxScreen = 0x800C;
#endif

} // namespace

GlRenderer::ScreenKeeping SdlWindowPresenter::open(SDL_Window* window, bool shown) {
    // Opening again starts from nothing, so a display, drawable or copy function of an earlier
    // window cannot decide how this one is shown.
    close();
    m_window = window;
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (!context || !shown) {
        return GlRenderer::ScreenKeeping::None;
    }
#ifndef __EMSCRIPTEN__
    const char* glxNames[] = {"libGLX.so.0", "libGL.so.1", nullptr};
    if (void* glx = loadedLibrary(glxNames)) {
        auto currentContext = symbol<void* (*)()>(glx, "glXGetCurrentContext");
        auto currentDisplay = symbol<void* (*)()>(glx, "glXGetCurrentDisplay");
        auto currentDrawable = symbol<unsigned long (*)()>(glx, "glXGetCurrentDrawable");
        auto queryContext = symbol<int (*)(void*, void*, int, int*)>(glx, "glXQueryContext");
        auto extensions = symbol<const char* (*)(void*, int)>(glx, "glXQueryExtensionsString");
        auto procAddress = symbol<void (*(*)(const unsigned char*))()>(glx, "glXGetProcAddressARB");
        // A loaded GLX library does not prove that SDL uses it. Only when its current context is
        // the one SDL reports does the rest apply; otherwise EGL gets its turn below.
        if (currentContext && currentDisplay && currentDrawable && queryContext && extensions &&
            procAddress && currentContext() == context) {
            void* display = currentDisplay();
            int screen = 0;
            queryContext(display, context, kGlxScreen, &screen);
            // The extension list is asked first because glXGetProcAddressARB may return a non-null
            // pointer even for a function the display does not support.
            if (hasExtension(extensions(display, screen), "GLX_MESA_copy_sub_buffer")) {
                m_copySubBuffer = reinterpret_cast<CopySubBuffer>(
                    procAddress(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
            }
            m_display = display;
            m_drawable = currentDrawable();
        }
        // Drops only the reference taken by loadedLibrary; the one that had the library loaded
        // before stays.
        dlclose(glx);
        if (m_copySubBuffer) {
            Log::info(kTag, "frames that change a small box show just that box (GLX_MESA_copy_sub_buffer)");
            return GlRenderer::ScreenKeeping::WhenCopyingBoxes;
        }
        // A display was stored, so the context belongs to GLX and asking EGL about it would be
        // pointless.
        if (m_display) {
            return GlRenderer::ScreenKeeping::None;
        }
    }
    const char* eglNames[] = {"libEGL.so.1", nullptr};
    if (void* egl = loadedLibrary(eglNames)) {
        auto currentContext = symbol<EGLContext (*)()>(egl, "eglGetCurrentContext");
        auto currentDisplay = symbol<EGLDisplay (*)()>(egl, "eglGetCurrentDisplay");
        auto currentSurface = symbol<EGLSurface (*)(EGLint)>(egl, "eglGetCurrentSurface");
        auto surfaceAttrib =
            symbol<EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint)>(egl, "eglSurfaceAttrib");
        auto querySurface =
            symbol<EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint*)>(egl, "eglQuerySurface");
        bool preserved = false;
        if (currentContext && currentDisplay && currentSurface && surfaceAttrib && querySurface &&
            currentContext() == context) {
            EGLDisplay display = currentDisplay();
            EGLSurface surface = currentSurface(EGL_DRAW);
            EGLint behaviour = 0;
            // Refused (EGL_BAD_MATCH) where the surface's configuration cannot keep its buffer.
            preserved = surface != EGL_NO_SURFACE &&
                        surfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
                        querySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
                        behaviour == EGL_BUFFER_PRESERVED;
        }
        dlclose(egl);
        if (preserved) {
            Log::info(kTag, "frames that change a small box draw just that box (EGL_BUFFER_PRESERVED)");
            return GlRenderer::ScreenKeeping::AcrossSwaps;
        }
    }
#endif
    return GlRenderer::ScreenKeeping::None;
}

void SdlWindowPresenter::present(const GlRenderer& renderer) {
    GlRenderer::PixelBox box;
    // The renderer is asked for a box only when there is a function to copy it. Surfaces that keep
    // their buffer across swaps have none and go on to the swap.
    if (m_copySubBuffer && renderer.presentBox(box)) {
        m_copySubBuffer(m_display, m_drawable, box.x, box.y, box.width, box.height);
        ++m_boxes;
        return;
    }
    SDL_GL_SwapWindow(m_window);
}

// Forgets the window and display without destroying them: neither is owned here.
void SdlWindowPresenter::close() {
    m_window = nullptr;
    m_copySubBuffer = nullptr;
    m_display = nullptr;
    m_drawable = 0;
    m_boxes = 0;
}

} // namespace rr
