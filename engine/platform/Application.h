#pragma once

#include <string>
#include <vector>

namespace rr {

// Bits per channel or buffer of the drawing surface. The SDL backend takes the colour bits; it makes no
// depth or stencil buffer, which the renderer does not use.
struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The application object: the platform calls its launch hook once when the engine has started, and
// the background and foreground hooks whenever the app leaves the screen and comes back.
class Application {
public:
    // The single application object (null before one is constructed).
    static Application* getInstance();

    virtual ~Application();

    // The product's name: its data directory, window title, messages and user agent carry it.
    virtual std::string productName() const = 0;
    virtual std::string productVersion() const { return "1.0"; }
    // Files (relative to the content directory) the product cannot run without; the runner refuses to
    // start, naming them, when any is missing.
    virtual std::vector<std::string> requiredContent() const { return {}; }

    // Called before the drawing surface exists; set the attributes with setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    Application();
};

} // namespace rr
