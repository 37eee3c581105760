#include "support/RunRidgerun.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Only the lines that describe the game's state: what the run reported and what the host was asked.
std::string runFingerprint(const std::string& dir, const std::string& script, const std::string& seed) {
    RunResult result =
        runHeadless(dir, script,
                    {"--config-url", "", "--seed", seed, "--run", "1", "1", "--host-log", dir + "/host.log"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string summary;
    for (size_t at = result.output.find("run ended"); at != std::string::npos;
         at = result.output.find("run ended", at + 1)) {
        summary += result.output.substr(at, result.output.find('\n', at) - at) + "\n";
    }
    return summary + readFile(dir + "/host.log");
}

} // namespace

// Fixed physics steps, one seeded random source and the virtual clock: a scripted session replayed
// ends in exactly the same state.
TEST(DeterminismTest, AScriptedRunReplayedEndsTheSameWay) {
    const std::string script =
        "wait 0.5\npress Panel_Menu/Button_Gas\nwait 25\nrelease Panel_Menu/Button_Gas\n"
        "press Panel_Menu/Button_Brake\nwait 1\nrelease Panel_Menu/Button_Brake\n"
        "press Panel_Menu/Button_Gas\nwait 60\nrelease Panel_Menu/Button_Gas\nwait 2\n";
    std::string first = runFingerprint(makeTempDir("replay-a"), script, "7");
    std::string second = runFingerprint(makeTempDir("replay-b"), script, "7");
    ASSERT_NE(first.find("run ended"), std::string::npos) << first;
    EXPECT_EQ(first, second);
}
