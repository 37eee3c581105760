#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rr {

class Renderer;
class Scene;

// Runs the scenes: the running scene, its replacement at the end of the frame, the frame loop on the
// virtual clock, and the no-border design resolution (one scale for both axes that covers the screen;
// what does not fit is cut off equally on two opposite sides).
class Director {
public:
    static Director* getInstance();

    void runWithScene(RefPtr<Scene> scene);
    // Takes effect at the end of the current frame (or the next one, between frames).
    void replaceScene(RefPtr<Scene> scene);
    Scene* getRunningScene() const { return m_runningScene.get(); }
    bool hasPendingScene() const { return static_cast<bool>(m_nextScene); }

    // One frame of dt seconds: schedules, actions, frame hooks, drawing, then a pending scene change.
    // Does nothing while the frame loop is stopped. The scene is drawn only when the frame may look
    // different from the last one: the frame is marked dirty (FrameDirty), an action ran, a touch is
    // down, or the scene changed. Otherwise the renderer is not called and the screen keeps its picture.
    void mainLoop(double dt);
    // Frames whose scene was handed to the renderer.
    uint64_t getDrawnFrames() const { return m_drawnFrames; }
    // Hands every frame to the renderer and has it drawn whole (frame benchmarks).
    void setDrawEveryFrame(bool every) { m_drawEveryFrame = every; }
    // Off: frames run without drawing (a headless run, which nobody sees and which wants pixels only
    // for a few screenshots; the bot); drawScene then draws the current state on demand. Nothing the
    // game reads is worked out while drawing, so a run ends the same either way.
    void setDrawsFrames(bool draws) { m_drawsFrames = draws; }
    bool drawsFrames() const { return m_drawsFrames; }
    // Draws the running scene as it stands, without advancing anything.
    void drawScene();
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }
    uint64_t getTotalFrames() const { return m_frames; }
    // Seconds of game time run so far (the sum of the frames' dt).
    double getGameTime() const { return m_gameTime; }
    // The interval of the frame being run (0 before the first).
    double getFrameInterval() const { return m_frameInterval; }

    // Services that must run once per frame, after actions and before drawing (HTTP completions, ...).
    int addFrameHook(std::function<void()> hook);
    void removeFrameHook(int id);

    // Screen and design resolution.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height);
    Size getWinSize() const { return m_designSize; }
    Size getVisibleSize() const { return m_visibleSize; }
    Vec2 getVisibleOrigin() const { return m_visibleOrigin; }
    float getContentScale() const { return m_scale; }
    // Screen pixels (origin top-left) to design coordinates (origin bottom-left), and back.
    Vec2 screenToDesign(float px, float py) const;
    Vec2 designToScreen(const Vec2& design) const;

    // Draws the frames; the texture cache loads its images through it too. A new renderer has drawn
    // nothing yet: the next frame is drawn.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return m_renderer; }
    Scheduler* getScheduler() { return &m_scheduler; }
    ActionManager* getActionManager() { return &m_actionManager; }
    EventDispatcher* getEventDispatcher() { return &m_eventDispatcher; }

    // Asks the application to end after this frame.
    void end() { m_ending = true; }
    bool isEnding() const { return m_ending; }

    // Drops the scenes and every schedule (end of the program, or between tests).
    void reset();

private:
    Director() = default;
    void updateVisibleArea();
    Rect visibleArea() const;
    void swapScene();
    bool frameMayHaveChanged();

    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    Scheduler m_scheduler;
    ActionManager m_actionManager;
    EventDispatcher m_eventDispatcher;
    Renderer* m_renderer = nullptr;
    std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> m_frameHooks;
    std::vector<std::shared_ptr<std::function<void()>>> m_hookSnapshot;
    int m_nextHookId = 1;
    bool m_animating = true;
    bool m_drawsFrames = true;
    bool m_ending = false;
    double m_animationInterval = 1.0 / 60.0;
    uint64_t m_frames = 0;
    uint64_t m_drawnFrames = 0;
    bool m_drawEveryFrame = false;
    double m_gameTime = 0;
    double m_frameInterval = 0;
    Size m_frameSize{960, 540};
    Size m_designSize{960, 540};
    Size m_visibleSize{960, 540};
    Vec2 m_visibleOrigin;
    float m_scale = 1;
};

} // namespace rr
