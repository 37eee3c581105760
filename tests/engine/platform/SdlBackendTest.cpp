/*
 * Runs the SDL backend against SDL itself, mostly with an offscreen window. The event tests open a
 * backend, drain what opening left in the queue, push hand-made SDL events and poll once, then
 * compare the lines a recording sink wrote with the lines expected. Pushing comes after opening,
 * because a window event must carry the id of a window that exists. SDL's queue and hints, the key
 * table and the GL context attributes belong to the whole process, so tests that change them put
 * them back and close the backend at the end.
 */
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/input/KeyTable.h"
#include "engine/platform/Application.h"
#include "engine/platform/RunOptions.h"
#include "engine/platform/sdl/SdlGamepads.h"
#include "engine/platform/sdl/SdlPlatformBackend.h"
#include "engine/render/gl/GlRenderer.h"
#include "support/ScopedEnv.h"
#include "support/VirtualPad.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rr::test {
namespace {

// Writes down what the platform delivered, one line per call.
class RecordingSink : public InputSink {
public:
    void touchBegan(int id, float x, float y) override { add("began", id, x, y); }
    void touchMoved(int id, float x, float y) override { add("moved", id, x, y); }
    void touchEnded(int id, float x, float y) override { add("ended", id, x, y); }
    // Keys are written as the number of their code, which is why the parameterised cases expect
    // text such as "pressed 6".
    void keyPressed(KeyCode code) override { calls.push_back("pressed " + std::to_string(int(code))); }
    void keyReleased(KeyCode code) override { calls.push_back("released " + std::to_string(int(code))); }
    void enteredBackground() override { calls.push_back("background"); }
    void enteredForeground() override { calls.push_back("foreground"); }
    void screenResized(int w, int h) override {
        calls.push_back("resized " + std::to_string(w) + "x" + std::to_string(h));
    }
    void quitRequested() override { calls.push_back("quit"); }

    std::vector<std::string> calls;

private:
    // The casts drop the fraction, so expected lines hold whole pixels. The finger positions used
    // below are binary fractions, such as 0.75 of 960, which gives exactly 720, so no rounding can
    // shift a result by one.
    void add(const char* what, int id, float x, float y) {
        calls.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(int(x)) + "," +
                        std::to_string(int(y)));
    }
};

TEST(SdlBackendTest, WithoutADisplayTheWindowRefusesWithAPlainMessage) {
    // A desktop session could supply any of these three, and SDL would then find a video driver
    // and open a real window. They are overridden together so that the refusal does not depend on
    // where the test runs.
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    auto backend = createSdlBackend(false);
    std::string error;
    EXPECT_FALSE(backend->open(RunOptions{}, error));
    EXPECT_EQ(error, "no display: set DISPLAY or run with --headless");
    // A failed open must leave no renderer behind, so a caller can tell from the null pointer that
    // there is nothing to draw with.
    EXPECT_EQ(backend->renderer(), nullptr);
}

TEST(SdlBackendTest, OffscreenSurfaceHasTheAskedSizeAndFollowsTheVirtualClock) {
    // The game asks for depth and stencil too; the renderer uses neither, so the surface has none.
    const GLContextAttrs asked = Application::getGLContextAttrs();
    // Set before open, so the request is in place when the surface is made. The last two numbers
    // ask for 24 bits of depth and 8 of stencil, which the checks below expect to be ignored. The
    // old value is kept in asked because the attributes are static and would reach later tests.
    Application::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
    RunOptions options;
    options.screenWidth = 800;
    options.screenHeight = 450;
    options.windowTitle = "ridgerun";
    auto backend = createSdlBackend(true);
    std::string error;
    ASSERT_TRUE(backend->open(options, error)) << error;
    // Not being real time is how the offscreen backend tells its caller to go by the virtual
    // clock.
    EXPECT_FALSE(backend->isRealTime());
    ASSERT_NE(dynamic_cast<GlRenderer*>(backend->renderer()), nullptr);
    // The backend is held through its interface, which is not asked for a window here; SDL gives
    // the one whose context is current. Open must therefore leave the context current on this
    // thread, and the glGetIntegerv calls below need that too.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 450);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "ridgerun");
    // The starting values differ from the expected ones (0 against 8, -1 against 0), so a query
    // that writes nothing fails the test instead of passing by chance.
    GLint alpha = 0, depth = -1, stencil = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(alpha, 8);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(stencil, 0);
    backend->close();
    Application::setGLContextAttrs(asked);
    EXPECT_EQ(backend->renderer(), nullptr);
}

// One row of the event table: what is pushed, and exactly what the sink must have received after a
// single poll.
struct EventCase {
    const char* name;
    // Functions rather than finished events, because the window's id is known only once the test
    // has opened the backend.
    std::vector<std::function<SDL_Event(Uint32 window)>> events;
    // Compared as a whole and in order, so an extra call fails a case just as a missing one does.
    // An empty list means the events must be swallowed.
    std::vector<std::string> expected;
    // The size the window has when the events arrive (as the display server says), whatever they say.
    SdlWindowSize window{960, 540, 960, 540};
};

// The which field tells a real mouse from the mouse events SDL makes up for touches, marked
// SDL_TOUCH_MOUSEID. If those were not ignored, one finger would arrive twice, as a finger and as
// touch 0.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The button state is not filled in, so whether a motion counts has to follow from the button
// events before it. In MouseIsTouchZero the motions to 5,5 and 70,80 lie outside the press and
// give nothing, while 30,40 lies inside it and gives "moved 0 30,40".
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Only the key symbol is set, not the scancode, so the meaning has to be found from the symbol. In
// KeysWithoutRepeats twelve events give nine calls: the repeated Escape, Q and F11 are dropped. A
// release is passed on even when no press came before it, as with SDLK_AC_BACK.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// Carries the window's id. Losing the focus and being minimised usually come as a pair, and the
// case for them expects one "background" for the two, then one "foreground" for restore and focus
// gain.
SDL_Event windowEvent(Uint32 window, Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// SDL gives finger positions as fractions of the window, so 0.5,0.5 in 960 x 540 becomes 480,270.
// SDL's ids are replaced by small ones, with 0 left to the mouse: 77 becomes 1 and 78 becomes 2,
// and once 77 is lifted the new finger 79 gets 1 again.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The window's poll takes every event from SDL's queue, a gamepad's that came in since the gamepads'
// poll among them: those go back for the gamepads' next poll, so no release of a pedal is lost.
TEST(SdlBackendTest, GamepadEventsTheWindowsPollMeetsAreLeftForTheGamepads) {
    RunOptions options;
    auto backend = std::make_unique<SdlPlatformBackend>(true);
    std::string error;
    ASSERT_TRUE(backend->open(options, error)) << error;
    // The offscreen window never has the focus, without which SDL keeps a pad's events from a window.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    rr::test::VirtualPad pad;
    ASSERT_TRUE(pad.attach()) << rr::test::VirtualPad::error();
    SdlGamepads gamepads("");
    RecordingSink sink;
    // Opens the pad. SDL makes controller button events only for a controller that is open, so
    // this must come before setButton.
    gamepads.poll(sink);
    backend->pollEvents(sink);
    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    backend->pollEvents(sink); // pumps SDL: the button's event comes in here
    // The event put back by the poll before is met again here. It must be neither delivered nor
    // dropped, however many window polls run before the gamepads' turn.
    backend->pollEvents(sink);
    EXPECT_EQ(sink.calls, std::vector<std::string>{});
    gamepads.poll(sink);
    EXPECT_EQ(sink.calls, std::vector<std::string>{"pressed " + std::to_string(int(KeyCode::PadA))});
    backend->close();
    // A hint holds for the whole process and outlives the backend.
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

// What a key means comes from the key table the game sets: a rebound key, a key given up, a capture.
TEST(SdlBackendTest, KeysMeanWhatTheKeyTableSays) {
    RunOptions options;
    auto backend = std::make_unique<SdlPlatformBackend>(true);
    std::string error;
    ASSERT_TRUE(backend->open(options, error)) << error;
    RecordingSink drain;
    backend->pollEvents(drain);
    KeyTable& table = KeyTable::shared();
    // W now means right and the arrow key means nothing: the W events below give a press and a
    // release, and SDLK_RIGHT gives no call.
    table.setKeys(KeyCode::RightArrow, {"W"});
    std::string captured;
    // The capture takes the Q press, the first key to arrive, by its name. The W press that
    // follows is handled as usual, which shows that one capture takes one key.
    table.captureNext([&captured](const std::string& name) { captured = name; });
    for (SDL_Event event : {key(SDL_KEYDOWN, SDLK_q), key(SDL_KEYUP, SDLK_q), key(SDL_KEYDOWN, SDLK_w),
                            key(SDL_KEYDOWN, SDLK_RIGHT), key(SDL_KEYUP, SDLK_w)}) {
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    RecordingSink sink;
    backend->pollEvents(sink);
    // The table is one object for the whole process, so the rebound key must not stay for tests
    // that run later.
    table.reset();
    EXPECT_EQ(captured, "Q");
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"pressed " + std::to_string(int(KeyCode::RightArrow)),
                                                    "released " + std::to_string(int(KeyCode::RightArrow))}));
    backend->close();
}

class SdlBackendEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(SdlBackendEventTest, EventsReachTheSink) {
    RunOptions options; // 960 x 540
    auto backend = std::make_unique<SdlPlatformBackend>(true);
    SdlWindowSize size{960, 540, 960, 540};
    // The lambda holds size by reference, so the assignment further down changes what the backend
    // is told without a second call here. This stands in for the display server's answer.
    backend->setWindowSizeQuery([&size](SDL_Window*) { return size; });
    std::string error;
    ASSERT_TRUE(backend->open(options, error)) << error;
    Uint32 window = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    RecordingSink drain;
    backend->pollEvents(drain);
    // Opening must not deliver anything by itself, or its calls would be mixed up with those of
    // the case.
    ASSERT_EQ(drain.calls, std::vector<std::string>{});
    // Changed only after the drain, so the backend has started from 960 x 540 and the new size
    // counts as a change when the case's events arrive.
    size = GetParam().window;
    for (const auto& make : GetParam().events) {
        SDL_Event event = make(window);
        // SDL_PushEvent returns 1 for a queued event, 0 for a filtered one and a negative number
        // on error, so a plain truth test would take an error for success.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    RecordingSink sink;
    backend->pollEvents(sink);
    EXPECT_EQ(sink.calls, GetParam().expected);
    backend->close();
}

using W = Uint32;
// The three resize cases separate what an event says from what the window has. Two events naming
// 1024 x 768, with the window at that size, give one call. Two naming 1280 x 800 give none, since
// the window still has 960 x 540. An expose event names no size, yet gives "resized 800x600"
// because the window has changed.
INSTANTIATE_TEST_SUITE_P(
    Events, SdlBackendEventTest,
    ::testing::Values(
        EventCase{
            "MouseIsTouchZero",
            {[](W) { return mouseMotion(5, 5); }, [](W) { return mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20); },
             [](W) { return mouseMotion(30, 40); }, [](W) { return mouseButton(SDL_MOUSEBUTTONUP, 50, 60); },
             [](W) { return mouseMotion(70, 80); }},
            {"began 0 10,20", "moved 0 30,40", "ended 0 50,60"}},
        EventCase{
            "RightButtonAndTouchSynthesisedMouseAreIgnored",
            {[](W) { return mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT); },
             [](W) { return mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID); }},
            {}},
        EventCase{"FingersGetTheirOwnIdsInScreenPixels",
                  {[](W) { return finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f); },
                   [](W) { return finger(SDL_FINGERDOWN, 78, 0.25f, 0.0f); },
                   [](W) { return finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f); },
                   [](W) { return finger(SDL_FINGERUP, 77, 1.0f, 1.0f); },
                   [](W) { return finger(SDL_FINGERDOWN, 79, 0.0f, 0.0f); }},
                  {"began 1 480,270", "began 2 240,0", "moved 1 720,270", "ended 1 960,540", "began 1 0,0"}},
        EventCase{"KeysWithoutRepeats",
                  {[](W) { return key(SDL_KEYDOWN, SDLK_ESCAPE); },
                   [](W) { return key(SDL_KEYDOWN, SDLK_ESCAPE, 1); },
                   [](W) { return key(SDL_KEYUP, SDLK_ESCAPE); },
                   [](W) { return key(SDL_KEYUP, SDLK_AC_BACK); },
                   [](W) { return key(SDL_KEYUP, SDLK_BACKSPACE); },
                   [](W) { return key(SDL_KEYDOWN, SDLK_RETURN); },
                   [](W) { return key(SDL_KEYDOWN, SDLK_RIGHT); }, [](W) { return key(SDL_KEYDOWN, SDLK_d); },
                   [](W) { return key(SDL_KEYUP, SDLK_LEFT); }, [](W) { return key(SDL_KEYUP, SDLK_a); },
                   [](W) { return key(SDL_KEYDOWN, SDLK_q); }, [](W) { return key(SDL_KEYDOWN, SDLK_F11); }},
                  {"pressed 6", "released 6", "released 6", "released 7", "pressed 35", "pressed 61",
                   "pressed 127", "released 60", "released 124"}},
        EventCase{"MinimiseAndFocusLossMakeOneBackground",
                  {[](W w) { return windowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST); },
                   [](W w) { return windowEvent(w, SDL_WINDOWEVENT_MINIMIZED); },
                   [](W w) { return windowEvent(w, SDL_WINDOWEVENT_RESTORED); },
                   [](W w) { return windowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED); }},
                  {"background", "foreground"}},
        EventCase{"ResizeToTheSizeTheWindowGot",
                  {[](W w) { return windowEvent(w, SDL_WINDOWEVENT_RESIZED, 1024, 768); },
                   [](W w) { return windowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768); }},
                  {"resized 1024x768"},
                  {1024, 768, 1024, 768}},
        // Fullscreen without a window manager: SDL reports the screen's size, the window keeps its own.
        EventCase{"ASizeTheWindowDidNotGetIsNotFollowed",
                  {[](W w) { return windowEvent(w, SDL_WINDOWEVENT_RESIZED, 1280, 800); },
                   [](W w) { return windowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 800); }},
                  {}},
        EventCase{"AResizeWithoutAnEventIsFollowedAfterAnExpose",
                  {[](W w) { return windowEvent(w, SDL_WINDOWEVENT_EXPOSED); }},
                  {"resized 800x600"},
                  {800, 600, 800, 600}},
        EventCase{"Close",
                  {[](W) {
                      // A quit belongs to no window, so the id handed in is not used.
                      SDL_Event e{};
                      e.type = SDL_QUIT;
                      return e;
                  }},
                  {"quit"}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rr::test
