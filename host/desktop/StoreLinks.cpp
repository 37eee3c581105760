#include "host/desktop/StoreLinks.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace rr {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool isAndroidPackageName(const std::string& name) {
    bool segmentStart = true;
    for (char c : name) {
        if (segmentStart) {
            if (!isAsciiLetter(c)) {
                return false;
            }
            segmentStart = false;
        } else if (c == '.') {
            segmentStart = true;
        } else if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_') {
            return false;
        }
    }
    return !name.empty() && !segmentStart;
}

std::string storePageUrl(const std::string& packageName) {
    return "https://play.google.com/store/apps/details?id=" + packageName;
}

namespace {

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

bool openInBrowser(const std::string& url) {
    // A missing helper would only show as a child that exits 127, which nobody sees.
    if (!onPath("xdg-open")) {
        Log::error("host", "cannot open %s: xdg-open is not installed (it comes with xdg-utils)",
                   url.c_str());
        return false;
    }
    // Everything the child needs is built before fork: only async-signal-safe calls may follow it in a
    // process that has other threads.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = fork();
    if (child < 0) {
        Log::error("host", "cannot start xdg-open: %s", std::strerror(errno));
        return false;
    }
    if (child == 0) {
        // The intermediate child exits at once so the browser helper is reparented and reaped by init:
        // the game never waits for the browser and leaves no zombie behind.
        if (fork() == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace rr
