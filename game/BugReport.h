#pragma once

#include <string>

// A bug report: one new folder holding the current run's recording ("recording.rrrun": the run going on,
// or the last one of the process), every settings value ("settings.txt"), the last log lines ("log.txt")
// and the versions ("versions.txt"). The recording replays with `ridgerun --replay`.
class BugReport {
public:
    // Makes "bug-report-YYYYMMDD-HHMMSS[-N]" inside `parent` and fills it; false with a message.
    static bool write(const std::string& parent, std::string& folder, std::string& error);
};
