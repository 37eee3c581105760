/*
 * Sets up the shared director with a null renderer and an empty running scene, so tests can step
 * the main loop by hand through frames().
 */
#pragma once

#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

// A running scene on the virtual clock with the headless renderer.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        director()->reset();
        director()->setRenderer(&m_renderer);
        director()->setFrameSize(960, 540);
        director()->setDesignResolutionSize(960, 540);
        m_scene = rr::Scene::create();
        director()->runWithScene(m_scene);
    }
    void TearDown() override {
        // Drops the fixture's reference to the scene before the reset. The renderer is detached
        // last, because it is a member that dies with the fixture while the director lives on.
        m_scene.reset();
        director()->reset();
        director()->setRenderer(nullptr);
    }

    static rr::Director* director() { return rr::Director::getInstance(); }
    void frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            director()->mainLoop(dt);
        }
    }

    rr::NullRenderer m_renderer;
    rr::RefPtr<rr::Scene> m_scene;
};
