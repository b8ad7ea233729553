// The busy round's scene stepped by the physics library alone: the anchor the round is held to.
#pragma once

#include <chipmunk/chipmunk.h>

#include <vector>

namespace eng {
class PhysicsWorld;
}

/// A copy of every body the round's world holds now (walls, blocks, balls in flight: same
/// places and speeds), stepped as the round steps it (the same sub-steps, the contact rules of
/// the round's masks and groups, items let through, balls taken out where the round lands
/// them), by the library with nothing of ours in between.
class BareRound {
public:
    /// Which of the library's two indexes finds the pairs.
    enum class Index {
        HASH,  ///< its spatial hash, with the round's cell and table size
        TREE,  ///< its default bounding-box tree
    };
    /// What the library does with two balls that meet.
    enum class BallMeetings {
        REPORTED,  ///< found and reported (then refused), as a literal port would
        FILTERED,  ///< dropped by the library's shape filter (the balls share one group)
    };

    /// A copy of `world` as it is now. The round's items (blocks that are no brick) are let
    /// through; a ball meeting a wall at or below `landingY` lands (leaves).
    BareRound(eng::PhysicsWorld& world, Index index, BallMeetings meetings, float landingY);
    ~BareRound();
    BareRound(const BareRound&) = delete;
    BareRound& operator=(const BareRound&) = delete;

    /// One frame: the round's sub-steps.
    void frame();

    /// Contacts begun that the round would hear (every meeting but two balls').
    long contacts() const { return contacts_; }
    /// Meetings of two balls reported (REPORTED only).
    long ballMeetings() const { return ballMeetings_; }

private:
    struct Tags {
        int category, collision, contactTest, group;
        bool wall;
        bool passesThrough;
    };
    static cpBool begin(cpArbiter* arbiter, cpSpace* space, cpDataPointer data);
    static void land(cpSpace* space, void* body, void*);

    float landingY_;
    cpSpace* space_;
    std::vector<Tags> tags_;
    long contacts_ = 0;
    long ballMeetings_ = 0;
};
