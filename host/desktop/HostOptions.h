#pragma once

#include "engine/platform/RunOptions.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rr {

// How the desktop host plays the device's part; the first five come from the command line.
struct DesktopHostOptions {
    std::string hostLogPath;                    // --host-log FILE; empty: no log file
    std::vector<std::string> installedPackages; // --installed PKG,PKG,...
    double videoSeconds = 3.0;                  // --video-seconds: game seconds a rewarded video lasts
    bool videoReady = false;                    // --video-ready: report a loaded video at start
    bool openLinks = false;                     // --open-links: open store and rating pages in a browser
    std::string settingsPath;                   // the settings.db the game uses
    std::string hostClass;                      // class path answered; empty: the build's host class
    // Opens a URL; empty: xdg-open. Tests put a recorder here.
    std::function<bool(const std::string& url)> openUrl;
};

// The host's command-line options as name -> number of values, for parseRunOptions, and their help.
extern const std::vector<std::pair<std::string, int>> kDesktopHostOptionNames;
extern const char* const kDesktopHostUsage;

// Reads the host's options from the parsed command line. False with a message for a bad value.
bool readDesktopHostOptions(const RunOptions& run, DesktopHostOptions& options, std::string& error);

} // namespace rr
