// The block field: row generation at the top, the row shift, and the damage-colour trigger.
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Clock.h"

#include "common/GameContext.h"
#include "data/RunState.h"
#include "game/GameRun.h"
#include "objects/BlockKinds.h"
#include "objects/ObjBlock.h"
#include "objects/ObjMath.h"
#include "objects/ObjTags.h"

#include <cstdlib>

namespace {
constexpr float SLIDE_IN_HEIGHT = 480.0f;
constexpr float SLIDE_TIME = 1.0f;
constexpr float ITEM_CHANCE = 40.0f;
constexpr float ITEM_FLOOR_Y = 290.0f;
constexpr float DAMAGE_FADE_TIME = 0.2f;
constexpr int COLUMNS = 7;

bool chance(RoundRandom& random, float percent) { return randomUnit(random) * 100.0f < percent; }

// The item for a free pair of cells: one draw among the items the table lets rows draw.
int drawRowItem(RoundRandom& random) {
    const std::vector<int>& items = BlockKinds::get().rowItems();
    return items[static_cast<size_t>(random.draw() % static_cast<long>(items.size()))];
}

// Empty cells for the level: 4-5 early on, down to 1-5 from level index 30.
int drawEmptyCells(RoundRandom& random, int level) {
    if (level < 10) return 4 + static_cast<int>(random.draw() % 2);
    if (level < 20) return 3 + static_cast<int>(random.draw() % 3);
    if (level < 30) return 2 + static_cast<int>(random.draw() % 4);
    return 1 + static_cast<int>(random.draw() % 5);
}
}  // namespace

eng::Vec2 GameRun::getCellPosition(int row, int column) const {
    float w = static_cast<float>(ObjBlock::getContentWidth());
    float h = static_cast<float>(ObjBlock::getContentHeight());
    return eng::Vec2(static_cast<float>(column) * w + 40.0f,
                     visibleSize.height - static_cast<float>(row) * h - 209.0f - 80.0f);
}

// Null is accepted, so callers can hand over a new block unchecked. The block joins both the layer
// and `blocks`, the list the row shift walks.
void GameRun::placeBlock(ObjBlock* block) {
    if (!block) return;
    addChild(block, 1, TAG_BLOCK);
    blocks.emplace_back(block);
}

ObjBlock* GameRun::createRandomBlock(int row, int column) {
    int a = static_cast<int>(context_.random().draw() % 6);
    if (getCurBlockNullNum() <= 0) a = static_cast<int>(context_.random().draw() % 5);
    if (getCurBlockNum() < 1 || a == 5) return nullptr;
    ObjBlock* block = ObjBlock::create(context_, static_cast<int>(context_.random().draw() % 5));
    if (!block) return nullptr;
    eng::Vec2 cell = getCellPosition(row, column);
    block->setPosition(cell.x, cell.y + SLIDE_IN_HEIGHT);
    // The row's bricks arriving ends the wait for the next shot, unless the loss check of a row
    // shift is still to come: then that check ends it.
    block->runAction(
        eng::Sequence::create({eng::MoveTo::create(SLIDE_TIME, cell), eng::CallFunc::create([this] {
                                   if (!lossCheckPending) launchLock = 0.0f;
                               })}));
    return block;
}

ObjBlock* GameRun::createBlockOfKind(int kind, int row, int column) {
    ObjBlock* block = ObjBlock::create(context_, kind);
    if (!block) return nullptr;
    eng::Vec2 cell = getCellPosition(row, column);
    block->setPosition(cell.x, cell.y + SLIDE_IN_HEIGHT);
    block->runAction(eng::MoveTo::create(SLIDE_TIME, cell));
    return block;
}

void GameRun::generateRow() {
    // A daily round builds each row from the day and the level alone.
    context_.random().beginRow(context_.run().currentLevel);
    context_.run().rowHasPlusOne = 0;
    int empty = drawEmptyCells(context_.random(), context_.run().currentLevel);
    setCurBlockNum(COLUMNS - empty);
    setCurBlockNullNum(empty);
    context_.random().seedFromClock();
    // The switches alternate across rounds; a daily row takes the pattern a fresh game gives
    // its row of that level, and leaves the switches of the normal rounds as they were.
    int columnSwitch = (context_.run().currentLevel + 1) % 2;
    int mirrorSwitch = context_.run().currentLevel % 2;
    if (!isDailyRound()) {
        context_.run().columnToggle = (context_.run().columnToggle + 1) % 2;
        context_.run().mirrorToggle = (context_.run().mirrorToggle + 1) % 2;
        columnSwitch = context_.run().columnToggle;
        mirrorSwitch = context_.run().mirrorToggle;
    }

    for (int i = 0; i <= 3; ++i) {
        int n = 3 - i;
        int p = columnSwitch == 1 ? n : i;
        int q = mirrorSwitch == 1 ? 7 - n : n + 3;
        ObjBlock* b = createRandomBlock(0, p);
        if (b) {
            placeBlock(b);
            if (n >= 1 && getCurBlockNum() > 1) {
                placeBlock(createBlockOfKind(b->getClassId(), 0, q));
                setCurBlockNum(getCurBlockNum() - 2);
            } else {
                setCurBlockNum(getCurBlockNum() - 1);
            }
        } else if (n >= 1 && getCurBlockNullNum() > 1) {
            if (context_.run().rowHasPlusOne == 0) {
                placeBlock(createBlockOfKind(ObjBlock::KIND_PLUS_ONE, 0, p));
                context_.run().rowHasPlusOne = 1;
            }
            if (chance(context_.random(), ITEM_CHANCE)) {
                placeBlock(createBlockOfKind(drawRowItem(context_.random()), 0, q));
            }
            setCurBlockNullNum(getCurBlockNullNum() - 2);
        } else {
            if (context_.run().rowHasPlusOne == 0) {
                // Not marked: this pass leaves no pair free, and no later pass of the row can be
                // empty again, so the row still gets only the one item.
                placeBlock(createBlockOfKind(ObjBlock::KIND_PLUS_ONE, 0, p));
            } else if (chance(context_.random(), ITEM_CHANCE)) {
                placeBlock(createBlockOfKind(drawRowItem(context_.random()), 0, p));
            }
            setCurBlockNullNum(getCurBlockNullNum() - 1);
        }
    }
    context_.random().endRow();
}

void GameRun::shiftBlocksDown() {
    for (auto& block : blocks) {
        if (!block || block->getTag() != TAG_BLOCK || block->getState() == OBJ_STATE_DIE) continue;
        if (block->isUsed) {
            block->setState(OBJ_STATE_DIE);
        } else if (block->getPositionY() <= ITEM_FLOOR_Y && !block->isBrick()) {
            block->setState(OBJ_STATE_DIE);
        } else {
            eng::Vec2 p = block->getPosition();
            block->runAction(eng::MoveTo::create(SLIDE_TIME, eng::Vec2(p.x, p.y - BLOCK_CELL)));
        }
    }
}

void GameRun::changeBlockColor(ObjBlock* block) {
    // The callback holds this reference, so the block lives until the fade ends even if the field
    // drops it meanwhile. `block` itself must not be null.
    eng::RefPtr<ObjBlock> keep(block);
    block->runAction(
        eng::Sequence::create({eng::FadeOut::create(DAMAGE_FADE_TIME),
                               eng::CallFunc::create([keep] { keep->showDamageColor(); })}));
}
