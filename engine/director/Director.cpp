// The director.
#include "engine/director/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Clock.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace eng {

// Runs the game's frames and keeps the scenes they show. Scene calls edit stack_ at once, while
// runningScene_ catches up in setNextScene() near the end of a tick, so the two may differ in
// between; each holds its own reference to a scene. tickWithoutDraw() advances actions, timers and
// physics before that switch, and drawScene() then paints the result. Sizes feed getViewport(),
// which both drawing and input conversion use. The rest forwards node requests to the scheduler,
// action manager, event dispatcher and physics world.
Director* Director::getInstance() {
    // Never destroyed: nodes released at process exit still reach their scheduler.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    // Comes after the three services are built, because the forwarding methods below dereference
    // them unchecked.
    install(this);
}

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene: null scene");
    if (!scene) return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    // Two retains for two owners: this one belongs to stack_ and is released by dropTopScene(),
    // the next belongs to runningScene_ and is released when the scene stops running.
    scene->retain();
    stack_.push_back(scene);
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
}

// With stack [A, B] and A running this is true; once B runs it is false. Pushing the scene that
// already runs leaves nothing pending.
bool Director::hasPendingScene() const { return !stack_.empty() && stack_.back() != runningScene_; }

// The stack must not be empty. This gives up the stack's reference alone, so a running scene that
// is dropped lives on until setNextScene() lets it go.
void Director::dropTopScene() {
    Scene* top = stack_.back();
    stack_.pop_back();
    // The running scene is cleaned up when it stops running; one that never ran may still hold
    // timers and listeners of its own.
    if (top != runningScene_) top->cleanup();
    top->release();
}

void Director::replaceScene(Scene* scene) {
    assert(scene && "replaceScene: null scene");
    if (!scene) return;
    if (!runningScene_ && stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // Taken before anything is dropped, since the stack may hold the last reference to this very
    // scene.
    scene->retain();
    // A push of this frame gap was asked over the scene this replace is meant for: it goes with
    // that scene instead of being overwritten while its asker still waits on it.
    std::vector<std::function<void()>> cancelled;
    // Pending pushes are the top entries, so they come off from the top. With A running and B,
    // then C pushed, the loop drops C and B, and the drop after it removes A, leaving the new
    // scene alone.
    while (!pendingPushes_.empty() && stack_.size() > 1) {
        cancelled.push_back(std::move(pendingPushes_.back()));
        pendingPushes_.pop_back();
        dropTopScene();
    }
    pendingPushes_.clear();
    if (!stack_.empty()) dropTopScene();
    stack_.push_back(scene);
    // In the order the pushes were asked, once the stack is whole again (they may push anew).
    for (auto it = cancelled.rbegin(); it != cancelled.rend(); ++it) {
        // A push made without a callback left an empty function here, and calling one would throw.
        if (*it) (*it)();
    }
}

void Director::pushScene(Scene* scene, std::function<void()> onCancelled) {
    assert(scene && "pushScene: null scene");
    if (!scene) return;
    scene->retain();
    stack_.push_back(scene);
    // Stored even when empty, so that pendingPushes_ keeps one entry for each waiting scene on the
    // stack.
    pendingPushes_.push_back(std::move(onCancelled));
}

// Popping a push that has not shown yet puts the running scene back on top, so the end of the tick
// finds nothing to change.
void Director::popScene() {
    if (stack_.size() <= 1) {
        end();
        return;
    }
    std::function<void()> cancelled;
    if (!pendingPushes_.empty()) {
        cancelled = std::move(pendingPushes_.back());
        pendingPushes_.pop_back();
    }
    dropTopScene();
    // Runs last, from a local, so the callback sees the finished stack and may push or pop again.
    if (cancelled) cancelled();
}

void Director::setNextScene() {
    // From here these pushes count as shown. Clearing comes before onExit() and onEnter(), so a
    // push made inside either stays pending for the next tick.
    pendingPushes_.clear();
    if (!hasPendingScene()) return;
    Scene* next = stack_.back();
    // The reference for runningScene_, taken before old->onExit(), which may itself change the
    // stack.
    next->retain();
    if (runningScene_) {
        Scene* old = runningScene_;
        runningScene_ = nullptr;
        old->onExit();
        // Still on the stack means covered by a push: it waits, paused, for its pop.
        if (std::find(stack_.begin(), stack_.end(), old) == stack_.end()) old->cleanup();
        old->release();
    }
    runningScene_ = next;
    // A scene uncovered by a pop comes through here too, so onEnter() can run more than once in a
    // scene's life.
    next->onEnter();
}

void Director::setOverlay(Node* node) {
    if (node == overlay_) return;
    // Retained before the old overlay is released, in case that one holds the last reference to
    // the new node.
    if (node) node->retain();
    if (overlay_) {
        overlay_->onExit();
        overlay_->cleanup();
        overlay_->release();
    }
    overlay_ = node;
    if (overlay_) overlay_->onEnter();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    (void)policy;  // show-all is the only policy the game uses
    designSize_ = Size(width, height);
}

// Clamped to at least one pixel, so a window of 0 by 0 still gives a positive scale to divide by
// in convertFrameToDesign().
void Director::setFrameSize(int width, int height) {
    frameSize_ =
        Size(static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height)));
}

Size Director::designArea() const {
    bool set = designSize_.width > 0.0f && designSize_.height > 0.0f;
    return set ? designSize_ : frameSize_;
}

Viewport Director::getViewport() const {
    Viewport v;
    Size design = designArea();
    v.designHeight = design.height;
    // Nothing to scale between before both sizes are known: a point a pixel.
    if (design.width <= 0.0f || design.height <= 0.0f || frameSize_.width <= 0.0f ||
        frameSize_.height <= 0.0f) {
        return v;
    }
    // The smaller ratio makes the whole design area fit. A 960x640 design in a 1920x1080 frame
    // gives min(2, 1.6875) = 1.6875, so it is 1620 pixels wide, with offsetX 150 and offsetY 0.
    v.scale = std::min(frameSize_.width / design.width, frameSize_.height / design.height);
    v.offsetX = (frameSize_.width - design.width * v.scale) * 0.5f;
    v.offsetY = (frameSize_.height - design.height * v.scale) * 0.5f;
    return v;
}

// With that same 960x640 example, pixel (150, 0) becomes (0, 640) and pixel (960, 540) becomes
// (480, 320). Pixels in the bars fall outside the design area.
Vec2 Director::convertFrameToDesign(float pixelX, float pixelY) const {
    Viewport v = getViewport();
    return {(pixelX - v.offsetX) / v.scale, v.designHeight - (pixelY - v.offsetY) / v.scale};
}

void Director::mainLoop(float dt) {
    if (!animating_ || ended_) return;
    tickWithoutDraw(dt);
    drawScene();
}

void Director::tickWithoutDraw(float dt) {
    if (!animating_ || ended_) return;
    deltaTime_ = dt;
    advanceSimulatedTime(dt);
    actionManager_->update(dt);
    scheduler_->update(dt);
    if (runningScene_) {
        PhysicsWorld* world = runningScene_->getPhysicsWorld();
        if (world && world->isAutoStep()) world->step(dt);
    }
    // Switched once actions, timers and physics are done, so a scene is not torn down beneath the
    // callback that asked for the change.
    setNextScene();
    // Drained after the switch, so autoreleased objects made in onExit() or onEnter() go this tick
    // unless something retained them.
    AutoreleasePool::getInstance().clear();
    ++totalFrames_;
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->setRenderTarget(0, getViewport());
    renderer_->clear(clearColor_);
    if (runningScene_) runningScene_->visit(*renderer_, DrawState{});
    if (overlay_) overlay_->visit(*renderer_, DrawState{});
    renderer_->present();
}

void Director::reset() {
    pendingPushes_.clear();
    setOverlay(nullptr);
    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_->release();
        runningScene_ = nullptr;
    }
    std::vector<Scene*> stack;
    // Emptied first, so a scene that calls the director during its cleanup cannot disturb this
    // loop.
    stack.swap(stack_);
    for (Scene* scene : stack) {
        scene->cleanup();
        scene->release();
    }
    AutoreleasePool::getInstance().clear();
    // The scenes are gone by now; these calls sweep up whatever was registered outside them.
    eventDispatcher_->removeAllEventListeners();
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    designSize_ = Size();
    frameSize_ = Size();
    animationInterval_ = 1.0 / 60.0;
    animating_ = true;
    ended_ = false;
    totalFrames_ = 0;
    deltaTime_ = 0.0f;
}

// --- NodeServices -------------------------------------------------------------------------

void Director::scheduleUpdate(Node* target, bool paused) {
    scheduler_->scheduleUpdate(target, paused);
}

void Director::unscheduleUpdate(Node* target) { scheduler_->unscheduleUpdate(target); }

void Director::schedule(const std::function<void(float)>& callback, Node* target, float interval,
                        unsigned repeat, float delay, bool paused, const std::string& key) {
    scheduler_->schedule(callback, target, interval, repeat, delay, paused, key);
}

void Director::unschedule(const std::string& key, Node* target) {
    scheduler_->unschedule(key, target);
}

bool Director::isScheduled(const std::string& key, const Node* target) const {
    return scheduler_->isScheduled(key, target);
}

void Director::unscheduleAll(Node* target) { scheduler_->unscheduleAllForTarget(target); }

// Answered by the scheduler alone; pause() and resume() tell the action manager as well. The event
// dispatcher asks this too, so a paused node hears no touches or keys.
bool Director::isPaused(const Node* target) const { return scheduler_->isTargetPaused(target); }

void Director::addAction(Action* action, Node* target, bool paused) {
    actionManager_->addAction(action, target, paused);
}

void Director::removeAction(Action* action) { actionManager_->removeAction(action); }

void Director::removeActionByTag(int tag, Node* target) {
    actionManager_->removeActionByTag(tag, target);
}

void Director::removeAllActions(Node* target) {
    actionManager_->removeAllActionsFromTarget(target);
}

Action* Director::getActionByTag(int tag, const Node* target) const {
    return actionManager_->getActionByTag(tag, target);
}

size_t Director::numberOfRunningActions(const Node* target) const {
    return actionManager_->getNumberOfRunningActionsInTarget(target);
}

void Director::pause(Node* target) {
    scheduler_->pauseTarget(target);
    actionManager_->pauseTarget(target);
}

void Director::resume(Node* target) {
    scheduler_->resumeTarget(target);
    actionManager_->resumeTarget(target);
}

void Director::removeListeners(Node* target) {
    eventDispatcher_->removeEventListenersForTarget(target);
}

PhysicsWorld* Director::createPhysicsWorld(Scene* scene) {
    // The caller owns the world and hands it back through destroyPhysicsWorld().
    return new PhysicsWorld(scene, eventDispatcher_.get());
}

void Director::destroyPhysicsWorld(PhysicsWorld* world) { delete world; }

void Director::attachBody(PhysicsBody* body, Node* node) {
    // Balanced by the release in detachBody().
    body->retain();
    body->setNode(node);
}

void Director::detachBody(PhysicsBody* body) {
    // Leaves its world while the body is still alive, as the release below may destroy it.
    if (PhysicsWorld* world = body->getWorld()) world->removeBody(body);
    body->setNode(nullptr);
    body->release();
}

// Does nothing for a scene without a physics world.
void Director::addBodyToWorldOf(Scene* scene, PhysicsBody* body) {
    if (PhysicsWorld* world = scene->getPhysicsWorld()) world->addBody(body);
}

void Director::removeBodyFromWorldOf(Scene* scene, PhysicsBody* body) {
    if (PhysicsWorld* world = scene->getPhysicsWorld()) world->removeBody(body);
}

}  // namespace eng
