#pragma once

#include <string>
#include <vector>

namespace rr {

// The languages --lang takes (the game has a text file for each).
inline constexpr const char* kRunLanguages[] = {"en", "zh", "es", "pt", "fr", "de", "ru", "ja", "ko"};

// What the command line asks of a run. The engine reads the options it knows; the rest stay in
// `extra` (name without dashes, then its values) for the game to read.
struct RunOptions {
    bool headless = false;
    std::string dataDir;
    std::string scriptPath;
    long frames = -1; // -1: no limit
    int screenWidth = 960;
    int screenHeight = 540;
    std::string language;
    unsigned seed = 1;
    std::string screenshotPath;
    std::string contentDir;
    bool help = false;
    bool version = false;
    // Debug lines too; by default the log shows info and above.
    bool verbose = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> extra;
    // Not from the command line: the runner sets it from the application's product name.
    std::string windowTitle;

    // Values of an extra option, or null when it was not given.
    const std::vector<std::string>* findExtra(const std::string& name) const;
};

// Parses argv. Options the engine does not know are accepted when listed in `extraOptions` as
// name -> number of values. Returns false with a message for an unknown option or a bad value.
bool parseRunOptions(int argc, char** argv, const std::vector<std::pair<std::string, int>>& extraOptions,
                     RunOptions& options, std::string& error);

std::string runOptionsUsage(const std::string& program, const std::string& extraUsage);

} // namespace rr
