// The scene-graph node.
#include "engine/scene/Node.h"

#include "engine/base/Log.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace eng {
namespace {

// Insertion order breaks z-order ties; one counter for the process keeps it stable.
unsigned nextOrderOfArrival() {
    static unsigned counter = 0;
    return ++counter;
}

// Moved on by insertChild, detachChild and a real change in setLocalZOrder. It is shared by all
// trees, so a change in one also outdates results kept for another.
unsigned graphVersion = 0;

constexpr float kDegToRad = 0.017453292519943295f;

// Where a node's new work goes. Before the director is made there is nowhere: the work would
// be lost without a word, so it is said out loud (and stops a debug build).
NodeServices* servicesFor(const char* work) {
    NodeServices* services = NodeServices::installed();
    if (!services) {
        log("node: %s asked before the director is made; dropped", work);
        assert(!"node work asked before the director is made");
    }
    return services;
}

}  // namespace

Node::Node() = default;

Node* Node::create() { return createNode<Node>(); }

Node::~Node() {
    NodeServices* services = NodeServices::installed();
    if (services) {
        services->unscheduleAll(this);
        services->removeAllActions(this);
        services->removeListeners(this);
    }
    for (Node* child : children_) {
        // Someone else may still hold a reference to the child, so its link to this node is
        // cleared before the release; otherwise it could later walk up into freed memory.
        child->parent_ = nullptr;
        child->release();
    }
    // A body can only have been attached through the services.
    if (physicsBody_) services->detachBody(physicsBody_);
}

bool Node::init() { return true; }

// --- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // A null child is not read here; it is passed on so that the three-argument form deals with it
    // in one place.
    addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : -1);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : -1);
}

// Both shorter forms end here, so a subclass that overrides this one sees their adds too. In a
// build without asserts, a null child or one that already has a parent is ignored and nothing
// changes, the tag included.
void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild: null child");
    assert(child->parent_ == nullptr && "addChild: child already has a parent");
    if (!child || child->parent_) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
    // The link must exist before these two calls, since code run by onEnter may ask for the parent
    // or the scene. They are separate conditions: a scene that is built but not yet running gets
    // the bodies now, and onEnter follows when the scene itself enters.
    if (Scene* scene = getScene()) child->attachedToScene(scene);
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    // A child that is taken out and put back gets a new number, so it is drawn after siblings of
    // the same z-order that stayed.
    child->orderOfArrival_ = nextOrderOfArrival();
    // Done on insertion rather than on entering, so that runAction accepts actions again while the
    // tree is still being built.
    if (child->cleanedUp_) child->forgetCleanup();
    children_.push_back(child);
    childrenSorted_ = false;
    ++graphVersion;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// A node that is not a direct child, null included, is quietly ignored.
void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

// The child hears onExit and leaves the scene while it still has its parent, so those steps can
// look up the tree. The release comes last because it may delete the child.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    if (child->running_) child->onExit();
    if (Scene* scene = getScene()) child->detachedFromScene(scene);
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    ++graphVersion;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Taking from the back means the erase has no later elements to move. The loop calls detachChild
// directly, so an override of removeChild is not told of these removals.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), children_.size() - 1, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

// Only the root is asked, so a tree that hangs under no scene gives null, and a scene gives
// itself. The cost grows with the depth of the node.
Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    return const_cast<Scene*>(node->asScene());
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // The parent is only marked; the sort waits for its next visit or sortAllChildren, so many
    // changes in one frame cost one sort.
    if (parent_) parent_->childrenSorted_ = false;
    ++graphVersion;
}

unsigned Node::getGraphVersion() { return graphVersion; }

void Node::sortAllChildren() {
    if (childrenSorted_) return;
    // For example, children with (z, arrival) of (0, 5), (0, 3) and (-1, 9) end up as (-1, 9), (0,
    // 3), (0, 5).
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenSorted_ = true;
}

// --- geometry -----------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // The mark is set but not cleared here, so setting the same position again cannot hide an
    // earlier change still waiting to be worked out.
    if (differs(position, position_)) transformDirty_ = true;
    position_ = position;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (differs(anchor, anchor_)) transformDirty_ = true;
    anchor_ = anchor;
}

void Node::setContentSize(const Size& size) {
    if (differs(size.width, contentSize_.width) || differs(size.height, contentSize_.height))
        transformDirty_ = true;
    contentSize_ = size;
}

AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return toParent_;
    // position * rotate(clockwise) * scale * translate(-anchor); a node that ignores its anchor
    // for position is shifted so that its corner sits at the position.
    Vec2 anchorPts = getAnchorPointInPoints();
    Vec2 pos = position_;
    // With size 200x100 and anchor (0.5, 0.5) this adds (100, 50), which the translation below
    // takes off again at scale 1, leaving the corner at the position. At scale 2 it takes off
    // (200, 100), so the node grows evenly about its middle.
    if (ignoreAnchor_) pos += anchorPts;
    // Rotation is stored clockwise, while the matrix below turns the other way for positive
    // angles, hence the minus.
    float radians = -rotation_ * kDegToRad;
    // Nearly every node stands unturned; sin of a zero is that zero (its sign kept) and cos is
    // one, so the shortcut gives the very same bits without the library call.
    float c = radians == 0.0f ? 1.0f : std::cos(radians);
    float s = radians == 0.0f ? radians : std::sin(radians);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    // The offset makes the anchor land on pos. For size 10x20, anchor (0.5, 0.5), position (100,
    // 50) and a turn of 90 degrees, a=0, b=-1, c=1, d=0 and the anchor is (5, 10), so tx = 100 -
    // 10 = 90 and ty = 50 + 5 = 55.
    t.tx = pos.x - (t.a * anchorPts.x + t.c * anchorPts.y);
    t.ty = pos.y - (t.b * anchorPts.x + t.d * anchorPts.y);
    toParent_ = t;
    transformDirty_ = false;
    return toParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor goes on the left, so a point passes through the nearest parent first. Only the
    // single steps are kept between calls; this product is made anew each time.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// All four corners are needed because a turn or a negative scale can make any of them the
// outermost: a 10x20 node turned by 90 degrees gives a box 20 wide and 10 high. Children that
// stick out of the content size are not counted.
Rect Node::getBoundingBox() const {
    AffineTransform t = getNodeToParentTransform();
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                       t.apply({0, contentSize_.height}),
                       t.apply({contentSize_.width, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- look ---------------------------------------------------------------------------------

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    // The walk ends at the first parent that does not cascade, even if a higher one does, which
    // matches visit handing on 255 there. Division drops the fraction: 128 under a cascading 128
    // gives 16384 / 255 = 64.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) {
        value = value * p->opacity_ / 255;
    }
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// --- lifecycle ----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added during someone's onEnter is entered by
    // addChild itself, although it is not in the copy below.
    running_ = true;
    cleanedUp_ = false;
    resume();
    // Children may be removed by their own onEnter; walk a retained copy.
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& child : copy) {
        // An earlier sibling may have removed this child, or it may have been entered already;
        // either way it must not be entered again from here.
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the children are told, so a child added while they exit is not entered.
    running_ = false;
    std::vector<RefPtr<Node>> copy(children_.begin(), children_.end());
    for (auto& child : copy) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    if (NodeServices* services = NodeServices::installed()) {
        services->removeAllActions(this);
        services->unscheduleAll(this);
        services->removeListeners(this);
    }
    // From here until the node is put back or enters, runAction drops new actions unless the node
    // is still running.
    cleanedUp_ = true;
    for (Node* child : children_) child->cleanup();
}

// Goes down only through marked children; a branch whose top is unmarked is left as it is.
void Node::forgetCleanup() {
    cleanedUp_ = false;
    for (Node* child : children_) {
        if (child->cleanedUp_) child->forgetCleanup();
    }
}

void Node::pause() {
    if (NodeServices* services = NodeServices::installed()) services->pause(this);
}

void Node::resume() {
    if (NodeServices* services = NodeServices::installed()) services->resume(this);
}

void Node::attachedToScene(Scene* scene) {
    // The walk covers the whole subtree, so bodies set while a tree was built apart join the world
    // when its top is added.
    if (physicsBody_) NodeServices::installed()->addBodyToWorldOf(scene, physicsBody_);
    for (Node* child : children_) child->attachedToScene(scene);
}

void Node::detachedFromScene(Scene* scene) {
    if (physicsBody_) NodeServices::installed()->removeBodyFromWorldOf(scene, physicsBody_);
    for (Node* child : children_) child->detachedFromScene(scene);
}

// --- scheduling ---------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The last argument starts the work paused on a node that is not running; onEnter resumes it.
    // Timers and actions are handed over the same way.
    if (NodeServices* services = servicesFor("an update"))
        services->scheduleUpdate(this, !running_);
}

void Node::unscheduleUpdate() {
    // Taking work away without services is silent, unlike asking for it: there is nothing to lose.
    if (NodeServices* services = NodeServices::installed()) services->unscheduleUpdate(this);
}

void Node::update(float dt) { (void)dt; }

void Node::schedule(const SchedulerFunc& func, float interval, const std::string& key) {
    schedule(func, interval, NodeServices::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const SchedulerFunc& func, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (NodeServices* services = servicesFor("a timer"))
        services->schedule(func, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const SchedulerFunc& func, float delay, const std::string& key) {
    // A repeat count of 0 means no calls after the first, and the interval then plays no part.
    schedule(func, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (NodeServices* services = NodeServices::installed()) services->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    const NodeServices* services = NodeServices::installed();
    return services && services->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (NodeServices* services = NodeServices::installed()) services->unscheduleAll(this);
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction: null action");
    if (!action) return nullptr;
    // The action is returned here as well as when there are no services, so a non-null result does
    // not prove that it was started.
    if (cleanedUp_ && !running_) return action;
    if (NodeServices* services = servicesFor("an action"))
        services->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (NodeServices* services = NodeServices::installed()) services->removeAllActions(this);
}

void Node::stopAction(Action* action) {
    if (NodeServices* services = NodeServices::installed()) services->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (NodeServices* services = NodeServices::installed()) services->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    const NodeServices* services = NodeServices::installed();
    return services ? services->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    const NodeServices* services = NodeServices::installed();
    return services ? services->numberOfRunningActions(this) : 0;
}

// --- physics ------------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody_) return;
    NodeServices* services = servicesFor("a physics body");
    // Leaves before the field is touched, so without services the node keeps what it had.
    if (!services) return;
    // The old body is let go before the new one is stored; a null body stops after this step and
    // so just removes the old one.
    if (physicsBody_) {
        services->detachBody(physicsBody_);
        physicsBody_ = nullptr;
    }
    if (!body) return;
    physicsBody_ = body;
    services->attachBody(body, this);
    // A node already in a scene's tree joins its world at once; for any other, attachedToScene
    // does it later.
    if (Scene* scene = getScene()) services->addBodyToWorldOf(scene, body);
}

// --- drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) return;
    // The split below relies on this order: children with a negative z-order must form the front
    // of the list.
    sortAllChildren();
    DrawState mine;
    mine.transform = parent.transform * getNodeToParentTransform();
    // The node draws itself with this full product whether or not it cascades; the cascade flags
    // only decide what the children receive.
    uint8_t opacity = static_cast<uint8_t>(static_cast<unsigned>(opacity_) * parent.opacity / 255);
    Color3B color(static_cast<uint8_t>(color_.r * parent.color.r / 255),
                  static_cast<uint8_t>(color_.g * parent.color.g / 255),
                  static_cast<uint8_t>(color_.b * parent.color.b / 255));
    mine.opacity = cascadeOpacity_ ? opacity : 255;
    mine.color = cascadeColor_ ? color : Color3B::white();

    // A hidden child draws nothing, its own children included: it is passed over here without
    // a call.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        if (children_[i]->visible_) children_[i]->visit(renderer, mine);
    }
    // The same index runs through both loops, so with children at z -1, 0 and 2 the first is drawn
    // beneath this node's own content and the other two above it.
    draw(renderer, mine.transform, opacity, color);
    for (; i < children_.size(); ++i) {
        if (children_[i]->visible_) children_[i]->visit(renderer, mine);
    }
}

// A plain node has no content of its own and serves to group and move its children.
void Node::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                const Color3B& color) {
    (void)renderer;
    (void)world;
    (void)opacity;
    (void)color;
}

}  // namespace eng
