#pragma once

#include "engine/base/FrameDirty.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rr {

class Action;
class Renderer;

// A node of the scene tree. Children are kept sorted by local z-order, then by order of arrival; a
// parent owns its children. Transforms follow the usual 2D convention: position of the anchor point in
// the parent, rotation in degrees clockwise, scale about the anchor point.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static RefPtr<Node> create();
    virtual bool init() { return true; }

    // Tree.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removing stops the child's actions and schedules (and its descendants') before it is released.
    void removeChild(Node* child);
    void removeFromParent();
    void removeAllChildren();
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    const std::vector<RefPtr<Node>>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    // Room for `count` children, so that adding up to that many allocates nothing.
    void reserveChildren(size_t count) { m_children.reserve(count); }
    Node* getParent() const { return m_parent; }
    void reorderChild(Node* child, int localZOrder);

    // Geometry. Setters that change what is drawn mark the frame dirty (FrameDirty), only on a change.
    void setPosition(const Vec2& position) { assignDrawn(m_position, position); }
    void setPosition(float x, float y) { assignDrawn(m_position, Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void setPositionX(float x) { assignDrawn(m_position.x, x); }
    void setPositionY(float y) { assignDrawn(m_position.y, y); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    virtual void setAnchorPoint(const Vec2& anchor) { assignDrawn(m_anchorPoint, anchor); }
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float scale) { setScale(scale, scale); }
    void setScale(float sx, float sy) {
        assignDrawn(m_scaleX, sx);
        assignDrawn(m_scaleY, sy);
    }
    void setScaleX(float sx) { assignDrawn(m_scaleX, sx); }
    void setScaleY(float sy) { assignDrawn(m_scaleY, sy); }
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    // Appearance. Opacity cascades: what is drawn is the product of the opacities up the tree.
    virtual void setOpacity(uint8_t opacity) { assignDrawn(m_opacity, opacity); }
    uint8_t getOpacity() const { return m_opacity; }
    uint8_t getDisplayedOpacity() const;
    void setColor(const Color3B& color) { assignDrawn(m_color, color); }
    const Color3B& getColor() const { return m_color; }
    virtual void setVisible(bool visible) { assignDrawn(m_visible, visible); }
    bool isVisible() const { return m_visible; }
    // Visible itself and every ancestor visible.
    bool isVisibleInTree() const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    void setGlobalZOrder(float z) { assignDrawn(m_globalZOrder, z); }
    float getGlobalZOrder() const { return m_globalZOrder; }

    // Identity.
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // Transforms.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;

    // Life in a running scene.
    bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onExit();
    // The visible area changed (the window was resized): a node placed against it places itself again,
    // then passes the news on to its children. The director tells the running scene.
    virtual void onVisibleAreaChanged();
    // Stops actions and schedules of this node and all its descendants.
    void cleanup();

    // Per-frame update, called when scheduleUpdate() is on.
    virtual void update(float dt);

    // Drawing: visit walks the tree in draw order; draw submits this node's own commands.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity);
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags);

    // Actions.
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // Schedules on the virtual clock; they fire only while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

protected:
    Node();
    ~Node() override;

    // Opacity as drawn this frame (set by visit).
    uint8_t m_displayedOpacity = 255;

    // Sets a field that changes what is drawn; a new value marks the frame dirty.
    template <class T> static void assignDrawn(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            FrameDirty::mark();
        }
    }

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(size_t index, bool doCleanup);

    Node* m_parent = nullptr;
    std::vector<RefPtr<Node>> m_children;
    uint64_t m_orderOfArrival = 0;
    int m_localZOrder = 0;
    float m_globalZOrder = 0;
    int m_tag = kInvalidTag;
    std::string m_name;
    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    // Of m_rotation, worked out when a transform first needs them after a change.
    mutable float m_rotationCos = 1, m_rotationSin = 0;
    mutable bool m_rotationTrigStale = false;
    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_visible = true;
    bool m_running = false;
};

} // namespace rr
