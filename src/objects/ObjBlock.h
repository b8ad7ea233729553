// One cell of the block field: a numbered brick (square or triangle) or a round special item.
#pragma once

#include "engine/scene/Sprite.h"

#include <limits>
#include <string>

namespace eng {
class Armature;
class LabelAtlas;
enum class MovementEventType;
}  // namespace eng
struct BlockKind;

/// The grid pitch of the block field, in points.
constexpr int BLOCK_CELL = 77;

class GameContext;

class ObjBlock : public eng::Sprite {
public:
    explicit ObjBlock(GameContext& context) : context_(context) {}

    // Names for the rows of the kinds' table (objects/BlockKinds.json) that code and tests name
    // one by one; what a kind is and does is read from the table.
    static constexpr int KIND_SQUARE = 0;
    static constexpr int KIND_LAST_BRICK = 4;
    static constexpr int KIND_PLUS_ONE = 5;
    static constexpr int KIND_ROW_BEAM = 6;
    static constexpr int KIND_COLUMN_BEAM = 7;
    static constexpr int KIND_REDIRECT = 8;
    static constexpr int KIND_COIN = 9;

    /// An item kind of the table stays as given; any other kind draws a brick shape (70 %
    /// the square, else one of the triangles).
    static ObjBlock* create(GameContext& context, int kind);
    /// A block of a round kept across runs, as it was saved, with no random draw: `kind` 0 to
    /// 9, its hits left and at creation, `keptState` idle or collected. A collected one had left
    /// the field: it keeps its state and place, with no pictures, body or updates, and is not to be
    /// added to the field. Null for values no block can have.
    static ObjBlock* createKept(GameContext& context, int kind, int hitNum, int startHitNum,
                                int keptState);
    using eng::Sprite::init;  // the sprite's own set-up stays reachable beside this one
    virtual bool init(int kind);
    void update(float dt) override;

    virtual int getClassId() const { return classId_; }
    virtual void setClassId(int id) { classId_ = id; }
    int getState() const { return state_; }
    void setState(int s);
    void enterIdle();
    void enterDeath();
    void enterCollected();
    void setPhysicsShape();

    /// Shows the "-2" badge for 0.1 s.
    void showMinusTwo();
    void hideBadge(float dt);
    /// Picks the look after a hit that left the brick alive: a stronger colour while many hits
    /// remain, the idle look for the last few.
    void showDamageColor();
    /// Movement events of the block animation: a finished death or collect removes the block.
    void onMovementEvent(eng::Armature* from, eng::MovementEventType type,
                         const std::string& movement);

    bool isBrick() const;
    /// The table's row for this block's kind; null for a kind the table does not have.
    const BlockKind* getKind() const;
    static int getContentWidth() { return BLOCK_CELL; }
    static int getContentHeight() { return BLOCK_CELL; }

    int hitNum = 0;
    int startHitNum = 0;
    bool isUsed = false;

    /// The colour-blind look (patterned damage bands, an own shape per item) or the default
    /// one; `update` follows the player's setting. A block that is not idle keeps its look.
    void setMarkedLook(bool on);
    bool isMarkedLook() const { return marked_; }
    /// The block movement playing now (idle, death, collect or a damage step), -1 before any.
    int getMovementIndex() const;

    eng::Armature* getArmature() const { return armature_; }
    eng::LabelAtlas* getNumberLabel() const { return numberLabel_; }
    eng::Sprite* getBadge() const { return badge_; }

private:
    GameContext& context_;
    // The set-up after the draws: `kind` is final, the hit count is drawn unless `keptHits`
    // gives it (hits left, hits at creation).
    bool setUp(int kind, const int* keptHits);
    void playMovement(const std::string& name);
    void dropLook();
    void attachArmature(eng::Armature* a, int z);

    int classId_ = 0;
    int state_ = 0;
    std::string movementName_;  // the movement last played (none yet)
    bool marked_ = false;
    eng::Armature* armature_ = nullptr;
    eng::LabelAtlas* numberLabel_ = nullptr;
    // The hit count the number label was last written for (none yet).
    int writtenHitNum_ = std::numeric_limits<int>::min();
    eng::Sprite* badge_ = nullptr;
};
