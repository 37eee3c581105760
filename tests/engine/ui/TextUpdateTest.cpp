#include "AllocCount.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rr;

namespace {

// Heap allocations of every library (malloc-level) while `work` runs.
template <typename Work> long allocationsDuring(Work&& work) {
    const long before = alloc_count_read().all;
    alloc_count_enable(1);
    work();
    alloc_count_enable(0);
    return alloc_count_read().all - before;
}

} // namespace

// A counter label (the distance as it counts up, outlined and shadowed like the HUD's) is drawn over in
// place: changing its number and drawing the frame allocates nothing once the label has its own texture.
TEST(TextUpdateTest, ACounterLabelChangesWithoutAllocating) {
    NullRenderer renderer;
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(&renderer);
    director->setFrameSize(960, 540);
    director->setDesignResolutionSize(960, 540);
    RefPtr<Scene> scene = Scene::create();
    RefPtr<ui::Text> outlined = ui::Text::create("0 m", "fonts/Comfortaa-Bold.ttf", 30);
    outlined->enableOutline(Color4B{34, 48, 86, 255}, 3);
    outlined->enableShadow(Color4B{0, 0, 0, 120});
    outlined->setPosition(Vec2(480, 500));
    RefPtr<ui::Text> plain = ui::Text::create("0", "", 24);
    plain->setPosition(Vec2(100, 500));
    scene->addChild(outlined);
    scene->addChild(plain);
    director->runWithScene(scene);
    // Made before counting: building the strings is the caller's business.
    std::vector<std::string> distances, coins;
    for (int i = 0; i < 200; ++i) {
        distances.push_back(std::to_string(i + 95) + " m");
        coins.push_back(std::to_string(i * 3));
    }
    for (int i = 0; i < 5; ++i) {
        outlined->setString(distances[i]);
        plain->setString(coins[i]);
        director->mainLoop(1.0 / 60);
    }
    const float shortWidth = outlined->getContentSize().width;

    const long allocations = allocationsDuring([&] {
        for (size_t i = 5; i < distances.size(); ++i) {
            outlined->setString(distances[i]);
            plain->setString(coins[i]);
            director->mainLoop(1.0 / 60);
        }
    });

    EXPECT_EQ(allocations, 0);
    EXPECT_GT(outlined->getContentSize().width, shortWidth) << "a longer number makes a wider label";
    EXPECT_GT(renderer.drawnFrameCount(), 190u) << "every change was drawn";
    scene = nullptr;
    director->reset();
    director->setRenderer(nullptr);
}
