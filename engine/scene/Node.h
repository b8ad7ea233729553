// The scene-graph node: tree, transform, look, lifecycle, scheduling, actions and physics body.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class PhysicsBody;
class Renderer;
class Scene;

/// What a parent hands its children while drawing.
struct DrawState {
    AffineTransform transform;  ///< node-to-world of the parent
    uint8_t opacity = 255;      ///< opacity the parent passes on (255 unless it cascades)
    Color3B color;              ///< colour the parent passes on (white unless it cascades)
};

/// A node of the scene graph. Positions are in the parent's space, in design points; rotation is
/// clockwise in degrees; children are drawn by local z-order, ties in insertion order.
/// A parent retains its children. Nodes start paused and run (updates, timers, actions,
/// listeners) only while they are part of the running scene.
class Node : public Ref {
public:
    static Node* create();
    ~Node() override;

    virtual bool init();

    // --- tree -----------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    /// Removes this node from its parent; `cleanup` also stops its actions and schedules.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    /// The first direct child with the tag, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// The scene at the root of this node's tree, or null.
    Scene* getScene() const;
    /// This node as a scene, or null (asked for each contact and each step: cheaper than a
    /// cast).
    virtual const Scene* asScene() const { return nullptr; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);
    /// Children sorted for drawing: by z-order, then by the order they were added.
    void sortAllChildren();
    /// When this node was last added to a parent: breaks z-order ties (earlier is drawn first).
    unsigned getOrderOfArrival() const { return orderOfArrival_; }
    /// Changes whenever any node anywhere is added, removed or given another z-order, so a
    /// result that depends on the drawing order can be kept until this moves.
    static unsigned getGraphVersion();

    // --- geometry -------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    /// Anchor as a fraction of the content size; the point that sits at `position`.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    /// Layers and scenes place their bottom-left corner at `position` but still scale and
    /// rotate about their anchor.
    void setIgnoreAnchorPointForPosition(bool ignore) {
        ignoreAnchor_ = ignore;
        transformDirty_ = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) {
        setScaleX(s);
        setScaleY(s);
    }
    // Setting what a node already has keeps its transform: physics and animations set every
    // body's and bone's place each frame, most of them unchanged.
    virtual void setScaleX(float s) {
        if (differs(s, scaleX_)) transformDirty_ = true;
        scaleX_ = s;
    }
    virtual void setScaleY(float s) {
        if (differs(s, scaleY_)) transformDirty_ = true;
        scaleY_ = s;
    }
    /// Uniform scale (the x scale; meaningful when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degreesClockwise) {
        if (differs(degreesClockwise, rotation_)) transformDirty_ = true;
        rotation_ = degreesClockwise;
    }
    float getRotation() const { return rotation_; }

    /// This node's space to its parent's space (kept until the node's place, anchor, size,
    /// scale or rotation changes).
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// The content rectangle in the parent's space (axis-aligned bounds).
    Rect getBoundingBox() const;

    // --- look -----------------------------------------------------------------------------
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    /// When on, children are drawn with this node's opacity (colour) multiplied in.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    /// Opacity as drawn: own opacity times what cascading ancestors pass on.
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- lifecycle ------------------------------------------------------------------------
    /// Called when the node becomes part of the running scene; resumes its work.
    virtual void onEnter();
    /// Called when it stops being part of the running scene; pauses its work.
    virtual void onExit();
    bool isRunning() const { return running_; }
    /// Stops actions, schedules and listeners of this node and its children.
    virtual void cleanup();
    /// Pauses (resumes) this node's schedules, actions and listeners only.
    void pause();
    void resume();

    // --- scheduling -----------------------------------------------------------------------
    using SchedulerFunc = std::function<void(float)>;
    /// Calls update(dt) every frame, after updates scheduled earlier.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    /// Calls `func` every `interval` seconds (0 = every frame) under `key`; scheduling an
    /// existing key only changes its interval.
    void schedule(const SchedulerFunc& func, float interval, const std::string& key);
    void schedule(const SchedulerFunc& func, float interval, unsigned repeat, float delay,
                  const std::string& key);
    /// Calls `func` once after `delay` seconds; with delay 0 at the next scheduler tick.
    void scheduleOnce(const SchedulerFunc& func, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // --- actions --------------------------------------------------------------------------
    /// Starts the action on this node (retained by the action manager until done). A node that
    /// was taken out with clean-up and not put back takes no actions: such an action could only
    /// wait forever, so it is dropped (returned, not started).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- physics --------------------------------------------------------------------------
    /// Attaches a body (retained); it joins the scene's world while the node is in it.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

    // --- drawing --------------------------------------------------------------------------
    /// Draws this node and its children (skipped entirely when invisible).
    virtual void visit(Renderer& renderer, const DrawState& parent);
    /// Draws this node's own content with its world transform and displayed look.
    virtual void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                      const Color3B& color);

public:
    Node();

protected:
    /// Hooks for subclasses (physics) when the node joins or leaves a scene's tree.
    void attachedToScene(Scene* scene);
    void detachedFromScene(Scene* scene);

private:
    /// Bit for bit, so that a zero of the other sign (which can show in a transform) counts as
    /// a change.
    static bool differs(float a, float b) {
        uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x != y;
    }
    static bool differs(const Vec2& a, const Vec2& b) {
        return differs(a.x, b.x) || differs(a.y, b.y);
    }

    void insertChild(Node* child, int z);
    /// Clears the cleaned-up mark of this node and its subtree (it has been put back).
    void forgetCleanup();
    void detachChild(Node* child, size_t index, bool cleanup);

    // What a parent reads of every child each frame while drawing, even of a hidden one, sits
    // first, in the cache line the object starts with: a round holds many hidden nodes.
    int localZOrder_ = 0;
    bool visible_ = true;
    bool childrenSorted_ = true;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int tag_ = -1;
    std::string name_;
    unsigned orderOfArrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchor_ = false;
    // Most nodes stand still most frames: their transform is worked out again only after a
    // change.
    mutable bool transformDirty_ = true;
    mutable AffineTransform toParent_;

    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    // Set by cleanup(), cleared once the node is put back under a parent or enters a scene.
    bool cleanedUp_ = false;
    PhysicsBody* physicsBody_ = nullptr;
};

/// The usual body of a `create(...)`: a new T initialised with `init(args...)`, autoreleased;
/// null (and the object deleted) when `init` fails.
template <typename T, typename... Args>
T* createNode(Args&&... args) {
    T* node = new T();
    return createWith(node, node->init(std::forward<Args>(args)...));
}

}  // namespace eng
