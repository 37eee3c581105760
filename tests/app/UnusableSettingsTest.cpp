#include "support/RunRidgerun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testsupport;

namespace {

int linesWith(const std::string& output, const std::string& part) {
    int count = 0;
    for (size_t at = output.find(part); at != std::string::npos; at = output.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

// A settings path that can never hold the store: a new player still plays as on a first start. Map 1
// and car 1 are open, each OK leads on into a run, and the log says so in one warning, with no error.
TEST(UnusableSettingsTest, TheGameRunsOnDefaultsFromTheMapScreenIntoARun) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
        {"dangling link", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone/x", p); }},
    };
    const std::string script = "tap Panel_Menu/Button_Go\nwait 0.5\n" // map 1 -> car selection
                               "tap Panel_Menu/Button_Go\nwait 0.5\n" // car 1 -> upgrades
                               "tap Panel_Menu/Button_Go\nwait 0.5\n" // upgrades -> the run
                               "press Panel_Menu/Button_Gas\nwait 90\n";
    for (const Case& c : cases) {
        const std::string dir = makeTempDir("unusable-settings");
        c.make(dir + "/settings.db");
        const RunResult run = runHeadless(dir, script, {"--config-url", ""});
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("run ended: "), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(linesWith(run.output, "[warning] SettingsStore: settings are unavailable"), 1)
            << c.name << "\n"
            << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << c.name << "\n" << run.output;
    }
}
