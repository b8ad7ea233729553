// The game's part of a host's cards.
#include "app/HostCards.h"

#include "engine/director/Director.h"
#include "engine/storage/KeyValueStore.h"

#include "common/DialogScene.h"
#include "common/GameContext.h"

#include <filesystem>

namespace {
// Turns a host's card into a panel name and a veiled scene, and passes SDK answers, sounds and the
// save folder between host and game. The scene and answer calls are static and need no instance;
// the sounds and the folder go through the context held in game_. sceneOver only returns the
// scene, so showing it is left to the caller.
PanelName panelOf(HostCards::Card card) {
    switch (card) {
        case HostCards::Card::VIDEO:
            return PanelName::VIDEO;
        case HostCards::Card::RANK:
            return PanelName::RANK;
        case HostCards::Card::ABOUT:
            return PanelName::ABOUT;
        case HostCards::Card::QUIT:
            return PanelName::QUIT;
    }
    return PanelName::NONE;
}
}  // namespace

const char* HostCards::sdkClass() { return PlatformBridge::SDK_CLASS; }

eng::Scene* HostCards::sceneOver(Card card, const eng::Color4B& veil) {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return nullptr;
    return DialogScene::createOver(panelOf(card), running, veil);
}

void HostCards::answerVideo(int id, int watched) {
    // The two leading nulls fill the places JNI gives to the environment and the class, as this
    // call comes from C++.
    Java_com_ravine_quobo_sdk_SdkManager_GetVideoResult(nullptr, nullptr, id, watched);
}

void HostCards::answerExit() {
    Java_com_ravine_quobo_sdk_SdkManager_exitGameCallBack(nullptr, nullptr);
}

void HostCards::playButtonSound() { game_.audio().playButtonSound(); }

void HostCards::playOpeningSound() { game_.audio().playEffect(EFFECT_SYSTEM); }

std::string HostCards::saveFolder() const {
    eng::KeyValueStore* store = game_.store();
    if (!store || store->isInMemory()) return "";
    // A store at saves/game.db gives saves; a bare file name has no parent and gives "", the same
    // answer as a store in memory.
    return std::filesystem::path(store->getPath()).parent_path().string();
}
