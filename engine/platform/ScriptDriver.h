#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/KeyCode.h"

#include <map>
#include <string>
#include <vector>

namespace rr {

// What a script may ask beyond touches and keys.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual bool hostSet(const std::string& key, const std::string& value, std::string& error) = 0;
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    // A key down / up as the platform delivers it (the runner's bindings apply).
    virtual void keyDown(KeyCode) {}
    virtual void keyUp(KeyCode) {}
};

// Drives the game from a script, one line at a time, with real touches through the touch dispatcher:
//   wait SECONDS | tap PATH | press PATH | release PATH | drag X1 Y1 X2 Y2 SECONDS | key
//   back|return|backspace | keydown NAME | keyup NAME | background | foreground | host-set KEY VALUE |
//   screenshot FILE       (# starts a comment)
// keydown and keyup name a keyboard key as the key table does ("Right", "W", "Left Shift") and go through
// it and the runner's bindings, as the keyboard's keys do.
// PATH is a chain of widget names ("Panel_Menu/Button_Go") resolved to the front-most visible match.
// A tap (and a pad button) presses in one frame and releases in the next. On the virtual clock time is
// counted in frames of the frame interval; on the wall clock a wait lasts until the frames' intervals add up
// to it.
class ScriptDriver {
public:
    enum class Status { Running, Finished, Failed };

    // Parses the whole script; a line with bad syntax fails here, naming the line.
    bool loadFile(const std::string& path, std::string& error);
    bool loadText(const std::string& text, const std::string& name, std::string& error);
    // True when loading failed on a line (not on reading the file).
    bool failedOnALine() const { return m_badLine; }

    // Waits count the time each frame is given rather than frames (frames follow the wall clock).
    void setCountsRealTime(bool real) { m_countsRealTime = real; }
    // Called before each frame, with the interval that frame runs for: carries out lines until one needs
    // frames to pass.
    Status step(ScriptHost& host, double frameInterval);
    const std::string& error() const { return m_error; }
    // True when some line takes a screenshot (the run then needs a drawing surface).
    bool takesScreenshots() const;
    bool isLoaded() const { return m_loaded; }

private:
    struct Line {
        int number = 0;
        std::string command;
        std::vector<std::string> args;
        std::string text;
    };

    bool parseLine(const std::string& raw, int number, Line& line, std::string& error) const;
    bool execute(const Line& line, ScriptHost& host, double frameInterval);
    bool fail(const Line& line, const std::string& message);
    bool touchWidget(const Line& line, bool press, bool release);
    void continueDrag();
    // True while a wait takes this frame too (counting it off).
    bool waitTakesFrame(double frameInterval);

    std::string m_name;
    std::vector<Line> m_lines;
    size_t m_next = 0;
    long m_waitFrames = 0;
    double m_waitSeconds = 0;
    bool m_countsRealTime = false;
    bool m_loaded = false;
    bool m_badLine = false;
    std::string m_error;

    // A tap's release waits for the next frame.
    bool m_tapPending = false;
    int m_tapId = 0;
    Vec2 m_tapPoint;
    // A pad button's release, likewise.
    KeyCode m_padPending = KeyCode::None;
    // Held presses by path.
    std::map<std::string, std::pair<int, Vec2>> m_held;
    // A drag in progress.
    long m_dragFramesLeft = 0;
    long m_dragFrames = 0;
    int m_dragId = 0;
    Vec2 m_dragFrom, m_dragTo;
    int m_nextTouchId = 100;
};

} // namespace rr
