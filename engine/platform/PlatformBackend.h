#pragma once

#include "engine/input/KeyCode.h"

#include <memory>
#include <string>
#include <vector>

namespace rr {

class AudioEngine;
class Renderer;
struct RunOptions;

// Where the platform's events go: screen pixels (origin top-left) for touches.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void touchBegan(int id, float px, float py) = 0;
    virtual void touchMoved(int id, float px, float py) = 0;
    virtual void touchEnded(int id, float px, float py) = 0;
    virtual void keyPressed(KeyCode code) = 0;
    virtual void keyReleased(KeyCode code) = 0;
    // Typed text, UTF-8 (a platform without a keyboard sends none).
    virtual void textEntered(const std::string&) {}
    // The window was minimised or lost focus / came back.
    virtual void enteredBackground() = 0;
    virtual void enteredForeground() = 0;
    virtual void screenResized(int width, int height) = 0;
    virtual void quitRequested() = 0;
};

// A platform: the drawing surface, the sound device and the event source. The headless backend has
// none of them and runs on the virtual clock; the SDL backend opens a window (or an offscreen surface).
class PlatformBackend {
public:
    virtual ~PlatformBackend() = default;

    // Opens the surface at the options' screen size; false with a message when it cannot.
    virtual bool open(const RunOptions& options, std::string& error) = 0;
    // The same in two steps, for a backend whose surface takes long to make: beginOpen starts it and
    // gives a renderer that can lay out a scene (texts, pictures) but not yet draw; finishOpen waits for
    // the surface and readies the renderer. Nothing is drawn in between. By default beginOpen opens.
    virtual bool beginOpen(const RunOptions& options, std::string& error) { return open(options, error); }
    virtual bool finishOpen(std::string&) { return true; }
    // Picture files (full paths) the first frame will draw, named before open: a backend that draws
    // may start decoding them while its surface is being made. Nothing happens by default.
    virtual void decodeAhead(const std::vector<std::string>&) {}
    virtual Renderer* renderer() = 0;
    virtual std::unique_ptr<AudioEngine> createAudio() = 0;
    // Delivers pending events to the sink.
    virtual void pollEvents(InputSink& sink) = 0;
    // Shows the frame just drawn, if one was, and paces the loop; a real-time backend waits for the
    // frame interval (sleeping, also when there was nothing to show).
    virtual void presentFrame() = 0;
    // Frames shown so far (buffer swaps); 0 for a backend without a surface.
    virtual uint64_t presentedFrameCount() const { return 0; }
    // True when frames follow the wall clock (a window); false on the virtual clock.
    virtual bool isRealTime() const = 0;
    virtual void close() = 0;
};

} // namespace rr
