/*
 * Runs the game from its command line and judges it by exit code, printed output and the files it
 * leaves. Code 0 is a normal end, 1 a failed set-up and 2 a refused script line or option.
 * runHeadless takes a data directory and script text before the arguments, runRidgerun the bare
 * arguments. The reward test also fills the run's settings file beforehand and reads it back
 * afterwards.
 */
#include "engine/io/SettingsStore.h"
#include "engine/render/null/NullRenderer.h"
#include "support/RunRidgerun.h"

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

using testsupport::runHeadless;
using testsupport::runRidgerun;

// The program's contract with scripts and tools: exit codes and messages that name the failing line.
TEST(CommandLineTest, HeadlessRunForAFixedNumberOfFramesEndsNormally) {
    std::string dir = testsupport::makeTempDir("frames");
    auto result = runHeadless(dir, "", {"--frames", "60"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(CommandLineTest, ScriptLinesThatCannotBeCarriedOutExitWithTwoNamingTheLine) {
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"wait 0.2\ntap Panel_Menu/Button_Missing\n",
         ":2: \"tap Panel_Menu/Button_Missing\": no visible widget"},
        {"wait soon\n", ":1: \"wait soon\": wait takes a number of seconds"},
        {"# comment\n\njump 3\n", ":3: \"jump 3\": unknown command jump"},
        {"release Panel_Menu/Button_Gas\n", "not pressed"},
        {"drag 1 2 3\n", "wrong number of arguments"},
        {"type\n", ":1: \"type\": wrong number of arguments"},
    };
    for (const Case& c : cases) {
        std::string dir = testsupport::makeTempDir("script");
        auto result = runHeadless(dir, c.script);
        EXPECT_EQ(result.exitCode, 2) << c.script << result.output;
        EXPECT_NE(result.output.find(c.expected), std::string::npos) << c.script << result.output;
    }
}

TEST(CommandLineTest, BadOptionsAreRefusedAndHelpDescribesThem) {
    // The first list spells out its type because the loop's element type is deduced from it; the
    // bare braces after it have no type of their own.
    for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"},
                                          {"--screen", "wide"},
                                          {"--lang", "it"},
                                          {"--frames", "-3"},
                                          {"--run", "9", "1"}}) {
        auto result = runRidgerun(args);
        EXPECT_EQ(result.exitCode, 2) << args[0] << result.output;
    }
    auto help = runRidgerun({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--headless", "--data-dir", "--script", "--frames", "--screen", "--lang", "--seed"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
}

TEST(CommandLineTest, MissingContentIsASetUpFailure) {
    std::string dir = testsupport::makeTempDir("nocontent");
    // The options are well formed here, so the absent directory gives 1 and not the 2 of a refused
    // option.
    auto result = runRidgerun({"--headless", "--frames", "1", "--data-dir", dir, "--content", dir + "/none"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("content not found"), std::string::npos) << result.output;
}

TEST(CommandLineTest, HeadlessScreenshotIsAPictureOfTheFirstScene) {
    std::string dir = testsupport::makeTempDir("screenshot");
    std::string shot = dir + "/shot.png";
    auto result = runHeadless(dir, "", {"--screenshot", shot, "--frames", "30", "--config-url", ""});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::string bytes = testsupport::readFile(shot);
    int width = 0, height = 0;
    ASSERT_TRUE(rr::readPngSize(std::vector<unsigned char>(bytes.begin(), bytes.end()), width, height));
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 540);
    // A blank frame compresses to a few kilobytes; the map selection's pictures do not.
    EXPECT_GT(bytes.size(), 50000u);
}

// The pictures named as the first frame's are decoded while the surface opens; a name that the frame
// does not draw (a layout changed, a picture renamed) would be decoded for nothing.
TEST(CommandLineTest, TheFirstFrameDrawsEveryPictureDecodedAheadOfIt) {
    for (std::vector<std::string> start :
         {std::vector<std::string>{}, {"--run", "1", "1"}, {"--run", "4", "2"}, {"--run", "6", "3"}}) {
        std::string dir = testsupport::makeTempDir("ahead");
        std::vector<std::string> args = {
            "--screenshot", dir + "/shot.png", "--frames", "1", "--config-url", ""};
        args.insert(args.end(), start.begin(), start.end());
        auto result = runHeadless(dir, "", args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        size_t line = result.output.find(" pictures decoded ahead, ");
        ASSERT_NE(line, std::string::npos) << result.output;
        int ahead = 0, drawn = 0;
        // Steps back from the space before "pictures" to the start of the number. In "x: 12
        // pictures" that space is at 5, the search from 4 finds the space at 2, and the number
        // starts at 3.
        size_t from = result.output.rfind(' ', line - 1) + 1;
        ASSERT_EQ(std::sscanf(result.output.c_str() + from, "%d pictures decoded ahead, %d of them drawn",
                              &ahead, &drawn),
                  2)
            << result.output;
        // Without this floor a run that decoded nothing ahead would pass the next check as 0 of 0.
        EXPECT_GE(ahead, 5) << result.output;
        EXPECT_EQ(drawn, ahead) << result.output;
    }
}

TEST(CommandLineTest, RewardFlaggedBeforeTheStartIsDroppedWithoutCallingTheHost) {
    std::string dir = testsupport::makeTempDir("reward-flags");
    // This process opens the same settings file as the run, so the store is closed before the run
    // starts and opened again only once it has ended.
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    ASSERT_TRUE(store->open(dir + "/settings.db"));
    store->setBoolForKey("get_reward", true);
    store->setBoolForKey("close_reward_ad", true);
    store->close();
    std::string hostLog = dir + "/host.log";
    auto result = runHeadless(dir, "", {"--host-log", hostLog, "--frames", "5", "--config-url", ""});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_TRUE(store->open(dir + "/settings.db"));
    // With true as the default a missing key fails too: the run must have left a stored false.
    EXPECT_FALSE(store->getBoolForKey("get_reward", true));
    EXPECT_FALSE(store->getBoolForKey("close_reward_ad", true));
    EXPECT_EQ(store->getIntegerForKey("total_coins"), 0);
    store->close();
    EXPECT_EQ(testsupport::readFile(hostLog).find("\"code\":13"), std::string::npos);
}
