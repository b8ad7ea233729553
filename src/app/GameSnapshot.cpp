// The game's state as JSON, for the script runner and every host that reads the round.
#include "GameSnapshot.h"

#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/physics/PhysicsBody.h"

#include "app/GameScene.h"
#include "common/DialogScene.h"
#include "common/LayerBase.h"
#include "data/DailyBoard.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "data/SavedRound.h"
#include "game/GameRun.h"
#include "menu/MenuScene.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"
#include "platform/PlatformBridge.h"
#include "ui/LayerData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace {

const char* sceneName(eng::Scene* scene) {
    if (dynamic_cast<GameScene*>(scene)) return "game";
    if (dynamic_cast<MenuScene*>(scene)) return "menu";
    if (dynamic_cast<eng::TransitionFade*>(scene)) return "transition";
    return "other";
}

nlohmann::json roundState(const GameRun& run, const LayerData* hud) {
    nlohmann::json round;
    round["isStartGame"] = run.isStartGame();
    round["isGameOver"] = hud && hud->isGameOver();
    round["launchLock"] = run.launchLock;
    round["timeCount"] = run.timeCount;
    round["extraBallNum"] = run.extraBallNum;
    round["waitBallNum"] = run.waitBallNum;
    round["returnedNum"] = run.returnedNum;
    round["reviveNum"] = run.reviveNum;
    round["launchPos"] = {run.launchPos.x, run.launchPos.y};
    if (run.hero) {
        round["hero"] = {run.hero->getPositionX(), run.hero->getPositionY()};
    } else {
        round["hero"] = nullptr;
    }
    round["aimAngle"] = run.aimAngle;
    round["launchAngle"] = run.launchAngle;
    // Only a daily round says so: a normal round's state reads as it always has.
    if (run.isDailyRound()) round["daily"] = DailyBoard::dayText(run.getRoundDay());
    nlohmann::json balls = nlohmann::json::array();
    for (const auto& ball : run.balls) {
        eng::Vec2 v = ball->getBallBody() ? ball->getBallBody()->getVelocity() : eng::Vec2();
        balls.push_back({{"x", ball->getPositionX()},
                         {"y", ball->getPositionY()},
                         {"vx", v.x},
                         {"vy", v.y},
                         {"state", ball->getState()},
                         {"visible", ball->isVisible()}});
    }
    round["balls"] = balls;
    nlohmann::json blocks = nlohmann::json::array();
    for (const auto& block : run.blocks) {
        blocks.push_back({{"kind", block->getClassId()},
                          {"hitNum", block->hitNum},
                          {"state", block->getState()},
                          {"isUsed", block->isUsed},
                          {"x", block->getPositionX()},
                          {"y", block->getPositionY()}});
    }
    round["blocks"] = blocks;
    return round;
}

// The open panels under `node`, in drawing order: a panel is open while it and every node
// above it are visible.
void collectPanels(const eng::Node* node, nlohmann::json& out) {
    if (!node->isVisible()) return;
    if (auto* panel = dynamic_cast<const LayerBase*>(node)) {
        if (panel->panelName() != PanelName::NONE) out.push_back(panelNameText(panel->panelName()));
    }
    std::vector<const eng::Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(), [](const eng::Node* a, const eng::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    for (const eng::Node* child : children) collectPanels(child, out);
}

// Every scene of the stack from the bottom: a pushed dialog by its own name, then the open
// panels inside it.
nlohmann::json openPanels(const eng::Director& director) {
    nlohmann::json panels = nlohmann::json::array();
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
nlohmann::json hudState(const eng::Director& director) {
    for (size_t i = director.getSceneStackSize(); i-- > 0;) {
        auto* game = dynamic_cast<GameScene*>(director.getSceneAt(i));
        if (!game || !game->getDataLayer()) continue;
        const LayerData& hud = *game->getDataLayer();
        return {{"gameTimeLeft", hud.getGameTimeLeft()},
                {"doubleSkillCD", hud.getDoubleSkillCD()},
                {"isDoubleSkill", hud.isDoubleSkill()},
                {"doubleSkillNum", GameData::getInstance()->getDoubleSkillNum()}};
    }
    return nullptr;
}

}  // namespace

std::string GameSnapshot::dump() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    GameData* data = GameData::getInstance();
    nlohmann::json state;
    state["frame"] = director->getTotalFrames();
    state["scene"] = sceneName(scene);
    state["curLevel"] = GlobalsData::currentLevel;
    state["maxLevel"] = data->getMaxLevel();
    state["preLevel"] = data->getPreLevel();
    state["coins"] = data->getMoneyNum();
    state["doubleSkillNum"] = data->getDoubleSkillNum();
    state["sceneDepth"] = director->getSceneStackSize();
    state["panels"] = openPanels(*director);
    if (auto* game = dynamic_cast<GameScene*>(scene)) {
        if (game->getGameLayer())
            state["round"] = roundState(*game->getGameLayer(), game->getDataLayer());
    }
    nlohmann::json hud = hudState(*director);
    if (!hud.is_null()) state["hud"] = hud;
    // What PLAY would continue; while a round is on the stack it is that round's own last rest.
    if (hud.is_null()) {
        KeptRound kept;
        if (SavedRound::load(kept)) state["savedRound"] = {{"curLevel", kept.curLevel}};
    }
    PlatformBridge* bridge = PlatformBridge::getInstance();
    state["bridge"] = {{"busy", bridge->getBusyCounter() != 0},
                       {"requestId", bridge->getRequestId()}};
    return state.dump();
}
