#pragma once

// Shared set-up of the fuzz targets: a quiet log and a private directory that serves as both the
// resource root and the writable directory, into which each input is written as the file its reader
// reads. Every target is a real reader of the game on real files.
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz {

inline const std::string& directory();

inline void removeDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(directory(), ignored);
}

// tmpfs when there is one: the settings store syncs on every write. The path lives for the whole
// process (it is still needed by the removal at exit).
inline const std::string& directory() {
    static const std::string* dir = [] {
        std::string base = std::filesystem::exists("/dev/shm")
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
        auto* path = new std::string(base + "/ridgerun-fuzz-" + std::to_string(getpid()) + "/");
        std::filesystem::create_directories(*path);
        std::atexit(removeDirectory);
        return path;
    }();
    return *dir;
}

inline void setUpOnce() {
    static bool done = [] {
        rr::Log::setSink([](rr::LogLevel, const std::string&, const std::string&) {});
        rr::FileUtils* files = rr::FileUtils::getInstance();
        files->setResourceRoot(directory());
        files->setWritablePath(directory());
        files->setSearchPaths({"res", "physics"});
        return true;
    }();
    (void)done;
}

inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Writes the input as the named file under the private directory; returns its full path.
inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = directory() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace fuzz
