/*
 * Drives DesktopHost through class path, method name, signature and arguments, then checks what it
 * leaves in the settings store, the recorded URLs and the host log. The tests supply time through
 * tick(), so a video of several seconds takes no real waiting. The later tests cover the helpers
 * behind the links: the package name check, the package list parser and the browser launcher,
 * which runs a fake xdg-open found through PATH.
 */
#include "host/desktop/DesktopHost.h"

#include "host/desktop/DesktopHostFixture.h"
#include "host/desktop/StoreLinks.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using rr::BridgeArg;
using rr::DesktopHost;
using rr::DesktopHostOptions;
using rr::SettingsStore;

namespace {

// The class path the host answers to; DesktopHostUnknownTest shows that the same methods under
// another path do nothing.
constexpr const char* kHostClass = "org/ridgerun/app/AppActivity";

// Code 11 asks for the rewarded video. The request itself pays nothing; the reward flags appear at
// a later tick.
void requestVideo(DesktopHost& host) {
    host.callStaticVoid(kHostClass, "androidPlatfrom", "(I)V", {11});
}

// True only when both flags are set, which is a complete payout. It is not the opposite of
// anyRewardFlagSet(): with one flag set, this is false and the other is true.
bool rewardFlagsSet() {
    SettingsStore* store = SettingsStore::getInstance();
    return store->getBoolForKey("get_reward") && store->getBoolForKey("close_reward_ad");
}

// Used negated, to prove that not even half of a payout was written.
bool anyRewardFlagSet() {
    SettingsStore* store = SettingsStore::getInstance();
    return store->getBoolForKey("get_reward") || store->getBoolForKey("close_reward_ad");
}

using DesktopHostTest = rr::test::DesktopHostFixture;

TEST_F(DesktopHostTest, RewardedVideoPaysOutAfterItsGameSeconds) {
    DesktopHostOptions options;
    options.videoSeconds = 2.5;
    DesktopHost& host = installHost(options);
    // tick() takes the absolute game time, not a step. This call moves the clock to 10.0 before
    // the request, so the video ends at 10.0 + 2.5 = 12.5; 12.49 is still too early.
    host.tick(10.0);
    requestVideo(host);
    EXPECT_TRUE(host.isVideoPlaying());

    host.tick(12.49);
    EXPECT_FALSE(anyRewardFlagSet());
    host.tick(12.5);
    EXPECT_TRUE(rewardFlagsSet());
    EXPECT_FALSE(host.isVideoPlaying());
    // The payout writes settings only; the request stays the single log line.
    EXPECT_EQ(hostLogLines(), std::vector<std::string>{R"({"method":"androidPlatfrom","code":11})"});
}

TEST_F(DesktopHostTest, DefaultVideoLastsThreeSeconds) {
    DesktopHost& host = installHost();
    requestVideo(host);
    // Frames 1 to 179 end at about 2.98 seconds, just short of the default length. Frame 180 is
    // exactly 3.0 and pays.
    for (int frame = 1; frame < 180; ++frame) {
        host.tick(frame / 60.0);
    }
    EXPECT_FALSE(anyRewardFlagSet());
    host.tick(180 / 60.0);
    EXPECT_TRUE(rewardFlagsSet());
}

TEST_F(DesktopHostTest, VideoRequestedWhilePlayingIsIgnored) {
    DesktopHostOptions options;
    options.videoSeconds = 1.0;
    DesktopHost& host = installHost(options);
    requestVideo(host);
    host.tick(0.5);
    // Had this request been queued or restarted the video, a payout would come at 1.5 or later,
    // and the tick at 5.0 below would show it.
    requestVideo(host);
    host.tick(1.0);
    ASSERT_TRUE(rewardFlagsSet());

    // The game credits the reward and clears both flags: the late request must not pay a second time.
    SettingsStore::getInstance()->setBoolForKey("get_reward", false);
    SettingsStore::getInstance()->setBoolForKey("close_reward_ad", false);
    host.tick(5.0);
    EXPECT_FALSE(anyRewardFlagSet());

    // Requests are ignored only while a video plays. This one starts at 5.0 and pays at 6.0.
    requestVideo(host);
    host.tick(6.0);
    EXPECT_TRUE(rewardFlagsSet());
}

TEST_F(DesktopHostTest, VideoReadyIsReportedAtStart) {
    DesktopHostOptions options;
    options.videoReady = true;
    // Installing the host is enough: the flag is there without a request or a tick.
    installHost(options);
    EXPECT_TRUE(SettingsStore::getInstance()->getBoolForKey("admob_video_load"));
}

TEST_F(DesktopHostTest, NoVideoReadyWithoutTheOption) {
    installHost();
    // Reading as text with a marker default tells a key that was never written from one stored as
    // false.
    EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("admob_video_load", "never written"),
              "never written");
}

TEST_F(DesktopHostTest, WritesReachAFileTheGameReplacedAfterDamage) {
    DesktopHost& host = installHost();
    // The host already exists when the file is swapped, so it must not keep writing to the removed
    // one. The order matters: close, remove, reopen, and only then write through the host.
    SettingsStore::getInstance()->close();
    std::filesystem::remove(settingsPath());
    ASSERT_TRUE(SettingsStore::getInstance()->open(settingsPath()));
    ASSERT_TRUE(host.hostSet("get_reward", "true"));
    EXPECT_TRUE(SettingsStore::getInstance()->getBoolForKey("get_reward"));
}

// One text given to hostSet() and the two ways the game can read it back.
struct HostSetCase {
    const char* value;
    int asInteger;
    const char* asText;
};

void PrintTo(const HostSetCase& c, std::ostream* out) {
    *out << '"' << c.value << '"';
}

class DesktopHostSetTest : public rr::test::DesktopHostFixture,
                           public ::testing::WithParamInterface<HostSetCase> {};

TEST_P(DesktopHostSetTest, StoresTheValueWithItsType) {
    DesktopHost& host = installHost();
    ASSERT_TRUE(host.hostSet("some_key", GetParam().value));
    // The default of -99 separates a missing key from a stored value that reads as 0, such as
    // "abc".
    EXPECT_EQ(SettingsStore::getInstance()->getIntegerForKey("some_key", -99), GetParam().asInteger);
    EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("some_key"), GetParam().asText);
}

// The text reading reveals the stored type. "true" and "007" come back as "1" and "7", so they
// were turned into numbers, while "+5" and "12abc" come back unchanged and still read as 5 and 12.
// The quote and semicolon case must be stored as plain text, and the empty string must be stored
// too.
INSTANTIATE_TEST_SUITE_P(
    Values, DesktopHostSetTest,
    ::testing::Values(HostSetCase{"true", 1, "1"}, HostSetCase{"false", 0, "0"}, HostSetCase{"42", 42, "42"},
                      HostSetCase{"-7", -7, "-7"}, HostSetCase{"007", 7, "7"}, HostSetCase{"+5", 5, "+5"},
                      HostSetCase{"12abc", 12, "12abc"}, HostSetCase{"abc", 0, "abc"},
                      HostSetCase{"it's; DROP TABLE settings", 0, "it's; DROP TABLE settings"},
                      HostSetCase{"", 0, ""}));

struct LinkCase {
    const char* name;
    bool openLinks;
    std::function<void(DesktopHost&)> call;
    // URLs expected in order; empty means that no page may be opened.
    std::vector<std::string> opened;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class DesktopHostLinkTest : public rr::test::DesktopHostFixture,
                            public ::testing::WithParamInterface<LinkCase> {};

TEST_P(DesktopHostLinkTest, OpensOnlyValidPagesAndOnlyWhenAllowed) {
    DesktopHostOptions options;
    options.openLinks = GetParam().openLinks;
    DesktopHost& host = installHost(options);
    GetParam().call(host);
    EXPECT_EQ(m_openedUrls, GetParam().opened);
    // The request is logged exactly once in every case, also when links are off or the package is
    // refused.
    EXPECT_EQ(hostLogLines().size(), 1u);
}

void storePage(DesktopHost& host, const char* package) {
    host.callStaticVoid(kHostClass, "goAppStore", "(ILjava/lang/String;)V", {8, package});
}

// Code 8 opens the page of the given package and code 9 the app's own page, both only with links
// on. "com.x&evil=1" would add a second query parameter to the URL and "--help" looks like a
// command option, so neither gets a page.
INSTANTIATE_TEST_SUITE_P(
    Links, DesktopHostLinkTest,
    ::testing::Values(
        LinkCase{"StorePage",
                 true,
                 [](DesktopHost& h) { storePage(h, "com.example.racer"); },
                 {"https://play.google.com/store/apps/details?id=com.example.racer"}},
        LinkCase{"StorePageLinksOff", false, [](DesktopHost& h) { storePage(h, "com.example.racer"); }, {}},
        LinkCase{"StorePageBadPackage", true, [](DesktopHost& h) { storePage(h, "com.x&evil=1"); }, {}},
        LinkCase{"StorePageOptionLikePackage", true, [](DesktopHost& h) { storePage(h, "--help"); }, {}},
        LinkCase{"RatingPage",
                 true,
                 [](DesktopHost& h) { h.callStaticVoid(kHostClass, "androidPlatfrom", "(I)V", {9}); },
                 {"https://play.google.com/store/apps/details?id=org.ridgerun.app"}},
        LinkCase{"RatingPageLinksOff",
                 false,
                 [](DesktopHost& h) { h.callStaticVoid(kHostClass, "androidPlatfrom", "(I)V", {9}); },
                 {}},
        LinkCase{"OtherRequestOpensNothing",
                 true,
                 [](DesktopHost& h) { h.callStaticVoid(kHostClass, "androidPlatfrom", "(I)V", {12}); },
                 {}}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(DesktopHostTest, RefusedPackageIsLoggedAndNeverOpened) {
    DesktopHostOptions options;
    options.openLinks = true;
    DesktopHost& host = installHost(options);
    // The refusal goes to the program's log, which is captured here, and not to the host log; the
    // capture must exist before the call.
    rr::test::LogCapture log;
    storePage(host, "com.example;reboot");
    EXPECT_TRUE(m_openedUrls.empty());
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_EQ(hostLogLines(),
              std::vector<std::string>{R"({"method":"goAppStore","code":8,"package":"com.example;reboot"})"});
}

// A call that differs from a supported one in its class, method, signature or arguments.
struct UnknownCall {
    const char* name;
    const char* classPath;
    const char* method;
    const char* signature;
    std::vector<BridgeArg> args;
};

void PrintTo(const UnknownCall& c, std::ostream* out) {
    *out << c.name;
}

class DesktopHostUnknownTest : public rr::test::DesktopHostFixture,
                               public ::testing::WithParamInterface<UnknownCall> {};

TEST_P(DesktopHostUnknownTest, CallsNothingAndAnswersFalse) {
    DesktopHostOptions options;
    // The package used in the cases is installed, so a false answer comes from the failed lookup
    // and not from an absent app.
    options.installedPackages = {"com.example.present"};
    DesktopHost& host = installHost(options);
    const UnknownCall& call = GetParam();
    EXPECT_FALSE(host.callStaticBoolean(call.classPath, call.method, call.signature, call.args));
    // The same call also goes through the void entry point, because a lookup must fail there as
    // well.
    host.callStaticVoid(call.classPath, call.method, call.signature, call.args);
    EXPECT_TRUE(hostLogLines().empty());
    // Several cases pass 11, which would start a video if the lookup matched too loosely.
    EXPECT_FALSE(host.isVideoPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Lookup, DesktopHostUnknownTest,
    ::testing::Values(
        UnknownCall{"OtherClass",
                    "org/other/app/MainActivity",
                    "isAppInstalled",
                    "(Ljava/lang/String;)Z",
                    {"com.example.present"}},
        UnknownCall{"OtherClassRequest", "org/other/app/MainActivity", "androidPlatfrom", "(I)V", {11}},
        UnknownCall{"UnknownMethod", kHostClass, "goSomewhere", "(I)V", {11}},
        UnknownCall{"WrongSignature", kHostClass, "androidPlatfrom", "(Ljava/lang/String;)V", {"11"}},
        UnknownCall{"WrongReturnType",
                    kHostClass,
                    "isAppInstalled",
                    "(Ljava/lang/String;)V",
                    {"com.example.present"}},
        UnknownCall{"ArgumentsDoNotFit", kHostClass, "isAppInstalled", "(Ljava/lang/String;)Z", {11}},
        UnknownCall{"MissingArguments", kHostClass, "androidPlatfrom", "(I)V", {}}),
    [](const ::testing::TestParamInfo<UnknownCall>& info) { return std::string(info.param.name); });

TEST_F(DesktopHostTest, UnwritableHostLogStillAnswers) {
    rr::test::LogCapture log;
    DesktopHostOptions options;
    // The directory is never created, so the log cannot be opened. The host is built directly
    // because installHost() would replace this path with a writable one.
    options.hostLogPath = m_dir.file("missing-dir/host.log");
    options.settingsPath = settingsPath();
    options.installedPackages = {"com.example.present"};
    DesktopHost host(options);
    EXPECT_TRUE(host.callStaticBoolean(kHostClass, "isAppInstalled", "(Ljava/lang/String;)Z",
                                       {"com.example.present"}));
    // The failure must be reported with the file's name, while the call above still gets its real
    // answer.
    EXPECT_TRUE(log.contains("host.log"));
}

struct PackageNameCase {
    const char* name;
    bool valid;
};

void PrintTo(const PackageNameCase& c, std::ostream* out) {
    *out << '"' << c.name << '"';
}

class PackageNameTest : public ::testing::TestWithParam<PackageNameCase> {};

TEST_P(PackageNameTest, AcceptsOnlyAndroidsForm) {
    EXPECT_EQ(rr::isAndroidPackageName(GetParam().name), GetParam().valid);
}

// Names consist of non-empty parts separated by dots. Each part starts with an ASCII letter and
// goes on with letters, digits or underscores; a single part such as "a" is enough. The last case
// guards against a check that overlooks a trailing newline.
INSTANTIATE_TEST_SUITE_P(
    StoreLinks, PackageNameTest,
    ::testing::Values(PackageNameCase{"com.example.racer", true}, PackageNameCase{"a", true},
                      PackageNameCase{"Com.Ex_1.b2", true}, PackageNameCase{"org.ridgerun.app", true},
                      PackageNameCase{"", false}, PackageNameCase{"1com.example", false},
                      PackageNameCase{"_com.example", false}, PackageNameCase{"com..example", false},
                      PackageNameCase{"com.example.", false}, PackageNameCase{".com", false},
                      PackageNameCase{"com.1example", false}, PackageNameCase{"com.exa mple", false},
                      PackageNameCase{"com.example&x=1", false}, PackageNameCase{"com/example", false},
                      PackageNameCase{"com.ex\xC3\xA4mple", false}, PackageNameCase{"-x", false},
                      PackageNameCase{"com.example\n", false}));

// Order is kept. In "a.b,,c.d," the gap between the double commas and the end after the last comma
// both give empty names, which are dropped.
TEST(PackageListTest, SplitsOnCommasAndDropsEmptyNames) {
    EXPECT_EQ(rr::parsePackageList("a.b,,c.d,"), (std::vector<std::string>{"a.b", "c.d"}));
    EXPECT_TRUE(rr::parsePackageList("").empty());
}

} // namespace

// The browser helper gets the URL as one argument, with no shell in between to interpret it.
TEST(OpenInBrowserTest, PassesTheUrlAsOneArgumentWithoutAShell) {
    rr::test::TempDirectory dir;
    std::string script = dir.file("xdg-open");
    std::string out = dir.file("arguments.txt");
    {
        // The inner block closes the file before it is run; an open script could be incomplete or
        // refuse to start.
        std::ofstream file(script);
        // The script records its argument count and first argument in a temporary file, then
        // renames it, so the wait below can never see a half-written result.
        file << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$FAKE_OPEN_OUT.tmp\" && mv "
                "\"$FAKE_OPEN_OUT.tmp\" "
                "\"$FAKE_OPEN_OUT\"\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // A shell would split this at the space, the "&" and the ";" and would run the touch command,
    // creating the marker file checked at the end.
    std::string url =
        "https://play.google.com/store/apps/details?id=a&b=$(touch " + dir.file("pwned") + ");c";
    {
        // The fake comes first in PATH so that it is the one found; the old entries stay because
        // the script needs mv.
        rr::test::ScopedEnv path("PATH", (dir.path() + ":" + oldPath).c_str());
        rr::test::ScopedEnv fakeOut("FAKE_OPEN_OUT", out.c_str());
        EXPECT_TRUE(rr::openInBrowser(url));
    }

    // The helper runs detached; wait for its answer (bounded, the test fails rather than hangs).
    for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i) {
        // 1000 rounds of 10 ms give a limit of about 10 seconds.
        usleep(10000);
    }
    std::ifstream in(out);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    // If the script never ran, the count stays empty and this fails.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}
