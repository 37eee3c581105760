// A window resized mid-run (F11, a dragged border, a display change) re-places the running screen for
// the new visible area at once, and the run goes on untouched.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/RunOptions.h"
#include "engine/platform/WidgetPath.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "host/HttpClientUtil.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"
#include "support/IgnoringInputSink.h"
#include "support/RecordingBridge.h"
#include "support/TempDirectory.h"

#include <SDL2/SDL.h>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using rr::Director;

// Hands the window's events to the director as the program's runner does.
class ResizeSink : public rr::test::IgnoringInputSink {
public:
    void screenResized(int width, int height) override {
        Director::getInstance()->setFrameSize(float(width), float(height));
    }
};

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director::getInstance()->mainLoop(1.0 / 60.0);
    }
}

rr::Rect worldRect(rr::Node* node) {
    const rr::Size& size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(rr::Rect(0, 0, size.width, size.height));
}

bool inside(const rr::Rect& inner, const rr::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

TEST(WindowResizeTest, TheHudFollowsAWindowResizedMidRunAndTheRunGoesOn) {
    rr::RunOptions options; // a 960 x 540 window
    std::unique_ptr<rr::PlatformBackend> backend = rr::createSdlBackend(true);
    std::string error;
    ASSERT_TRUE(backend->open(options, error)) << error;
    rr::test::TempDirectory dir;
    ASSERT_TRUE(rr::test::setUpHeadlessGame(*backend->renderer(), dir.path()));
    HttpClientUtil::setBaseUrl("");
    rr::Audio::set(std::make_unique<rr::RecordingAudio>());
    std::unique_ptr<rr::NativeBridge> previousBridge =
        rr::NativeBridge::set(std::make_unique<rr::test::RecordingBridge>());
    DataUtil::getInstance()->initLanguage();

    startRun(1, 1);
    rr::Scene* scene = Director::getInstance()->getRunningScene();
    rr::Node* gas = rr::findWidgetByPath(scene, "Panel_Menu/Button_Gas");
    ASSERT_NE(gas, nullptr);
    rr::EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(1, rr::worldCentreOf(gas));
    frames(120);
    auto* game = dynamic_cast<GameScene*>(scene->getChildren().front().get());
    ASSERT_NE(game, nullptr);
    const b2Vec2 position = game->getCarBody()->GetPosition();
    const b2Vec2 velocity = game->getCarBody()->GetLinearVelocity();

    // To 4:3, as a window dragged narrower: the visible area now starts at design x 120.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1024, 768);
    ResizeSink sink;
    backend->pollEvents(sink);
    ASSERT_EQ(Director::getInstance()->getFrameSize().width, 1024)
        << "the window did not report its new size";
    const rr::Rect visible(Director::getInstance()->getVisibleOrigin(),
                           Director::getInstance()->getVisibleSize());
    for (const char* path : {"Panel_Menu/Button_Pause", "Panel_Menu/Button_Brake", "Panel_Menu/Button_Gas"}) {
        rr::Node* button = rr::findWidgetByPath(scene, path);
        ASSERT_NE(button, nullptr) << path;
        EXPECT_TRUE(inside(worldRect(button), visible)) << path << " is outside the new visible area";
    }
    // The resize itself moved nothing in the world, and the car is still on screen.
    EXPECT_EQ(game->getCarBody()->GetPosition(), position);
    EXPECT_EQ(game->getCarBody()->GetLinearVelocity(), velocity);
    EXPECT_TRUE(inside(worldRect(game->getCarSprite()), visible));

    // The run goes on: the gas is still held and the car drives on.
    frames(60);
    EXPECT_GT(game->getCarBody()->GetPosition().x, position.x);
    EXPECT_FALSE(game->isRunOver());

    events->dispatchTouchEnded(1, rr::worldCentreOf(gas));
    Director::getInstance()->reset();
    Director::getInstance()->setRenderer(nullptr);
    rr::NativeBridge::set(std::move(previousBridge));
    rr::Audio::set(nullptr);
    DataUtil::resetStateForTesting();
    rr::SettingsStore::getInstance()->close();
    backend->close();
}

} // namespace
