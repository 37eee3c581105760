#pragma once

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A small tmpfs of its own, filled to the last byte on demand: a real full disk for the length of one
// test. Mounting needs root (CI runs as root); tests skip where it cannot be mounted.
class FullDisk {
public:
    explicit FullDisk(const std::string& path) : m_path(path) {
        std::filesystem::create_directories(path);
        m_mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    // Fills what is left of the disk to the last byte.
    void fill() {
        const int fd = ::open((m_path + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        while (fd >= 0 && ::write(fd, "x", 1) > 0) {
        }
        ::close(fd);
    }
    // Frees the disk again: the filler goes.
    void makeRoom() { std::filesystem::remove(m_path + "/filler"); }
    ~FullDisk() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted = false;
};

} // namespace testsupport
