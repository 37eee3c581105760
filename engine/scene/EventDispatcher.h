#pragma once

#include "engine/input/EventListener.h"

#include <map>
#include <vector>

namespace rr {

class Node;
class Scene;

// Routes touches and keys to listeners bound to nodes, front-most node first (the reverse of draw
// order). Listeners of nodes that are not running or not visible are skipped.
class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    size_t listenerCount() const { return m_listeners.size(); }

    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyPressed(KeyCode code);
    void dispatchKeyReleased(KeyCode code);
    void dispatchTextEntered(const std::string& text);
    // Cancels every touch in progress (the scene went away, the app went to the background).
    void cancelAllTouches();
    bool hasActiveTouch(int id) const { return m_touches.count(id) > 0; }
    bool hasActiveTouches() const { return !m_touches.empty(); }
    // The nodes a touch would be offered to, front-most first, each with whether its listener swallows.
    std::vector<std::pair<Node*, bool>> touchTargets() const;

private:
    struct Binding {
        RefPtr<EventListener> listener;
        Node* node;
    };
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListenerTouchOneByOne>> claimedBy;
    };

    // Listeners of the given kind whose nodes are live in the running scene, front-most first.
    template <class T> std::vector<std::pair<RefPtr<T>, RefPtr<Node>>> orderedListeners() const;
    bool isBound(const EventListener* listener) const;
    void finishTouch(int id, const Vec2& location, bool cancelled);

    std::vector<Binding> m_listeners;
    std::map<int, ActiveTouch> m_touches;
};

} // namespace rr
