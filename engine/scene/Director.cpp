#include "engine/scene/Director.h"

#include "engine/base/FrameDirty.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace rr {

Director* Director::getInstance() {
    // Lives for the whole process on purpose: nodes reach it from their destructors at any time.
    static Director* instance = new Director;
    return instance;
}

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) {
        return;
    }
    if (m_runningScene) {
        replaceScene(std::move(scene));
        return;
    }
    m_runningScene = std::move(scene);
    m_runningScene->onEnter();
}

void Director::replaceScene(RefPtr<Scene> scene) {
    if (scene) {
        m_nextScene = std::move(scene);
    }
}

void Director::swapScene() {
    RefPtr<Scene> old = std::move(m_runningScene);
    m_runningScene = std::move(m_nextScene);
    m_eventDispatcher.cancelAllTouches();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    m_runningScene->onEnter();
    FrameDirty::mark();
}

bool Director::frameMayHaveChanged() {
    // The mark is cleared in any case: what set it is drawn now.
    bool marked = FrameDirty::take();
    return marked || m_drawEveryFrame || m_actionManager.advancedCount() > 0 ||
           m_eventDispatcher.hasActiveTouches();
}

void Director::mainLoop(double dt) {
    if (!m_animating) {
        return;
    }
    ++m_frames;
    m_gameTime += dt;
    m_frameInterval = dt;
    m_scheduler.beginFrame(m_frames);
    m_actionManager.beginFrame(m_frames);
    m_scheduler.update(dt);
    m_actionManager.update(dt);
    // Hooks may add or remove hooks; run the ones present at the start. The snapshot keeps its storage.
    m_hookSnapshot.clear();
    for (auto& entry : m_frameHooks) {
        m_hookSnapshot.push_back(entry.second);
    }
    for (auto& hook : m_hookSnapshot) {
        (*hook)();
    }
    if (m_drawsFrames && m_renderer && m_runningScene && frameMayHaveChanged()) {
        ++m_drawnFrames;
        if (m_drawEveryFrame) {
            m_renderer->invalidate();
        }
        drawScene();
    }
    if (m_nextScene) {
        swapScene();
    }
}

void Director::drawScene() {
    if (m_renderer && m_runningScene) {
        m_renderer->setView(visibleArea());
        m_renderer->beginFrame();
        m_runningScene->visit(m_renderer, AffineTransform::identity(), 255);
        m_renderer->endFrame();
        // What drawing itself settles (a layout placed, a text's size, a picture decoded on first use)
        // is in the frame just drawn.
        FrameDirty::take();
    }
}

int Director::addFrameHook(std::function<void()> hook) {
    int id = m_nextHookId++;
    m_frameHooks.push_back({id, std::make_shared<std::function<void()>>(std::move(hook))});
    return id;
}

void Director::removeFrameHook(int id) {
    std::erase_if(m_frameHooks, [id](const auto& entry) { return entry.first == id; });
}

void Director::setRenderer(Renderer* renderer) {
    m_renderer = renderer;
    FrameDirty::mark();
    TextureCache::getInstance()->setRenderer(renderer);
    if (m_renderer) {
        m_renderer->setView(visibleArea());
    }
}

Rect Director::visibleArea() const {
    return Rect(m_visibleOrigin, m_visibleSize);
}

void Director::setFrameSize(float width, float height) {
    m_frameSize = {width, height};
    updateVisibleArea();
    FrameDirty::mark();
}

void Director::setDesignResolutionSize(float width, float height) {
    m_designSize = {width, height};
    updateVisibleArea();
    FrameDirty::mark();
}

void Director::updateVisibleArea() {
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || m_frameSize.width <= 0 ||
        m_frameSize.height <= 0) {
        return;
    }
    const Rect before = visibleArea();
    m_scale = std::max(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    // A frame narrower than 4:3 (a phone held upright) would crop the landscape layout to a sliver: it
    // shows a 4:3-wide slice of the design whole, with room above and below.
    const float narrowest = m_designSize.height * 4 / 3;
    if (m_frameSize.width / m_scale < narrowest) {
        m_scale = m_frameSize.width / narrowest;
    }
    m_visibleSize = {m_frameSize.width / m_scale, m_frameSize.height / m_scale};
    m_visibleOrigin = {(m_designSize.width - m_visibleSize.width) / 2,
                       (m_designSize.height - m_visibleSize.height) / 2};
    if (m_renderer) {
        m_renderer->setView(visibleArea());
    }
    if (!(visibleArea() == before)) {
        // A scene waiting to replace the running one was built for the old area too.
        for (RefPtr<Scene> scene : {m_runningScene, m_nextScene}) {
            if (scene) {
                scene->onVisibleAreaChanged();
            }
        }
    }
}

Vec2 Director::screenToDesign(float px, float py) const {
    return {px / m_scale + m_visibleOrigin.x, (m_frameSize.height - py) / m_scale + m_visibleOrigin.y};
}

Vec2 Director::designToScreen(const Vec2& design) const {
    return {(design.x - m_visibleOrigin.x) * m_scale,
            m_frameSize.height - (design.y - m_visibleOrigin.y) * m_scale};
}

void Director::reset() {
    m_eventDispatcher.cancelAllTouches();
    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
    }
    m_runningScene.reset();
    m_nextScene.reset();
    m_frameHooks.clear();
    m_animating = true;
    m_drawsFrames = true;
    m_ending = false;
    m_frames = 0;
    m_drawnFrames = 0;
    m_drawEveryFrame = false;
    m_gameTime = 0;
    FrameDirty::mark();
    m_scheduler.beginFrame(0);
    m_actionManager.beginFrame(0);
}

} // namespace rr
