// Movement playback: advancing time, wrapping loops, blending poses and reporting events.
#include "engine/anim/ArmatureAnimation.h"

#include "engine/anim/Armature.h"
#include "engine/anim/Bone.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Playback keeps one current movement and a clock counted in frames. Both play calls resolve an
// index and hand it to startMovement, which looks up one track per bone and poses the bones at
// once; update then moves the clock, poses again and reports loop and completion events only
// afterwards. Starting or stopping raises generation_, and report compares it to tell update that
// a callback has changed the playback, so the rest of that step is dropped. tracks_ and blendFrom_
// are matched to bones by position, so the bone order must not change while a movement plays.
ArmatureAnimation::ArmatureAnimation(Armature* armature, std::shared_ptr<const AnimationData> data)
    : armature_(armature), data_(std::move(data)) {
    if (!data_) data_ = std::make_shared<AnimationData>();
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    if (index < 0 || index >= data_->getMovementCount()) {
        log("anim: '%s' has no movement %d (it has %d)", data_->name.c_str(), index,
            data_->getMovementCount());
        return;
    }
    startMovement(index, durationTo, loop);
}

void ArmatureAnimation::play(const std::string& name, int durationTo, int loop) {
    for (int i = 0; i < data_->getMovementCount(); ++i) {
        if (data_->movementNames[static_cast<size_t>(i)] == name) {
            startMovement(i, durationTo, loop);
            return;
        }
    }
    log("anim: '%s' has no movement '%s'", data_->name.c_str(), name.c_str());
}

void ArmatureAnimation::startMovement(int index, int durationTo, int loop) {
    // Read before movement_ is overwritten, because it decides below whether there is an earlier
    // pose to blend from.
    bool hadMovement = movement_ != nullptr;
    movement_ = data_->getMovementByIndex(index);
    movementIndex_ = index;
    movementId_ = movement_->name;
    time_ = 0.0f;
    loop_ = loop < 0 ? movement_->loop : loop > 0;
    playing_ = true;
    complete_ = false;
    startPending_ = true;
    ++generation_;
    tracks_.clear();
    for (Bone* bone : armature_->getBones()) {
        tracks_.push_back(movement_->getMovementBoneData(bone->getName()));
    }

    // The first movement an armature plays starts at its own pose: there is nothing to blend.
    int blend = durationTo < 0 ? movement_->blend : durationTo;
    blendFrames_ = hadMovement ? static_cast<float>(blend) : 0.0f;
    blendElapsed_ = 0.0f;
    blendFrom_.clear();
    if (blendFrames_ > 0.0f) {
        // The poses must be copied before applyPose() at the end, which overwrites them with the
        // new movement's first frame.
        for (Bone* bone : armature_->getBones()) blendFrom_.push_back(bone->getPose());
    }
    applyPose();
}

void ArmatureAnimation::stop() {
    playing_ = false;
    startPending_ = false;
    ++generation_;
}

bool ArmatureAnimation::report(MovementEventType type) {
    if (!callback_) return true;
    unsigned generation = generation_;
    // A copy, so the callback may replace itself while it runs.
    MovementEventCallFunc callback = callback_;
    std::string id = movementId_;
    callback(armature_, type, id);
    return generation == generation_;
}

void ArmatureAnimation::update(float dt) {
    if (!playing_ || !movement_) return;
    if (startPending_) {
        startPending_ = false;
        if (!report(MovementEventType::START)) return;
    }
    // At 30 fps a dt of 0.05 s is 1.5 frames. A negative, infinite or NaN dt counts as no time, so
    // it cannot spoil time_ for good.
    float frames = std::isfinite(dt) && dt > 0.0f ? dt * data_->fps : 0.0f;
    time_ += frames;
    blendElapsed_ += frames;
    float duration = static_cast<float>(movement_->duration);

    if (!loop_) {
        if (time_ < duration) {
            applyPose();
            return;
        }
        time_ = duration;
        blendFrames_ = 0.0f;  // the last frame is shown as it is, whatever blend was left
        applyPose();
        // Both flags change before the report, so a movement started inside the COMPLETE callback
        // is not marked finished afterwards.
        playing_ = false;
        complete_ = true;
        report(MovementEventType::COMPLETE);
        return;
    }

    int wraps = 0;
    if (duration > 0.0f && time_ >= duration) {
        // With a duration of 20 and time_ at 45, laps is 2, time_ becomes 5 and LOOP_COMPLETE is
        // reported twice. The cap keeps the conversion to int in range after a huge dt.
        float laps = std::floor(time_ / duration);
        time_ -= laps * duration;
        wraps = static_cast<int>(std::min(laps, 1.0e6f));
    } else if (duration <= 0.0f) {
        time_ = 0.0f;  // a looping movement of no length holds its only pose, never wrapping
    }
    applyPose();
    for (int i = 0; i < wraps; ++i) {
        if (!report(MovementEventType::LOOP_COMPLETE)) return;
    }
}

void ArmatureAnimation::applyPose() {
    const std::vector<Bone*>& bones = armature_->getBones();
    // Three frames into a blend of 12 the weight is 0.25, a quarter of the way from the saved pose
    // to the movement's own.
    float weight = blendFrames_ > 0.0f ? std::min(1.0f, blendElapsed_ / blendFrames_) : 1.0f;
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i];
        const MovementBoneData* track = i < tracks_.size() ? tracks_[i] : nullptr;
        FrameData pose;
        if (track) {
            pose = track->frameAt(time_);
        } else {
            pose.display = FrameData::HIDDEN;  // a bone the movement leaves out is not shown
        }
        if (weight < 1.0f && i < blendFrom_.size()) {
            pose = FrameData::lerp(blendFrom_[i], pose, weight);
        }
        bone->applyPose(pose);
    }
}

}  // namespace eng
