/*
 * Calls PlatfromUtil's static functions and compares what comes out on two sides: the JSON lines
 * in the desktop host's log and the values in the settings store. The parameterized suite installs
 * a host, runs one call and compares the complete log, so a missing, extra or reordered line
 * fails. The plain tests cover request code 13, which changes settings without a log line, and
 * calls made while no host is installed.
 */
#include "host/PlatfromUtil.h"

#include "host/desktop/DesktopHostFixture.h"
#include "state/SettingsKeys.h"

#include <functional>

using rr::SettingsStore;

namespace {

// The name becomes part of the generated test name, so it must be unique and hold only letters,
// digits and underscores.
struct HostCall {
    const char* name;
    std::function<void()> call;
    // Expected log in order. An empty list means nothing may be logged; a log file that was never
    // created also reads as no lines.
    std::vector<std::string> lines;
};

void PrintTo(const HostCall& call, std::ostream* out) {
    *out << call.name;
}

class PlatfromUtilLogTest : public rr::test::DesktopHostFixture,
                            public ::testing::WithParamInterface<HostCall> {};

TEST_P(PlatfromUtilLogTest, WritesTheHostLogLines) {
    rr::DesktopHostOptions options;
    options.installedPackages = {"com.example.present"};
    installHost(options);
    GetParam().call();
    EXPECT_EQ(hostLogLines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopHost, PlatfromUtilLogTest,
    ::testing::Values(
        HostCall{"RatingRequest",
                 [] { PlatfromUtil::goSpecificPlatfrom(9); },
                 {R"({"method":"androidPlatfrom","code":9})",
                  R"({"method":"umengEvent","type":10,"id":"type","value":"9"})"}},
        HostCall{"SceneStartedRequest",
                 [] { PlatfromUtil::goSpecificPlatfrom(12); },
                 {R"({"method":"androidPlatfrom","code":12})",
                  R"({"method":"umengEvent","type":10,"id":"type","value":"12"})"}},
        HostCall{"PromotedAppStorePage",
                 [] { PlatfromUtil::goAppStore(8, "com.example.racer"); },
                 {R"({"method":"goAppStore","code":8,"package":"com.example.racer"})",
                  R"({"method":"umengEvent","type":10,"id":"ad","value":"com.example.racer"})"}},
        HostCall{"OtherStorePageSendsNoEvent",
                 [] { PlatfromUtil::goAppStore(5, "com.example.racer"); },
                 {R"({"method":"goAppStore","code":5,"package":"com.example.racer"})"}},
        HostCall{"AppNotInstalled",
                 [] { EXPECT_FALSE(PlatfromUtil::isAppInstalled("com.example.absent")); },
                 {R"({"method":"isAppInstalled","package":"com.example.absent","result":false})"}},
        HostCall{"AppInstalled",
                 [] { EXPECT_TRUE(PlatfromUtil::isAppInstalled("com.example.present")); },
                 {R"({"method":"isAppInstalled","package":"com.example.present","result":true})"}},
        HostCall{"AnalyticsEvent",
                 [] { PlatfromUtil::umengEvent(10, "car1", "e1_t2_t3_s4"); },
                 {R"({"method":"umengEvent","type":10,"id":"car1","value":"e1_t2_t3_s4"})"}},
        HostCall{"TextNeedingJsonEscapes",
                 [] { PlatfromUtil::umengEvent(10, "say \"hi\"\\\n\t", "\xE8\xBD\xA6\xF0\x9F\x9A\x97\xFF"); },
                 {R"({"method":"umengEvent","type":10,"id":"say \"hi\"\\\u000a\u0009",)"
                  R"("value":"\u8f66\ud83d\ude97\ufffd"})"}},
        HostCall{"SceneStartNeverReachesTheHost", [] { PlatfromUtil::goSpecificPlatfrom(13); }, {}}),
    [](const ::testing::TestParamInfo<HostCall>& info) { return std::string(info.param.name); });

using PlatfromUtilTest = rr::test::DesktopHostFixture;

TEST_F(PlatfromUtilTest, SceneStartClearsBothRewardFlagsAndTouchesNothingElse) {
    rr::DesktopHost& host = installHost();
    ASSERT_TRUE(host.hostSet(kKeyGetReward, "true"));
    ASSERT_TRUE(host.hostSet(kKeyCloseRewardAd, "true"));
    // This flag and the coins below are controls: they must survive the clearing.
    ASSERT_TRUE(host.hostSet(kKeyAdmobVideoLoad, "true"));
    SettingsStore::getInstance()->setIntegerForKey(kKeyTotalCoins, 1200);

    PlatfromUtil::goSpecificPlatfrom(13);

    SettingsStore* store = SettingsStore::getInstance();
    // The default is true, so a false answer proves that false was stored and the key is not
    // merely absent.
    EXPECT_FALSE(store->getBoolForKey(kKeyGetReward, true));
    EXPECT_FALSE(store->getBoolForKey(kKeyCloseRewardAd, true));
    EXPECT_TRUE(store->getBoolForKey(kKeyAdmobVideoLoad));
    EXPECT_EQ(store->getIntegerForKey(kKeyTotalCoins), 1200);
    EXPECT_TRUE(hostLogLines().empty());
    EXPECT_FALSE(host.isVideoPlaying());
}

TEST_F(PlatfromUtilTest, WithoutAHostEveryRequestIsANoOp) {
    EXPECT_FALSE(PlatfromUtil::isAppInstalled("com.example.present"));
    PlatfromUtil::goSpecificPlatfrom(9);
    PlatfromUtil::goAppStore(8, "com.example.racer");
    // Code 13 works on the store alone, so it still writes its flags without a host.
    PlatfromUtil::goSpecificPlatfrom(13);
    EXPECT_FALSE(SettingsStore::getInstance()->getBoolForKey(kKeyGetReward, true));
}

} // namespace
