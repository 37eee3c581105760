#pragma once

// A headless game world for scene tests: the built content, a fresh settings file and writable
// directory, English texts, the recording audio backend and a recording host, and a running scene.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/recording/RecordingAudio.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/platform/WidgetPath.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "state/DataUtil.h"
#include "support/HeadlessGame.h"
#include "support/RecordingBridge.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <memory>

namespace rr::test {

class GameFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        ASSERT_TRUE(setUpHeadlessGame(m_renderer, m_dir.path()));
        DataUtil::setDeviceLanguage("en");
        DataUtil::getInstance()->initLanguage();
        auto audio = std::make_unique<RecordingAudio>();
        m_audio = audio.get();
        Audio::set(std::move(audio));
        auto bridge = std::make_unique<RecordingBridge>();
        m_bridge = bridge.get();
        NativeBridge::set(std::move(bridge));
        m_scene = Scene::create();
        m_screen = Layer::create();
        m_scene->addChild(m_screen);
        Director::getInstance()->runWithScene(m_scene);
    }

    void TearDown() override {
        Director* d = Director::getInstance();
        m_screen.reset();
        m_scene.reset();
        d->reset();
        d->setRenderer(nullptr);
        NativeBridge::set(nullptr);
        Audio::set(nullptr);
        SettingsStore::getInstance()->close();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Director::getInstance()->mainLoop(kFrame);
        }
    }
    // Taps the front-most visible widget at the path, as a finger would; false when there is none.
    bool tap(const std::string& path) {
        Node* widget = findWidgetByPath(Director::getInstance()->getRunningScene(), path);
        if (!widget) {
            return false;
        }
        Vec2 centre = worldCentreOf(widget);
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->dispatchTouchBegan(1, centre);
        events->dispatchTouchEnded(1, centre);
        return true;
    }
    // Puts a finger down on the widget at the path and keeps it there; false when there is none.
    bool press(const std::string& path) {
        Node* widget = findWidgetByPath(Director::getInstance()->getRunningScene(), path);
        if (!widget) {
            return false;
        }
        Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(1, worldCentreOf(widget));
        return true;
    }
    // Lifts the finger put down by press() over the same widget.
    void release(const std::string& path) {
        if (Node* widget = findWidgetByPath(Director::getInstance()->getRunningScene(), path)) {
            Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(1, worldCentreOf(widget));
        }
    }
    SettingsStore* store() { return SettingsStore::getInstance(); }

    TempDirectory m_dir;
    NullRenderer m_renderer;
    RecordingAudio* m_audio = nullptr;
    RecordingBridge* m_bridge = nullptr;
    RefPtr<Scene> m_scene;
    RefPtr<Layer> m_screen;
};

} // namespace rr::test
