// A frame that would look like the last one is not drawn; anything that changes the picture is.
#include "support/EngineFixture.h"

#include "engine/actions/IntervalActions.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

using namespace rr;

// Builds a scene with a sprite, label, panel, bar and button and lets it come to rest, so that
// whatever a test counts afterwards comes from its own change. Two counters are compared: the
// director's counts the frames it hands to the renderer, the renderer's counts those in which it
// found something different. A frame can raise the first and not the second, as the held touch
// shows.
class StillFrameTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_sprite = Sprite::createWithTexture(Texture::create("a.png", 32, 32).get());
        m_sprite->setPosition(100, 100);
        m_scene->addChild(m_sprite);
        m_label = ui::Text::create("00:10", "", 20);
        m_label->setPosition(300, 300);
        m_scene->addChild(m_label);
        m_panel = ui::Layout::create();
        m_panel->setContentSize({200, 100});
        m_scene->addChild(m_panel);
        m_bar = ui::LoadingBar::create();
        m_scene->addChild(m_bar);
        m_button = ui::Button::create();
        m_scene->addChild(m_button);
        // This has to stay last. Adding a node is itself a change, and without the settling frames
        // it would be counted in the tests that expect zero.
        settle();
    }

    // Frames until nothing is left to draw.
    void settle() { frames(2); }
    // Frames drawn (that changed something) during `count` frames.
    uint64_t drawnDuring(int count) {
        uint64_t before = m_renderer.drawnFrameCount();
        frames(count);
        return m_renderer.drawnFrameCount() - before;
    }
    // Frames handed to the renderer during `count` frames.
    uint64_t handedOverDuring(int count) {
        uint64_t before = director()->getDrawnFrames();
        frames(count);
        return director()->getDrawnFrames() - before;
    }

    RefPtr<Sprite> m_sprite;
    RefPtr<ui::Text> m_label;
    RefPtr<ui::Layout> m_panel;
    RefPtr<ui::LoadingBar> m_bar;
    RefPtr<ui::Button> m_button;
};

TEST_F(StillFrameTest, AStillScreenIsNotDrawnWhileSchedulesGoOn) {
    int ticks = 0;
    // An interval of 0 makes the callback run in every frame, which lets the tick count show that
    // time goes on without drawing.
    m_scene->schedule([&](float) { ++ticks; }, 0, "tick");
    EXPECT_EQ(handedOverDuring(120), 0u);
    EXPECT_EQ(ticks, 120);
    // The 2 frames of settle() plus the 120 above: a frame that is not drawn still counts as a
    // frame.
    EXPECT_EQ(director()->getTotalFrames(), 122u);
}

// What the change cases act on.
struct Screen {
    Scene& scene;
    Sprite& sprite;
    ui::Text& label;
    ui::Layout& panel;
    ui::LoadingBar& bar;
    ui::Button& button;
};

struct ChangeCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::function<void(Screen&)> change;
    bool drawn;
};

class StillFrameChangeTest : public StillFrameTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(StillFrameChangeTest, OneChangeHandsOneFrameToTheRenderer) {
    Screen screen{*m_scene, *m_sprite, *m_label, *m_panel, *m_bar, *m_button};
    GetParam().change(screen);
    // Counting over 30 frames catches both failures: a change that is missed gives 0, and one that
    // keeps the screen redrawing gives more than 1.
    EXPECT_EQ(handedOverDuring(30), GetParam().drawn ? 1u : 0u);
}

// The cases that expect no frame set the values the screen already has: position and text come
// from SetUp, while scale 1 and percent 100 are what a new sprite and a new bar start with.
// NameOnly does change the node, but a name is not part of the picture.
INSTANTIATE_TEST_SUITE_P(
    Changes, StillFrameChangeTest,
    ::testing::Values(
        ChangeCase{"Moved", [](Screen& s) { s.sprite.setPosition(101, 100); }, true},
        ChangeCase{"MovedInY", [](Screen& s) { s.sprite.setPositionY(90); }, true},
        ChangeCase{"Scaled", [](Screen& s) { s.sprite.setScale(1.2f); }, true},
        ChangeCase{"Rotated", [](Screen& s) { s.sprite.setRotation(5); }, true},
        ChangeCase{"Faded", [](Screen& s) { s.sprite.setOpacity(100); }, true},
        ChangeCase{"Tinted",
                   [](Screen& s) {
                       s.sprite.setColor({255, 0, 0});
                   },
                   true},
        ChangeCase{"Hidden", [](Screen& s) { s.sprite.setVisible(false); }, true},
        ChangeCase{"Resized",
                   [](Screen& s) {
                       s.sprite.setContentSize({10, 10});
                   },
                   true},
        ChangeCase{"Reordered", [](Screen& s) { s.sprite.setLocalZOrder(3); }, true},
        ChangeCase{"Flipped", [](Screen& s) { s.sprite.setFlippedX(true); }, true},
        ChangeCase{"NewPicture",
                   [](Screen& s) { s.sprite.setTexture(Texture::create("b.png", 32, 32).get()); }, true},
        ChangeCase{"Removed", [](Screen& s) { s.sprite.removeFromParent(); }, true},
        ChangeCase{"Added", [](Screen& s) { s.scene.addChild(Node::create().get()); }, true},
        ChangeCase{"NewText", [](Screen& s) { s.label.setString("00:09"); }, true},
        ChangeCase{"TextColour",
                   [](Screen& s) {
                       s.label.setTextColor(Color4B{0, 0, 0, 255});
                   },
                   true},
        ChangeCase{"TextShadow",
                   [](Screen& s) {
                       s.label.enableShadow({0, 0, 0, 128});
                   },
                   true},
        ChangeCase{"FontSize", [](Screen& s) { s.label.setFontSize(30); }, true},
        ChangeCase{"PanelColour",
                   [](Screen& s) {
                       s.panel.setBackGroundColor({1, 2, 3, 255});
                   },
                   true},
        ChangeCase{"PanelClipping", [](Screen& s) { s.panel.setClippingEnabled(true); }, true},
        ChangeCase{"BarPercent", [](Screen& s) { s.bar.setPercent(40); }, true},
        ChangeCase{"ButtonDisabled", [](Screen& s) { s.button.setEnabled(false); }, true},
        ChangeCase{"ButtonHighlighted", [](Screen& s) { s.button.setHighlighted(true); }, true},
        ChangeCase{"ButtonTitle", [](Screen& s) { s.button.setTitleText("Go"); }, true},
        ChangeCase{"TexturePixels",
                   [](Screen& s) {
                       // The sprite keeps the same texture object here and none of its own setters
                       // is called, so the change has to be noticed through the texture.
                       s.sprite.getTexture()->setBackendData(std::make_unique<Texture::BackendData>());
                   },
                   true},
        // Setting what is already there changes nothing.
        ChangeCase{"SamePosition", [](Screen& s) { s.sprite.setPosition(100, 100); }, false},
        ChangeCase{"SameVisibility", [](Screen& s) { s.sprite.setVisible(true); }, false},
        ChangeCase{"SameText", [](Screen& s) { s.label.setString("00:10"); }, false},
        ChangeCase{"SameScale", [](Screen& s) { s.sprite.setScale(1); }, false},
        ChangeCase{"SamePercent", [](Screen& s) { s.bar.setPercent(100); }, false},
        ChangeCase{"NameOnly", [](Screen& s) { s.sprite.setName("renamed"); }, false}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(StillFrameTest, ALabelChangedOnceASecondIsDrawnOnceASecond) {
    // The first tick lowers this to 9 before the text is built, so one digit follows the fixed
    // "00:0" through all five ticks.
    int remaining = 10;
    m_scene->schedule(
        [&](float) {
            --remaining;
            m_label->setString("00:0" + std::to_string(remaining));
        },
        1.0f, "countdown");
    // Every frame also sets what is already shown, as a countdown that formats its text each frame does.
    m_scene->schedule([&](float) { m_label->setVisible(true); }, 0, "everyFrame");
    // 300 frames make five seconds at 60 frames a second, so five ticks take the label from 00:10
    // to 00:05. If setting the visibility it already has counted as a change, this would be 300.
    EXPECT_EQ(drawnDuring(300), 5u);
    EXPECT_EQ(m_label->getString(), "00:05");
}

TEST_F(StillFrameTest, ARunningActionIsDrawnEveryFrameUntilItEnds) {
    // Half a second is 30 frames, each of which moves the scale from 1 towards 2. The second batch
    // of 30 shows that a finished action leaves the screen still.
    m_sprite->runAction(ScaleTo::create(0.5f, 2.0f));
    // Actions start advancing in the frame after they are run; the last step lands on 2.0.
    EXPECT_EQ(drawnDuring(30), 30u);
    EXPECT_FLOAT_EQ(m_sprite->getScale(), 2.0f);
    EXPECT_EQ(drawnDuring(30), 0u);
}

TEST_F(StillFrameTest, AHeldTouchHandsEveryFrameToTheRenderer) {
    EventDispatcher* dispatcher = director()->getEventDispatcher();
    auto listener = EventListenerTouchOneByOne::create();
    // Returning true claims the touch, and it stays held until dispatchTouchEnded below.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, m_sprite.get());
    dispatcher->dispatchTouchBegan(1, {100, 100});
    uint64_t handedOver = director()->getDrawnFrames();
    // The renderer gets every frame; it finds nothing changed and draws nothing.
    EXPECT_EQ(drawnDuring(10), 0u);
    EXPECT_EQ(director()->getDrawnFrames(), handedOver + 10);
    dispatcher->dispatchTouchEnded(1, {100, 100});
    frames(10);
    // Still the 10 frames of the held touch: after the release no more are handed over.
    EXPECT_EQ(director()->getDrawnFrames(), handedOver + 10);
}

TEST_F(StillFrameTest, ASceneChangeAndANewScreenSizeAreDrawn) {
    director()->replaceScene(Scene::create());
    frames(1); // draws the old scene's last frame; the new one comes in at its end
    EXPECT_EQ(handedOverDuring(10), 1u);
    director()->setFrameSize(1280, 720);
    EXPECT_EQ(handedOverDuring(10), 1u);
}

TEST_F(StillFrameTest, DrawingEveryFrameOnRequest) {
    director()->setDrawEveryFrame(true);
    // Nothing on the screen changes, yet the renderer counts all ten, unlike under a held touch:
    // the request also overrides its own check for a difference.
    EXPECT_EQ(drawnDuring(10), 10u);
    director()->setDrawEveryFrame(false);
    EXPECT_EQ(drawnDuring(10), 0u);
}
