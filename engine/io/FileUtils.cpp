/*
 * Resolves names to regular files for reading and replaces saved files in one step for writing.
 * Reads go through fullPathForFilename, which tries the search paths and the resource root, and
 * then load the whole file; writes take a relative path under the writable directory instead. That
 * directory is not consulted on reads, so a saved file is read back through its full path unless
 * the lookup settings cover it. Failed writes are logged and reported by the return value.
 */
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/io/PropertyListReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rr {
namespace {

constexpr const char* kTag = "FileUtils";

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    return withTrailingSlash(dir) + name;
}

std::string homeDirectory() {
    // An empty HOME counts as unset; next comes the user's entry in the password database, then
    // /tmp.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// XDG base directories must be absolute; a relative value is to be ignored.
std::string defaultWritablePath(const std::string& productName) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return joinPath(xdg, productName + "/");
    }
    return joinPath(homeDirectory(), ".local/share/" + productName + "/");
}

// Only regular files reach here (resolveForRead), so the size on disk is the size to read.
template <class Container> Container readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > FileUtils::kMaxFileBytes) {
        Log::error(kTag, "%s is larger than %zu bytes; not read", path.c_str(), FileUtils::kMaxFileBytes);
        return {};
    }
    Container bytes(static_cast<size_t>(size), 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank since tellg delivers fewer bytes; the zero filling beyond them is cut
    // off.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        // write may take only part of the data: of 10 bytes it may accept 4, and the next turn
        // offers the remaining 6. A signal before anything was written gives EINTR, which is
        // retried.
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// After a rename the directory entry itself must reach the disk too.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoot(const std::string& dir) {
    m_resourceRoot = dir;
    ++m_lookupGeneration;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_searchPaths = paths;
    ++m_lookupGeneration;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) {
        return "";
    }
    if (name.front() == '/') {
        return isRegularFile(name) ? name : "";
    }
    for (const std::string& searchPath : m_searchPaths) {
        // With root /r and search path hd, a.png is tried as /r/hd/a.png and then, after the loop,
        // as /r/a.png. The first hit wins, so the order of the paths decides which of two equal
        // names is read.
        std::string base = !searchPath.empty() && searchPath.front() == '/'
                               ? searchPath
                               : joinPath(m_resourceRoot, searchPath);
        std::string candidate = joinPath(base, name);
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    std::string candidate = joinPath(m_resourceRoot, name);
    return isRegularFile(candidate) ? candidate : "";
}

bool FileUtils::isFileExist(const std::string& path) const {
    return !fullPathForFilename(path).empty();
}

std::string FileUtils::resolveForRead(const std::string& path) const {
    return fullPathForFilename(path);
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string resolved = resolveForRead(path);
    return resolved.empty() ? std::string() : readWholeFile<std::string>(resolved);
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& path) const {
    std::string resolved = resolveForRead(path);
    return resolved.empty() ? std::vector<unsigned char>()
                            : readWholeFile<std::vector<unsigned char>>(resolved);
}

ValueMap FileUtils::getValueMapFromFile(const std::string& path) const {
    std::string resolved = resolveForRead(path);
    if (resolved.empty()) {
        Log::error(kTag, "property list not found: %s", path.c_str());
        return {};
    }
    return PropertyListReader::readDictionary(readWholeFile<std::string>(resolved), resolved);
}

std::string FileUtils::getWritablePath() const {
    std::string dir =
        withTrailingSlash(m_writablePath.empty() ? defaultWritablePath(m_productName) : m_writablePath);
    std::error_code error;
    // Runs on each call, so a directory deleted meanwhile comes back; on failure the path is still
    // returned and a write into it then fails on its own.
    fs::create_directories(dir, error);
    if (error) {
        Log::error(kTag, "cannot create the writable directory %s: %s", dir.c_str(), error.message().c_str());
    }
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    m_writablePath = dir;
}

std::string FileUtils::resolveForWrite(const std::string& path) const {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return getWritablePath() + path;
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    return writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), path);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeBytes(text.data(), text.size(), path);
}

bool FileUtils::writeBytes(const char* bytes, size_t size, const std::string& path) const {
    if (path.empty() || path.back() == '/') {
        Log::error(kTag, "cannot write a file without a name: '%s'", path.c_str());
        return false;
    }
    std::string target = resolveForWrite(path);
    // The temporary file goes into the target's own directory, because rename replaces a file
    // atomically only within one file system. save.plist becomes .save.plist.tmp-XXXXXX, and
    // mkstemp overwrites the six X in temp, so temp holds the real name from then on.
    // Subdirectories in path must exist already.
    std::string dir = fs::path(target).parent_path().string();
    std::string tempName = ".";
    tempName += fs::path(target).filename().string() + ".tmp-XXXXXX";
    std::string temp = joinPath(dir, tempName);
    // mkstemp creates the file readable and writable by its owner alone, hence the fchmod to 0644
    // before the rename.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Log::error(kTag, "cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0644);
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete contents. Size 0 skips the loop and gives an empty file.
    bool ok = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // Kept at once, as close and unlink may change errno before it is logged.
    int failure = errno;
    // close comes first in the condition so that it runs even after a failed write; its own error
    // counts only if nothing failed before.
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::error(kTag, "cannot write %s: %s", target.c_str(), std::strerror(failure));
        return false;
    }
    syncDirectory(dir);
    return true;
}

bool FileUtils::removeFile(const std::string& path) const {
    std::string target = resolveForWrite(path);
    // A file that was not there counts as a failure too and gives the warning.
    if (::unlink(target.c_str()) != 0) {
        Log::warning(kTag, "cannot remove %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace rr
