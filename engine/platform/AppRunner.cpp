#include "engine/platform/AppRunner.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Haptics.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/ProcessHeap.h"
#include "engine/platform/WidgetPath.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace rr {
namespace {

constexpr const char* kTag = "runner";
// Bound keys act as touches with ids from here up, which keeps them apart from touch ids below
// 900.
constexpr int kKeyTouchIdBase = 900;

bool isDirectory(const std::string& path) {
    return !path.empty() && access(path.c_str(), R_OK | X_OK) == 0;
}

std::string executableDir() {
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. For
    // /opt/game/run the result is /opt/game; a failed call gives the current directory.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return ".";
    }
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.find_last_of('/'));
}

} // namespace

AppRunner::AppRunner(Application& app, RunOptions options) : m_app(app), m_options(std::move(options)) {}

AppRunner::~AppRunner() {
    if (m_gamepads) {
        Haptics::setMotor({});
    }
}

// Looks beside the executable first, then in an installed layout: for a program in /usr/bin that
// is /usr/bin/content, then the product's content directory under /usr/bin/../share. With neither
// present the first is returned anyway, so that setUp() can name it in its error.
std::string AppRunner::defaultContentDir(const std::string& productName) {
    std::string dir = executableDir();
    for (const std::string& candidate : {dir + "/content", dir + "/../share/" + productName + "/content"}) {
        if (isDirectory(candidate)) {
            return candidate;
        }
    }
    return dir + "/content";
}

bool AppRunner::openBackend(std::string& error) {
    bool wantsPixels =
        !m_options.headless || !m_options.screenshotPath.empty() || m_script.takesScreenshots();
    if (wantsPixels && m_windowFactory) {
        m_backend = m_windowFactory(m_options.headless);
        if (m_backend && !m_firstFramePictures.empty()) {
            std::vector<std::string> paths;
            for (const std::string& name : m_firstFramePictures) {
                if (std::string path = FileUtils::getInstance()->fullPathForFilename(name); !path.empty()) {
                    paths.push_back(path);
                }
            }
            m_backend->decodeAhead(paths);
        }
        if (m_backend && m_backend->beginOpen(m_options, error)) {
            m_hasPixels = true;
            // Headless, pixels are only wanted for screenshots: the frames between them are not drawn.
            m_drawsOnlyScreenshots = m_options.headless;
            return true;
        }
        m_backend.reset();
        if (!m_options.headless) {
            return false;
        }
        // A headless run only wanted pixels for its screenshot; it goes on without them.
        Log::warning(kTag, "no offscreen drawing surface (%s); running without pixels", error.c_str());
        error.clear();
    } else if (!m_options.headless) {
        error = "this build has no window support; run with --headless";
        return false;
    }
    return openHeadless(error);
}

bool AppRunner::openHeadless(std::string& error) {
    m_backend = std::make_unique<HeadlessBackend>();
    m_hasPixels = false;
    m_drawsOnlyScreenshots = false;
    return m_backend->open(m_options, error);
}

bool AppRunner::finishOpeningBackend(std::string& error) {
    if (m_backend->finishOpen(error)) {
        return true;
    }
    if (!m_options.headless) {
        return false;
    }
    // The first scene was built for the surface that did not come: it goes on without pixels (and
    // without the sound that surface's backend would have opened).
    Log::warning(kTag, "no offscreen drawing surface (%s); running without pixels", error.c_str());
    error.clear();
    Audio::set(nullptr);
    if (!openHeadless(error)) {
        return false;
    }
    Director::getInstance()->setRenderer(m_backend->renderer());
    Audio::set(m_backend->createAudio());
    return true;
}

bool AppRunner::setUp(std::string& error) {
    // Relative directories are taken from where the program was started, once, before anything joins them.
    std::error_code ignored;
    const std::string product = m_app.productName();
    std::string content = m_options.contentDir.empty() ? defaultContentDir(product) : m_options.contentDir;
    content = std::filesystem::absolute(content, ignored).string();
    if (!m_options.dataDir.empty()) {
        m_options.dataDir = std::filesystem::absolute(m_options.dataDir, ignored).string();
    }
    if (!isDirectory(content)) {
        error = "content not found at " + content + " (build the content or pass --content DIR)";
        return false;
    }
    std::string missing;
    for (const std::string& name : m_app.requiredContent()) {
        if (!std::filesystem::is_regular_file(content + "/" + name, ignored)) {
            missing += (missing.empty() ? "" : ", ") + name;
        }
    }
    if (!missing.empty()) {
        error = "content at " + content + " lacks " + missing +
                " (the generated files come with the build: pass the built content with --content DIR)";
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    files->setProductName(product);
    files->setResourceRoot(content);
    if (!m_options.dataDir.empty()) {
        files->setWritablePath(m_options.dataDir);
    }
    if (!m_options.scriptPath.empty() && !m_script.loadFile(m_options.scriptPath, error)) {
        return false;
    }
    // The surface is made with the application's attributes, so they are asked for first. It is begun
    // before anything else: making it is the longest part of the start, and the rest goes on meanwhile.
    m_app.initGLContextAttrs();
    m_options.windowTitle = product;
    if (!openBackend(error)) {
        return false;
    }
    std::string settingsPath = files->getWritablePath() + "settings.db";
    // A store that cannot be opened is no reason to refuse to play: the store has said why, and the
    // game runs on defaults.
    SettingsStore::getInstance()->open(settingsPath);
    Random::seed(m_options.seed);
    HttpClient::getInstance()->setUserAgent(product + "/" + m_app.productVersion());
    Director* director = Director::getInstance();
    director->setRenderer(m_backend->renderer());
    // A headless run is seen by nobody: its frames are only drawn for a screenshot (or on request, as
    // the reference of the performance figures), which leaves the frame to the game and the physics.
    director->setDrawsFrames(!m_options.headless);
    director->setFrameSize(float(m_options.screenWidth), float(m_options.screenHeight));
    // Every frame drawn whole, still or not: the reference the performance figures compare with.
    if (const char* every = std::getenv("RIDGERUN_DRAW_EVERY_FRAME"); every && std::string(every) == "1") {
        director->setDrawEveryFrame(true);
        director->setDrawsFrames(true);
    }
    Audio::set(m_backend->createAudio());
    m_httpHook = director->addFrameHook([] { HttpClient::getInstance()->dispatchCompleted(); });

    if (m_hostFactory) {
        std::unique_ptr<RunnerHost> host = m_hostFactory(settingsPath);
        m_host = host.get();
        NativeBridge::set(std::move(host));
    }

    return !m_beforeLaunch || m_beforeLaunch();
}

void AppRunner::fail(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", m_app.productName().c_str(), message.c_str());
}

// A code of 0 or more from start() means the run ended there and shutDown() has already run, so
// finish() must not follow.
int AppRunner::run() {
    int code = start();
    if (code >= 0) {
        return code;
    }
    while (step(code)) {
    }
    return finish(code);
}

int AppRunner::start() {
    prepareProcessHeap();
    std::string error;
    if (!setUp(error)) {
        fail(error);
        shutDown();
        return m_script.failedOnALine() ? 2 : 1;
    }
    if (!m_app.applicationDidFinishLaunching()) {
        fail("the application did not start");
        shutDown();
        return 1;
    }
    // The surface was being made while the first scene was built.
    if (!finishOpeningBackend(error)) {
        fail(error);
        shutDown();
        return 1;
    }
    // A window or a page shows the game in real time: its frames hand the game clock the time that
    // passed. Headless runs stay on the virtual clock, frame after fixed frame.
    if (m_wallClock || m_backend->isRealTime()) {
        m_clock.followWallClock(m_wallClock);
        m_script.setCountsRealTime(true);
    }
    if (m_afterLaunch) {
        m_afterLaunch();
    }
    return -1;
}

// Only a run that ended with 0 waits for downloads. A failed screenshot turns 0 into 1 but leaves
// another code as it is, so a script failure stays 2. The screenshot must come before shutDown(),
// which takes the renderer away.
int AppRunner::finish(int code) {
    if (code == 0) {
        settle();
    }
    if (!m_options.screenshotPath.empty()) {
        std::string shotError;
        if (!screenshot(m_options.screenshotPath, shotError)) {
            fail(shotError);
            code = code == 0 ? 1 : code;
        }
    }
    shutDown();
    return code;
}

void AppRunner::showFrameAgain() {
    Director* director = Director::getInstance();
    if (director->drawsFrames()) {
        if (Renderer* renderer = director->getRenderer()) {
            renderer->invalidate();
        }
        director->drawScene();
    }
    m_backend->presentFrame();
    ++m_frames;
}

bool AppRunner::step(int& code) {
    code = 0;
    Director* director = Director::getInstance();
    if (m_quit || director->isEnding() || (m_options.frames >= 0 && m_frames >= m_options.frames)) {
        return false;
    }
    if (m_gamepads) {
        m_gamepads->poll(*this);
    }
    m_backend->pollEvents(*this);
    if (m_quit) {
        return false;
    }
    double interval = m_clock.nextInterval(director->getAnimationInterval());
    if (m_script.isLoaded() && !m_finishing) {
        ScriptDriver::Status status = m_script.step(*this, interval);
        if (status == ScriptDriver::Status::Failed) {
            fail(m_script.error());
            code = 2;
            return false;
        }
        // One more frame after the last line, so that its effects (a scene change) take place.
        m_finishing = status == ScriptDriver::Status::Finished;
    } else if (m_finishing) {
        return false;
    }
    const int ticks = m_ticksPerFrame ? m_ticksPerFrame() : 1;
    if (ticks <= 0) {
        showFrameAgain();
        return true;
    }
    const bool draws = director->drawsFrames();
    for (int tick = 1; tick <= ticks; ++tick) {
        if (m_beforeFrame) {
            if (int stop = m_beforeFrame(); stop >= 0) {
                code = stop;
                director->setDrawsFrames(draws);
                return false;
            }
        }
        const double tickInterval = m_frameInterval ? m_frameInterval(interval) : interval;
        director->setDrawsFrames(draws && tick == ticks);
        director->mainLoop(m_clockHeld ? 0.0 : tickInterval);
    }
    director->setDrawsFrames(draws);
    if (m_host) {
        m_host->tick(director->getGameTime());
    }
    m_backend->presentFrame();
    ++m_frames;
    return true;
}

// Does nothing without a busy check or on a real-time backend. The extra steps here do not count
// in m_frames, poll no input and run no script, but the host still ticks.
void AppRunner::settle() {
    if (!m_busy || m_backend->isRealTime()) {
        return;
    }
    // Downloads finish in wall time while frames run on the virtual clock: keep stepping, gently.
    Director* director = Director::getInstance();
    auto start = std::chrono::steady_clock::now();
    while (m_busy()) {
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The limit is wall time. Passing it only logs a warning; the exit code is not changed.
        if (waited > m_busyMaxSeconds) {
            Log::warning(kTag, "downloads still in flight after %.0f s; leaving them", waited);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        director->mainLoop(director->getAnimationInterval());
        if (m_host) {
            m_host->tick(director->getGameTime());
        }
    }
}

// Also runs after a failed setUp(), when the backend and the frame hook may not exist yet, hence
// the checks.
void AppRunner::shutDown() {
    Director* director = Director::getInstance();
    director->reset();
    HttpClient::getInstance()->shutdown();
    if (m_httpHook) {
        director->removeFrameHook(m_httpHook);
    }
    // Scenes hold textures and sounds of the backend: they go first.
    Audio::set(nullptr);
    director->setRenderer(nullptr);
    NativeBridge::set(nullptr);
    m_host = nullptr;
    if (m_backend) {
        m_backend->close();
        m_backend.reset();
    }
    // Closed last, so that teardown code can still use the open store; a settings call after this
    // would open the default file again.
    SettingsStore::getInstance()->close();
}

// Positions arrive in screen coordinates and the dispatcher takes design coordinates, so the three
// touch methods convert before passing them on.
void AppRunner::touchBegan(int id, float px, float py) {
    Director* d = Director::getInstance();
    d->getEventDispatcher()->dispatchTouchBegan(id, d->screenToDesign(px, py));
}

void AppRunner::touchMoved(int id, float px, float py) {
    Director* d = Director::getInstance();
    d->getEventDispatcher()->dispatchTouchMoved(id, d->screenToDesign(px, py));
}

void AppRunner::touchEnded(int id, float px, float py) {
    Director* d = Director::getInstance();
    d->getEventDispatcher()->dispatchTouchEnded(id, d->screenToDesign(px, py));
}

void AppRunner::setGamepads(std::unique_ptr<GamepadSource> gamepads) {
    m_gamepads = std::move(gamepads);
    GamepadSource* motor = m_gamepads.get();
    Haptics::setMotor(motor ? Haptics::Motor([motor](float strength, int ms) { motor->rumble(strength, ms); })
                            : Haptics::Motor());
}

std::vector<Node*> AppRunner::keyBoundWidgets() const {
    std::vector<Node*> bound;
    for (const auto& [key, path] : m_keyBindings) {
        if (Node* widget = findWidgetByPath(Director::getInstance()->getRunningScene(), path)) {
            bound.push_back(widget);
        }
    }
    return bound;
}

bool AppRunner::focusTakesPress(KeyCode code) {
    if (!m_focusPresses.count(code)) {
        return false;
    }
    // Without a focus the first press shows it (where there are buttons besides the key-held ones).
    return m_focus.hasFocus() ? m_focus.press() : m_focus.move(ui::FocusMove::Down, keyBoundWidgets());
}

bool AppRunner::focusTakesMove(KeyCode code) {
    auto move = m_focusMoves.find(code);
    // Widgets a key holds are reached through their keys, not the focus.
    return move != m_focusMoves.end() && m_focus.move(move->second, keyBoundWidgets());
}

void AppRunner::keyPressed(KeyCode code) {
    if (auto meaning = m_keyMeanings.find(code); meaning != m_keyMeanings.end()) {
        code = meaning->second;
    }
    if (auto action = m_keyActions.find(code); action != m_keyActions.end()) {
        action->second();
        return;
    }
    if (focusTakesPress(code) || focusTakesMove(code)) {
        return;
    }
    Director* d = Director::getInstance();
    auto binding = m_keyBindings.find(code);
    if (binding != m_keyBindings.end() && !m_heldKeys.count(code)) {
        if (Node* widget = findWidgetByPath(d->getRunningScene(), binding->second)) {
            const HeldKey held{kKeyTouchIdBase + static_cast<int>(code), worldCentreOf(widget)};
            m_heldKeys[code] = held;
            d->getEventDispatcher()->dispatchTouchBegan(held.touchId, held.at);
            return;
        }
    }
    d->getEventDispatcher()->dispatchKeyPressed(code);
}

void AppRunner::keyReleased(KeyCode code) {
    if (auto meaning = m_keyMeanings.find(code); meaning != m_keyMeanings.end()) {
        code = meaning->second;
    }
    Director* d = Director::getInstance();
    auto held = m_heldKeys.find(code);
    if (held != m_heldKeys.end()) {
        // Lifted where it went down, as a finger would (a button then counts as clicked). The touch may
        // already be gone with its scene; ending an unknown touch does nothing.
        d->getEventDispatcher()->dispatchTouchEnded(held->second.touchId, held->second.at);
        m_heldKeys.erase(held);
        return;
    }
    if (m_focusPresses.count(code) && m_focus.release()) {
        return;
    }
    d->getEventDispatcher()->dispatchKeyReleased(code);
}

void AppRunner::textEntered(const std::string& text) {
    Director::getInstance()->getEventDispatcher()->dispatchTextEntered(text);
}

// The flag, shared with enteredForeground(), lets the application hear of each change once, even
// when it is reported twice in a row.
void AppRunner::enteredBackground() {
    if (m_inBackground) {
        return;
    }
    m_inBackground = true;
    m_app.applicationDidEnterBackground();
}

void AppRunner::enteredForeground() {
    if (!m_inBackground) {
        return;
    }
    m_inBackground = false;
    m_app.applicationWillEnterForeground();
}

void AppRunner::screenResized(int width, int height) {
    Director::getInstance()->setFrameSize(float(width), float(height));
}

bool AppRunner::hostSet(const std::string& key, const std::string& value, std::string& error) {
    // A run without a host fails in the same way as a write the host refuses.
    if (!m_host || !m_host->hostSet(key, value)) {
        error = "the host could not write " + key;
        return false;
    }
    return true;
}

bool AppRunner::screenshot(const std::string& path, std::string& error) {
    // A headless run skips drawing its frames, so the current scene is drawn now; otherwise there
    // would be no up-to-date picture to save.
    if (m_drawsOnlyScreenshots) {
        Director::getInstance()->drawScene();
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (!renderer || !m_hasPixels) {
        error = "could not write the screenshot " + path + " (no drawing surface in this run)";
        return false;
    }
    if (!renderer->saveScreenshot(path)) {
        std::error_code ignored;
        // The path is made absolute first because a bare name such as shot.png has no parent
        // directory to test.
        std::filesystem::path dir = std::filesystem::absolute(path, ignored).parent_path();
        const char* why = !std::filesystem::is_directory(dir, ignored) ? "its directory does not exist"
                          : access(dir.c_str(), W_OK) != 0             ? "its directory is not writable"
                                                                       : "the picture could not be written";
        error = "could not write the screenshot " + path + ": " + why;
        return false;
    }
    std::printf("screenshot: %s\n", path.c_str());
    return true;
}

} // namespace rr
