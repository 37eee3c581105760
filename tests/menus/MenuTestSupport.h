#pragma once

#include "RecordingOverlays.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/WidgetPath.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "host/HttpClientUtil.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace menus_test {

constexpr double kFrame = 1.0 / 60.0;

// A headless director on the virtual clock with the build's content, a real settings file and fresh
// game state, at the 960 x 540 design size (or another screen given in pixels).
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rr::test::setUpHeadlessGame(m_renderer, m_dir.path()));
        DataUtil::setClockForTesting(nullptr);
        // No remote configuration in these tests.
        HttpClientUtil::setBaseUrl("");
        auto audio = std::make_unique<rr::RecordingAudio>();
        m_audio = audio.get();
        rr::Audio::set(std::move(audio));
        useRecordingOverlays();
    }
    void TearDown() override {
        director()->reset();
        director()->setRenderer(nullptr);
        DataUtil::setClockForTesting(nullptr);
        DataUtil::resetStateForTesting();
        store()->close();
    }

    static rr::Director* director() { return rr::Director::getInstance(); }
    static rr::SettingsStore* store() { return rr::SettingsStore::getInstance(); }
    const rr::test::TempDirectory& dir() const { return m_dir; }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(kFrame);
        }
    }
    void seconds(double duration) { frames(static_cast<int>(duration * 60 + 0.5)); }

    // A finger put down at from, moved to to in steps, lifted there; one frame between events.
    void drag(const rr::Vec2& from, const rr::Vec2& to, int steps = 4) {
        rr::EventDispatcher* events = director()->getEventDispatcher();
        events->dispatchTouchBegan(1, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            events->dispatchTouchMoved(1, from + (to - from) * (static_cast<float>(i) / steps));
            frames(1);
        }
        events->dispatchTouchEnded(1, to);
        frames(1);
    }
    void tap(const rr::Vec2& at) { drag(at, at, 0); }

    // The running scene's widget at a path like "Panel_Menu/Button_Go" (null when there is none).
    static rr::Node* widget(const std::string& path) {
        return rr::findWidgetByPath(director()->getRunningScene(), path);
    }
    // A finger tap at the centre of the widget, as a player would do it.
    void tapWidget(const std::string& path) {
        rr::Node* node = widget(path);
        ASSERT_NE(node, nullptr) << path;
        tap(rr::worldCentreOf(node));
    }
    void pressKey(rr::KeyCode code) {
        director()->getEventDispatcher()->dispatchKeyReleased(code);
        frames(1);
    }
    // The layer of the running screen, as its class.
    template <class T> static T* runningLayer() {
        rr::Scene* scene = director()->getRunningScene();
        if (!scene || scene->getChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }
    // Starts the screen made by create() and runs its first frame.
    template <class Create> void start(Create create) {
        if (director()->getRunningScene()) {
            director()->replaceScene(create());
            frames(2);
            return;
        }
        director()->runWithScene(create());
        frames(1);
    }
    int clicks() const { return m_audio->effectCount("sound/button.mp3"); }

protected:
    rr::NullRenderer m_renderer;
    rr::test::TempDirectory m_dir;
    rr::RecordingAudio* m_audio = nullptr;
};

} // namespace menus_test
