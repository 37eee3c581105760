/*
 * Declares the desktop host's command-line options and copies their parsed values into
 * DesktopHostOptions; only the video length is checked.
 */
#include "host/desktop/HostOptions.h"

#include "host/desktop/DesktopHost.h"

#include <cstdlib>

namespace rr {

// readDesktopHostOptions reads values[0] for the options with a count of 1, so those counts must
// not drop to 0.
const std::vector<std::pair<std::string, int>> kDesktopHostOptionNames = {
    {"host-log", 1}, {"installed", 1}, {"video-seconds", 1}, {"video-ready", 0}, {"open-links", 0}};

const char* const kDesktopHostUsage =
    "  --host-log FILE        log every call to the host as one JSON object per line\n"
    "  --installed PKG,...    packages the host reports as installed\n"
    "  --video-seconds S      length of a simulated rewarded video (default 3)\n"
    "  --video-ready          the host reports a rewarded video as loaded\n"
    "  --open-links           open store and rating pages in the browser\n";

bool readDesktopHostOptions(const RunOptions& run, DesktopHostOptions& options, std::string& error) {
    // A later repetition of an option wins, as it does for the engine's own options.
    for (const auto& [name, values] : run.extra) {
        if (name == "host-log") {
            options.hostLogPath = values[0];
        } else if (name == "installed") {
            options.installedPackages = parsePackageList(values[0]);
        } else if (name == "video-ready") {
            options.videoReady = true;
        } else if (name == "open-links") {
            options.openLinks = true;
        } else if (name == "video-seconds") {
            // NaN would pay at once and infinity never end; an hour is longer than any video.
            char* end = nullptr;
            options.videoSeconds = std::strtod(values[0].c_str(), &end);
            // The end test refuses trailing text such as "3s". The range is written as a negated
            // "inside" test because NaN fails every comparison and would slip through a plain
            // "outside" one. On failure videoSeconds already holds the refused value.
            if (values[0].empty() || *end != '\0' ||
                !(options.videoSeconds >= 0 && options.videoSeconds <= 3600)) {
                error = "--video-seconds takes a number of seconds from 0 to 3600";
                return false;
            }
        }
    }
    return true;
}

} // namespace rr
