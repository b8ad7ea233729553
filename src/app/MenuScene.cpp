// The menu scene.
#include "app/MenuScene.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"

#include "app/GameScene.h"
#include "app/LayerBase.h"
#include "platform/Audio.h"
#include "platform/MessageSMS.h"

// Builds the menu scene, shows its main panel and steps its physics world by hand each frame.
// Creation has two stages, physics first and then init, and a failure in either deletes the scene
// and returns null. Autorelease comes only after both succeed, since deleting an autoreleased
// object would free it twice.
MenuScene* MenuScene::createScene() {
    auto* scene = new MenuScene();
    if (!scene->initWithPhysics()) {
        delete scene;
        return nullptr;
    }
    eng::PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(eng::Vec2(0, -980));
    // update does the stepping; with automatic steps left on, the world would advance twice per
    // frame.
    world->setAutoStep(false);
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool MenuScene::init() {
    Audio::getInstance()->prepare();

    for (LayerBase* panel : {menuLayer, buyLayer, buyHeroLayer, lotteryLayer, storeLayer, rankLayer,
                             aboutLayer}) {
        // Panels may be null. Every one except menuLayer starts hidden.
        if (panel) panel->setVisible(panel == menuLayer);
    }

    refreshData();

    auto* keys = eng::EventListenerKeyboard::create();
    // Any key released on the menu (on a phone: the back key) asks for the exit dialog.
    keys->onKeyReleased = [](eng::KeyCode, eng::Event*) { MessageSMS::getInstance()->sms_exitGame(); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                            this);
    scheduleUpdate();
    return true;
}

void MenuScene::playGame(float) {
    GameScene* scene = GameScene::createScene();
    // Without a new scene nothing is replaced, so the menu stays on screen.
    if (!scene) {
        eng::log("game: the round scene could not be built");
        return;
    }
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.5f, scene));
}

void MenuScene::refreshData() {
    for (LayerBase* panel : {menuLayer, rankLayer, aboutLayer, buyLayer, buyHeroLayer, lotteryLayer,
                             storeLayer}) {
        if (panel) panel->refreshData();
    }
}

void MenuScene::update(float) {
    eng::PhysicsWorld* world = getPhysicsWorld();
    // Three steps of 1/180 s advance the world 1/60 s per call. The frame time is ignored, so a
    // slow frame slows the motion instead of lengthening a step.
    for (int i = 0; i < PHYSICS_SUB_STEPS; ++i) world->step(PHYSICS_STEP);
}
