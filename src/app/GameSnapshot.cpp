// The game's state as JSON, for the script runner and every host that reads the round.
#include "GameSnapshot.h"

#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/physics/PhysicsBody.h"

#include "app/GameScene.h"
#include "app/MenuScene.h"
#include "data/GameData.h"
#include "data/GlobalsData.h"
#include "game/GameRun.h"
#include "objects/ObjBall.h"
#include "objects/ObjBlock.h"
#include "objects/ObjHero.h"

#include <nlohmann/json.hpp>

namespace {

const char* sceneName(eng::Scene* scene) {
    if (dynamic_cast<GameScene*>(scene)) return "game";
    if (dynamic_cast<MenuScene*>(scene)) return "menu";
    if (dynamic_cast<eng::TransitionFade*>(scene)) return "transition";
    return "other";
}

nlohmann::json roundState(const GameRun& run) {
    nlohmann::json round;
    round["isStartGame"] = GameRun::isStartGame;
    round["isGameOver"] = GameRun::isGameOver;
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

}  // namespace

std::string GameSnapshot::dump() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    GameData* data = GameData::getInstance();
    nlohmann::json state;
    state["frame"] = director->getTotalFrames();
    state["scene"] = sceneName(scene);
    state["curLevel"] = GlobalsData::_curLevel;
    state["maxLevel"] = data->getMaxLevel();
    state["preLevel"] = data->getPreLevel();
    state["coins"] = data->getMoneyNum();
    state["doubleSkillNum"] = data->getDoubleSkillNum();
    if (auto* game = dynamic_cast<GameScene*>(scene)) {
        if (game->getGameLayer()) state["round"] = roundState(*game->getGameLayer());
    }
    return state.dump();
}
