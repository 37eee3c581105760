#pragma once

#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/WidgetPath.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "game/MapLayer.h"
#include "game/RunStarter.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"
#include "support/HeadlessGame.h"
#include "support/RecordingBridge.h"
#include "support/TempDirectory.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace game_test {

constexpr double kFrame = 1.0 / 60.0;

using rr::test::RecordingBridge;

// A headless director on the virtual clock with the build's content, a real settings file, fresh game
// state, recording audio and a recording host bridge.
// Lays a pick-up of `list` (coin kinds 0-3, then canisters) where the car's picture stands; the screen
// gives it a sprite after the next step.
inline void layPickUpAtCar(GameScene* game, int list) {
    const rr::Vec2 at = game->getCarSprite()->getPosition();
    game->getRun()->terrain().placePickUp(list, at.x, at.y);
}

// No coins on the road: neither the run's nor their sprites.
inline void clearCoins(GameScene* game) {
    for (int list = 0; list < kCanisterList; ++list) {
        game->getRun()->terrain().pickUps(list).clear();
        game->getMapLayer()->spritesOfList(list).clear();
    }
}

class GameSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rr::test::setUpHeadlessGame(m_renderer, m_dir.path()));
        DataUtil::getInstance()->initLanguage();
        auto audio = std::make_unique<rr::RecordingAudio>();
        m_audio = audio.get();
        rr::Audio::set(std::move(audio));
        auto bridge = std::make_unique<RecordingBridge>();
        m_bridge = bridge.get();
        m_previousBridge = rr::NativeBridge::set(std::move(bridge));
    }
    void TearDown() override {
        director()->reset();
        director()->setRenderer(nullptr);
        rr::NativeBridge::set(std::move(m_previousBridge));
        DataUtil::resetStateForTesting();
        rr::SettingsStore::getInstance()->close();
    }

    static rr::Director* director() { return rr::Director::getInstance(); }

    // Stores a car record with these levels (unlocked, best 0, price 0).
    static void storeCar(int car, int engine, int tires, int tank, int suspension, int best = 0) {
        ReadFileUtil::setValueVectorForKey(
            "car" + std::to_string(car), {rr::Value(1), rr::Value(best), rr::Value(engine), rr::Value(tires),
                                          rr::Value(tank), rr::Value(suspension), rr::Value(0)});
    }
    static void storeMapBest(int map, int best) {
        ReadFileUtil::setValueVectorForKey("map" + std::to_string(map),
                                           {rr::Value(map == 1 ? 1 : 0), rr::Value(best), rr::Value(0)});
    }

    // Starts a run and returns its scene's layer (running from the first frame on).
    GameScene* start(int map, int car) {
        m_scene = startRun(map, car);
        if (!m_scene || m_scene->getChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<GameScene*>(m_scene->getChildren().front().get());
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(kFrame);
        }
    }
    void seconds(double duration) { frames(static_cast<int>(duration * 60 + 0.5)); }

    // A visible widget of the running scene by path ("Panel_Menu/Button_Gas"); null when hidden.
    static rr::Node* widget(const std::string& path) {
        return rr::findWidgetByPath(director()->getRunningScene(), path);
    }
    // A widget of the driving layout's menu panel, visible or not.
    static rr::Node* hudWidget(GameScene* game, const std::string& name) {
        for (const auto& child : game->getChildren()) {
            if (rr::Node* panel = child->getChildByName("Panel_Menu")) {
                return panel->getChildByName(name);
            }
        }
        return nullptr;
    }
    // A finger put down on the widget's centre (and later lifted there), as a player does.
    void press(const std::string& path, int id = 1) {
        rr::Node* node = widget(path);
        ASSERT_NE(node, nullptr) << path;
        director()->getEventDispatcher()->dispatchTouchBegan(id, rr::worldCentreOf(node));
    }
    void release(const std::string& path, int id = 1) {
        rr::Node* node = widget(path);
        ASSERT_NE(node, nullptr) << path;
        director()->getEventDispatcher()->dispatchTouchEnded(id, rr::worldCentreOf(node));
    }

    // Moves every part of the car by the same offset to x (metres), at rest and upright as it stands, just
    // above the ground there, so the joints stay relaxed and nothing hits anything.
    static void placeCarAt(GameScene* game, float x) {
        // The run's road follows first, so the ground under the new place exists.
        game->getRun()->terrain().follow(x - 6.0f, director()->getVisibleSize().width, 1.0f);
        game->getMapLayer()->setOffsetX({x - 6.0f, 6.0f});
        // The highest ground under the car's length, so no part starts inside a slope.
        struct Down : b2RayCastCallback {
            float y = -1e9f;
            float ReportFixture(b2Fixture*, const b2Vec2& point, const b2Vec2&, float) override {
                y = std::max(y, point.y);
                return 1;
            }
        } down;
        for (float probe = x - 3.0f; probe <= x + 7.0f; probe += 0.25f) {
            game->getWorld()->RayCast(&down, b2Vec2(probe, 60.0f), b2Vec2(probe, -20.0f));
        }
        const float ground = down.y;
        const b2Vec2 offset = b2Vec2(x, ground + 1.2f) - game->getCarBody()->GetPosition();
        for (b2Body* b = game->getWorld()->GetBodyList(); b; b = b->GetNext()) {
            if (b->GetType() == b2_dynamicBody) {
                b->SetTransform(b->GetPosition() + offset, b->GetAngle());
                b->SetLinearVelocity(b2Vec2_zero);
                b->SetAngularVelocity(0);
            }
        }
    }

    rr::NullRenderer m_renderer;
    rr::test::TempDirectory m_dir;
    rr::RecordingAudio* m_audio = nullptr;
    RecordingBridge* m_bridge = nullptr;
    std::unique_ptr<rr::NativeBridge> m_previousBridge;
    rr::RefPtr<rr::Scene> m_scene;
};

} // namespace game_test
