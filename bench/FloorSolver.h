// A solver made for the busy round's scene alone, with no physics library: the floor of what a
// frame of it can cost.
#pragma once

#include <string>
#include <vector>

namespace eng {
class PhysicsWorld;
}

/// The round's field as a purpose-built solver sees it: balls (circles of one radius, kept
/// speeds), the walls (segments with a thickness), the bricks (convex polygons that bounce a
/// ball exactly: the nearest point of the polygon gives the normal) and the items (shapes a
/// ball passes through, counted when it enters one). The shapes sit in a grid of cells over the
/// field, each cell listing the shapes a ball centred in it could touch, so a ball looks at a
/// cell or so a sub-step whatever the number of balls. Balls do not meet each other (the round's
/// never do) and land, as the round lands them, when they meet a wall at or below the landing
/// height.
class FloorSolver {
public:
    /// A copy of `world` as it is now: the same field, places and speeds as the round's next
    /// step. Bodies whose node is one of the round's items are let through.
    FloorSolver(eng::PhysicsWorld& world, float landingY);

    /// One frame: the round's sub-steps.
    void frame();

    /// Bounces off walls and bricks and entries into items so far.
    long contacts() const { return contacts_; }
    /// Balls still in flight.
    size_t ballsInFlight() const { return x_.size(); }
    /// Empty when every ball in flight is inside the field and none overlaps a brick by more
    /// than a tolerance; otherwise what is wrong, for the bench's error.
    std::string whatIsWrong() const;

private:
    struct Polygon {
        std::vector<float> x, y;    // corners, counter-clockwise
        std::vector<float> nx, ny;  // outward normal of the edge from corner i to i + 1
        bool passesThrough;
    };
    struct Segment {
        float ax, ay, bx, by, radius;
    };
    /// How far the ball at (px, py) overlaps `shape` (> 0 when it does) and the normal from
    /// the shape to the ball.
    float overlap(const Polygon& shape, float px, float py, float& nx, float& ny) const;
    void step(float dt);
    void removeBall(size_t i);

    float radius_ = 0.0f;
    float landingY_;
    std::vector<Segment> walls_;
    std::vector<Polygon> shapes_;
    // The grid: cells of cell_ points from (gridX_, gridY_), columns_ x rows_, each listing the
    // shapes (their index) within a ball's radius of it.
    float gridX_ = 0.0f, gridY_ = 0.0f, cell_ = 40.0f;
    int columns_ = 0, rows_ = 0;
    std::vector<int> cellStart_;  // columns_ * rows_ + 1 offsets into cellShapes_
    std::vector<int> cellShapes_;
    // Balls, one array per quantity.
    std::vector<float> x_, y_, vx_, vy_;
    std::vector<int> insideItem_;  // the item a ball is passing through, or -1
    long contacts_ = 0;
};
