// The player's figure beside the launch point: a skeletal animation with three poses, no body.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

namespace eng {
class Armature;
}

class GameContext;

class ObjHero : public eng::Sprite {
public:
    explicit ObjHero(GameContext& context) : context_(context) {}

    /// The launch point is this far right of the hero.
    static constexpr float TO_LAUNCH = 50.0f;
    /// Where the hero's x is taken from while a round has no hero.
    static constexpr float START_X = 220.0f;
    static constexpr int POSE_STAND = 0;
    static constexpr int POSE_RUN = 1;
    static constexpr int POSE_HANDS = 2;

    static ObjHero* create(GameContext& context);
    bool init() override;
    void update(float dt) override;

    int getState() const { return state_; }
    /// Plays the pose's movement (0 stand, 1 run, 2 hands; others play nothing), stores the
    /// state and refreshes the two decoration bones.
    void setState(int s);
    void enterStand();
    void enterRun();
    void enterHands();

    /// Shows or hides the headset bone as `headsetShown_` says, when the animation has it.
    void refreshHeadsetBone();
    /// Always hides the "Layer6" bone, when the animation has it.
    void hideLayer6Bone();
    void setHeadsetShown(bool show);
    bool isHeadsetShown() const { return headsetShown_; }

    /// Walks to `position` in 0.1 s, leaving the hero's other actions alone. The figure is
    /// drawn shifted inside the field where the place would put part of it outside.
    void setPositionXY(const eng::Vec2& position);

    eng::Armature* getArmature() const { return armature_; }

private:
    GameContext& context_;
    void setBoneShown(const char* boneName, bool shown);
    /// How far the figure is drawn from the hero's place `x` to stand wholly inside the field.
    float insideOffset(float x) const;

    int state_ = 0;
    bool headsetShown_ = false;
    eng::Armature* armature_ = nullptr;
};
