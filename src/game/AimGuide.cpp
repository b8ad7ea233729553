// The aim guide.
#include "game/AimGuide.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "common/GameContext.h"
#include "data/Settings.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjTags.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* DOT_PICTURE = "ball/guideDot.png";
constexpr float DEG_TO_RAD = 0.017453292f;
// The first dot sits clear of the ball; the last one marks the contact, a little larger.
constexpr float FIRST_DOT = 30.0f;
constexpr float DOT_SCALE = 0.8f;
constexpr float END_DOT_SCALE = 1.2f;
// Opacity from the nearest dot to the farthest.
constexpr float NEAR_OPACITY = 230.0f;
constexpr float FAR_OPACITY = 50.0f;
// With a reach of 1400 and a gap of 24 this is 58 + 2 = 60. The longest path takes 57 spaced dots
// and the end dot, so the cap leaves room.
constexpr int MAX_DOTS = static_cast<int>(AimGuide::REACH / AimGuide::DOT_GAP) + 2;

// A shape the flying ball would never meet: another ball, or a brick or item already gone.
bool passedBy(const eng::PhysicsShape* shape) {
    eng::PhysicsBody* body = shape ? shape->getBody() : nullptr;
    // The enabled and mask tests come before the node is looked at, so a body that takes no part
    // in contacts is passed whatever owns it.
    if (!body || !body->isEnabled()) return true;
    if (body->getCategoryBitmask() == 0 || body->getContactTestBitmask() == 0) return true;
    eng::Node* node = body->getNode();
    // A body without a node still stops the guide.
    if (!node) return false;
    if (node->getTag() == TAG_BALL) return true;
    if (auto* block = dynamic_cast<ObjBlock*>(node)) {
        return block->getState() == OBJ_STATE_DIE || block->getState() == OBJ_STATE_COLLECTED;
    }
    return false;
}

}  // namespace

AimGuide::Contact AimGuide::firstContact(const eng::PhysicsWorld& world, const eng::Vec2& from,
                                         const eng::Vec2& direction, float radius) {
    Contact contact;
    eng::Vec2 dir = direction.normalized();
    eng::Vec2 to = from + dir * REACH;
    // Returning true passes the shape and lets the cast go on; returning false ends it with this
    // hit kept. This relies on hits arriving in order from the start.
    world.rayCast(from, to, radius, [&](const eng::PhysicsRayCastInfo& hit) {
        if (passedBy(hit.shape)) return true;
        // Touching at the start and moving away (the floor under the waiting ball).
        if (hit.normal.x * dir.x + hit.normal.y * dir.y >= 0.0f) return true;
        contact.found = true;
        // The fraction is a share of the whole reach: 0.25 puts the centre 350 units from the
        // start.
        contact.centre = from + (to - from) * hit.fraction;
        contact.point = hit.point;
        return false;
    });
    return contact;
}

AimGuide* AimGuide::create(GameContext& context, GameRun* run) {
    auto* guide = new AimGuide(context);
    guide->run_ = run;
    return eng::createWith(guide, guide->init());
}

bool AimGuide::init() {
    if (!eng::Node::init()) return false;
    dots_.reserve(MAX_DOTS);
    scheduleUpdate();
    return true;
}

// A shot sets launchLock, and the arriving row or its loss check clears it. The opacity test
// matters because a drag during the lock leaves the arrow visible but at opacity 0.
bool AimGuide::isAiming() const {
    if (!run_ || run_->isStartGame() || run_->launchLock != 0.0f) return false;
    if (run_->isReviveOfferOpen() || run_->balls.empty()) return false;
    // The arrows are up exactly while a drag aims a shot that may leave.
    const eng::Sprite* arrow = run_->aimArrow;
    return arrow && arrow->isVisible() && arrow->getOpacity() > 0;
}

void AimGuide::update(float) {
    if (!context_.settings().get().aimGuide || !isAiming()) {
        hideDots();
        return;
    }
    eng::Scene* scene = getScene();
    const ObjBall* ball = run_->balls.front().get();
    const eng::PhysicsBody* body = ball ? ball->getBallBody() : nullptr;
    if (!scene || !scene->getPhysicsWorld() || !body || body->getShapes().empty()) {
        hideDots();
        return;
    }
    float radius = body->getShapes().front()->getRadius();
    // onTouchMoved keeps the aim between -170 and -10 and stores its negative here, so the
    // direction points upward: 90 gives (0, 1), straight up.
    float a = run_->launchAngle * DEG_TO_RAD;
    eng::Vec2 direction(std::cos(a), std::sin(a));
    // This position starts the cast and also places the dots, so the ball's layer, the guide and
    // the physics world must share one coordinate space.
    eng::Vec2 from = ball->getPosition();
    contact_ = firstContact(*scene->getPhysicsWorld(), from, direction, radius);
    layDots(from, contact_.found ? contact_.centre : from + direction * REACH);
}

void AimGuide::layDots(const eng::Vec2& from, const eng::Vec2& to) {
    float length = (to - from).length();
    eng::Vec2 dir = (to - from).normalized();
    size_t used = 0;
    // Dots are made on first need and reused in later frames; used never exceeds the list's size,
    // so appending one keeps the index valid.
    auto place = [&](float along, float scale) {
        if (used >= static_cast<size_t>(MAX_DOTS)) return;
        if (used == dots_.size()) {
            eng::Sprite* dot = eng::Sprite::create(DOT_PICTURE);
            if (!dot) return;
            addChild(dot);
            dots_.push_back(dot);
        }
        eng::Sprite* dot = dots_[used++];
        // At half the length t is 0.5 and the opacity 140.
        float t = length > 0.0f ? along / length : 0.0f;
        dot->setPosition(from + dir * along);
        dot->setScale(scale);
        dot->setOpacity(static_cast<uint8_t>(NEAR_OPACITY + (FAR_OPACITY - NEAR_OPACITY) * t));
        dot->setVisible(true);
    };
    // Stopping half a gap short keeps the last spaced dot from crowding the end dot: a length of
    // 110 gives dots at 30, 54 and 78, skips 102, and ends at 110.
    for (float along = FIRST_DOT; along < length - DOT_GAP * 0.5f; along += DOT_GAP) {
        place(along, DOT_SCALE);
    }
    if (length > FIRST_DOT) place(length, END_DOT_SCALE);
    // Dots left over from a longer path are hidden; with a length of 30 or less that is every dot.
    for (size_t i = used; i < dots_.size(); ++i) dots_[i]->setVisible(false);
}

void AimGuide::hideDots() {
    for (eng::Sprite* dot : dots_) dot->setVisible(false);
}

int AimGuide::getShownDots() const {
    return static_cast<int>(std::count_if(dots_.begin(), dots_.end(),
                                          [](const eng::Sprite* d) { return d->isVisible(); }));
}

// The index also reaches dots that are hidden now.
const eng::Sprite* AimGuide::getDot(int index) const {
    return index >= 0 && index < static_cast<int>(dots_.size()) ? dots_[index] : nullptr;
}
