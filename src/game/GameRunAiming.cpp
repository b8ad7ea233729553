// Aiming by dragging, the arrows, the release, and the stream of extra balls.
#include "engine/anim/Armature.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "data/Statistics.h"
#include "game/GameRun.h"
#include "game/RoundEvents.h"
#include "objects/ObjBall.h"
#include "objects/ObjHero.h"
#include "objects/ObjMath.h"
#include "objects/ObjTags.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float MIN_AIM = -170.0f;
constexpr float MAX_AIM = -10.0f;
constexpr float WALL_STEEP_RIGHT = -40.0f;
constexpr float WALL_STEEP_LEFT = -140.0f;
constexpr float NEAR_RIGHT_WALL = 480.0f;
constexpr float NEAR_LEFT_WALL = 60.0f;
constexpr float DRAG_THRESHOLD = 2.0f;

// The aim in degrees from `from` to `to`, whose squared distance in single precision is
// `squaredLength`. When that square overflows (points at the far edges of the float range) the
// unit vector would come out zero or not a number, so the direction is taken in double
// precision instead. Not a number only when a point is not one: it has no place to aim at.
float aimDegrees(const eng::Vec2& from, const eng::Vec2& to, float squaredLength) {
    if (std::isfinite(squaredLength)) {
        eng::Vec2 n = (to - from).normalized();
        return std::atan2(n.y, -n.x) * RAD_TO_DEG;
    }
    double dx = static_cast<double>(to.x) - from.x;
    double dy = static_cast<double>(to.y) - from.y;
    return static_cast<float>(std::atan2(dy, -dx)) * RAD_TO_DEG;
}
}  // namespace

void GameRun::registerTouch() { listenForTouches(true); }

bool GameRun::onTouchBegan(eng::Touch* touch, eng::Event*) {
    // A second finger is claimed, as before, so nothing below hears it, but it does not aim.
    // The aiming finger counts as lifted once the dispatcher has let it go, even when its end
    // never reached the round (it was paused under a dialog then).
    if (aimingFinger != NO_FINGER && aimingFinger != touch->getId() &&
        eng::Director::getInstance()->getEventDispatcher()->isTouchDown(aimingFinger)) {
        return true;
    }
    aimingFinger = touch->getId();
    touchStart = convertToNodeSpace(touch->getLocation());
    return true;
}

bool GameRun::isAimingFinger(const eng::Touch* touch) const {
    return aimingFinger != NO_FINGER && touch->getId() == aimingFinger;
}

float GameRun::heroX() const { return hero ? hero->getPositionX() : ObjHero::START_X; }

void GameRun::placeArrows() {
    eng::Vec2 at((heroX() - ObjHero::TO_LAUNCH) + 100.0f, ballLineOffset + 100.0f);
    for (eng::Sprite* arrow : {aimArrow, powerArrow}) {
        if (!arrow) continue;
        arrow->setPosition(at);
        arrow->setRotation(aimAngle + 180.0f);
        arrow->setVisible(true);
    }
}

void GameRun::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (!isAimingFinger(touch)) return;
    touchCurrent = convertToNodeSpace(touch->getLocation());
    dragDx = touchCurrent.x - touchStart.x;
    if (hero && hero->getState() != ObjHero::POSE_RUN) hero->setState(ObjHero::POSE_RUN);

    bool aiming =
        touchCurrent.y < touchStart.y && std::abs(touchStart.y - touchCurrent.y) > DRAG_THRESHOLD;
    if (!aiming) {
        if (aimArrow) aimArrow->setVisible(false);
        if (powerArrow) powerArrow->setVisible(false);
        return;
    }

    float dx = touchCurrent.x - touchStart.x;
    float dy = touchCurrent.y - touchStart.y;
    float dx2 = dx * dx;
    float dy2 = dy * dy;
    float len = static_cast<float>(std::sqrt(static_cast<double>(dx2) + static_cast<double>(dy2)));
    float angle = aimDegrees(touchStart, touchCurrent, dx2 + dy2);
    if (std::isnan(angle)) return;  // the arrows stay as they were
    aimAngle = angle;

    float x = heroX();
    if (aimAngle > MAX_AIM) aimAngle = MAX_AIM;
    if (aimAngle < MIN_AIM) aimAngle = MIN_AIM;
    if (x + ObjHero::TO_LAUNCH > NEAR_RIGHT_WALL && aimAngle > WALL_STEEP_RIGHT)
        aimAngle = WALL_STEEP_RIGHT;
    if (x + ObjHero::TO_LAUNCH < NEAR_LEFT_WALL && aimAngle < WALL_STEEP_LEFT)
        aimAngle = WALL_STEEP_LEFT;

    placeArrows();
    if (powerArrow) powerArrow->setScale(std::min(len, 600.0f) / 200.0f * 0.32f);
    if (aimArrow) aimArrow->setScale(std::min(len, 200.0f) / 200.0f * 0.5f);
    launchAngle = -aimAngle;
    if (launchLock != 0.0f) {
        if (aimArrow) aimArrow->setOpacity(0);
        if (powerArrow) powerArrow->setOpacity(0);
    }
}

void GameRun::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (!isAimingFinger(touch)) return;
    aimingFinger = NO_FINGER;
    eng::Vec2 location = convertToNodeSpace(touch->getLocation());
    dragDx = location.x - touchStart.x;

    if (events_) events_->touchEnded();

    if (launchLock != 0.0f) {
        dragDx = 0;
        return;
    }

    bool shoots = std::abs(dragDx) > DRAG_THRESHOLD && touchStart.y - location.y > 0;
    if (shoots && isReviveOfferOpen()) {
        dragDx = 0;
        if (aimArrow) aimArrow->setVisible(false);
        if (powerArrow) powerArrow->setVisible(false);
        return;
    }
    if (shoots && !startGame_) {
        startGame_ = true;
        firstReturn = true;
        returnedNum = 0;
        // The list holds the one ball waiting at the launch point.
        std::vector<eng::RefPtr<ObjBall>> waiting = balls;
        for (auto& ball : waiting) {
            waitBallNum = std::max(waitBallNum - 1, 0);
            launchLock = 1.0f;
            dragDx = 0;
            if (hintAnimation) hintAnimation->setVisible(false);
            shotAngle = launchAngle;
            shotOrigin = ball->getPosition();
            ball->isStartGame(true, launchAngle);
            context_.statistics().ballFired();
        }
    }
    if (aimArrow) aimArrow->setVisible(false);
    if (powerArrow) powerArrow->setVisible(false);
    if (hero) hero->setState(ObjHero::POSE_HANDS);
}

void GameRun::onTouchCancelled(eng::Touch* touch, eng::Event*) {
    // The platform took the finger away (a system gesture, the app leaving): the aim is
    // dropped without a shot, and the next finger down aims.
    if (!isAimingFinger(touch)) return;
    aimingFinger = NO_FINGER;
    if (aimArrow) aimArrow->setVisible(false);
    if (powerArrow) powerArrow->setVisible(false);
}

void GameRun::streamExtraBalls(int count, bool arm) {
    if (arm) {
        // Arming only arms: the count starts on the first frame of flight, so the k-th extra
        // ball leaves on flight frame 6k.
        streamFrames = count * STREAM_GAP_FRAMES;
        streamCountdown_ = STREAM_GAP_FRAMES;
        return;
    }
    if (streamFrames <= 0) return;
    if (streamCountdown_-- == 1) {
        ObjBall* ball = addBall(eng::Vec2(streamX, ballLineOffset + 100.0f));
        waitBallNum -= 1;
        if (ball) {
            ball->isStartGame(true, shotAngle);
            context_.statistics().ballFired();
        }
        streamCountdown_ = STREAM_GAP_FRAMES;
    }
    streamFrames -= 1;
}
