// The command line: the input is split at NUL bytes into arguments.
#include "FuzzSupport.h"
#include "engine/platform/RunOptions.h"
#include "host/desktop/HostOptions.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"ridgerun"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // The options of the desktop program: the engine's, the game's and the host's.
    std::vector<std::pair<std::string, int>> extra = {{"run", 2}, {"config-url", 1}};
    extra.insert(extra.end(), rr::kDesktopHostOptionNames.begin(), rr::kDesktopHostOptionNames.end());
    rr::RunOptions options;
    rr::DesktopHostOptions host;
    std::string error;
    if (rr::parseRunOptions(static_cast<int>(args.size()), argv.data(), extra, options, error)) {
        rr::readDesktopHostOptions(options, host, error);
    }
    return 0;
}
