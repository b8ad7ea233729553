// The director: the frame loop, the scene stack, the design resolution, and the engine services.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"
#include "engine/scene/NodeServices.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class ActionManager;
class AudioPlayer;
class EventDispatcher;
class KeyValueStore;
class Node;
class Scene;
class Scheduler;

enum class ResolutionPolicy { SHOW_ALL };

/// Made on first use, it installs itself as the scene graph's NodeServices: nodes hand their
/// timers, actions, listeners and bodies to its services, and scenes get their worlds from it.
class Director : private NodeServices {
public:
    /// One per process: every node hands its work to it (NodeServices), and one frame loop runs.
    static Director* getInstance();

    // --- scenes ---------------------------------------------------------------------------
    // Scene changes asked for during a frame take effect together at the end of its tick, in
    // the order they were asked: the stack changes at once, the running scene changes once, to
    // the scene then on top. The one exception is a replace asked while scenes pushed in the
    // same frame gap are still waiting to show: the replace cancels them (they never show) and
    // then takes the place of the scene they would have covered. A push that leaves the stack
    // before it shows, by that replace or by a pop, runs its `onCancelled`, so whoever asked
    // for it can answer its own caller. A scene that leaves the stack without having run is
    // cleaned up as it leaves.

    /// Starts the first scene.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the end of this tick (a transition is a scene too),
    /// cancelling pushes still waiting in this frame gap (see above).
    void replaceScene(Scene* scene);
    /// Puts `scene` over the running one at the end of this tick; the one below is paused until
    /// `scene` is popped. `onCancelled` runs if the push leaves the stack before it ever
    /// shows (a replace cancelling it, or a pop in the same frame gap), inside that call.
    void pushScene(Scene* scene, std::function<void()> onCancelled = nullptr);
    /// Returns to the scene below (at the end of this tick); with one scene left, ends.
    void popScene();
    Scene* getRunningScene() const { return runningScene_; }
    size_t getSceneStackSize() const { return stack_.size(); }
    /// The scene at `index` of the stack (0 at the bottom), or null past its top.
    Scene* getSceneAt(size_t index) const {
        return index < stack_.size() ? stack_[index] : nullptr;
    }
    /// True while a scene change is waiting for the end of the tick.
    bool hasPendingScene() const;
    /// True while a scene pushed in this frame gap waits to show.
    bool hasPendingPush() const { return !pendingPushes_.empty(); }
    /// A node drawn over whatever scene runs, transitions included, in design points: for notices
    /// that must outlive a scene change. Retained, and running (its actions and timers go on)
    /// until it is replaced, set to null or the director is reset. None by default.
    void setOverlay(Node* node);
    Node* getOverlay() const { return overlay_; }

    // --- resolution -----------------------------------------------------------------------
    /// The area the game lays itself out in, scaled uniformly into the frame (letterboxed).
    /// Until one is set (and after a reset) the design area is the frame, a point a pixel: the
    /// engine knows no size of its own; the game sets its design size as it launches.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return designArea(); }
    /// The frame (window) size in pixels; empty until a backend or host sets it.
    void setFrameSize(int width, int height);
    Size getFrameSize() const { return frameSize_; }
    /// With show-all the visible area is the whole design area.
    Size getVisibleSize() const { return designArea(); }
    Vec2 getVisibleOrigin() const { return {}; }
    Size getWinSize() const { return designArea(); }
    /// Where design points land in the frame.
    Viewport getViewport() const;
    /// A frame pixel (y down) to design points (y up), through the letterbox.
    Vec2 convertFrameToDesign(float pixelX, float pixelY) const;

    // --- frame loop -----------------------------------------------------------------------
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    /// Stops (starts) the frame loop: while stopped, ticks do nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// Asks the application's loop to finish.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    /// One frame after input: actions, updates, timers, scene change, pool drain, draw.
    void mainLoop(float dt);
    /// The same frame without the draw: a host that runs several game frames per shown frame
    /// ticks them with this and draws once after the last (drawScene).
    void tickWithoutDraw(float dt);
    /// Draws the running scene into the renderer (also used by tick; public for screenshots).
    void drawScene();
    unsigned getTotalFrames() const { return totalFrames_; }
    /// The frame time of the last tick, in seconds.
    float getDeltaTime() const { return deltaTime_; }

    // --- services -------------------------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    /// The renderer set by the backend; null draws nothing.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    /// The audio player (not owned; the backend's).
    void setAudioPlayer(AudioPlayer* player) { audioPlayer_ = player; }
    AudioPlayer* getAudioPlayer() const { return audioPlayer_; }
    /// The key-value store of saved data (not owned).
    void setKeyValueStore(KeyValueStore* store) { store_ = store; }
    KeyValueStore* getKeyValueStore() const { return store_; }
    void setClearColor(const Color4B& color) { clearColor_ = color; }

    /// Drops every scene, schedule, action and listener and restores the defaults, keeping
    /// the services that were set (tests start each case from here).
    void reset();

private:
    Director();

    // --- NodeServices: what nodes and scenes run on ---------------------------------------
    Size visibleSize() const override { return getVisibleSize(); }
    Renderer* renderer() const override { return renderer_; }
    Viewport frameViewport() const override { return getViewport(); }
    Scene* runningScene() const override { return runningScene_; }
    void scheduleUpdate(Node* target, bool paused) override;
    void unscheduleUpdate(Node* target) override;
    void schedule(const std::function<void(float)>& callback, Node* target, float interval,
                  unsigned repeat, float delay, bool paused, const std::string& key) override;
    void unschedule(const std::string& key, Node* target) override;
    bool isScheduled(const std::string& key, const Node* target) const override;
    void unscheduleAll(Node* target) override;
    bool isPaused(const Node* target) const override;
    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeActionByTag(int tag, Node* target) override;
    void removeAllActions(Node* target) override;
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t numberOfRunningActions(const Node* target) const override;
    void pause(Node* target) override;
    void resume(Node* target) override;
    void removeListeners(Node* target) override;
    PhysicsWorld* createPhysicsWorld(Scene* scene) override;
    void destroyPhysicsWorld(PhysicsWorld* world) override;
    void attachBody(PhysicsBody* body, Node* node) override;
    void detachBody(PhysicsBody* body) override;
    void addBodyToWorldOf(Scene* scene, PhysicsBody* body) override;
    void removeBodyFromWorldOf(Scene* scene, PhysicsBody* body) override;

    /// Makes the scene on top of the stack the running one (end of a tick).
    void setNextScene();
    /// Removes the top of the stack, which never ran or is still waiting.
    void dropTopScene();
    /// The design size set, or else the frame.
    Size designArea() const;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;
    AudioPlayer* audioPlayer_ = nullptr;
    KeyValueStore* store_ = nullptr;

    std::vector<Scene*> stack_;      // retained
    Scene* runningScene_ = nullptr;  // retained
    Node* overlay_ = nullptr;        // retained
    // The pushes of this frame gap still on the stack: always its top entries, in push order.
    std::vector<std::function<void()>> pendingPushes_;

    Size designSize_;  // empty: none set
    Size frameSize_;   // empty: none set
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool ended_ = false;
    unsigned totalFrames_ = 0;
    float deltaTime_ = 0.0f;
    Color4B clearColor_{0, 0, 0, 255};
};

}  // namespace eng
