// What part of the screen a frame changes, found by comparing it with the last one (headless).
#include "support/EngineFixture.h"

#include "engine/render/FrameDamage.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

#include <functional>

using namespace rr;

namespace {

// Each test starts from two still sprites that have already been drawn, changes something, and
// reads how the renderer judges the next frame. Both sprites are 40 by 40 about their centres, so
// the left one fills 80 to 120 on each axis and the right one 680 to 720 by 280 to 320.
class FrameDamageTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_texture = Texture::create("a.png", 40, 40);
        m_left = addSprite({100, 100});
        m_right = addSprite({700, 300});
        // Running the scene before the test begins means that whatever a test changes is the only
        // difference its first frame can show.
        frames(2);
    }
    RefPtr<Sprite> addSprite(Vec2 at) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(m_texture.get());
        sprite->setPosition(at);
        m_scene->addChild(sprite);
        return sprite;
    }
    // One frame handed to the renderer, with its verdict on it.
    const FrameDamage::Result& frame() {
        // The mark asks for a frame even when the test has changed nothing, so a verdict of None
        // comes from the comparison and not from a frame that never ran.
        FrameDirty::mark();
        frames(1);
        return m_renderer.lastDamage();
    }
    static void expectArea(const FrameDamage::Result& damage, Rect expected) {
        // A failed assertion leaves only this helper, which is enough to keep the area from being
        // compared when the verdict is not Area.
        ASSERT_EQ(damage.kind, FrameDamage::Kind::Area);
        EXPECT_FLOAT_EQ(damage.area.getMinX(), expected.getMinX());
        EXPECT_FLOAT_EQ(damage.area.getMinY(), expected.getMinY());
        EXPECT_FLOAT_EQ(damage.area.getMaxX(), expected.getMaxX());
        EXPECT_FLOAT_EQ(damage.area.getMaxY(), expected.getMaxY());
    }

    RefPtr<Texture> m_texture;
    RefPtr<Sprite> m_left;
    RefPtr<Sprite> m_right;
};

TEST_F(FrameDamageTest, AMovedSpriteChangesWhereItWasAndWhereItIs) {
    m_left->setPosition(110, 95);
    // The old box spans 80 to 120 on both axes, the new one 90 to 130 by 75 to 115. Their union
    // runs from (80, 75) to (130, 120), hence 50 by 45.
    expectArea(frame(), Rect(80, 75, 50, 45));
}

TEST_F(FrameDamageTest, APulsingSpriteChangesOnlyItsOwnBox) {
    m_right->setScale(1.2f);
    expectArea(frame(), Rect(676, 276, 48, 48));
    m_right->setScale(1.1f);
    // Shrinking to 44 units still damages 48, because the larger box of the frame before has to be
    // cleared.
    expectArea(frame(), Rect(676, 276, 48, 48));
}

TEST_F(FrameDamageTest, ASpriteAddedOrRemovedChangesItsBox) {
    RefPtr<Sprite> added = addSprite({400, 200});
    expectArea(frame(), Rect(380, 180, 40, 40));
    added->removeFromParent();
    // The sprite is gone from this frame, so its box can only come from what the last frame
    // recorded.
    expectArea(frame(), Rect(380, 180, 40, 40));
}

TEST_F(FrameDamageTest, ANewTextOfTheSameSizeIsAChange) {
    // Headless, both texts measure the same: only the texture tells them apart.
    RefPtr<ui::Text> label = ui::Text::create("00:10", "", 20);
    label->setPosition(300, 300);
    m_scene->addChild(label);
    // This frame takes in the label's arrival; otherwise the next verdict would be Area even if
    // the new string went unnoticed.
    frame();
    Size before = label->getContentSize();
    label->setString("00:09");
    ASSERT_EQ(label->getContentSize(), before);
    EXPECT_EQ(frame().kind, FrameDamage::Kind::Area);
}

TEST_F(FrameDamageTest, NothingChangedIsNothingToDraw) {
    uint64_t drawn = m_renderer.drawnFrameCount();
    // Set and set back within the frame: the frame is handed over, and it looks like the last one.
    m_left->setPosition(0, 0);
    m_left->setPosition(100, 100);
    EXPECT_EQ(frame().kind, FrameDamage::Kind::None);
    EXPECT_EQ(m_renderer.drawnFrameCount(), drawn);
    // A sprite moving wholly outside the view changes nothing on the screen.
    RefPtr<Sprite> away = addSprite({-500, -500});
    EXPECT_EQ(frame().kind, FrameDamage::Kind::None);
    away->setPosition(-600, -500);
    EXPECT_EQ(frame().kind, FrameDamage::Kind::None);
}

TEST_F(FrameDamageTest, WholeFrames) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"invalidated", [this] { m_renderer.invalidate(); }},
        {"another screen shape", [] { director()->setFrameSize(1024, 768); }},
        {"a clipping panel resized",
         [this] {
             RefPtr<ui::Layout> panel = ui::Layout::create();
             panel->setClippingEnabled(true);
             panel->setContentSize({100, 100});
             m_scene->addChild(panel);
             frame();
             panel->setContentSize({120, 100});
         }},
    };
    for (const Case& c : cases) {
        // The cases run on one scene, so each must settle to None before the next starts. The
        // panel case draws a frame of its own first, leaving the resize from 100 to 120 as the
        // only change.
        c.change();
        EXPECT_EQ(frame().kind, FrameDamage::Kind::Whole) << c.what;
        EXPECT_EQ(frame().kind, FrameDamage::Kind::None) << c.what << ", the frame after";
    }
}

TEST(FrameDamage, ACommandThatCannotBeComparedMakesEveryFrameWhole) {
    FrameDamage damage;
    CustomCommand terrain;
    Rect view(0, 0, 960, 540);
    for (int frame = 0; frame < 3; ++frame) {
        damage.beginFrame();
        damage.addCommand(terrain);
        EXPECT_EQ(damage.finishFrame(view, 960, 540).kind, FrameDamage::Kind::Whole) << frame;
    }
    terrain.comparable = true;
    damage.beginFrame();
    damage.addCommand(terrain);
    // This verdict is not checked: it is the first frame with the command comparable, and serves
    // as the one that the next frame is compared with.
    damage.finishFrame(view, 960, 540);
    damage.beginFrame();
    damage.addCommand(terrain);
    EXPECT_EQ(damage.finishFrame(view, 960, 540).kind, FrameDamage::Kind::None);
    ++terrain.revision;
    damage.beginFrame();
    damage.addCommand(terrain);
    // A new revision gives Whole, not Area, although the command is comparable.
    EXPECT_EQ(damage.finishFrame(view, 960, 540).kind, FrameDamage::Kind::Whole);
}

} // namespace
