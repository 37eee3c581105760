/*
 * Checks the corner of the map selection that holds either a reward offer for watching a video, a
 * rate button or nothing. The tests fix the clock, store which videos are ready, how many were
 * watched today and when the last one ended, then start the scene and let a few frames run. From
 * there they follow the offer through its countdown, the overlay it opens and the credit that uses
 * up the day's last video. The clock must be set before the day number is read or the scene is
 * started, since both depend on it.
 */
#include "MenuTestSupport.h"
#include "engine/ui/Text.h"
#include "menus/SelectMapScene.h"
#include "state/SettingsKeys.h"

namespace {

using menus_test::MenuFixture;
using menus_test::openedOverlays;
using menus_test::reward;

// A fixed wall clock: 2026-12-23 12:00:00 UTC.
constexpr int64_t kNow = 1798027200;

class RewardAreaTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        DataUtil::setClockForTesting([] { return kNow; });
        // Read after the clock is fixed, so the stored records and the scene agree on the day.
        m_today = DataUtil::getNowData();
        // Any day number other than today's will do, so day 1 takes 2 instead of 0.
        m_yesterday = m_today == 1 ? 2 : m_today - 1;
    }
    SelectMapScene* startMapSelection() {
        start([] { return SelectMapScene::createScene(); });
        return runningLayer<SelectMapScene>();
    }
    // Writes the record as day and count, each closed by a bar: day 23 with 4 videos is "23|4|".
    void setTodayVideoTimes(int day, int count) {
        store()->setStringForKey(kKeyTodayVideoTimes,
                                 std::to_string(day) + "|" + std::to_string(count) + "|");
    }
    bool rewardShown() { return widget("Panel_Menu/Button_Reward") != nullptr; }
    bool rateShown() { return widget("Panel_Menu/Button_Rate") != nullptr; }
    std::string rewardLabel() {
        auto* label = dynamic_cast<rr::ui::Text*>(widget("Panel_Menu/Button_Reward/Text_Text"));
        return label ? label->getString() : "(hidden)";
    }

    int m_today = 0;
    int m_yesterday = 0;
};

// The fields from chartboostReady to showRate are stored before the start; the rest are expected
// afterwards. storedCount and todayVideoTimes differ when the scene does not take over the stored
// count.
struct ShapeCase {
    const char* name;
    bool chartboostReady;
    bool admobReady;
    bool recordIsToday;
    int storedCount;
    int showRate;
    bool rewardVisible;
    bool rateVisible;
    bool countingDown;
    int todayVideoTimes;
};

class RewardShapeTest : public RewardAreaTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RewardShapeTest, ShowsTheOfferTheRateButtonOrNeither) {
    const ShapeCase& c = GetParam();
    store()->setBoolForKey(kKeyChartboostVideoLoad, c.chartboostReady);
    store()->setBoolForKey(kKeyAdmobVideoLoad, c.admobReady);
    store()->setIntegerForKey(kKeyShowRate, c.showRate);
    setTodayVideoTimes(c.recordIsToday ? m_today : m_yesterday, c.storedCount);
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    frames(2);
    EXPECT_EQ(rewardShown(), c.rewardVisible);
    EXPECT_EQ(rateShown(), c.rateVisible);
    // The countdown is scheduled only while the offer is visible; in each row the two flags are
    // equal.
    EXPECT_EQ(layer->isScheduled("downTime"), c.countingDown);
    EXPECT_EQ(DataUtil::iTodayVideoTimes, c.todayVideoTimes);
    EXPECT_EQ(store()->getStringForKey(kKeyTodayVideoTimes),
              std::to_string(c.recordIsToday ? m_today : m_yesterday) + "|" + std::to_string(c.storedCount) +
                  "|")
        << "the record is rewritten only by a credit";
}

// One ready video from either source is enough for the offer, up to 10 a day: 9 watched still
// shows it, 10 does not. Without an offer, showRate decides between the rate button and nothing. A
// count of 10 from another day reads as 0, so the offer returns. With no video ready, today's
// stored 3 is not loaded and the count stays 0.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RewardShapeTest,
    ::testing::Values(ShapeCase{"NoVideoReady", false, false, true, 3, 1, false, true, false, 0},
                      ShapeCase{"NoVideoReadyRatingOff", false, false, true, 3, 0, false, false, false, 0},
                      ShapeCase{"ChartboostVideo", true, false, true, 3, 1, true, false, true, 3},
                      ShapeCase{"AdmobVideo", false, true, true, 9, 1, true, false, true, 9},
                      ShapeCase{"DailyLimitReached", true, true, true, 10, 1, false, true, false, 10},
                      ShapeCase{"DailyLimitReachedRatingOff", true, false, true, 10, 0, false, false, false,
                                10},
                      ShapeCase{"LimitOfYesterday", true, false, false, 10, 1, true, false, true, 0}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

struct CountdownCase {
    int secondsSinceLastVideo;
    bool offerText; // else a countdown
    const char* label;
    int rewardType;
};

class CountdownTest : public RewardAreaTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownTest, LabelAndOfferFollowTheCooldown) {
    const CountdownCase& c = GetParam();
    store()->setBoolForKey(kKeyChartboostVideoLoad, true);
    // The cast is lossless here: the clock value and the offsets used fit in a 32-bit int.
    store()->setIntegerForKey(kKeyVideoLastTime, static_cast<int>(kNow - c.secondsSinceLastVideo));
    setTodayVideoTimes(m_today, 2);
    ASSERT_NE(startMapSelection(), nullptr);
    frames(1);
    std::string expected = c.offerText ? DataUtil::getInstance()->getStringByKey("reward_icon") : c.label;
    EXPECT_EQ(rewardLabel(), expected);
    // Keeps the ready offer distinct from a countdown that merely reached zero.
    if (c.offerText) {
        EXPECT_NE(rewardLabel(), "00:00");
    }
    tapWidget("Panel_Menu/Button_Reward");
    ASSERT_EQ(openedOverlays().size(), 1u);
    EXPECT_EQ(openedOverlays()[0], reward(c.rewardType));
    // Opening the reward overlay raises the same guard as the exit dialog, which is why the Back
    // key does nothing meanwhile.
    EXPECT_TRUE(DataUtil::bIsShowExitDialog);
    EXPECT_EQ(clicks(), 1);
}

// The label is 599 minus the seconds passed: after 1 second 598 remain, "09:58", and at 599 it
// reads "00:00". The offer is ready only from 600 on. A last video 1000 seconds in the future
// gives 1599, "26:39". Tapping opens reward type 2 during the countdown and type 1 once it is
// over.
INSTANTIATE_TEST_SUITE_P(Cooldown, CountdownTest,
                         ::testing::Values(CountdownCase{599, false, "00:00", 2},
                                           CountdownCase{600, true, "", 1}, CountdownCase{6000, true, "", 1},
                                           CountdownCase{1, false, "09:58", 2},
                                           CountdownCase{0, false, "09:59", 2},
                                           CountdownCase{-1000, false, "26:39", 2}));

TEST_F(RewardAreaTest, TheTenthCreditOfTheDayEndsTheOffer) {
    store()->setBoolForKey(kKeyAdmobVideoLoad, true);
    store()->setIntegerForKey(kKeyShowRate, 1);
    // One below the daily limit, so a single credit ends the offer.
    setTodayVideoTimes(m_today, 9);
    SelectMapScene* layer = startMapSelection();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(rewardShown());
    // The flags are raised only after the start, because setting up the scene clears them.
    store()->setBoolForKey(kKeyGetReward, true);
    store()->setBoolForKey(kKeyCloseRewardAd, true);
    // A little over a second, enough for the running scene to notice both flags and credit 5000
    // coins.
    seconds(1.1);
    EXPECT_EQ(DataUtil::iTodayVideoTimes, 10);
    EXPECT_EQ(store()->getIntegerForKey(kKeyTotalCoins), 5000);
    EXPECT_FALSE(rewardShown());
    EXPECT_TRUE(rateShown());
    EXPECT_FALSE(layer->isScheduled("downTime"));
}

TEST_F(RewardAreaTest, BackKeyIsIgnoredWhileTheRewardOverlayIsOpen) {
    store()->setBoolForKey(kKeyChartboostVideoLoad, true);
    setTodayVideoTimes(m_today, 0);
    ASSERT_NE(startMapSelection(), nullptr);
    tapWidget("Panel_Menu/Button_Reward");
    pressKey(rr::KeyCode::Back);
    // Only the reward overlay is recorded; an exit dialog would have made it two.
    EXPECT_EQ(openedOverlays().size(), 1u);
}

} // namespace
