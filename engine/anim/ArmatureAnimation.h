// Plays the movements of one armature: timing, looping, blending and movement events.
#pragma once

#include "engine/anim/AnimationData.h"
#include "engine/anim/FrameData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Armature;

enum class MovementEventType {
    START,         ///< a movement began (reported at the first update after it was played)
    COMPLETE,      ///< a movement that does not loop reached its last frame
    LOOP_COMPLETE  ///< a looping movement wrapped round to its start
};

/// Owned by its armature, which advances it from its scheduled update with the real frame
/// time. Time runs in frames at the animation's fps.
class ArmatureAnimation {
public:
    /// Called from the armature's update; it may play, stop, or remove the armature from its
    /// parent (the armature stays alive until the call returns).
    using MovementEventCallFunc =
        std::function<void(Armature*, MovementEventType, const std::string& movementID)>;

    ArmatureAnimation(Armature* armature, std::shared_ptr<const AnimationData> data);

    /// Starts movement `index` from its first frame. `durationTo`: frames to blend from the
    /// current pose (-1: the movement's own blend). `loop`: -1 the movement's own setting,
    /// 0 play once, above 0 loop. An index out of range logs one line and changes nothing.
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    /// The same by movement name; an unknown name logs one line and changes nothing.
    void play(const std::string& name, int durationTo = -1, int loop = -1);
    /// Holds the current pose; no more time or events until the next play.
    void stop();

    bool isPlaying() const { return playing_; }
    /// True once a movement that does not loop has reached its end.
    bool isComplete() const { return complete_; }
    /// The name of the movement last played, "" before any.
    const std::string& getCurrentMovementID() const { return movementId_; }
    /// The index of the movement last played, -1 before any.
    int getCurrentMovementIndex() const { return movementIndex_; }
    /// Frames played of the current movement (fractional), from 0 to its duration.
    float getCurrentTime() const { return time_; }
    int getMovementCount() const { return data_->getMovementCount(); }
    /// The animation's movements; never null (empty when the armature has none).
    const AnimationData* getAnimationData() const { return data_.get(); }

    void setMovementEventCallFunc(MovementEventCallFunc callback) {
        callback_ = std::move(callback);
    }

    /// Advances by `dt` seconds, poses the bones and reports the movement's events.
    void update(float dt);

private:
    void startMovement(int index, int durationTo, int loop);
    void applyPose();
    /// Reports an event; false when the callback played, stopped or replaced the movement.
    bool report(MovementEventType type);

    Armature* armature_;
    std::shared_ptr<const AnimationData> data_;
    MovementEventCallFunc callback_;

    const MovementData* movement_ = nullptr;
    int movementIndex_ = -1;
    std::string movementId_;
    float time_ = 0.0f;
    bool loop_ = false;
    bool playing_ = false;
    bool complete_ = false;
    bool startPending_ = false;
    unsigned generation_ = 0;  // changes whenever a movement is played or stopped

    std::vector<const MovementBoneData*> tracks_;  // per bone, in the armature's bone order
    std::vector<FrameData> blendFrom_;             // per bone, the pose the blend starts at
    float blendFrames_ = 0.0f;
    float blendElapsed_ = 0.0f;
};

}  // namespace eng
