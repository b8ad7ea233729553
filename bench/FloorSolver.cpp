// A solver made for the busy round's scene alone: the floor of what a frame of it can cost.
#include "FloorSolver.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

#include "app/GameScene.h"
#include "objects/ObjBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double PI = 3.14159265358979323846;
// A static circle (an item's) as a polygon of this many sides: items are only passed through.
constexpr int CIRCLE_SIDES = 16;
// How far a ball may sink into a brick, in points, before the bench calls the solver wrong:
// a ball pushed out of one brick may be pushed a little into its neighbour.
constexpr float SINK_TOLERANCE = 2.0f;

}  // namespace

// Flattens the world into what step reads: parallel arrays for the balls, wall segments, and
// convex polygons with outward normals, then a grid that tells which polygons a ball in a given
// cell may touch. Only circles of dynamic bodies become balls. One radius_ serves them all, so the
// balls must be of one size.
FloorSolver::FloorSolver(eng::PhysicsWorld& world, float landingY) : landingY_(landingY) {
    // The bounds start inside out so that the first wall sets them. Only walls widen them; blocks
    // do not.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (const auto& source : world.getAllBodies()) {
        eng::PhysicsBody* body = source.get();
        if (!body->isEnabled() || !body->getNode()) continue;
        eng::Node* node = body->getNode();
        eng::Node* parent = node->getParent();
        const eng::Vec2 p =
            parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
        float degrees = 0;
        for (eng::Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
        const double angle = -degrees * PI / 180.0;
        const float c = static_cast<float>(std::cos(angle));
        const float s = static_cast<float>(std::sin(angle));
        // Turns a point by the node's angle, then moves it to the node's place. A node rotated by
        // 90 degrees has c = 0 and s = -1, so local (1, 0) lands one point below the node.
        auto toWorld = [&](const eng::Vec2& local, float& wx, float& wy) {
            wx = p.x + c * local.x - s * local.y;
            wy = p.y + s * local.x + c * local.y;
        };
        const auto* block = dynamic_cast<const ObjBlock*>(node);
        const bool passesThrough = block && !block->isBrick();
        for (eng::PhysicsShape* shape : body->getShapes()) {
            if (body->isDynamic()) {
                if (shape->getType() != eng::PhysicsShape::Type::CIRCLE) continue;
                float wx, wy;
                toWorld(shape->getOffset(), wx, wy);
                radius_ = shape->getRadius();
                x_.push_back(wx);
                y_.push_back(wy);
                vx_.push_back(body->getVelocity().x);
                vy_.push_back(body->getVelocity().y);
                // -1 stands for being inside no item, as polygon indices start at 0.
                insideItem_.push_back(-1);
                continue;
            }
            const auto points = shape->getPoints();
            if (shape->getType() == eng::PhysicsShape::Type::EDGE_SEGMENT) {
                Segment wall;
                toWorld(points[0], wall.ax, wall.ay);
                toWorld(points[1], wall.bx, wall.by);
                wall.radius = shape->getRadius();
                walls_.push_back(wall);
                minX = std::min({minX, wall.ax, wall.bx});
                maxX = std::max({maxX, wall.ax, wall.bx});
                minY = std::min({minY, wall.ay, wall.by});
                maxY = std::max({maxY, wall.ay, wall.by});
                continue;
            }
            Polygon polygon;
            polygon.passesThrough = passesThrough;
            if (shape->getType() == eng::PhysicsShape::Type::CIRCLE) {
                float cx, cy;
                toWorld(shape->getOffset(), cx, cy);
                for (int i = 0; i < CIRCLE_SIDES; ++i) {
                    // The angle grows, so the corners already run counterclockwise. They lie on
                    // the circle, which makes the polygon slightly smaller than it.
                    const double a = 2 * PI * i / CIRCLE_SIDES;
                    polygon.x.push_back(cx + shape->getRadius() * static_cast<float>(std::cos(a)));
                    polygon.y.push_back(cy + shape->getRadius() * static_cast<float>(std::sin(a)));
                }
            } else {
                for (const eng::Vec2& corner : points) {
                    float wx, wy;
                    toWorld(corner, wx, wy);
                    polygon.x.push_back(wx);
                    polygon.y.push_back(wy);
                }
            }
            const size_t n = polygon.x.size();
            if (n < 3) continue;
            // Twice the signed area, positive when the corners run counterclockwise: (0,0), (1,0),
            // (1,1) gives 1.
            float area = 0;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n;
                area += polygon.x[i] * polygon.y[j] - polygon.x[j] * polygon.y[i];
            }
            // The normals below point outward only for counterclockwise corners. Both lists are
            // reversed alike so that each x keeps its y.
            if (area < 0) {
                std::reverse(polygon.x.begin(), polygon.x.end());
                std::reverse(polygon.y.begin(), polygon.y.end());
            }
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n;
                const float ex = polygon.x[j] - polygon.x[i];
                const float ey = polygon.y[j] - polygon.y[i];
                const float length = std::sqrt(ex * ex + ey * ey);
                // The edge turned a quarter clockwise and scaled to length one: an edge going
                // right, (1, 0), gets the normal (0, -1), away from a shape lying above it.
                polygon.nx.push_back(ey / length);
                polygon.ny.push_back(-ex / length);
            }
            shapes_.push_back(std::move(polygon));
        }
    }
    if (walls_.empty()) return;
    gridX_ = minX;
    gridY_ = minY;
    // Rounded up so the cells cover the whole width: 100 points with cells of 30 would take 4
    // columns.
    columns_ = std::max(1, static_cast<int>(std::ceil((maxX - minX) / cell_)));
    rows_ = std::max(1, static_cast<int>(std::ceil((maxY - minY) / cell_)));
    std::vector<std::vector<int>> cells(static_cast<size_t>(columns_ * rows_));
    for (size_t k = 0; k < shapes_.size(); ++k) {
        const Polygon& shape = shapes_[k];
        // Grown by the ball's radius, so a polygon is listed in every cell from which a ball's
        // centre can reach it, and step needs to look in one cell only. This is why the grid waits
        // until all the balls are read.
        const float left = *std::min_element(shape.x.begin(), shape.x.end()) - radius_;
        const float right = *std::max_element(shape.x.begin(), shape.x.end()) + radius_;
        const float bottom = *std::min_element(shape.y.begin(), shape.y.end()) - radius_;
        const float top = *std::max_element(shape.y.begin(), shape.y.end()) + radius_;
        // Clamped as step clamps a ball's cell, so a shape reaching past the bounds is still found
        // in the border cells.
        const int c0 = std::clamp(static_cast<int>((left - gridX_) / cell_), 0, columns_ - 1);
        const int c1 = std::clamp(static_cast<int>((right - gridX_) / cell_), 0, columns_ - 1);
        const int r0 = std::clamp(static_cast<int>((bottom - gridY_) / cell_), 0, rows_ - 1);
        const int r1 = std::clamp(static_cast<int>((top - gridY_) / cell_), 0, rows_ - 1);
        for (int r = r0; r <= r1; ++r) {
            for (int col = c0; col <= c1; ++col) {
                cells[static_cast<size_t>(r * columns_ + col)].push_back(static_cast<int>(k));
            }
        }
    }
    // Packs the lists end to end: cell c owns the entries from cellStart_[c] up to, not including,
    // cellStart_[c + 1]. Lists of 2, 0 and 3 shapes give starts 0, 2, 2, 5, so there is one start
    // more than there are cells.
    cellStart_.push_back(0);
    for (const auto& list : cells) {
        cellShapes_.insert(cellShapes_.end(), list.begin(), list.end());
        cellStart_.push_back(static_cast<int>(cellShapes_.size()));
    }
}

// Returns how deep a ball centred at (px, py) sinks into a convex polygon, or 0 when they do not
// touch. The normal is the direction to push the ball out and means something only when the depth
// is above 0.
float FloorSolver::overlap(const Polygon& shape, float px, float py, float& nx, float& ny) const {
    const size_t n = shape.x.size();
    float best = -1e30f;
    size_t edge = 0;
    for (size_t i = 0; i < n; ++i) {
        const float s = shape.nx[i] * (px - shape.x[i]) + shape.ny[i] * (py - shape.y[i]);
        // Farther than a radius outside one edge's line means clear of the whole shape, so most of
        // the work ends early.
        if (s > radius_) return 0.0f;
        if (s > best) {
            best = s;
            // The edge with the largest signed distance is the one the ball is nearest to leaving
            // through; inside the shape, all distances are negative.
            edge = i;
        }
    }
    if (best > 0.0f) {
        // Outside the edge's line: the nearest point is on the edge or at one of its ends.
        const size_t next = (edge + 1) % n;
        const float ex = shape.x[next] - shape.x[edge];
        const float ey = shape.y[next] - shape.y[edge];
        const float t = (px - shape.x[edge]) * ex + (py - shape.y[edge]) * ey;
        // t is the position along the edge times its squared length, which saves a division; n
        // means no corner. On an edge from (0,0) to (10,0), px = -2 gives t = -20 and the first
        // end, px = 12 gives 120, above 100, and the other end, and px = 5 faces the edge itself.
        const size_t corner = t < 0.0f ? edge : t > ex * ex + ey * ey ? next : n;
        if (corner != n) {
            const float dx = px - shape.x[corner];
            const float dy = py - shape.y[corner];
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Near a corner a ball can be within reach of both edge lines yet miss the shape: with
            // radius 5, 4 points out from each side of a square is 5.66 from its corner. The zero
            // test also avoids dividing by zero.
            if (distance >= radius_ || distance <= 0.0f) return 0.0f;
            nx = dx / distance;
            ny = dy / distance;
            return radius_ - distance;
        }
    }
    nx = shape.nx[edge];
    ny = shape.ny[edge];
    // With the centre inside, best is negative and adds to the depth: radius 5 and best -1 give 6.
    return radius_ - best;
}

// Fills the gap with the last ball, so removal costs the same wherever it happens but the order
// changes. The five arrays must stay equally long, as one index names a ball in all of them.
void FloorSolver::removeBall(size_t i) {
    const size_t last = x_.size() - 1;
    x_[i] = x_[last];
    y_[i] = y_[last];
    vx_[i] = vx_[last];
    vy_[i] = vy_[last];
    insideItem_[i] = insideItem_[last];
    x_.pop_back();
    y_.pop_back();
    vx_.pop_back();
    vy_.pop_back();
    insideItem_.pop_back();
}

// Takes each ball through a whole sub-step on its own: move, walls, then the polygons of its cell.
// Balls do not meet each other and no gravity is applied, so only bounces change a velocity. Work
// is done on local copies, written back at the end.
void FloorSolver::step(float dt) {
    for (size_t i = 0; i < x_.size();) {
        float px = x_[i] + vx_[i] * dt;
        float py = y_[i] + vy_[i] * dt;
        float vx = vx_[i];
        float vy = vy_[i];
        bool landed = false;
        for (const Segment& wall : walls_) {
            const float ex = wall.bx - wall.ax;
            const float ey = wall.by - wall.ay;
            // Finds the nearest point of the segment, clamped to its ends: on a wall from (0,0) to
            // (10,0), px = 12 gives 1.2, held at 1. The wall must have some length, or this
            // divides by zero.
            const float t = std::clamp(
                ((px - wall.ax) * ex + (py - wall.ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            const float qx = wall.ax + ex * t;
            const float qy = wall.ay + ey * t;
            const float dx = px - qx;
            const float dy = py - qy;
            const float reach = radius_ + wall.radius;
            const float d2 = dx * dx + dy * dy;
            // Comparing squares leaves the square root to the few balls that touch.
            if (d2 >= reach * reach) continue;
            const float distance = std::sqrt(d2);
            const float nx = dx / distance;
            const float ny = dy / distance;
            const float along = vx * nx + vy * ny;
            // Only a ball heading into the wall bounces and counts. One already leaving is just
            // pushed clear, so it is not turned back in.
            if (along < 0.0f) {
                ++contacts_;
                if (py <= landingY_) {
                    landed = true;
                    break;
                }
                // Mirrors the velocity about the wall and keeps the speed: (3, -4) against normal
                // (0, 1) has along = -4 and becomes (3, 4).
                vx -= 2.0f * along * nx;
                vy -= 2.0f * along * ny;
            }
            // Puts the ball exactly at touching distance, and the next wall is tested from this
            // corrected place.
            px = qx + nx * reach;
            py = qy + ny * reach;
        }
        if (landed) {
            // Another ball now sits at index i, so the loop goes on without advancing; otherwise
            // that ball would miss this sub-step.
            removeBall(i);
            continue;
        }
        // Chosen after the walls have moved the ball, so the cell matches the place tested against
        // the polygons.
        const int col = std::clamp(static_cast<int>((px - gridX_) / cell_), 0, columns_ - 1);
        const int row = std::clamp(static_cast<int>((py - gridY_) / cell_), 0, rows_ - 1);
        const size_t cell = static_cast<size_t>(row * columns_ + col);
        int inItem = -1;
        for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
            const int index = cellShapes_[static_cast<size_t>(k)];
            const Polygon& shape = shapes_[static_cast<size_t>(index)];
            float nx = 0, ny = 0;
            const float depth = overlap(shape, px, py, nx, ny);
            // Written as a negation so that a depth that is not a number is skipped too.
            if (!(depth > 0.0f)) continue;
            if (shape.passesThrough) {
                // An item counts when the ball enters it, not again at each sub-step spent inside
                // it.
                if (insideItem_[i] != index) ++contacts_;
                inItem = index;
                continue;
            }
            const float along = vx * nx + vy * ny;
            if (along < 0.0f) {
                ++contacts_;
                vx -= 2.0f * along * nx;
                vy -= 2.0f * along * ny;
            }
            // Moves the ball out at once, so the next polygon in the cell sees the new place.
            // Earlier ones are not tested again.
            px += nx * depth;
            py += ny * depth;
        }
        // Back to -1 once the ball has left, so a later return to the same item counts anew.
        insideItem_[i] = inItem;
        x_[i] = px;
        y_[i] = py;
        vx_[i] = vx;
        vy_[i] = vy;
        ++i;
    }
}

// Runs the same sub-steps as BareRound::frame, which keeps the two comparable.
void FloorSolver::frame() {
    for (int i = 0; i < GameScene::PHYSICS_SUB_STEPS; ++i) step(GameScene::PHYSICS_STEP);
}

// Describes the first fault found among the balls still in play, or returns an empty string when
// there is none.
std::string FloorSolver::whatIsWrong() const {
    char line[160];
    // The edges of the grid, which may lie up to a cell beyond the walls because the column and
    // row counts are rounded up.
    const float right = gridX_ + static_cast<float>(columns_) * cell_;
    const float top = gridY_ + static_cast<float>(rows_) * cell_;
    for (size_t i = 0; i < x_.size(); ++i) {
        // Asking for the good case and negating it also catches coordinates that are not numbers,
        // for which every comparison is false.
        if (!(x_[i] >= gridX_ && x_[i] <= right && y_[i] >= gridY_ && y_[i] <= top)) {
            std::snprintf(line, sizeof line,
                          "the floor solver let a ball out of the field, at %g %g",
                          static_cast<double>(x_[i]), static_cast<double>(y_[i]));
            return line;
        }
        // Goes through all the polygons instead of the ball's cell, so a mistake in the grid would
        // show up here as well.
        for (const Polygon& shape : shapes_) {
            if (shape.passesThrough) continue;
            float nx = 0, ny = 0;
            const float depth = overlap(shape, x_[i], y_[i], nx, ny);
            if (depth > SINK_TOLERANCE) {
                std::snprintf(line, sizeof line,
                              "the floor solver left a ball %g points inside a brick, at %g %g",
                              static_cast<double>(depth), static_cast<double>(x_[i]),
                              static_cast<double>(y_[i]));
                return line;
            }
        }
    }
    return "";
}
