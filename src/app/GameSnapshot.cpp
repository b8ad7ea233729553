// The game's state, typed and as JSON, for the script runner, the bot and every host.
#include "GameSnapshot.h"

#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/physics/PhysicsBody.h"

#include "app/GameScene.h"
#include "common/DialogScene.h"
#include "common/GameContext.h"
#include "common/LayerBase.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/RunState.h"
#include "data/SavedRound.h"
#include "game/GameRun.h"
#include "menu/MenuScene.h"
#include "objects/BlockKinds.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"
#include "objects/ObjTags.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// A null scene fails each cast too, so with no running scene the answer is "other". A pushed
// dialog also reads "other", as it is neither of the two game scenes nor the fade.
const char* sceneName(eng::Scene* scene) {
    if (dynamic_cast<GameScene*>(scene)) return "game";
    if (dynamic_cast<MenuScene*>(scene)) return "menu";
    if (dynamic_cast<eng::TransitionFade*>(scene)) return "transition";
    return "other";
}

// Copies plain values out of the live round, so the result holds no pointer to a node and stays
// readable after the scene is gone. `hud` may be null.
GameSnapshot::Round roundState(const GameRun& run, const LayerData* hud) {
    GameSnapshot::Round round;
    round.isStartGame = run.isStartGame();
    round.isGameOver = hud && hud->isGameOver();
    round.launchLock = run.launchLock;
    round.timeCount = run.timeCount;
    round.extraBallNum = run.extraBallNum;
    round.waitBallNum = run.waitBallNum;
    round.returnedNum = run.returnedNum;
    round.reviveNum = run.reviveNum;
    round.launchPos = run.launchPos;
    // Without a hero the optional stays empty, which roundJson writes as null.
    if (run.hero) round.hero = eng::Vec2(run.hero->getPositionX(), run.hero->getPositionY());
    round.aimAngle = run.aimAngle;
    round.launchAngle = run.launchAngle;
    // Only a daily round says so: a normal round's state reads as it always has.
    if (run.isDailyRound()) round.daily = DailyBoard::dayText(run.getRoundDay());
    round.balls.reserve(run.balls.size());
    for (const auto& ball : run.balls) {
        // A ball without a physics body reports a velocity of (0, 0) instead of being left out, so
        // the list keeps one entry per ball.
        eng::Vec2 v = ball->getBallBody() ? ball->getBallBody()->getVelocity() : eng::Vec2();
        // The braces fill the entry by position: a value added or moved here must match the order
        // declared for Ball.
        round.balls.push_back({ball->getPositionX(), ball->getPositionY(), v.x, v.y,
                               ball->getState(), ball->isVisible()});
    }
    round.blocks.reserve(run.blocks.size());
    for (const auto& block : run.blocks) {
        round.blocks.push_back({block->getClassId(), block->hitNum, block->getState(),
                                block->isUsed, block->getPositionX(), block->getPositionY()});
    }
    return round;
}

// The default nlohmann object sorts its keys by name, so the order of the assignments below does
// not shape the text.
nlohmann::json roundJson(const GameSnapshot::Round& round) {
    nlohmann::json out;
    out["isStartGame"] = round.isStartGame;
    out["isGameOver"] = round.isGameOver;
    out["launchLock"] = round.launchLock;
    out["timeCount"] = round.timeCount;
    out["extraBallNum"] = round.extraBallNum;
    out["waitBallNum"] = round.waitBallNum;
    out["returnedNum"] = round.returnedNum;
    out["reviveNum"] = round.reviveNum;
    // Two plain numbers in braces become a JSON array, [x, y]; a string in first place could turn
    // such a pair into an object member.
    out["launchPos"] = {round.launchPos.x, round.launchPos.y};
    if (round.hero) {
        out["hero"] = {round.hero->x, round.hero->y};
    } else {
        // The key stays even without a hero, so a reader can count on it; "daily" below is left
        // out instead when it has no text.
        out["hero"] = nullptr;
    }
    out["aimAngle"] = round.aimAngle;
    out["launchAngle"] = round.launchAngle;
    if (!round.daily.empty()) out["daily"] = round.daily;
    // Made an array up front: a default json value is null, so a round without balls would
    // otherwise write null instead of [].
    nlohmann::json balls = nlohmann::json::array();
    for (const GameSnapshot::Ball& ball : round.balls) {
        // Every inner pair starts with a string, which is what makes nlohmann build an object here
        // and not an array of arrays.
        balls.push_back({{"x", ball.x},
                         {"y", ball.y},
                         {"vx", ball.vx},
                         {"vy", ball.vy},
                         {"state", ball.state},
                         {"visible", ball.visible}});
    }
    out["balls"] = balls;
    nlohmann::json blocks = nlohmann::json::array();
    for (const GameSnapshot::Block& block : round.blocks) {
        blocks.push_back({{"kind", block.kind},
                          {"hitNum", block.hitNum},
                          {"state", block.state},
                          {"isUsed", block.isUsed},
                          {"x", block.x},
                          {"y", block.y}});
    }
    out["blocks"] = blocks;
    return out;
}

// The open panels under `node`, in drawing order: a panel is open while it and every node
// above it are visible.
void collectPanels(const eng::Node* node, std::vector<std::string>& out) {
    // Returning here cuts off the whole subtree, so a visible panel inside a hidden parent is not
    // reported.
    if (!node->isVisible()) return;
    if (auto* panel = dynamic_cast<const LayerBase*>(node)) {
        // The panel is added before its children are visited, so an outer panel comes ahead of
        // those nested in it.
        if (panel->panelName() != PanelName::NONE) out.push_back(panelNameText(panel->panelName()));
    }
    // A copy is sorted, which leaves the node's own child list as it was.
    std::vector<const eng::Node*> children(node->getChildren().begin(), node->getChildren().end());
    // The sort must be stable: children of equal z keep their list order. With A at z 1, then B
    // and C at z 0, the result is B, C, A.
    std::stable_sort(children.begin(), children.end(), [](const eng::Node* a, const eng::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    for (const eng::Node* child : children) collectPanels(child, out);
}

// Every scene of the stack from the bottom: a pushed dialog by its own name, then the open
// panels inside it.
std::vector<std::string> openPanels(const eng::Director& director) {
    std::vector<std::string> panels;
    for (size_t i = 0; i < director.getSceneStackSize(); ++i) {
        eng::Scene* scene = director.getSceneAt(i);
        if (!scene) continue;
        if (auto* dialog = dynamic_cast<DialogScene*>(scene)) {
            if (dialog->panelName() != PanelName::NONE)
                panels.push_back(panelNameText(dialog->panelName()));
        }
        collectPanels(scene, panels);
    }
    return panels;
}

// The HUD of the round on the stack (also while a dialog is pushed over it).
std::optional<GameSnapshot::Hud> hudState(GameContext& context, const eng::Director& director) {
    // The index is tested before it is lowered, which suits an unsigned type: a depth of 2 visits
    // 1 and then 0, and an empty stack visits nothing.
    for (size_t i = director.getSceneStackSize(); i-- > 0;) {
        auto* game = dynamic_cast<GameScene*>(director.getSceneAt(i));
        if (!game || !game->getDataLayer()) continue;
        const LayerData& hud = *game->getDataLayer();
        // The first three values are the HUD's own; the last is read from the saved progress, as a
        // HUD layer is not asked for it.
        return GameSnapshot::Hud{hud.getGameTimeLeft(), hud.getDoubleSkillCD(), hud.isDoubleSkill(),
                                 context.progress().getDoubleSkillNum()};
    }
    return std::nullopt;
}

}  // namespace

// A kind missing from the table counts as no brick.
bool GameSnapshot::Block::isBrick() const {
    const BlockKind* row = BlockKinds::get().find(kind);
    return row && row->isBrick();
}

// A kind missing from the table is worth 0, so an unknown block adds nothing to a sum.
float GameSnapshot::Block::worth() const {
    const BlockKind* row = BlockKinds::get().find(kind);
    return row ? row->botValue : 0.0f;
}

bool GameSnapshot::Block::isPlusOne() const { return kind == ObjBlock::KIND_PLUS_ONE; }

bool GameSnapshot::Block::isStanding() const { return state == OBJ_STATE_IDLE; }

// Reads the director and the context at the moment of the call. The round is taken from the
// running scene alone, while panels and HUD are looked up through the whole stack.
GameSnapshot::State GameSnapshot::take(GameContext& context) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    const GameData& data = context.progress();
    State state;
    state.frame = director->getTotalFrames();
    state.scene = sceneName(scene);
    state.curLevel = context.run().currentLevel;
    state.maxLevel = data.getMaxLevel();
    state.preLevel = data.getPreLevel();
    state.coins = data.getMoneyNum();
    state.doubleSkillNum = data.getDoubleSkillNum();
    state.sceneDepth = director->getSceneStackSize();
    state.panels = openPanels(*director);
    // With a pause dialog over the round this cast fails: the state then has no round, though
    // hudState still finds the HUD one scene below.
    if (auto* game = dynamic_cast<GameScene*>(scene)) {
        if (game->getGameLayer())
            state.round = roundState(*game->getGameLayer(), game->getDataLayer());
    }
    state.hud = hudState(context, *director);
    // What PLAY would continue; while a round is on the stack it is that round's own last rest.
    if (!state.hud) {
        KeptRound kept;
        // When nothing can be loaded the optional stays empty and toJson leaves the key out.
        if (SavedRound::load(context.store(), kept)) state.savedRound = kept.curLevel;
    }
    const PlatformBridge& bridge = context.bridge();
    state.bridgeBusy = bridge.getBusyCounter() != 0;
    state.bridgeRequestId = bridge.getRequestId();
    return state;
}

// Works from the given state alone and touches no live scene. The round, HUD and saved round
// appear only when set, so a reader must test for those keys.
std::string GameSnapshot::toJson(const State& state) {
    nlohmann::json out;
    out["frame"] = state.frame;
    out["scene"] = state.scene;
    out["curLevel"] = state.curLevel;
    out["maxLevel"] = state.maxLevel;
    out["preLevel"] = state.preLevel;
    out["coins"] = state.coins;
    out["doubleSkillNum"] = state.doubleSkillNum;
    out["sceneDepth"] = state.sceneDepth;
    // An empty vector converts to [], so this key is an array even with no panel open.
    out["panels"] = state.panels;
    if (state.round) out["round"] = roundJson(*state.round);
    if (state.hud) {
        out["hud"] = {{"gameTimeLeft", state.hud->gameTimeLeft},
                      {"doubleSkillCD", state.hud->doubleSkillCD},
                      {"isDoubleSkill", state.hud->isDoubleSkill},
                      {"doubleSkillNum", state.hud->doubleSkillNum}};
    }
    if (state.savedRound) out["savedRound"] = {{"curLevel", *state.savedRound}};
    out["bridge"] = {{"busy", state.bridgeBusy}, {"requestId", state.bridgeRequestId}};
    // Called without an indent, dump gives compact text on a single line; it throws if a string in
    // the state is not valid UTF-8.
    return out.dump();
}
