/*
 * Implements the scene tree: a parent owns its children through counted references, and a child
 * points back with a bare pointer. Entering, exiting, cleaning up and drawing recurse from a node
 * to its children. Actions, schedules and event listeners live in the Director's services under
 * the node's address, so the destructor must withdraw them. The child list stays sorted by
 * z-order, which drawing and touch order both rely on. Changes to the tree or to the rotation mark
 * the frame dirty, so that the Director draws it.
 */
#include "engine/scene/Node.h"

#include "engine/scene/Action.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cmath>

namespace rr {
namespace {

// Intervals arrive as floats (0.7f is 0.69999999); whole microseconds are what callers mean.
double toSeconds(float interval) {
    // 0.7f times 1e6 is about 699999.988, which rounds to 700000 and gives 0.7. Anything under
    // half a microsecond becomes 0.
    return std::round(static_cast<double>(interval) * 1e6) / 1e6;
}

uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

} // namespace

RefPtr<Node> Node::create() {
    // If init fails, the RefPtr lets go of the half-made node and the caller gets null.
    RefPtr<Node> node(new Node);
    return node->init() ? node : nullptr;
}

Node::Node() = default;

Node::~Node() {
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    // A child may outlive its parent when someone else holds a reference, so its back pointer must
    // not be left dangling.
    for (auto& child : m_children) {
        child->m_parent = nullptr;
    }
}

void Node::setContentSize(const Size& size) {
    assignDrawn(m_contentSize, size);
}

void Node::insertChild(Node* child, int localZOrder) {
    // The child must be in no parent's list at this point; addChild and reorderChild take it out
    // first.
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = nextArrival();
    // After every sibling of the same or a lower z-order: arrival order breaks ties.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), localZOrder,
                               [](int z, const RefPtr<Node>& n) { return z < n->m_localZOrder; });
    // With siblings at 0, 0 and 2, a new child at 0 goes to index 2, in front of its equals. The
    // search needs a sorted list, which is why setLocalZOrder moves a child that has a parent
    // instead of just changing its number.
    m_children.insert(at, RefPtr<Node>(child));
    child->m_parent = this;
    FrameDirty::mark();
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->m_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this) {
        return;
    }
    // A child moving from another parent leaves it first; its schedules go on.
    RefPtr<Node> keep(child);
    // The old parent's list may hold the last other reference, so keep carries the child across.
    // Adding a child again to the same parent takes this path too.
    if (child->m_parent) {
        Node* oldParent = child->m_parent;
        auto it = std::find_if(oldParent->m_children.begin(), oldParent->m_children.end(),
                               [child](const RefPtr<Node>& n) { return n.get() == child; });
        if (it != oldParent->m_children.end()) {
            oldParent->detachChild(static_cast<size_t>(it - oldParent->m_children.begin()), false);
        }
    }
    insertChild(child, localZOrder);
    // Entered only once it is linked, so onEnter can use the parent. Under a parent that is not
    // running, the child waits for the parent's own onEnter.
    if (m_running) {
        child->onEnter();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) {
        child->setTag(tag);
    }
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) {
        child->setName(name);
    }
    addChild(child, localZOrder);
}

void Node::detachChild(size_t index, bool doCleanup) {
    // This reference keeps the child alive after it is erased from the list. Exit and cleanup run
    // while the child is still linked, so they can reach the parent.
    RefPtr<Node> child = m_children[index];
    if (child->m_running) {
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    // The index may have moved if onExit changed the tree.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
    }
    child->m_parent = nullptr;
    FrameDirty::mark();
}

void Node::removeChild(Node* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const RefPtr<Node>& n) { return n.get() == child; });
    // Removal cleans up, which stops the actions and schedules of the child and everything below
    // it. A node that is not a direct child is ignored.
    if (it != m_children.end()) {
        detachChild(static_cast<size_t>(it - m_children.begin()), true);
    }
}

void Node::removeFromParent() {
    if (m_parent) {
        // The parent may have held the last reference, so this node may be gone when the call
        // returns; touch no member after it.
        m_parent->removeChild(this);
    }
}

void Node::removeAllChildren() {
    // The size is read again on each pass because onExit may change the list.
    while (!m_children.empty()) {
        detachChild(m_children.size() - 1, true);
    }
}

Node* Node::getChildByName(const std::string& name) const {
    // Looks at direct children only; among equal names the one drawn first is returned.
    for (const auto& child : m_children) {
        if (child->m_name == name) {
            return child.get();
        }
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : m_children) {
        if (child->m_tag == tag) {
            return child.get();
        }
    }
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const RefPtr<Node>& n) { return n.get() == child; });
    if (it == m_children.end()) {
        return;
    }
    RefPtr<Node> keep = *it;
    m_children.erase(it);
    // The child gets a new arrival number and goes in front of siblings with the same z-order,
    // even if its own is unchanged: for A and B both at 0, setting A to 0 again gives B, A. It is
    // neither exited nor entered.
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int z) {
    if (m_parent) {
        m_parent->reorderChild(this, z);
    } else {
        m_localZOrder = z;
    }
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned opacity = m_opacity;
    for (const Node* p = m_parent; p; p = p->m_parent) {
        // Each step rounds down: 128 under a parent at 128 gives 16384 / 255 = 64. Walking the
        // parents gives the current value, whereas m_displayedOpacity dates from the last visit.
        opacity = opacity * p->m_opacity / 255;
    }
    return static_cast<uint8_t>(opacity);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->m_parent) {
        if (!n->m_visible) {
            return false;
        }
    }
    return true;
}

void Node::setRotation(float degrees) {
    if (degrees != m_rotation) {
        m_rotation = degrees;
        m_rotationTrigStale = true;
        FrameDirty::mark();
    }
}

AffineTransform Node::getNodeToParentTransform() const {
    // The cosine and sine are worked out once per change, and only when a transform needs them: a part
    // turned every physics step in a frame that is not drawn may never need them.
    if (m_rotationTrigStale) {
        m_rotationTrigStale = false;
        NodePlacement::rotationCosSin(m_rotation, m_rotationCos, m_rotationSin);
    }
    const NodePlacement placement{m_position, m_rotation, m_scaleX, m_scaleY, m_anchorPoint, m_contentSize};
    return placement.transform(m_rotationCos, m_rotationSin);
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) {
        // The parent's transform goes on the left, so a point passes through the nearest node
        // first and the root last, as in visit.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's coordinates, and children that stick out of the content size do
    // not count.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void Node::onEnter() {
    // Set before the loop, so addChild enters a child added meanwhile; the m_running test below
    // then keeps it from being entered twice. The loop uses an index because the list may grow.
    m_running = true;
    // Children added by a child's onEnter are entered by addChild itself.
    for (size_t i = 0; i < m_children.size(); ++i) {
        RefPtr<Node> child = m_children[i];
        if (!child->m_running) {
            child->onEnter();
        }
    }
}

void Node::onExit() {
    // Cleared first, so a child added while exiting is not entered. Actions and schedules are left
    // alone here; cleanup is what drops them.
    m_running = false;
    for (size_t i = 0; i < m_children.size(); ++i) {
        RefPtr<Node> child = m_children[i];
        if (child->m_running) {
            child->onExit();
        }
    }
}

void Node::onVisibleAreaChanged() {
    // A copy: a node may rebuild its children while it places itself.
    std::vector<RefPtr<Node>> children = m_children;
    for (const RefPtr<Node>& child : children) {
        child->onVisibleAreaChanged();
    }
}

void Node::cleanup() {
    // Event listeners are not touched: they stay bound until they are removed or the node is
    // destroyed.
    stopAllActions();
    unscheduleAllCallbacks();
    for (size_t i = 0; i < m_children.size(); ++i) {
        RefPtr<Node> child = m_children[i];
        child->cleanup();
    }
}

void Node::update(float) {}

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    // A hidden node hides its whole subtree, whatever the children's own flags say.
    if (!m_visible) {
        return;
    }
    AffineTransform transform = parentTransform * getNodeToParentTransform();
    // An opacity of 200 under a parent at 128 gives 25600 / 255, rounded down to 100. The children
    // receive this product, so fading a node fades all below it.
    m_displayedOpacity = static_cast<uint8_t>(unsigned(m_opacity) * parentOpacity / 255);
    size_t i = 0;
    // Stops at the first child at zero or above, which is enough because the list is sorted.
    // EventDispatcher numbers nodes by the same split, so change both together.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) {
        m_children[i]->visit(renderer, transform, m_displayedOpacity);
    }
    draw(renderer, transform, 0);
    for (; i < m_children.size(); ++i) {
        m_children[i]->visit(renderer, transform, m_displayedOpacity);
    }
}

void Node::draw(Renderer*, const AffineTransform&, uint32_t) {}

Action* Node::runAction(RefPtr<Action> action) {
    return Director::getInstance()->getActionManager()->addAction(std::move(action), this);
}

void Node::stopAllActions() {
    Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The node is not passed on, so the action alone decides what is stopped, unlike in
    // stopActionByTag.
    Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->numberOfRunningActionsInTarget(this);
}

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(this, std::move(callback), toSeconds(interval), key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // The extra 0 is all that sets this call apart from schedule. Both use the same node and key,
    // so unschedule and isScheduled work for either kind.
    Director::getInstance()->getScheduler()->schedule(this, std::move(callback), toSeconds(delay), key, 0);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

} // namespace rr
