// The aim guide: dots along the first ball's path up to where it first meets something.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class PhysicsWorld;
class Sprite;
}  // namespace eng

class GameRun;

class GameContext;

class AimGuide : public eng::Node {
public:
    explicit AimGuide(GameContext& context) : context_(context) {}

    /// Where a ball sent from `from` along `direction` first meets something in `world`: the
    /// ball's centre at that moment. The ball is a circle of `radius` swept through the real
    /// world, so it meets bricks, items and walls as the flying ball does; other balls, shapes
    /// that take no part in contacts and surfaces it starts on and moves away from are passed.
    struct Contact {
        bool found = false;
        eng::Vec2 centre;  ///< the ball's centre when it first touches
        eng::Vec2 point;   ///< the touching point on the shape met
    };
    static Contact firstContact(const eng::PhysicsWorld& world, const eng::Vec2& from,
                                const eng::Vec2& direction, float radius);

    /// How far apart the dots are, and how far the guide looks.
    static constexpr float DOT_GAP = 24.0f;
    static constexpr float REACH = 1400.0f;

    /// A guide for `run`'s first ball (the round's game layer, not retained: both are the
    /// round scene's children).
    static AimGuide* create(GameContext& context, GameRun* run);
    bool init() override;
    /// Shows the dots while the player aims with the guide switched on; hidden while a row
    /// arrives, a shot flies or the revive offer is open.
    void update(float dt) override;

    /// The dots shown now, nearest first (tests).
    int getShownDots() const;
    const eng::Sprite* getDot(int index) const;
    /// The last contact drawn to (tests).
    const Contact& getContact() const { return contact_; }

private:
    GameContext& context_;
    bool isAiming() const;
    void hideDots();
    void layDots(const eng::Vec2& from, const eng::Vec2& to);

    GameRun* run_ = nullptr;
    std::vector<eng::Sprite*> dots_;  // children
    Contact contact_;
};
