#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/FrameClock.h"
#include "engine/platform/GamepadSource.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/RunOptions.h"
#include "engine/platform/RunnerHost.h"
#include "engine/platform/ScriptDriver.h"
#include "engine/ui/KeyFocus.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rr {

// Runs an application on a platform backend: sets up content, the writable directory, the settings
// store, the application's host bridge, audio and the renderer, launches the app and runs the frame loop
// until the script ends, the frame limit is reached, the window closes or the game ends itself. Exit codes: 0
// normal end, 1 set-up failure, 2 a script line that could not be carried out.
class AppRunner : public InputSink, public ScriptHost {
public:
    using BackendFactory = std::function<std::unique_ptr<PlatformBackend>(bool offscreen)>;
    // Makes the host bridge once the settings store at `settingsPath` is open.
    using HostFactory = std::function<std::unique_ptr<RunnerHost>(const std::string& settingsPath)>;

    AppRunner(Application& app, RunOptions options);
    ~AppRunner() override;

    // The window backend (SDL); without one, every run is headless.
    void setWindowBackendFactory(BackendFactory factory) { m_windowFactory = std::move(factory); }
    // The application's host bridge; without one, host calls go to the bridge's default (logged, false).
    void setHostFactory(HostFactory factory) { m_hostFactory = std::move(factory); }
    // While the key is held, the widget at `path` is pressed (when the running scene has one).
    void bindKeyToWidget(KeyCode key, const std::string& path) { m_keyBindings[key] = path; }
    // The key is taken for another (a pad's button for a keyboard key the screens know).
    void bindKeyToKey(KeyCode key, KeyCode meaning) { m_keyMeanings[key] = meaning; }
    // The key moves the focus among the buttons of the screen (showing it), or presses the focused one;
    // a key that also holds a widget does so while nothing is focused.
    void bindKeyToFocusMove(KeyCode key, ui::FocusMove way) { m_focusMoves[key] = way; }
    void bindKeyToFocusPress(KeyCode key) { m_focusPresses.insert(key); }
    // The focus the keys bound to it move.
    const ui::KeyFocus& keyFocus() const { return m_focus; }
    // Gamepads, polled every frame before the platform's events; their motors become Haptics'.
    void setGamepads(std::unique_ptr<GamepadSource> gamepads);
    // Pressing the key calls `action` (whatever screen is showing) instead of reaching the scene.
    void bindKeyToAction(KeyCode key, std::function<void()> action) { m_keyActions[key] = std::move(action); }
    // A headless run keeps stepping frames at its end while this answers true (downloads in flight),
    // bounded by `maxSeconds` of wall time.
    void setBusyCheck(std::function<bool()> busy, double maxSeconds) {
        m_busy = std::move(busy);
        m_busyMaxSeconds = maxSeconds;
    }
    // Called after the engine services are set up and before the launch hook.
    void setBeforeLaunch(std::function<bool()> hook) { m_beforeLaunch = std::move(hook); }
    // Called right after the launch hook (for example to go straight into a run).
    void setAfterLaunch(std::function<void()> hook) { m_afterLaunch = std::move(hook); }
    // Pictures (content names) the first frame draws, decoded while the surface opens when it draws.
    void setFirstFramePictures(std::vector<std::string> names) { m_firstFramePictures = std::move(names); }
    // Called before every frame; a result of 0 or more ends the loop with that exit code.
    void setBeforeFrame(std::function<int()> hook) { m_beforeFrame = std::move(hook); }
    // While held, frames go on (events, layout, drawing, showing) but the game's time stands still: what
    // a frame shows can be compared with the same frame drawn whole (the window tests).
    void holdClock(bool held) { m_clockHeld = held; }
    // Called after the before-frame hook with the interval the clock gives the coming frame; the frame
    // runs for what it returns (a replay hands each tick the interval it was recorded with).
    void setFrameInterval(std::function<double(double clockInterval)> hook) {
        m_frameInterval = std::move(hook);
    }
    // How many ticks of game time each shown frame runs: 1 by default; 0 shows the last picture again with
    // the game's time standing still and no tick run at all; 2 runs two ticks, each with its own
    // before-frame hook and interval, and draws only the second (a replay watched at double speed).
    void setTicksPerFrame(std::function<int()> hook) { m_ticksPerFrame = std::move(hook); }
    // Frames follow this wall clock (microseconds) even headless, instead of the backend's choice: the
    // seam through which tests feed the runner real-looking frame times without waiting for them.
    void setWallClock(FrameClock::Source source) { m_wallClock = std::move(source); }

    // Runs to the end and returns the exit code.
    int run();
    // The same in pieces, for a host that calls each frame itself (a browser's animation frames):
    // start() sets up and launches (an exit code when that failed, else -1); step() runs one frame and
    // answers false at the end, with the exit code in `code`; finish(code) settles and shuts down.
    int start();
    bool step(int& code);
    int finish(int code);

    // The content directory beside the executable (build tree or install prefix of `productName`).
    static std::string defaultContentDir(const std::string& productName);

private:
    // InputSink
    void touchBegan(int id, float px, float py) override;
    void touchMoved(int id, float px, float py) override;
    void touchEnded(int id, float px, float py) override;
    void keyPressed(KeyCode code) override;
    void keyReleased(KeyCode code) override;
    void textEntered(const std::string& text) override;
    void enteredBackground() override;
    void enteredForeground() override;
    void screenResized(int width, int height) override;
    void quitRequested() override { m_quit = true; }
    // ScriptHost
    void background() override { enteredBackground(); }
    void foreground() override { enteredForeground(); }
    bool hostSet(const std::string& key, const std::string& value, std::string& error) override;
    bool screenshot(const std::string& path, std::string& error) override;
    void keyDown(KeyCode code) override { keyPressed(code); }
    void keyUp(KeyCode code) override { keyReleased(code); }

    bool setUp(std::string& error);
    // A frame that runs no tick: the last picture drawn again and shown.
    void showFrameAgain();
    void fail(const std::string& message) const;
    // Starts opening the backend; finishOpeningBackend waits for it (after the first scene is built).
    bool openBackend(std::string& error);
    bool openHeadless(std::string& error);
    bool finishOpeningBackend(std::string& error);
    void settle();
    void shutDown();

    Application& m_app;
    RunOptions m_options;
    BackendFactory m_windowFactory;
    HostFactory m_hostFactory;
    std::unique_ptr<PlatformBackend> m_backend;
    RunnerHost* m_host = nullptr; // owned by the NativeBridge slot
    ScriptDriver m_script;
    bool m_drawsOnlyScreenshots = false;
    // Keys the game reacts to through the focus and the widget bindings.
    bool focusTakesPress(KeyCode code);
    bool focusTakesMove(KeyCode code);
    std::vector<Node*> keyBoundWidgets() const;

    std::map<KeyCode, std::string> m_keyBindings;
    struct HeldKey {
        int touchId;
        Vec2 at;
    };
    std::map<KeyCode, HeldKey> m_heldKeys;
    std::map<KeyCode, KeyCode> m_keyMeanings;
    std::map<KeyCode, ui::FocusMove> m_focusMoves;
    std::set<KeyCode> m_focusPresses;
    ui::KeyFocus m_focus;
    std::unique_ptr<GamepadSource> m_gamepads;
    std::map<KeyCode, std::function<void()>> m_keyActions;
    std::function<bool()> m_busy;
    double m_busyMaxSeconds = 0;
    std::function<bool()> m_beforeLaunch;
    std::function<void()> m_afterLaunch;
    std::vector<std::string> m_firstFramePictures;
    std::function<int()> m_beforeFrame;
    std::function<double(double)> m_frameInterval;
    std::function<int()> m_ticksPerFrame;
    FrameClock::Source m_wallClock;
    FrameClock m_clock;
    int m_httpHook = 0;
    bool m_quit = false;
    // True when the backend draws real pixels (a window or an offscreen surface).
    bool m_hasPixels = false;
    long m_frames = 0;
    bool m_finishing = false; // the script's last line ran: one more frame, then the end
    bool m_inBackground = false;
    bool m_clockHeld = false;
};

} // namespace rr
