/*
 * Gathers what is needed to reproduce a problem into one new folder. BugReport::write first makes
 * the folder, then writes the recording, and last the settings, log and version texts, stopping at
 * the first failure with a message in error. On a failure after the first step the folder stays on
 * disk, and the caller still gets its path.
 */
#include "game/BugReport.h"

#include "engine/base/Log.h"
#include "engine/io/SettingsStore.h"
#include "game/record/BuildKind.h"
#include "game/record/RunArchive.h"
#include "game/record/RunRecorder.h"

#include <box2d/box2d.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "BugReport";

// Returns the path of a folder that did not exist before, or an empty string with error set. A
// second report within the same second gets the suffix "-2", and the last one tried is "-99".
std::string newFolder(const std::string& parent, std::string& error) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::error_code ec;
    fs::create_directories(parent, ec);
    for (int n = 1; n < 100; ++n) {
        std::string name = std::string("bug-report-").append(stamp);
        if (n > 1) {
            name.append(1, '-').append(std::to_string(n));
        }
        const fs::path folder = fs::path(parent) / name;
        // False without an error code means that the name is taken, so the next number is tried; a
        // real error would meet each name alike and ends the loop.
        if (fs::create_directory(folder, ec)) {
            return folder.string();
        }
        if (ec) {
            break;
        }
    }
    // ec is clear when all 99 names were taken, and the message then has no system reason.
    error = "cannot make a bug report folder in " + parent + (ec ? ": " + ec.message() : "");
    return {};
}

std::string versions(bool hasRecording) {
    std::string text;
    text += "game: ridgerun\n";
    text += std::string("version: ") + RIDGERUN_VERSION + "\n";
    text += std::string("commit: ") + RIDGERUN_COMMIT + "\n";
    text += std::string("build kind: ") + buildKind() + "\n";
    text += "recording format: " + std::to_string(RunRecording::kFormatVersion) + "\n";
    text += "Box2D: " + std::to_string(b2_version.major) + "." + std::to_string(b2_version.minor) + "." +
            std::to_string(b2_version.revision) + "\n";
    text += std::string("compiler: ") + __VERSION__ + "\n";
#ifdef NDEBUG
    text += "assertions: off\n";
#else
    text += "assertions: on\n";
#endif
    // Tells a reader of the folder that the recording is absent because there was no run, not
    // because it was lost.
    if (!hasRecording) {
        text += "recording: none (no run in this process yet)\n";
    }
    return text;
}

// True only when every byte reached the file: a full disk fails at the flush, not at the write into the
// stream's buffer.
bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

} // namespace

bool BugReport::write(const std::string& parent, std::string& folder, std::string& error) {
    folder = newFolder(parent, error);
    if (folder.empty()) {
        return false;
    }
    bool hasRecording = false;
    std::string recordingError;
    // A run going on takes precedence over the last finished one. With neither, the error text
    // stays empty and the report is written without a recording.
    if (const RunRecorder* recorder = RunRecorder::active()) {
        hasRecording = recorder->snapshot().writeFile(folder + "/recording.rrrun", recordingError);
    } else if (const RunRecording* last = RunArchive::lastRecording()) {
        hasRecording = last->writeFile(folder + "/recording.rrrun", recordingError);
    }
    if (!recordingError.empty()) {
        error = "cannot write the bug report into " + folder + ": " + recordingError;
        return false;
    }
    std::string settings;
    for (const auto& [key, value] : rr::SettingsStore::getInstance()->allValues()) {
        settings += key + "=" + value.asString() + "\n";
    }
    std::string log;
    // The lines are copied before the closing message below is logged, so log.txt does not contain
    // it.
    for (const std::string& line : rr::Log::recentLines()) {
        log += line + "\n";
    }
    if (!writeText(folder + "/settings.txt", settings) || !writeText(folder + "/log.txt", log) ||
        !writeText(folder + "/versions.txt", versions(hasRecording))) {
        error = "cannot write the bug report into " + folder;
        return false;
    }
    rr::Log::info(kTag, "bug report written to %s", folder.c_str());
    return true;
}
