#pragma once

#include "engine/render/gl/GlRenderer.h"

#include <SDL2/SDL.h>

#include <cstdint>

namespace rr {

// Shows drawn frames in an SDL window. SDL only swaps whole; where the GL surface under it can do better,
// a frame that changed a small box is shown at that cost: on GLX with GLX_MESA_copy_sub_buffer only the
// box is copied to the window and the back buffer keeps the whole frame; on EGL a surface that can keep
// its back buffer across swaps (EGL_BUFFER_PRESERVED) is asked to, so the box is drawn straight into it.
// SDL chooses GLX or EGL and does not say which: the current context is compared with each library's
// (libraries SDL has not loaded are not loaded).
class SdlWindowPresenter {
public:
    // Probes the window's current context; what it finds is how the renderer should draw. An offscreen
    // surface (`shown` false) is not probed: nobody sees its frames, and it keeps the retained framebuffer.
    GlRenderer::ScreenKeeping open(SDL_Window* window, bool shown);
    // Shows the frame just drawn: its box where the renderer offers one, else a swap.
    void present(const GlRenderer& renderer);
    void close();
    // Frames shown as a box since open.
    uint64_t boxCount() const { return m_boxes; }

private:
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width,
                                   int height);

    SDL_Window* m_window = nullptr;
    CopySubBuffer m_copySubBuffer = nullptr;
    void* m_display = nullptr;
    unsigned long m_drawable = 0;
    uint64_t m_boxes = 0;
};

} // namespace rr
