// The ball.
#include "objects/ObjBall.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"

#include "common/GameContext.h"
#include "common/NodeTool.h"
#include "objects/ObjMath.h"
#include "objects/ObjTags.h"

#include <cmath>

namespace {
// The height every ball picture is drawn at; used when a picture is missing so the body
// keeps its designed size.
constexpr float DESIGN_PICTURE_HEIGHT = 200.0f;
// update() keeps the ball's position within these limits: x from 5 to the visible width less 5, y
// from 45 to 872.
constexpr float FIELD_MARGIN_X = 5.0f;
constexpr float FIELD_TOP = 872.0f;
constexpr float FIELD_BOTTOM = 45.0f;
// Both the limit below which a flight counts as flat and the vertical speed it is then given.
constexpr float FLAT_SPEED_Y = 100.0f;
constexpr float FLAT_SPEED_X = 800.0f;
}  // namespace

std::string ObjBall::imagePath(int ballId) {
    return NodeTool::makeStr("%s%s%d%s", "ball/", ballId <= 9 ? "ball00" : "ball0", ballId, ".png");
}

ObjBall* ObjBall::create(GameContext& context, bool inFlight) {
    auto* ball = new ObjBall(context);
    // Must be set before init(), which builds the body and reads the flag to decide whether to
    // launch.
    ball->bornInFlight_ = inFlight;
    return eng::createWith(ball, ball->init());
}

bool ObjBall::init() {
    if (!eng::Sprite::init()) return false;
    std::string picture = imagePath(context_.run().currentBallId);
    ballSprite_ = eng::Sprite::create(picture);
    eng::Size size(DESIGN_PICTURE_HEIGHT, DESIGN_PICTURE_HEIGHT);
    // A 13 pixel picture gives (6.5 - 90) * 0.12 + 10 = -0.02 and is refused; 14 pixels give 0.04
    // and pass.
    if (ballSprite_ && !(bodyRadius(ballSprite_->getContentSize().height) > 0.0f)) {
        eng::log(
            "ball: picture '%s' is %g pixels tall, too small for a body; flying unseen at "
            "the designed size",
            picture.c_str(), static_cast<double>(ballSprite_->getContentSize().height));
        ballSprite_ = nullptr;  // never added, so the pool lets it go
    } else if (!ballSprite_) {
        eng::log("ball: no picture for ball %d, flying unseen", context_.run().currentBallId);
    }
    if (ballSprite_) {
        size = ballSprite_->getContentSize();
        ballSprite_->setPosition(size.width / 2, size.height / 2);
        addChild(ballSprite_);
    }
    // Has to come before setPhysicsShape(), which takes the body's radius from this height.
    setContentSize(size);
    setScale(BALL_SCALE);
    setState(OBJ_STATE_IDLE);
    setPhysicsShape();
    scheduleUpdate();
    return true;
}

float ObjBall::bodyRadius(float pictureHeight) { return sizeOffset(pictureHeight) + 10.0f; }

// Zero at 180 pixels, negative below. The designed 200 pixels give (100 - 90) * 0.12 = 1.2, hence
// a body radius of 11.2.
float ObjBall::sizeOffset(float pictureHeight) { return (pictureHeight * 0.5f - 90.0f) * 0.12f; }

// The die state takes the ball out of its parent, which may release the last reference. That call
// stays last here, and callers must not touch the ball afterwards unless they hold it themselves.
void ObjBall::setState(int s) {
    state_ = s;
    if (s == OBJ_STATE_IDLE) enterIdle();
    if (s == OBJ_STATE_DIE) enterDeath();
}

void ObjBall::enterDeath() { removeFromParentAndCleanup(true); }

void ObjBall::setPhysicsShape() {
    float radius = bodyRadius(getContentSize().height);
    // A size set from outside may be too small for a body too; the ball keeps its designed one.
    if (!(radius > 0.0f)) radius = bodyRadius(DESIGN_PICTURE_HEIGHT);
    ballBody_ = eng::PhysicsBody::createCircle(radius);
    if (!ballBody_) return;
    // Full restitution and no friction let a bounce turn the ball without slowing it.
    for (eng::PhysicsShape* shape : ballBody_->getShapes()) {
        shape->setDensity(1.0f);
        shape->setRestitution(1.0f);
        shape->setFriction(0.0f);
    }
    ballBody_->setDynamic(true);
    ballBody_->setGravityEnable(false);
    // Needs ballBody_ to be assigned already, since isStartGame() returns at once without a body.
    if (bornInFlight_) isStartGame(true, 45.0f);
    setPhysicsBody(ballBody_);
}

void ObjBall::isStartGame(bool start, float angle) {
    if (!ballBody_) return;
    if (start) {
        // At 45 degrees both parts come to about 707, which together make the launch speed of
        // 1000.
        float a = angle * DEG_TO_RAD;
        ballBody_->setVelocity(
            eng::Vec2(static_cast<float>(std::cos(static_cast<double>(a)) * LAUNCH_SPEED),
                      static_cast<float>(std::sin(static_cast<double>(a)) * LAUNCH_SPEED)));
        ballBody_->setKeptSpeed(LAUNCH_SPEED);
        ballBody_->setGroup(-1);
        ballBody_->setCategoryBitmask(1);
        ballBody_->setCollisionBitmask(1);
        ballBody_->setContactTestBitmask(1);
    } else {
        ballBody_->setVelocity(eng::Vec2(0, 0));
        // The kept speed is cleared along with the velocity, so that no old flight speed is still
        // held for a parked ball.
        ballBody_->setKeptSpeed(0.0f);
        ballBody_->setGroup(-1);
        // Masks of 0 share no bit with another body's; a launch sets them back to 1.
        ballBody_->setCategoryBitmask(0);
        ballBody_->setCollisionBitmask(0);
        ballBody_->setContactTestBitmask(0);
    }
}

void ObjBall::setBallVelocity(const eng::Vec2& velocity) {
    if (!ballBody_) return;
    ballBody_->setVelocity(velocity);
    // Bounces never add energy: this speed is held until the next change (0 stops holding).
    ballBody_->setKeptSpeed(velocity.length());
}

// A vertical speed strictly between -100 and 100 is replaced and the direction on both axes kept:
// (990, 50) becomes (800, 100), about 7 degrees. The held speed is then about 806 instead of 1000.
// A ball at rest also counts as flat and would be sent off to the right, so call this only for a
// flying ball.
void ObjBall::changeBallVelocity() {
    if (!ballBody_) return;
    eng::Vec2 v = ballBody_->getVelocity();
    float x = v.x >= 0 ? FLAT_SPEED_X : -FLAT_SPEED_X;
    if (v.y >= 0 && v.y < FLAT_SPEED_Y) {
        setBallVelocity(eng::Vec2(x, FLAT_SPEED_Y));
    } else if (v.y > -FLAT_SPEED_Y && v.y < 0) {
        setBallVelocity(eng::Vec2(x, -FLAT_SPEED_Y));
    }
}

// Only the position is pulled back; the velocity stays as it was. A ball within the limits is not
// written to.
void ObjBall::update(float) {
    float width = eng::Director::getInstance()->getVisibleSize().width;
    eng::Vec2 p = getPosition();
    eng::Vec2 q = p;
    if (q.x > width - FIELD_MARGIN_X) q.x = width - FIELD_MARGIN_X;
    if (q.x < FIELD_MARGIN_X) q.x = FIELD_MARGIN_X;
    if (q.y > FIELD_TOP) q.y = FIELD_TOP;
    if (q.y < FIELD_BOTTOM) q.y = FIELD_BOTTOM;
    if (q != p) setPosition(q);
}
