/*
 * Sets the engine up at launch and follows the app in and out of the background. The launch steps
 * build on each other: view and search paths, then the screen table and the player's settings, and
 * only then the first scene. The two background handlers mirror each other, stopping and
 * restarting both the frame loop and the sound.
 */
#include "app/GameApplication.h"

#include "app/FirstScene.h"
#include "app/Screens.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "host/HostCodes.h"
#include "host/PlatfromUtil.h"
#include "state/AudioUtil.h"
#include "state/KeyBindings.h"
#include "state/PlayerSettings.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 540;
// Host request 13 clears the reward flags, so a reward flagged before this start is never credited.

} // namespace

GameApplication::~GameApplication() = default;

void GameApplication::initGLContextAttrs() {
    rr::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    rr::Director* director = rr::Director::getInstance();
    director->setAnimationInterval(kFrameInterval);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    rr::FileUtils::getInstance()->setSearchPaths({"res", "physics"});
    // Filled before the first scene is created, so a screen or overlay opened through the table
    // already has its maker.
    fillScreenTable();
    // The player's settings before the first screen is built: its text size, the keys' bindings.
    PlayerSettings::load();
    // Follows load, because the bindings come from the settings just read.
    KeyBindings::apply();
    director->runWithScene(createFirstScene());
    PlatfromUtil::goSpecificPlatfrom(kRequestClearRewardFlags);
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    // Each stop here needs its counterpart in applicationWillEnterForeground, or the game comes
    // back frozen or silent.
    rr::Director::getInstance()->stopAnimation();
    AudioUtil::pauseSound();
}

void GameApplication::applicationWillEnterForeground() {
    rr::Director::getInstance()->startAnimation();
    AudioUtil::resumeSound();
}

std::vector<std::string> GameApplication::requiredContent() const {
    return {"res/ui.plist", "res/game.plist", "physics/physics.plist", "physics/car_images.plist",
            "sound/button.mp3"};
}
