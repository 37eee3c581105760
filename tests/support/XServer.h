#pragma once

#include <string>
#include <sys/types.h>

namespace rr::test {

// An X server of the test's own (Xvfb), bare or with a window manager (openbox, as a desktop has), for
// tests that resize and fullscreen a real window. DISPLAY names it from start() until it stops; only
// the processes it started are ended, when it is destroyed.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server with one screen of the given size, then the window manager when asked, and waits
    // until each answers; false with the reason.
    bool start(int width, int height, bool windowManager, std::string& error);
    const std::string& display() const { return m_display; }
    // Runs a shell command (xdotool ...) against this server; its exit status.
    int run(const std::string& command) const;

private:
    bool waitForWindowManager(std::string& error) const;
    void stop();

    pid_t m_server = 0;
    pid_t m_windowManager = 0;
    std::string m_display;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

} // namespace rr::test
