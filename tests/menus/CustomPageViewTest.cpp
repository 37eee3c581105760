/*
 * Drives a horizontal row of pages, the scale and fade of those pages and a dot indicator on a
 * headless director stepped by hand. The fixture puts six pages into a running scene; its tests
 * send touches or call adjust, run frames where a snap has to finish, then compare index, offset
 * and callback counters. Parameter tables hold the boundary values of the release rule and of the
 * look formula. The indicator tests build their layout directly and put it in no scene.
 */
#include "menus/CustomPageView.h"
#include "MenuTestSupport.h"
#include "menus/PageIndicatorLayout.h"
#include "menus/PageLook.h"

#include "engine/ui/ImageView.h"

#include <cmath>

namespace {

using menus_test::MenuFixture;

// Supplies the page width that the view pages by and counts the scroll notifications.
class PageOwner : public CustomPageViewDelegate {
public:
    rr::Size sizeForPerPage() override { return {460, 300}; }
    void pageViewDidScroll(CustomPageView*) override { ++scrolls; }
    int scrolls = 0;
};

// Six pages of 460 x 300 in a view placed like the map selector's on a 960 x 540 screen.
class CustomPageViewTest : public MenuFixture {
protected:
    static constexpr int kPages = 6;
    // Puts page 0, at (225, 150) in the view, in the middle of the screen: 255 + 225 = 480 and 120
    // + 150 = 270.
    const rr::Vec2 kViewOrigin{255, 120};

    void SetUp() override {
        MenuFixture::SetUp();
        m_scene = rr::Scene::create();
        director()->runWithScene(m_scene);
        m_view = CustomPageView::create({960, 300}, &m_owner);
        ASSERT_TRUE(m_view);
        m_view->setDirection(rr::ui::ScrollView::Direction::HORIZONTAL);
        m_view->setPosition(kViewOrigin);
        m_view->setClippingEnabled(false);
        for (int i = 0; i < kPages; ++i) {
            rr::RefPtr<rr::Node> page = rr::Node::create();
            // The same position for each page; the view shifts page i right by i x 460, as
            // PagesAreTaggedAndSideBySide checks.
            page->setPosition(225, 150);
            m_view->addPage(page);
        }
        m_view->m_pageChangedCallback = [this](CustomPageView*) { ++m_changed; };
        m_view->m_pageTappedCallback = [this](CustomPageView*) { ++m_tapped; };
        m_scene->addChild(m_view);
        frames(1);
    }
    // Drops the fixture's references before the base class resets the director.
    void TearDown() override {
        m_view.reset();
        m_scene.reset();
        MenuFixture::TearDown();
    }

    // Drags horizontally by dx points from a point over the current page, then lets the snap finish.
    void dragBy(float dx) {
        // In view coordinates this is (445, 150), inside the first 460-point slot at half its
        // height.
        rr::Vec2 start(700, 270);
        drag(start, start + rr::Vec2(dx, 0));
        // 18 frames, twice the 0.15 s the snap needs.
        seconds(0.3);
    }

    // The view gets this object's address, so it has to outlive the view; TearDown releases the
    // view while the owner still exists.
    PageOwner m_owner;
    rr::RefPtr<rr::Scene> m_scene;
    rr::RefPtr<CustomPageView> m_view;
    int m_changed = 0;
    int m_tapped = 0;
};

// One drag and its outcome. Rows are filled by position, so the field order matters.
struct ReleaseCase {
    float drag; // points; negative drags the content left
    int startPage;
    bool withTapCallback;
    int expectedPage;
    int expectedChanged;
    int expectedTapped;
    // -460 x expectedPage, except after a tap, which leaves the drag's own offset.
    float expectedOffset; // where the content rests afterwards
};

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would add a second Test base.
class ReleaseDecisionTest : public CustomPageViewTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseDecisionTest, LandsWhereTheDragDecides) {
    const ReleaseCase& c = GetParam();
    if (c.startPage > 0) {
        // Reaches the start page in one move: 50 points turn one page and each further 460 adds
        // another. For page 3 that is -50 - 2 x 460 = -970.
        m_view->adjust(-50.0f - (c.startPage - 1) * 460.0f);
        seconds(0.3);
        ASSERT_EQ(m_view->getCurrentIndex(), c.startPage);
        // Drops what the move to the start page counted, so the expectation covers the drag alone.
        m_changed = 0;
    }
    if (!c.withTapCallback) {
        m_view->m_pageTappedCallback = nullptr;
    }
    dragBy(c.drag);
    EXPECT_EQ(m_view->getCurrentIndex(), c.expectedPage);
    EXPECT_EQ(m_changed, c.expectedChanged);
    EXPECT_EQ(m_tapped, c.expectedTapped);
    EXPECT_FLOAT_EQ(m_view->getContentOffset().x, c.expectedOffset);
    EXPECT_FLOAT_EQ(m_view->getContentOffset().y, 0);
}

// From 50 points on, a release moves 1 + floor(distance / 460) pages, then clamps to 0..5. So -690
// from page 0 gives 1 + 1 = 2 and rests at -920, while -1400 from page 3 gives 3 + 4 = 7, clamped
// to 5 at -2300. Shorter drags keep the page.
INSTANTIATE_TEST_SUITE_P(
    Drags, ReleaseDecisionTest,
    ::testing::Values(
        // Under one point: a tap, the content stays where it was let go.
        ReleaseCase{-0.5f, 0, true, 0, 0, 1, -0.5f},
        // The same without a tap callback snaps back.
        ReleaseCase{-0.5f, 0, false, 0, 0, 0, 0}, ReleaseCase{-49.9f, 0, true, 0, 0, 0, 0},
        ReleaseCase{49.9f, 2, true, 2, 0, 0, -920}, ReleaseCase{-50, 0, true, 1, 1, 0, -460},
        ReleaseCase{50, 2, true, 1, 1, 0, -460}, ReleaseCase{-459, 0, true, 1, 1, 0, -460},
        // A whole page width or more moves at least two pages.
        ReleaseCase{-460, 0, true, 2, 1, 0, -920}, ReleaseCase{-690, 0, true, 2, 1, 0, -920},
        // Past either end: clamped, and the callback still runs.
        ReleaseCase{200, 0, true, 0, 1, 0, 0}, ReleaseCase{-200, 5, true, 5, 1, 0, -2300},
        ReleaseCase{-1400, 3, true, 5, 1, 0, -2300}));

// Moves add up: 580 - 700 = -120, then 1500 - 580 = 920 more gives 800. The 10 points of vertical
// movement are ignored, and each move sends one notification.
TEST_F(CustomPageViewTest, ContentFollowsTheFingerAndTellsTheDelegate) {
    rr::EventDispatcher* events = director()->getEventDispatcher();
    events->dispatchTouchBegan(1, {700, 270});
    events->dispatchTouchMoved(1, {580, 280});
    EXPECT_FLOAT_EQ(m_view->getContentOffset().x, -120);
    EXPECT_FLOAT_EQ(m_view->getContentOffset().y, 0);
    events->dispatchTouchMoved(1, {1500, 280});
    EXPECT_FLOAT_EQ(m_view->getContentOffset().x, 800) << "no limit at the ends while dragging";
    EXPECT_EQ(m_owner.scrolls, 2);
    // Lifted after the checks, since a release starts the snap.
    events->dispatchTouchEnded(1, {1500, 280});
}

TEST_F(CustomPageViewTest, SnapTakesAFifteenthOfASecondAndSendsNoScrollNotifications) {
    rr::EventDispatcher* events = director()->getEventDispatcher();
    events->dispatchTouchBegan(1, {700, 270});
    events->dispatchTouchMoved(1, {600, 270});
    events->dispatchTouchEnded(1, {600, 270});
    // Read after the release, so a later difference could come from the snap alone.
    int scrollsAtRelease = m_owner.scrolls;
    frames(5);
    float halfway = m_view->getContentOffset().x;
    // Five frames are 0.083 s. Lying strictly between the release point -100 and the target -460
    // shows that the content glides and does not jump.
    EXPECT_GT(halfway, -460);
    EXPECT_LT(halfway, -100);
    frames(5); // 10 frames = 0.1667 s > 0.15 s
    EXPECT_FLOAT_EQ(m_view->getContentOffset().x, -460);
    EXPECT_EQ(m_owner.scrolls, scrollsAtRelease);
    EXPECT_FALSE(m_view->isScheduled("performedAnimatedScroll"));
}

// A tap callback serves as the sign that the view took the touch. The view itself ends at x = 255
// + 960 = 1215, yet touches count up to 255 + 6 x 460 = 3015, so the pages set the limit.
// Vertically the range is 120 to 420.
TEST_F(CustomPageViewTest, ClaimsTouchesOnlyOverTheRowOfPages) {
    struct Case {
        rr::Vec2 point;
        bool claimed;
    } cases[] = {
        {{250, 270}, false},  // left of the view's origin
        {{700, 119}, false},  // below the pages
        {{700, 421}, false},  // above the page height
        {{960, 270}, true},   // right of the centred page, within the row of pages
        {{3010, 270}, true},  // near the end of the sixth page
        {{3020, 270}, false}, // past the last page
    };
    for (const Case& c : cases) {
        m_view->m_pageTappedCallback = [this](CustomPageView*) { ++m_tapped; };
        m_tapped = 0;
        tap(c.point);
        EXPECT_EQ(m_tapped, c.claimed ? 1 : 0) << c.point.x << "," << c.point.y;
    }
}

// Page 5, for example, sits at 225 + 5 x 460 = 2525. An index outside 0..5 gives null.
TEST_F(CustomPageViewTest, PagesAreTaggedAndSideBySide) {
    for (int i = 0; i < kPages; ++i) {
        rr::Node* page = m_view->getPageAtIndex(i);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getTag(), kPageTagBase + i);
        EXPECT_FLOAT_EQ(page->getPositionX(), 225 + 460.0f * i);
        EXPECT_FLOAT_EQ(page->getPositionY(), 150);
    }
    EXPECT_EQ(m_view->getPageAtIndex(-1), nullptr);
    EXPECT_EQ(m_view->getPageAtIndex(kPages), nullptr);
    EXPECT_EQ(m_view->getInnerContainerSize(), rr::Size(460 * kPages, 300));
}

TEST_F(CustomPageViewTest, DoesNotSwallowTouches) {
    int behind = 0;
    rr::RefPtr<rr::Node> backdrop = rr::Node::create();
    // Order -1 puts the backdrop behind the view, so its listener hears the touch after the view
    // and would hear nothing if the view swallowed it.
    m_scene->addChild(backdrop, -1);
    auto listener = rr::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](rr::Touch*, rr::Event*) { return ++behind, true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, backdrop);
    tap({700, 270});
    EXPECT_EQ(m_tapped, 1);
    EXPECT_EQ(behind, 1);
}

// The page size comes from the delegate. With 460-point pages, -600 would turn two pages; without
// a delegate the index stays and no callback runs.
TEST(CustomPageViewWithoutDelegate, NeverChangesPage) {
    rr::RefPtr<CustomPageView> view = CustomPageView::create({960, 300}, nullptr);
    ASSERT_TRUE(view);
    view->setDirection(rr::ui::ScrollView::Direction::HORIZONTAL);
    int changed = 0;
    view->m_pageChangedCallback = [&](CustomPageView*) { ++changed; };
    view->adjust(-600);
    EXPECT_EQ(view->getCurrentIndex(), 0);
    EXPECT_EQ(changed, 0);
}

struct LookCase {
    float centre;
    float visibleWidth;
    float scale;
    int opacity;
};

class PageLookTest : public ::testing::TestWithParam<LookCase> {};

// Scale runs from 1.0 at the middle of the visible width to 0.6 at its edges, opacity from 255 to
// 76. Halfway out, 165.5 is expected as 165, so fractions are dropped.
TEST_P(PageLookTest, FallsOffLinearlyFromTheCentre) {
    const LookCase& c = GetParam();
    PageLook look = pageLookAt(c.centre, c.visibleWidth);
    EXPECT_NEAR(look.scale, c.scale, 1e-5);
    EXPECT_EQ(look.opacity, c.opacity);
}

// At 940 the centre is 460 from the middle, leaving 20 of 480: scale 0.6 + 0.4 x 20 / 480 = 0.617.
// Positions beyond the edges, -10 and 1000, keep the edge values.
INSTANTIATE_TEST_SUITE_P(Positions, PageLookTest,
                         ::testing::Values(LookCase{480, 960, 1.0f, 255}, LookCase{240, 960, 0.8f, 165},
                                           LookCase{720, 960, 0.8f, 165}, LookCase{0, 960, 0.6f, 76},
                                           LookCase{-10, 960, 0.6f, 76}, LookCase{960, 960, 0.6f, 76},
                                           LookCase{1000, 960, 0.6f, 76},
                                           // The neighbour of the centred page on a 16:9 screen.
                                           LookCase{940, 960, 0.6f + 0.4f * 20 / 480, 83},
                                           // A 4:3 screen is 720 wide.
                                           LookCase{360, 720, 1.0f, 255}, LookCase{540, 720, 0.8f, 165}));

// With the view at x = 255 the page centres lie at 480, 940 and 1400 on screen: the middle, near
// the edge, and past it, where the values are clamped.
TEST_F(CustomPageViewTest, ApplyPageLookScalesAndFadesEveryPageByPosition) {
    applyPageLook(m_view, 960);
    EXPECT_FLOAT_EQ(m_view->getPageAtIndex(0)->getScale(), 1.0f);
    EXPECT_EQ(m_view->getPageAtIndex(0)->getOpacity(), 255);
    EXPECT_NEAR(m_view->getPageAtIndex(1)->getScale(), 0.6f + 0.4f * 20 / 480, 1e-5);
    EXPECT_FLOAT_EQ(m_view->getPageAtIndex(2)->getScale(), 0.6f);
    EXPECT_EQ(m_view->getPageAtIndex(2)->getOpacity(), 76);
}

class PageIndicatorTest : public MenuFixture {};

TEST_F(PageIndicatorTest, HighlightsOneDotOrNone) {
    rr::RefPtr<PageIndicatorLayout> dots(new PageIndicatorLayout());
    ASSERT_TRUE(dots->init());
    dots->addIndicator(3);
    EXPECT_EQ(dots->getContentSize(), rr::Size(75, 25));
    // Dots are found by tag, which is their index. A missing one yields a readable text, so the
    // comparison fails without a null access.
    auto dotImage = [&](int i) {
        auto* dot = dynamic_cast<rr::ui::ImageView*>(dots->getChildByTag(i));
        return dot ? dot->getTextureName() : std::string("(missing)");
    };
    EXPECT_EQ(dotImage(0), "select_dot.png");
    EXPECT_EQ(dotImage(1), "unselect_dot.png");
    dots->changeIndicator(2);
    EXPECT_EQ(dotImage(0), "unselect_dot.png");
    EXPECT_EQ(dotImage(2), "select_dot.png");
    // One past the last index, 2, so no dot matches and all are unselected.
    dots->changeIndicator(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dotImage(i), "unselect_dot.png") << i;
    }
}

TEST_F(PageIndicatorTest, DotsSitInOneRowTenPointsApart) {
    rr::RefPtr<PageIndicatorLayout> dots(new PageIndicatorLayout());
    ASSERT_TRUE(dots->init());
    dots->addIndicator(6);
    // No frame runs in this test, so the layout is requested before the boxes are read.
    dots->doLayout();
    rr::Node* first = dots->getChildByTag(0);
    rr::Node* second = dots->getChildByTag(1);
    ASSERT_TRUE(first && second);
    rr::Rect a = first->getBoundingBox();
    rr::Rect b = second->getBoundingBox();
    EXPECT_FLOAT_EQ(b.getMinX() - a.getMaxX(), 10);
    EXPECT_FLOAT_EQ(a.getMaxY(), 25) << "aligned to the top";
    EXPECT_FLOAT_EQ(a.getMinX(), 0);
}

} // namespace
