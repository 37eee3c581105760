/*
 * Reads a script of one-line commands, checks the whole of it up front, then plays it into the
 * running game as touches, keys and host calls. Loading fills the list of lines that step() walks,
 * one step() before each frame. Lines run one after another within a step until one needs frames
 * to pass: a wait, a tap, a pad button or a drag. What such a line started stays in members, and
 * later steps carry it on before they read another line. The first line that fails while running
 * stops the script for good.
 */
#include "engine/platform/ScriptDriver.h"

#include "engine/input/KeyTable.h"
#include "engine/platform/WidgetPath.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rr {
namespace {

// A day of game time: far beyond any script, and small enough to count in frames.
constexpr double kMaxSeconds = 86400;

// The whole text must be a finite number: strtod stops at the "s" of "2s", which the end check
// refuses, and it reads "inf" and "nan", which isfinite refuses. `out` is written even when the
// answer is false.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(out);
}

struct Shape {
    const char* command;
    int minArgs;
    int maxArgs;
};

// parseLine holds each line to these counts and execute() then indexes the arguments unchecked, so
// a new command needs a row here as well as a branch there.
constexpr Shape kShapes[] = {
    {"wait", 1, 1},       {"tap", 1, 1},     {"press", 1, 1},      {"release", 1, 1},    {"drag", 5, 5},
    {"key", 1, 1},        {"pad", 1, 1},     {"background", 0, 0}, {"foreground", 0, 0}, {"host-set", 2, 2},
    {"screenshot", 1, 1}, {"keydown", 1, 3}, {"keyup", 1, 3},      {"type", 1, 64},
};

// A key's name as the key table knows it ("Left Shift" comes as two words).
std::string keyName(const std::vector<std::string>& words) {
    std::string name;
    for (const std::string& word : words) {
        name += (name.empty() ? "" : " ") + word;
    }
    return name;
}

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

// A gamepad button by the name a script gives it.
KeyCode padButton(const std::string& name) {
    static const std::map<std::string, KeyCode> kButtons = {{"a", KeyCode::PadA},
                                                            {"b", KeyCode::PadB},
                                                            {"x", KeyCode::PadX},
                                                            {"y", KeyCode::PadY},
                                                            {"back", KeyCode::PadBack},
                                                            {"start", KeyCode::PadStart},
                                                            {"up", KeyCode::PadUp},
                                                            {"down", KeyCode::PadDown},
                                                            {"left", KeyCode::PadLeft},
                                                            {"right", KeyCode::PadRight},
                                                            {"lt", KeyCode::PadLeftTrigger},
                                                            {"rt", KeyCode::PadRightTrigger}};
    auto found = kButtons.find(name);
    return found == kButtons.end() ? KeyCode::None : found->second;
}

// Rounds to the nearest frame: at 1/60 s a frame, 0.5 s is 30 frames and 0.01 s (0.6) is 1, while
// 0.005 s (0.3) is none.
long framesFor(double seconds, double frameInterval) {
    return std::max(0L, std::lround(seconds / frameInterval));
}

} // namespace

bool ScriptDriver::loadFile(const std::string& path, std::string& error) {
    // A directory opens as a stream on Linux and reads as nothing: it would run as an empty script.
    std::error_code ignored;
    std::ifstream in(path);
    if (!std::filesystem::is_regular_file(path, ignored) || !in) {
        error = "--script: cannot read " + path +
                (std::filesystem::is_directory(path, ignored) ? " (it is a directory)" : "");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return loadText(text.str(), path, error);
}

bool ScriptDriver::loadText(const std::string& text, const std::string& name, std::string& error) {
    m_name = name;
    m_lines.clear();
    std::stringstream stream(text);
    std::string raw;
    int number = 0;
    while (std::getline(stream, raw)) {
        ++number;
        Line line;
        if (!parseLine(raw, number, line, error)) {
            // Set here alone, so that failedOnALine() can tell a bad line from an unreadable file.
            m_badLine = true;
            return false;
        }
        // Blank and comment-only lines are dropped but were counted, so messages still give the
        // line's number in the file.
        if (!line.command.empty()) {
            m_lines.push_back(std::move(line));
        }
    }
    m_next = 0;
    m_loaded = true;
    return true;
}

bool ScriptDriver::takesScreenshots() const {
    for (const Line& line : m_lines) {
        if (line.command == "screenshot") {
            return true;
        }
    }
    return false;
}

bool ScriptDriver::parseLine(const std::string& raw, int number, Line& line, std::string& error) const {
    // Without a '#', find gives npos and substr keeps the whole line. A '#' cuts even in the
    // middle of a word, so no argument can hold one.
    std::string content = raw.substr(0, raw.find('#'));
    std::stringstream words(content);
    std::string word;
    while (words >> word) {
        if (line.command.empty()) {
            line.command = word;
        } else {
            line.args.push_back(word);
        }
    }
    line.number = number;
    line.text = raw;
    if (line.command.empty()) {
        return true;
    }
    auto where = [&] { return m_name + ":" + std::to_string(number) + ": \"" + raw + "\": "; };
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes) {
        if (line.command == s.command) {
            shape = &s;
        }
    }
    if (!shape) {
        error = where() + "unknown command " + line.command;
        return false;
    }
    int count = static_cast<int>(line.args.size());
    if (count < shape->minArgs || count > shape->maxArgs) {
        error = where() + "wrong number of arguments";
        return false;
    }
    double value = 0;
    if (line.command == "wait" && (!parseNumber(line.args[0], value) || value < 0 || value > kMaxSeconds)) {
        error = where() + "wait takes a number of seconds from 0 to 86400";
        return false;
    }
    if (line.command == "drag") {
        for (const std::string& arg : line.args) {
            // The address tells the last argument, the duration, from the four coordinates: only
            // the duration has a range, and a coordinate may be negative.
            if (!parseNumber(arg, value) ||
                (&arg == &line.args.back() && (value < 0 || value > kMaxSeconds))) {
                error = where() + "drag takes X1 Y1 X2 Y2 SECONDS (0 to 86400)";
                return false;
            }
        }
    }
    if (line.command == "pad" && padButton(line.args[0]) == KeyCode::None) {
        error = where() + "pad takes a, b, x, y, back, start, up, down, left, right, lt or rt";
        return false;
    }
    // execute() takes any name other than return and backspace as Back, so a wrong name has to be
    // stopped here.
    if (line.command == "key" && line.args[0] != "back" && line.args[0] != "escape" &&
        line.args[0] != "return" && line.args[0] != "backspace") {
        error = where() + "key takes back, escape, return or backspace";
        return false;
    }
    return true;
}

// The false is for the caller to pass straight on. Once m_error is filled, each later step()
// answers Failed without running anything.
bool ScriptDriver::fail(const Line& line, const std::string& message) {
    m_error = m_name + ":" + std::to_string(line.number) + ": \"" + line.text + "\": " + message;
    return false;
}

bool ScriptDriver::touchWidget(const Line& line, bool press, bool release) {
    const std::string& path = line.args[0];
    if (!press) {
        auto held = m_held.find(path);
        if (held == m_held.end()) {
            return fail(line, "release of " + path + " which is not pressed");
        }
        // The touch ends where it began, with no new lookup, so the release works even when the
        // widget has since moved, been hidden or gone with its scene.
        dispatcher()->dispatchTouchEnded(held->second.first, held->second.second);
        m_held.erase(held);
        return true;
    }
    Node* widget = findWidgetByPath(Director::getInstance()->getRunningScene(), path);
    if (!widget) {
        return fail(line, "no visible widget " + path);
    }
    Vec2 centre = worldCentreOf(widget);
    // A fresh id for each touch makes a tap or drag during a held press count as another finger.
    int id = m_nextTouchId++;
    dispatcher()->dispatchTouchBegan(id, centre);
    if (release) {
        m_tapPending = true;
        m_tapId = id;
        m_tapPoint = centre;
    } else {
        m_held[path] = {id, centre};
    }
    return true;
}

// Moves in equal steps, lowering the count first so that the first call already moves. A drag from
// x 100 to 300 over 4 frames goes to 150, 200 and 250; the fourth call goes to 300 and lifts the
// finger.
void ScriptDriver::continueDrag() {
    --m_dragFramesLeft;
    float t = m_dragFrames == 0 ? 1.0f : float(m_dragFrames - m_dragFramesLeft) / float(m_dragFrames);
    Vec2 at = m_dragFrom + (m_dragTo - m_dragFrom) * t;
    if (m_dragFramesLeft > 0) {
        dispatcher()->dispatchTouchMoved(m_dragId, at);
    } else {
        // m_dragTo itself, not the computed point, so that float rounding cannot end the drag
        // beside its target.
        dispatcher()->dispatchTouchMoved(m_dragId, m_dragTo);
        dispatcher()->dispatchTouchEnded(m_dragId, m_dragTo);
    }
}

bool ScriptDriver::execute(const Line& line, ScriptHost& host, double frameInterval) {
    const std::string& c = line.command;
    std::string error;
    if (c == "wait") {
        const double seconds = std::strtod(line.args[0].c_str(), nullptr);
        if (m_countsRealTime) {
            m_waitSeconds = seconds;
        } else {
            m_waitFrames = framesFor(seconds, frameInterval);
        }
    } else if (c == "tap") {
        return touchWidget(line, true, true);
    } else if (c == "press") {
        return touchWidget(line, true, false);
    } else if (c == "release") {
        return touchWidget(line, false, true);
    } else if (c == "drag") {
        double v[5];
        for (int i = 0; i < 5; ++i) {
            v[i] = std::strtod(line.args[i].c_str(), nullptr);
        }
        m_dragFrom = {float(v[0]), float(v[1])};
        m_dragTo = {float(v[2]), float(v[3])};
        // At least one frame, so even a drag of 0 seconds ends in a later step than it began.
        m_dragFrames = m_dragFramesLeft = std::max(1L, framesFor(v[4], frameInterval));
        m_dragId = m_nextTouchId++;
        dispatcher()->dispatchTouchBegan(m_dragId, m_dragFrom);
    } else if (c == "key") {
        const std::string& k = line.args[0];
        KeyCode code = k == "return"      ? KeyCode::Return
                       : k == "backspace" ? KeyCode::Backspace
                                          : KeyCode::Back;
        dispatcher()->dispatchKeyPressed(code);
        dispatcher()->dispatchKeyReleased(code);
    } else if (c == "type") {
        // The words typed as one text, a space between them, as a keyboard's input method hands it on.
        std::string text = line.args[0];
        for (size_t i = 1; i < line.args.size(); ++i) {
            text += " " + line.args[i];
        }
        dispatcher()->dispatchTextEntered(text);
    } else if (c == "pad") {
        // Through the host, as a pad's buttons come: the game's bindings of pad keys apply.
        m_padPending = padButton(line.args[0]);
        host.keyDown(m_padPending);
    } else if (c == "keydown") {
        // As the keyboard delivers a key: through the key table (which may be waiting to bind it).
        if (KeyCode code = KeyTable::shared().keyDown(keyName(line.args)); code != KeyCode::None) {
            host.keyDown(code);
        }
    } else if (c == "keyup") {
        if (KeyCode code = KeyTable::shared().keyUp(keyName(line.args)); code != KeyCode::None) {
            host.keyUp(code);
        }
    } else if (c == "background") {
        host.background();
    } else if (c == "foreground") {
        host.foreground();
    } else if (c == "host-set") {
        if (!host.hostSet(line.args[0], line.args[1], error)) {
            return fail(line, error);
        }
    } else if (c == "screenshot") {
        if (!host.screenshot(line.args[0], error)) {
            return fail(line, error);
        }
    }
    return true;
}

bool ScriptDriver::waitTakesFrame(double frameInterval) {
    if (m_countsRealTime) {
        // The frame whose end lies nearest the wait's end is its last, as with counted frames.
        if (m_waitSeconds > frameInterval / 2) {
            m_waitSeconds -= frameInterval;
            return true;
        }
        // The remainder is dropped, not carried into the next wait: 0.1 s with frames of 0.03 s
        // takes three frames, and the 0.01 s left is under half a frame.
        m_waitSeconds = 0;
        return false;
    }
    if (m_waitFrames > 0) {
        --m_waitFrames;
        return true;
    }
    return false;
}

ScriptDriver::Status ScriptDriver::step(ScriptHost& host, double frameInterval) {
    if (!m_error.empty()) {
        return Status::Failed;
    }
    // Releases come before everything else: a tap or pad button is held for one frame, and a scene
    // change its release asks for is seen by the check below before another line runs.
    if (m_tapPending) {
        m_tapPending = false;
        dispatcher()->dispatchTouchEnded(m_tapId, m_tapPoint);
    }
    if (m_padPending != KeyCode::None) {
        host.keyUp(m_padPending);
        m_padPending = KeyCode::None;
    }
    if (m_dragFramesLeft > 0) {
        continueDrag();
        return Status::Running;
    }
    // A wait of 2 frames takes one in the step that read its line and one here; the step after
    // that goes on to the next line.
    if (waitTakesFrame(frameInterval)) {
        return Status::Running;
    }
    // A scene change asked for in the last frame takes place at its end: the next line acts on the new
    // screen, as a player's next touch would.
    if (Director::getInstance()->hasPendingScene()) {
        return Status::Running;
    }
    while (m_next < m_lines.size()) {
        const Line& line = m_lines[m_next++];
        if (!execute(line, host, frameInterval)) {
            return Status::Failed;
        }
        // Lines that take frames hand control back to the frame loop.
        if (waitTakesFrame(frameInterval) || m_tapPending || m_padPending != KeyCode::None ||
            m_dragFramesLeft > 0) {
            return Status::Running;
        }
    }
    // Reached in the same step as the last line when that line takes no frames; after a closing
    // tap or pad button, not before a later step has released it.
    return Status::Finished;
}

} // namespace rr
