/*
 * Delivers touches and keys to the listeners bound to nodes of the running scene. A key or the
 * start of a touch numbers the scene tree in draw order and offers the event from the front-most
 * node back. The listeners that claim a touch are stored under its id, and its moves and its end
 * go to them without looking at the tree again. Handlers may change bindings, nodes and touches
 * while they run, so the loops work on lists that hold references and ask isBound before calling a
 * handler.
 */
#include "engine/scene/EventDispatcher.h"

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_map>

namespace rr {
namespace {

// Numbers nodes in draw order: children below zero, the node itself, then the others.
void numberInDrawOrder(const Node* node, std::unordered_map<const Node*, int>& order, int& counter) {
    // The walk has to match Node::visit, or a touch would go to a node other than the one seen in
    // front. It relies on children being sorted by z-order: with children at -1, 0 and 2 the first
    // gets 0, the node 1, the others 2 and 3.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        numberInDrawOrder(children[i].get(), order, counter);
    }
    order[node] = counter++;
    for (; i < children.size(); ++i) {
        numberInDrawOrder(children[i].get(), order, counter);
    }
}

} // namespace

void EventDispatcher::addEventListenerWithSceneGraphPriority(RefPtr<EventListener> listener, Node* node) {
    // A listener has one binding at most: adding it again, even for another node, leaves the first
    // binding in place.
    if (!listener || !node || isBound(listener.get())) {
        return;
    }
    m_listeners.push_back({std::move(listener), node});
}

bool EventDispatcher::isBound(const EventListener* listener) const {
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [listener](const Binding& b) { return b.listener.get() == listener; });
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    std::erase_if(m_listeners, [listener](const Binding& b) { return b.listener.get() == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Bindings hold the node as a bare pointer, so ~Node calls this before the address goes out of
    // use.
    std::erase_if(m_listeners, [node](const Binding& b) { return b.node == node; });
}

template <class T> std::vector<std::pair<RefPtr<T>, RefPtr<Node>>> EventDispatcher::orderedListeners() const {
    std::vector<std::pair<RefPtr<T>, RefPtr<Node>>> result;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        return result;
    }
    std::unordered_map<const Node*, int> order;
    int counter = 0;
    numberInDrawOrder(scene, order, counter);
    std::vector<std::pair<int, size_t>> ranked;
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        const Binding& b = m_listeners[i];
        auto found = order.find(b.node);
        // A node outside the running scene, such as one in a scene still waiting to run, has no
        // number and is skipped here.
        if (found == order.end() || !dynamic_cast<T*>(b.listener.get()) || !b.listener->isEnabled() ||
            !b.node->isRunning() || !b.node->isVisibleInTree()) {
            continue;
        }
        ranked.push_back({found->second, i});
    }
    // Front-most first; among listeners of one node, the one added last first.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    // Entries (5,0), (5,3) and (7,1) come out as (7,1), (5,3), (5,0). The references taken here
    // keep listener and node alive even if a handler removes them.
    for (const auto& [rank, index] : ranked) {
        const Binding& b = m_listeners[index];
        result.push_back({RefPtr<T>(static_cast<T*>(b.listener.get())), RefPtr<Node>(b.node)});
    }
    return result;
}

std::vector<std::pair<Node*, bool>> EventDispatcher::touchTargets() const {
    std::vector<std::pair<Node*, bool>> targets;
    for (const auto& [listener, node] : orderedListeners<EventListenerTouchOneByOne>()) {
        targets.push_back({node.get(), listener->isSwallowTouches()});
    }
    return targets;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    // An id still in use means its end never arrived. The old touch is cancelled first, so that
    // its claimants hear of it before the record is replaced.
    if (m_touches.count(id)) {
        finishTouch(id, location, true);
    }
    ActiveTouch active;
    active.touch = makeRef<Touch>(id, location);
    for (auto& [listener, node] : orderedListeners<EventListenerTouchOneByOne>()) {
        // A handler may have removed this listener (or its node) since the list was taken.
        if (!isBound(listener.get()) || !node->isRunning()) {
            continue;
        }
        Event event;
        // A listener without onTouchBegan cannot claim, so it gets no later event of the touch
        // either.
        bool claimed = listener->onTouchBegan && listener->onTouchBegan(active.touch.get(), &event);
        if (!claimed) {
            continue;
        }
        active.claimedBy.push_back(listener);
        if (listener->isSwallowTouches()) {
            break;
        }
    }
    // Recorded only after the loop, so hasActiveTouch(id) is still false inside onTouchBegan. An
    // unclaimed touch leaves no record, and its moves and end are ignored.
    if (!active.claimedBy.empty()) {
        m_touches[id] = std::move(active);
    }
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    auto found = m_touches.find(id);
    if (found == m_touches.end()) {
        return;
    }
    // Copies, because a handler may finish this touch and erase the map entry.
    RefPtr<Touch> touch = found->second.touch;
    touch->moveTo(location);
    auto listeners = found->second.claimedBy;
    for (auto& listener : listeners) {
        if (isBound(listener.get()) && listener->onTouchMoved) {
            Event event;
            listener->onTouchMoved(touch.get(), &event);
        }
    }
}

void EventDispatcher::finishTouch(int id, const Vec2& location, bool cancelled) {
    auto found = m_touches.find(id);
    if (found == m_touches.end()) {
        return;
    }
    // The record leaves the map before any handler runs, so a handler that cancels all touches or
    // starts one with the same id does not meet it again.
    ActiveTouch active = std::move(found->second);
    m_touches.erase(found);
    active.touch->moveTo(location);
    for (auto& listener : active.claimedBy) {
        if (!isBound(listener.get())) {
            continue;
        }
        Event event;
        auto& handler = cancelled ? listener->onTouchCancelled : listener->onTouchEnded;
        if (handler) {
            handler(active.touch.get(), &event);
        } else if (cancelled && listener->onTouchEnded) {
            // A listener with no cancel handler is told through onTouchEnded, so it can still let
            // go of what it began.
            listener->onTouchEnded(active.touch.get(), &event);
        }
    }
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    finishTouch(id, location, false);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    finishTouch(id, location, true);
}

void EventDispatcher::cancelAllTouches() {
    // finishTouch erases the entry, so each pass starts from begin() again; this also covers
    // touches begun by a handler.
    while (!m_touches.empty()) {
        auto first = m_touches.begin();
        finishTouch(first->first, first->second.touch->getLocation(), true);
    }
}

void EventDispatcher::dispatchKeyPressed(KeyCode code) {
    // Keys are not claimed: each listener in turn gets the key until one stops the event.
    for (auto& [listener, node] : orderedListeners<EventListenerKeyboard>()) {
        if (isBound(listener.get()) && listener->onKeyPressed) {
            Event event;
            listener->onKeyPressed(code, &event);
            if (event.isStopped()) {
                break;
            }
        }
    }
}

void EventDispatcher::dispatchKeyReleased(KeyCode code) {
    // The order is worked out anew, so a release may reach other listeners than the press did.
    for (auto& [listener, node] : orderedListeners<EventListenerKeyboard>()) {
        if (isBound(listener.get()) && listener->onKeyReleased) {
            Event event;
            listener->onKeyReleased(code, &event);
            if (event.isStopped()) {
                break;
            }
        }
    }
}

void EventDispatcher::dispatchTextEntered(const std::string& text) {
    for (auto& [listener, node] : orderedListeners<EventListenerKeyboard>()) {
        if (isBound(listener.get()) && listener->onTextEntered) {
            Event event;
            listener->onTextEntered(text, &event);
            if (event.isStopped()) {
                break;
            }
        }
    }
}

} // namespace rr
