// What a new user gets for the mistakes a new user makes: a message that says why, and the exit code
// scripts can rely on (1 for a run that could not be set up, 2 for a bad command line or script line).
#include "support/RunRidgerun.h"
#include "support/ScopedEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using testsupport::runHeadless;
using testsupport::runRidgerun;

struct UsageCase {
    const char* name;
    std::vector<std::string> args; // after the headless run's own; "DIR" is the data directory
    const char* script;            // written and passed with --script when not empty
    int exitCode;
    const char* says;
};

TEST(UsageErrorsTest, EachMistakeIsRefusedWithItsReasonAndExitCode) {
    const std::string sourceContent = std::string(RIDGERUN_SOURCE_DIR) + "/content";
    const UsageCase cases[] = {
        {"frames out of range",
         {"--frames", "99999999999999999999"},
         "",
         2,
         "--frames takes a whole number from 0 to 2147483647"},
        {"seed past 32 bits",
         {"--seed", "4294967297"},
         "",
         2,
         "--seed takes a whole number from 0 to 4294967295"},
        {"frames empty", {"--frames", ""}, "", 2, "--frames takes a whole number"},
        {"video seconds empty",
         {"--video-seconds", "", "--frames", "1"},
         "",
         2,
         "--video-seconds takes a number of seconds"},
        {"video seconds nan", {"--video-seconds", "nan"}, "", 2, "--video-seconds takes a number of seconds"},
        {"video seconds inf", {"--video-seconds", "inf"}, "", 2, "--video-seconds takes a number of seconds"},
        {"wait too long", {}, "wait 1e30\n", 2, "wait takes a number of seconds from 0 to 86400"},
        {"wait not a number", {}, "wait nan\n", 2, "wait takes a number of seconds"},
        {"script is a directory", {"--script", "DIR"}, "", 1, "(it is a directory)"},
        {"source content without generated files",
         {"--content", sourceContent, "--frames", "1"},
         "",
         1,
         "lacks res/ui.plist"},
        {"set-up failure with a script", {"--content", sourceContent}, "wait 1\n", 1, "lacks res/ui.plist"},
        {"screenshot into a missing directory",
         {"--frames", "2", "--screenshot", "DIR/none/shot.png"},
         "",
         1,
         "its directory does not exist"},
        {"version", {"--version"}, "", 0, "ridgerun "},
    };
    for (const UsageCase& c : cases) {
        std::string dir = testsupport::makeTempDir("usage");
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            if (arg.rfind("DIR", 0) == 0) {
                arg = dir + arg.substr(3);
            }
            args.push_back(arg);
        }
        args.insert(args.end(), {"--config-url", ""});
        auto result = runHeadless(dir, c.script, args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.name << "\n" << result.output;
    }
}

// SDL falls back to its offscreen driver without a word when DISPLAY names no server: the game would run
// invisible until killed.
TEST(UsageErrorsTest, ADisplayWithNoServerBehindItIsRefused) {
    std::string dir = testsupport::makeTempDir("dead-display");
    rr::test::ScopedEnv display("DISPLAY", ":1097");
    rr::test::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    rr::test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    auto result = runRidgerun({"--content", RIDGERUN_CONTENT_DIR, "--data-dir", dir, "--frames", "5"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("no display server answers at DISPLAY=:1097"), std::string::npos)
        << result.output;
}

// A settings file that can never be opened leaves the game playable on defaults.
TEST(UsageErrorsTest, AnUnusableSettingsFileIsNoReasonToStop) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"dangling link", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone/x", p); }},
    };
    for (const Case& c : cases) {
        std::string dir = testsupport::makeTempDir("unusable-store");
        c.make(dir + "/settings.db");
        auto result = runHeadless(dir, "wait 0.5\n", {"--config-url", ""});
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output;
        EXPECT_NE(result.output.find("the game runs on defaults"), std::string::npos)
            << c.name << result.output;
    }
}

} // namespace
