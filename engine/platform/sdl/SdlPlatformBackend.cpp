#include "engine/platform/sdl/SdlPlatformBackend.h"

#include "engine/audio/DeferredAudio.h"
#include "engine/audio/sdl/SdlMixerAudio.h"
#include "engine/base/FrameDirty.h"
#include "engine/base/Log.h"
#include "engine/base/Sanitizers.h"
#include "engine/input/KeyTable.h"
#include "engine/platform/Application.h"
#include "engine/platform/RunOptions.h"
#include "engine/scene/Director.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>

namespace rr {
namespace {

constexpr const char* kTag = "sdl";

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Where a window may be made on one thread and used on another (not so on Windows or macOS).
constexpr bool kOpensOnAThread = true;
#else
constexpr bool kOpensOnAThread = false;
#endif

constexpr int kMouseTouchId = 0;
// A size change is drawn whole on the frame that sees it and on the next, after the size has held for a
// frame: on Mesa's software GLX and EGL surfaces the back buffer takes the window's new size only after
// the first swap, so the first frame alone may land in a buffer of the old size.
constexpr int kWholeFramesAfterResize = 2;

bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Milliseconds added to every swap of a window, to see the game on a machine that cannot keep up (the
// measurements' slowed windows): "N", or "A-B" for a delay drawn anew each swap; unset in play.
struct SwapDelay {
    Uint32 low = 0;
    Uint32 high = 0;
};

SwapDelay swapDelayFromEnv() {
    SwapDelay delay;
    const char* value = std::getenv("RIDGERUN_SWAP_DELAY_MS");
    if (!value) {
        return delay;
    }
    char* end = nullptr;
    const long low = std::strtol(value, &end, 10);
    const long high = *end == '-' ? std::strtol(end + 1, nullptr, 10) : low;
    if (low >= 0 && high >= low && high <= 1000) {
        delay.low = static_cast<Uint32>(low);
        delay.high = static_cast<Uint32>(high);
    }
    return delay;
}

// A driver chosen by hand (kmsdrm, ...) may work without either variable.
bool displayAvailable() {
    return hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY") || hasEnv("SDL_VIDEODRIVER");
}

void setContextAttributes(const GLContextAttrs& attrs) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

} // namespace

SdlPlatformBackend::~SdlPlatformBackend() {
    close();
}

bool SdlPlatformBackend::open(const RunOptions& options, std::string& error) {
    return beginOpen(options, error) && finishOpen(error);
}

bool SdlPlatformBackend::beginOpen(const RunOptions& options, std::string& error) {
    if (!m_offscreen && !m_inBrowser) {
        const SwapDelay delay = swapDelayFromEnv();
        m_swapDelayLowMs = delay.low;
        m_swapDelayHighMs = delay.high;
    }
    if (m_renderer) {
        return true;
    }
    if (!m_offscreen && !m_inBrowser && !displayAvailable()) {
        error = "no display: set DISPLAY or run with --headless";
        return false;
    }
    m_renderer = GlRenderer::createUnattached(options.screenWidth, options.screenHeight);
    if (!kOpensOnAThread || m_inBrowser) {
        m_opened = makeSurface(options, m_openError, false);
        return true;
    }
    if (kSanitizedBuild) {
        // Under the sanitizers video and the GL library start here, on the caller's thread. Starting
        // windowed video may fork (D-Bus launching its session daemon), and their allocator, unlike
        // glibc's, is not safe across a fork while another thread holds its lock; and their leak check
        // crashes on a library that a thread which has since ended loaded. A failure is met again, and
        // reported, on the thread.
        startVideo();
    }
    m_opening = std::thread([this, options] {
        m_opened = makeSurface(options, m_openError, true);
        // SDL keeps per-thread state (its error text, the current context) that it frees only when told.
        SDL_TLSCleanup();
    });
    return true;
}

bool SdlPlatformBackend::finishOpen(std::string& error) {
    waitForOpening();
    if (m_ready) {
        return true;
    }
    if (!m_renderer || !m_opened) {
        error = m_renderer ? m_openError : "the surface was not asked for";
        close();
        return false;
    }
    return readySurface(error);
}

bool SdlPlatformBackend::makeSurface(const RunOptions& options, std::string& error, bool onThread) {
    if (!startVideo()) {
        Log::error(kTag, "cannot start SDL video: %s", SDL_GetError());
        error = m_offscreen ? std::string("cannot start SDL's offscreen video driver: ") + SDL_GetError()
                            : "no display: set DISPLAY or run with --headless";
        return false;
    }
    if (!m_offscreen && !hasEnv("SDL_VIDEODRIVER")) {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (name == "offscreen" || name == "dummy" || name.empty()) {
            const char* display = std::getenv("DISPLAY");
            error = std::string("no display server answers at DISPLAY=") + (display ? display : "") +
                    " (SDL fell back to its " + (name.empty() ? "no" : name) +
                    " driver): start one or run with --headless";
            return false;
        }
    }
    if (!createWindow(options, error)) {
        return false;
    }
    // The caller's thread draws: the context goes there (readySurface).
    if (onThread) {
        SDL_GL_MakeCurrent(m_window, nullptr);
    }
    return true;
}

// Video and the GL library stay loaded until the process ends, across backends: unloading the GL
// library makes Mesa unload its driver, whose process-wide allocations then show up as leaks of an
// unknown module in sanitizer builds. Only a change between offscreen and window restarts video.
void SdlPlatformBackend::decodeAhead(const std::vector<std::string>& paths) {
#ifndef __EMSCRIPTEN__
    // The browser's build has no threads to decode on.
    m_aheadPaths.insert(m_aheadPaths.end(), paths.begin(), paths.end());
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        startDecodesAhead();
    }
#else
    (void)paths;
#endif
}

void SdlPlatformBackend::startDecodesAhead() {
    if (m_aheadPaths.empty()) {
        return;
    }
    if (!m_decodesAhead) {
        m_decodesAhead = std::make_unique<PictureDecodes>();
    }
    m_decodesAhead->start(m_aheadPaths);
    m_aheadPaths.clear();
}

bool SdlPlatformBackend::startVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        bool currentOffscreen = current && std::string(current) == "offscreen";
        if (currentOffscreen == m_offscreen) {
            return true;
        }
        SDL_GL_UnloadLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (m_offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return false;
    }
    // Only now: starting SDL video may fork (D-Bus starting its session daemon), and a child forked while
    // a decoding thread holds the allocator's lock would wait for it for ever. The GL library and the
    // context, the longer part of the start, are still ahead.
    startDecodesAhead();
    // One extra reference, so that destroying the last window does not unload the library.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        Log::warning(kTag, "cannot load the GL library: %s", SDL_GetError());
    }
    return true;
}

bool SdlPlatformBackend::createWindow(const RunOptions& options, std::string& error) {
    Uint32 flags = SDL_WINDOW_OPENGL | (m_offscreen ? 0u : SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    // In a browser too: the canvas's pixels then follow the page's pixel ratio (web/pixel-ratio.js) while
    // events stay in CSS pixels, the game's points.
    if (!m_offscreen && m_asksHighDensity) {
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    }
    GLContextAttrs attrs = Application::getGLContextAttrs();
    // The renderer draws in order and cuts with the scissor: it never tests depth or stencil, so the
    // surface gets the asked-for colour bits only. Those buffers are not free even unused: on llvmpipe
    // their mere presence made a driving frame a fifth slower.
    attrs.depth = 0;
    attrs.stencil = 0;
    // The asked-for surface first; then the driver's defaults, which every GL ES driver can give.
    for (int attempt = 0; attempt < 2 && !m_glContext; ++attempt) {
        if (attempt == 1) {
            Log::warning(kTag, "no %d/%d/%d/%d surface (%s); using the defaults", attrs.red, attrs.green,
                         attrs.blue, attrs.alpha, SDL_GetError());
            attrs = GLContextAttrs{8, 8, 8, 0, 0, 0};
        }
        setContextAttributes(attrs);
        m_askedWidth = options.screenWidth;
        m_askedHeight = options.screenHeight;
        m_window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, options.screenWidth, options.screenHeight, flags);
        m_glContext = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        if (m_window && !m_glContext) {
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
    }
    if (!m_glContext) {
        error = std::string("cannot create an OpenGL ES 2.0 surface: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_glContext);
    Log::info(kTag, "%s: %s, %s", m_offscreen ? "offscreen" : "window",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::string glError;
    if (!m_renderer->buildGl(glError)) {
        Log::error(kTag, "cannot set up OpenGL ES drawing: %s", glError.c_str());
        error = "cannot draw with OpenGL ES 2.0 on this surface";
        return false;
    }
    return true;
}

bool SdlPlatformBackend::readySurface(std::string& error) {
    if (SDL_GL_MakeCurrent(m_window, m_glContext) != 0) {
        error = std::string("cannot use the OpenGL ES context: ") + SDL_GetError();
        close();
        return false;
    }
    // Offscreen frames are shown to nobody: waiting for a vertical blank would only slow tests down.
    const bool vsync = !m_offscreen && m_paced;
    if (!m_inBrowser && SDL_GL_SetSwapInterval(vsync ? 1 : 0) != 0 && vsync) {
        Log::info(kTag, "no vsync (%s); frames are paced by the clock", SDL_GetError());
    }
    // Drawn at the pixels the window has; laid out for the points asked for until the first poll finds
    // that the window got others (a window manager's choice).
    const SdlWindowSize size = m_querySize(m_window);
    m_size = {m_askedWidth, m_askedHeight, size.pixelWidth, size.pixelHeight};
    m_sizeMayHaveChanged = true;
    m_renderer->setDrawableSize(size.pixelWidth, size.pixelHeight);
    m_renderer->attach();
    if (m_decodesAhead) {
        m_renderer->setDecodesAhead(std::move(m_decodesAhead));
    }
    if (!m_inBrowser) {
        m_renderer->setScreenKeeping(m_presenter.open(m_window, !m_offscreen));
    }
    m_lastPresent = 0;
    m_openedAt = SDL_GetPerformanceCounter();
    m_ready = true;
    return true;
}

std::unique_ptr<AudioEngine> SdlPlatformBackend::createAudio() {
    // Opened once the first frame is on the screen (presentFrame): the sound device and the mixer's
    // libraries do not delay it.
    auto audio =
        std::make_unique<DeferredAudio>([] { return std::unique_ptr<AudioEngine>(SdlMixerAudio::open()); });
    m_audio = audio->handle();
    return audio;
}

void SdlPlatformBackend::pollEvents(InputSink& sink) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            sink.quitRequested();
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window, sink);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setBackground(true, sink);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            // The GL context may have been lost and restored with the app in the background, maybe in
            // another orientation.
            contextRestored();
            setBackground(false, sink);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            contextRestored();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key, sink);
            break;
        case SDL_TEXTINPUT:
            sink.textEntered(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send mouse events; the finger events already carry those touches.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                m_mouseDown = true;
                sink.touchBegan(kMouseTouchId, float(event.button.x), float(event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
                sink.touchMoved(kMouseTouchId, float(event.motion.x), float(event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (m_mouseDown && event.button.button == SDL_BUTTON_LEFT &&
                event.button.which != SDL_TOUCH_MOUSEID) {
                m_mouseDown = false;
                sink.touchEnded(kMouseTouchId, float(event.button.x), float(event.button.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(event.tfinger, sink);
            break;
        default:
            if (event.type >= SDL_CONTROLLERAXISMOTION && event.type <= SDL_CONTROLLERDEVICEREMAPPED) {
                m_padEvents.push_back(event);
            }
            break;
        }
    }
    // Gamepad events that came in since the gamepads' poll are theirs, at the next one: back in the queue,
    // in their order (a lost release would hold a pedal down).
    if (!m_padEvents.empty()) {
        SDL_PeepEvents(m_padEvents.data(), int(m_padEvents.size()), SDL_ADDEVENT, 0, 0);
        m_padEvents.clear();
    }
    followWindowSize(sink);
}

void SdlPlatformBackend::handleWindowEvent(const SDL_WindowEvent& event, InputSink& sink) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // The event's numbers are SDL's record, which may be a size asked for and never given: the size
        // is read again from the window once the events are in.
        sizeMayHaveChanged();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        sizeMayHaveChanged();
        pixelsLost();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        setBackground(true, sink);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        sizeMayHaveChanged();
        pixelsLost();
        setBackground(false, sink);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        setBackground(false, sink);
        break;
    default:
        break;
    }
}

void SdlPlatformBackend::setBackground(bool background, InputSink& sink) {
    // Minimising also takes the focus away; the app hears of it once.
    if (background == m_inBackground) {
        return;
    }
    m_inBackground = background;
    if (background) {
        sink.enteredBackground();
    } else {
        sink.enteredForeground();
    }
}

void SdlPlatformBackend::handleKey(const SDL_KeyboardEvent& event, InputSink& sink) {
    if (event.repeat) {
        return;
    }
    if (event.keysym.sym == SDLK_F11) {
        if (event.type == SDL_KEYDOWN) {
            toggleFullscreen();
        }
        return;
    }
    // The game's key table says what a key means (and may be waiting to bind the next one).
    const std::string name = SDL_GetKeyName(event.keysym.sym);
    KeyTable& keys = KeyTable::shared();
    const KeyCode code = event.type == SDL_KEYDOWN ? keys.keyDown(name) : keys.keyUp(name);
    if (code == KeyCode::None) {
        return;
    }
    if (event.type == SDL_KEYDOWN) {
        sink.keyPressed(code);
    } else {
        sink.keyReleased(code);
    }
}

void SdlPlatformBackend::handleFinger(const SDL_TouchFingerEvent& event, InputSink& sink) {
    // Fingers come as fractions of the window, mice in points: both in points.
    float x = event.x * float(m_size.width), y = event.y * float(m_size.height);
    if (event.type == SDL_FINGERDOWN) {
        // Small ids after the mouse's, reused once a finger lifts.
        auto taken = [this](int id) {
            return std::any_of(m_fingers.begin(), m_fingers.end(),
                               [id](const auto& entry) { return entry.second == id; });
        };
        int id = kMouseTouchId + 1;
        while (taken(id)) {
            ++id;
        }
        m_fingers[event.fingerId] = id;
        sink.touchBegan(id, x, y);
        return;
    }
    auto found = m_fingers.find(event.fingerId);
    if (found == m_fingers.end()) {
        return;
    }
    if (event.type == SDL_FINGERMOTION) {
        sink.touchMoved(found->second, x, y);
    } else {
        sink.touchEnded(found->second, x, y);
        m_fingers.erase(found);
    }
}

void SdlPlatformBackend::toggleFullscreen() {
    if (!m_window || m_offscreen) {
        return;
    }
    bool fullscreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::warning(kTag, "cannot switch full screen: %s", SDL_GetError());
    }
    // Granted or refused, the window says so through its size; without a window manager nothing changes.
    sizeMayHaveChanged();
}

void SdlPlatformBackend::followWindowSize(InputSink& sink) {
    if (!m_window || !m_renderer || !m_ready || (!m_sizeMayHaveChanged && m_wholeFramesLeft == 0)) {
        return;
    }
    m_sizeMayHaveChanged = false;
    const SdlWindowSize size = m_querySize(m_window);
    if (!size.empty() && size != m_size) {
        const bool pointsChanged = size.width != m_size.width || size.height != m_size.height;
        m_size = size;
        m_renderer->setDrawableSize(size.pixelWidth, size.pixelHeight);
        if (pointsChanged) {
            sink.screenResized(size.width, size.height);
        }
        m_wholeFramesLeft = kWholeFramesAfterResize;
    }
    if (m_wholeFramesLeft > 0) {
        --m_wholeFramesLeft;
        pixelsLost();
    }
}

void SdlPlatformBackend::contextRestored() {
    sizeMayHaveChanged();
    m_wholeFramesLeft = kWholeFramesAfterResize;
}

// The window shows what was drawn last until something draws again.
void SdlPlatformBackend::pixelsLost() {
    if (m_renderer) {
        m_renderer->invalidate();
    }
    FrameDirty::mark();
}

void SdlPlatformBackend::presentFrame() {
    // The frame before this one has been shown: time for sound.
    if (++m_frameCalls == 2) {
        m_audio.open();
    }
    if (!m_window || m_inBrowser) {
        return;
    }
    // A frame that looked like the last one was not drawn: the window keeps its picture, unswapped.
    if (m_renderer && m_renderer->takeFrameDrawn()) {
        m_presenter.present(*m_renderer);
        ++m_presented;
        if (m_swapDelayHighMs > 0) {
            // A fixed sequence (not the game's random source, which the run draws its pick-ups from).
            m_swapDelayState = m_swapDelayState * 1103515245u + 12345u;
            const Uint32 spread = m_swapDelayHighMs - m_swapDelayLowMs + 1;
            SDL_Delay(m_swapDelayLowMs + (m_swapDelayState >> 16) % spread);
        }
        if (m_offscreen) {
            // An offscreen swap does not wait for anything: without this llvmpipe queues frame after
            // frame and the memory grows with every frame of a headless run.
            glFinish();
        }
    }
    if (!m_offscreen && m_paced) {
        waitForNextFrame();
    }
}

void SdlPlatformBackend::waitForNextFrame() {
    // With vsync the swap already waited; without it, with a faster display or without a swap, the
    // loop sleeps out the interval (input waits in SDL's queue until the next frame polls it).
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const auto interval =
        static_cast<uint64_t>(Director::getInstance()->getAnimationInterval() * double(frequency));
    uint64_t now = SDL_GetPerformanceCounter();
    if (m_lastPresent != 0 && now < m_lastPresent + interval) {
        SDL_Delay(static_cast<Uint32>((m_lastPresent + interval - now) * 1000 / frequency));
        now = SDL_GetPerformanceCounter();
    }
    m_lastPresent = now;
}

void SdlPlatformBackend::waitForOpening() {
    if (m_opening.joinable()) {
        m_opening.join();
    }
}

void SdlPlatformBackend::close() {
    waitForOpening();
    if (m_window && !m_offscreen && !m_inBrowser) {
        // How often the window was shown anything, for the performance figures: a still screen shows
        // nothing, an animation every frame it changes.
        double seconds =
            double(SDL_GetPerformanceCounter() - m_openedAt) / double(SDL_GetPerformanceFrequency());
        Log::info(kTag, "window closed: %llu frames shown in %.1f s, %llu of them as a box",
                  static_cast<unsigned long long>(m_presented), seconds,
                  static_cast<unsigned long long>(m_presenter.boxCount()));
    }
    m_presenter.close();
    m_renderer.reset();
    m_decodesAhead.reset();
    m_aheadPaths.clear();
    if (m_glContext) {
        SDL_GL_DeleteContext(m_glContext);
        m_glContext = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    m_fingers.clear();
    m_size = {};
    m_sizeMayHaveChanged = false;
    m_wholeFramesLeft = 0;
    m_mouseDown = false;
    m_inBackground = false;
    m_opened = m_ready = false;
    m_openError.clear();
}

} // namespace rr
