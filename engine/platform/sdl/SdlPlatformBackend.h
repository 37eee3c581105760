#pragma once

#include "engine/audio/DeferredAudio.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/sdl/SdlWindowPresenter.h"
#include "engine/platform/sdl/SdlWindowSize.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/PictureDecodes.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rr {

// See createSdlBackend.
class SdlPlatformBackend : public PlatformBackend {
public:
    explicit SdlPlatformBackend(bool offscreen) : m_offscreen(offscreen) {}
    // In a browser the page paces the frames (one per animation frame) and shows each one itself.
    struct InBrowser {};
    explicit SdlPlatformBackend(InBrowser) : m_offscreen(false), m_inBrowser(true) {}
    ~SdlPlatformBackend() override;
    // A window's frames follow the display's rate (vsync, else a sleep); measuring tools that time the
    // frames themselves turn that off before open.
    void setPacedToDisplay(bool paced) { m_paced = paced; }
    // Whether a window asks for a high-density drawable (more pixels than points where the display has
    // them); set before open. On by default; the browser's canvas keeps its CSS pixels unless asked.
    void setAsksHighDensity(bool asks) { m_asksHighDensity = asks; }
    // Where the window's size is read (see querySdlWindowSize); tests fake SDL's answers through it.
    void setWindowSizeQuery(SdlWindowSizeQuery query) { m_querySize = std::move(query); }

    bool open(const RunOptions& options, std::string& error) override;
    // The video driver, the GL library and the context start on a thread of their own while the caller
    // builds its first scene with the renderer (see GlRenderer::createUnattached).
    bool beginOpen(const RunOptions& options, std::string& error) override;
    bool finishOpen(std::string& error) override;
    // Decoded on threads while EGL and the GL context start; handed to the renderer once made.
    void decodeAhead(const std::vector<std::string>& paths) override;
    Renderer* renderer() override { return m_renderer.get(); }
    std::unique_ptr<AudioEngine> createAudio() override;
    void pollEvents(InputSink& sink) override;
    void presentFrame() override;
    uint64_t presentedFrameCount() const override { return m_presented; }
    bool isRealTime() const override { return !m_offscreen; }
    void close() override;

private:
    // What the opening thread does: video, the window and the context (left current nowhere).
    bool makeSurface(const RunOptions& options, std::string& error, bool onThread);
    bool startVideo();
    void startDecodesAhead();
    bool createWindow(const RunOptions& options, std::string& error);
    bool readySurface(std::string& error);
    void waitForOpening();
    void handleWindowEvent(const SDL_WindowEvent& event, InputSink& sink);
    void handleKey(const SDL_KeyboardEvent& event, InputSink& sink);
    void handleFinger(const SDL_TouchFingerEvent& event, InputSink& sink);
    void setBackground(bool background, InputSink& sink);
    void toggleFullscreen();
    // Takes the window's size as it now is when it may have changed: the renderer draws at its pixels, the
    // sink lays out for its points, and frames are drawn whole until the size has held for a frame.
    void followWindowSize(InputSink& sink);
    void sizeMayHaveChanged() { m_sizeMayHaveChanged = true; }
    // The GL context came back (its pixels gone, maybe at another size): drawn whole as after a resize.
    void contextRestored();
    void pixelsLost();
    void waitForNextFrame();

    bool m_offscreen;
    bool m_paced = true;
    bool m_inBrowser = false;
    bool m_asksHighDensity = true;
    SdlWindowSizeQuery m_querySize = querySdlWindowSize;
    // The size the renderer and the layout follow, and whether it is to be read again at the next poll.
    SdlWindowSize m_size;
    bool m_sizeMayHaveChanged = false;
    // Frames still to be drawn whole after the size changed (the kept picture is of the old size, and some
    // GL surfaces take the new one only at the swap after it).
    int m_wholeFramesLeft = 0;
    // The window's size asked for, in points, which the first layout was made for.
    int m_askedWidth = 0;
    int m_askedHeight = 0;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_glContext = nullptr;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<PictureDecodes> m_decodesAhead;
    std::vector<std::string> m_aheadPaths;
    // The opening under way (beginOpen to finishOpen) and what it answered.
    std::thread m_opening;
    bool m_opened = false;
    bool m_ready = false; // the context current here and the renderer attached
    std::string m_openError;
    SdlWindowPresenter m_presenter;
    bool m_mouseDown = false;
    bool m_inBackground = false;
    std::map<SDL_FingerID, int> m_fingers; // SDL finger -> touch id (the mouse is touch 0)
    std::vector<SDL_Event> m_padEvents;    // taken from the queue with the others, put back for the pads
    uint64_t m_lastPresent = 0;
    uint64_t m_presented = 0;
    uint64_t m_openedAt = 0;
    // Sound made by createAudio, opened on the second frame.
    DeferredAudio::Handle m_audio;
    uint64_t m_frameCalls = 0;
    // RIDGERUN_SWAP_DELAY_MS: milliseconds slept after each swap, from low to high.
    Uint32 m_swapDelayLowMs = 0;
    Uint32 m_swapDelayHighMs = 0;
    Uint32 m_swapDelayState = 1;
};

} // namespace rr
