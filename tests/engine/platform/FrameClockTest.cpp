#include "engine/platform/FrameClock.h"
#include "engine/platform/ScriptDriver.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using rr::FrameClock;

// The virtual clock gives the fixed interval; the wall clock the time since the last frame, whole
// microseconds, clamped at 0.25 s, an empty frame when it goes back, and the fixed one first.
TEST(FrameClockTest, FramesTakeTheWallClockTimeBetweenThemWithinTheClamp) {
    constexpr double kFixed = 1.0 / 60.0;
    FrameClock virtualClock;
    EXPECT_FALSE(virtualClock.followsWallClock());
    EXPECT_EQ(virtualClock.nextInterval(kFixed), kFixed);

    struct Case {
        int64_t now;
        double interval;
    } cases[] = {
        {1000000, kFixed},                    // the first frame has no last one
        {1016667, 0.016667},                  // whole microseconds
        {1016667, 0.0},                       // no time passed
        {1060001, 0.043334}, {3060001, 0.25}, // a 2 s stall is clamped
        {3000000, 0.0},                       // a clock that went back
        {3008000, 0.008},                     // counted from the last frame's own time
    };
    size_t at = 0;
    FrameClock clock;
    clock.followWallClock([&] { return cases[at].now; });
    EXPECT_TRUE(clock.followsWallClock());
    for (; at < std::size(cases); ++at) {
        EXPECT_EQ(clock.nextInterval(kFixed), cases[at].interval) << "frame " << at;
    }
}

class NoHost : public rr::ScriptHost {
public:
    void background() override {}
    void foreground() override {}
    bool hostSet(const std::string&, const std::string&, std::string&) override { return true; }
    bool screenshot(const std::string&, std::string&) override { return true; }
};

class ScriptWaitTest : public EngineFixture {
protected:
    // Game time the frames of `wait 1` add up to, frames alternating between the two intervals.
    double waited(bool realTime, double first, double second) {
        rr::ScriptDriver script;
        std::string error;
        EXPECT_TRUE(script.loadText("wait 1\n", "test", error)) << error;
        script.setCountsRealTime(realTime);
        NoHost host;
        double total = 0;
        for (int frame = 0; frame < 1000; ++frame) {
            const double dt = frame % 2 ? second : first;
            if (script.step(host, dt) != rr::ScriptDriver::Status::Running) {
                break;
            }
            total += dt;
        }
        return total;
    }
};

// On the wall clock a wait lasts its time however long the frames are; on the virtual clock it counts
// frames of the first interval, as scripted runs always have.
TEST_F(ScriptWaitTest, AWaitOnTheWallClockLastsItsTime) {
    EXPECT_NEAR(waited(false, 1.0 / 60, 1.0 / 60), 1.0, 1e-9);
    EXPECT_NEAR(waited(true, 1.0 / 60, 1.0 / 60), 1.0, 1e-9);
    EXPECT_NEAR(waited(true, 0.01, 0.05), 1.0, 0.03);
    EXPECT_NEAR(waited(false, 0.01, 0.05), 100 * 0.03, 1e-9); // 100 frames of the first interval
}

} // namespace
