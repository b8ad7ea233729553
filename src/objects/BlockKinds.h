// The kinds of the block field, read from the one table the asset generator draws them from.
#pragma once

#include "engine/base/Types.h"

#include <memory>
#include <string>
#include <vector>

/// A brick takes hits and breaks; an item is passed through and acts.
enum class BlockRole { BRICK, ITEM };
/// The body a kind gets in the physics world.
enum class BlockShape { BOX, TRIANGLE, CIRCLE };
/// What an item does when a ball meets it; bricks have none.
enum class BlockEffect { NONE, EXTRA_BALL, ROW_BEAM, COLUMN_BEAM, REDIRECT, COIN };

/// One row of the table. Points are y-up, relative to the cell's centre.
struct BlockKind {
    int id = 0;
    std::string name;
    BlockRole role = BlockRole::BRICK;
    BlockShape shape = BlockShape::BOX;
    std::vector<eng::Vec2> corners;  ///< the triangle's solid half, clockwise
    eng::Vec2 numberOffset;          ///< where a brick's number stands
    float radius = 0.0f;             ///< an item's body circle
    std::string idleMovement;
    std::string deathMovement;
    std::string collectMovement;               ///< items only
    std::vector<std::string> damageMovements;  ///< bricks only: damage steps 1 to 4
    float botValue = 0.0f;                     ///< what the bot counts for meeting one
    BlockEffect effect = BlockEffect::NONE;
    bool drawnInRow = false;  ///< one of the items a new row may draw for a free pair of cells

    bool isBrick() const { return role == BlockRole::BRICK; }
};

/// The table. Its text is src/objects/BlockKinds.json, built into the game, so the game reads
/// no file for it; the asset generator reads the same file to draw the block animation.
class BlockKinds {
public:
    /// The table built into the game, read once. It never changes, so one for the process is
    /// enough; a broken built-in table is a build fault and stops the game at its first use.
    static const BlockKinds& get();
    /// A table from its text; null, with one log line saying what is wrong, when malformed.
    static std::unique_ptr<BlockKinds> parse(const std::string& text);

    /// Kind `id`, or null for an id the table does not have.
    const BlockKind* find(int id) const;
    bool isItem(int id) const;
    const std::vector<BlockKind>& all() const { return kinds_; }
    /// The box-shaped brick.
    int square() const { return square_; }
    /// The triangle bricks, in table order.
    const std::vector<int>& triangles() const { return triangles_; }
    /// The items a row draws from, in table order.
    const std::vector<int>& rowItems() const { return rowItems_; }

private:
    std::vector<BlockKind> kinds_;
    int square_ = -1;
    std::vector<int> triangles_;
    std::vector<int> rowItems_;
};
