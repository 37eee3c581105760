/*
 * Loads two labels with different texts from a layout string and checks that one frame draws both
 * in a single call, first with a shadow and then with an outline as well. A malformed shadow
 * colour must make the whole load return null. The director is shared by the process, so each
 * drawing test resets it, lends it a renderer from its own stack and takes that back at the end.
 */
#include "engine/render/null/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace rr;

namespace {

// The argument is pasted in right after the text value of both labels, so it must start with a
// comma and hold complete JSON members.
RefPtr<Node> load(const std::string& shadow) {
    return ui::LayoutReader::createNodeFromString(
        R"({"root": {"type": "Node", "name": "Root", "children": [
             {"type": "Text", "name": "Text_A", "text": "Reach 500 m")" +
            shadow + R"(},
             {"type": "Text", "name": "Text_B", "text": "Reward")" +
            shadow + R"(}]}})",
        "res/Shadow.csb");
}

} // namespace

// A label's drop shadow comes from the label's own texture, so shadowed labels still batch together.
TEST(TextShadowTest, ShadowedLabelsLoadAndDrawInOneCall) {
    NullRenderer renderer;
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(&renderer);
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> root = load(R"(, "shadowColor": [34, 48, 86, 200])");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    director->runWithScene(scene);
    director->mainLoop(1.0 / 60);
    EXPECT_EQ(renderer.drawCallCount(), 1);
    director->reset();
    // The renderer is a local variable, so the director has to drop its pointer before the test
    // returns.
    director->setRenderer(nullptr);
}

// An outline is drawn from the same text pages as the text: outlined and shadowed labels still make one call.
TEST(TextShadowTest, OutlinedLabelsDrawInOneCall) {
    NullRenderer renderer;
    Director* director = Director::getInstance();
    director->reset();
    director->setRenderer(&renderer);
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> root =
        load(R"(, "shadowColor": [34, 48, 86, 200], "outlineColor": [34, 48, 86], "outlineSize": 3)");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    director->runWithScene(scene);
    director->mainLoop(1.0 / 60);
    EXPECT_EQ(renderer.drawCallCount(), 1);
    director->reset();
    director->setRenderer(nullptr);
}

// One case has the wrong type, the other an array with too few numbers.
TEST(TextShadowTest, AShadowColourOfTheWrongShapeRejectsTheLayout) {
    EXPECT_EQ(load(R"(, "shadowColor": "navy")"), nullptr);
    EXPECT_EQ(load(R"(, "shadowColor": [1, 2])"), nullptr);
}
