#pragma once

#include "engine/base/RefPtr.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

#include <functional>
#include <string>

namespace rr {

class Event {
public:
    void stopPropagation() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }

private:
    bool m_stopped = false;
};

class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

protected:
    EventListener() = default;

private:
    bool m_enabled = true;
};

// Touches one at a time: a listener claims a touch by answering true to began, and then alone hears
// its moves and its end. A swallowing listener that claims a touch hides it from listeners behind.
class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create() { return RefPtr(new EventListenerTouchOneByOne); }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

private:
    EventListenerTouchOneByOne() = default;
    bool m_swallow = false;
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create() { return RefPtr(new EventListenerKeyboard); }

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    // Text the player typed (UTF-8; one or more characters, as the keyboard or input method gave it).
    std::function<void(const std::string&, Event*)> onTextEntered;

private:
    EventListenerKeyboard() = default;
};

} // namespace rr
