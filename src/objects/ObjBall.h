// One ball of the round: a small picture on a circular body that flies at a fixed speed.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

#include <string>

namespace eng {
class PhysicsBody;
}

class GameContext;

class ObjBall : public eng::Sprite {
public:
    explicit ObjBall(GameContext& context) : context_(context) {}

    /// A new ball; one made while a shot is in flight (`inFlight`) leaves at 45 degrees at once.
    static ObjBall* create(GameContext& context, bool inFlight = false);
    bool init() override;
    void update(float dt) override;

    virtual int getClassId() const { return classId_; }
    virtual void setClassId(int id) { classId_ = id; }
    int getState() const { return state_; }
    void setState(int s);
    void enterIdle() {}
    void enterDeath();

    /// Builds the circle body; a ball made in flight leaves at 45 degrees.
    void setPhysicsShape();
    /// Launches (flag set: `angle` degrees at LAUNCH_SPEED) or parks (flag clear) the ball.
    void isStartGame(bool start, float angle);
    void setBallVelocity(const eng::Vec2& velocity);
    /// Straightens a trajectory that has become too flat to come down in reasonable time.
    void changeBallVelocity();

    /// The ball has come down (or was called back) in this shot: it flies no more.
    bool hasLanded() const { return landed; }
    void setLanded() { landed = true; }

    eng::Sprite* getBallSprite() const { return ballSprite_; }
    eng::PhysicsBody* getBallBody() const { return ballBody_; }
    /// The body's radius for a picture `pictureHeight` pixels tall; 0 or less for pictures of 13
    /// pixels or less, which are refused.
    static float bodyRadius(float pictureHeight);
    /// How much a ball of a picture `pictureHeight` pixels tall is larger than the smallest
    /// designed one (radius 10): the launch line and the landing line are raised by it.
    static float sizeOffset(float pictureHeight);
    /// "ball/ball007.png" for id 7, "ball/ball012.png" for id 12.
    static std::string imagePath(int ballId);

    static constexpr float LAUNCH_SPEED = 1000.0f;
    static constexpr float BALL_SCALE = 0.12f;

private:
    GameContext& context_;
    int classId_ = 0;
    bool bornInFlight_ = false;
    bool landed = false;
    int state_ = 0;
    eng::Sprite* ballSprite_ = nullptr;
    eng::PhysicsBody* ballBody_ = nullptr;
};
