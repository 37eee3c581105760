#include "game/RunStarter.h"
#include "menus/SelectMapScene.h"
#include "support/GameFixture.h"

#include <algorithm>

using namespace rr;

// Draw calls are exact and repeat from run to run, so their budget is a test, not a benchmark: sheets,
// the shared text pages and off-screen culling keep a driving frame at eight calls.
class DrawCallBudgetTest : public test::GameFixture {
protected:
    int busiestFrame(int count) {
        int most = 0;
        for (int i = 0; i < count; ++i) {
            frames(1);
            most = std::max(most, m_renderer.drawCallCount());
        }
        return most;
    }
};

TEST_F(DrawCallBudgetTest, DrivingFrameTakesAtMostEightCalls) {
    startRun(1, 1);
    frames(1);
    ASSERT_TRUE(press("Panel_Menu/Button_Gas"));
    EXPECT_LE(busiestFrame(240), 8);
    release("Panel_Menu/Button_Gas");
}

TEST_F(DrawCallBudgetTest, MapSelectionDrawsOnlyThePagesOnScreen) {
    Director::getInstance()->replaceScene(SelectMapScene::createScene());
    EXPECT_LE(busiestFrame(30), 25);
}
