#include "support/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rr::test {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Starts a program with the given arguments, its output dropped; `keepFd` stays open in the child. Forks:
// called before the test starts any thread.
pid_t spawn(const char* const* argv, int keepFd = -1) {
    pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    for (int fd = 0; fd < 1024; ++fd) {
        if (fd != keepFd) {
            close(fd);
        }
    }
    // Nothing of theirs in the test's output: stdin, stdout and stderr are /dev/null.
    for (int fd = 0; fd < 3; ++fd) {
        if (open("/dev/null", O_RDWR) != fd) {
            _exit(126);
        }
    }
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

void end(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

} // namespace

XServer::~XServer() {
    stop();
}

bool XServer::start(int width, int height, bool windowManager, std::string& error) {
    // The server writes the display number it chose to the pipe once it accepts clients.
    int ready[2];
    if (pipe(ready) != 0) {
        error = "no pipe";
        return false;
    }
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without shared-memory images: under load Mesa's software GLX had its XShmPutImage refused with
    // BadValue by these servers, which ended the test; plain XPutImage shows the same pixels.
    const char* server[] = {"Xvfb",      "-displayfd", fd.c_str(),   "-screen", "0",    screen.c_str(),
                            "-nolisten", "tcp",        "-extension", "MIT-SHM", nullptr};
    m_server = spawn(server, ready[1]);
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, int(std::chrono::milliseconds(kPatience).count())) > 0 &&
           read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(ready[0]);
    if (number.empty()) {
        error = "Xvfb did not start (scripts/install-deps installs it)";
        stop();
        return false;
    }
    m_display = ":" + number;
    const char* previous = std::getenv("DISPLAY");
    m_hadDisplay = previous != nullptr;
    m_previousDisplay = previous ? previous : "";
    setenv("DISPLAY", m_display.c_str(), 1);
    if (!windowManager) {
        return true;
    }
    const char* manager[] = {"openbox", "--sm-disable", nullptr};
    m_windowManager = spawn(manager);
    return waitForWindowManager(error);
}

// A window manager that follows the desktop conventions names its check window on the root window.
bool XServer::waitForWindowManager(std::string& error) const {
    Display* display = XOpenDisplay(m_display.c_str());
    if (!display) {
        error = "cannot connect to " + m_display;
        return false;
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    bool running = false;
    while (!running && std::chrono::steady_clock::now() < deadline) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &value) == Success) {
            running = count == 1;
        }
        if (value) {
            XFree(value);
        }
        if (!running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    XCloseDisplay(display);
    if (!running) {
        error = "openbox did not start (scripts/install-deps installs it)";
    }
    return running;
}

int XServer::run(const std::string& command) const {
    return std::system(("DISPLAY=" + m_display + " " + command).c_str());
}

void XServer::stop() {
    end(m_windowManager);
    end(m_server);
    if (!m_display.empty()) {
        if (m_hadDisplay) {
            setenv("DISPLAY", m_previousDisplay.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    m_display.clear();
}

} // namespace rr::test
