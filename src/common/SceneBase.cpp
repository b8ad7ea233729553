// Shared scene behaviour.
#include "common/SceneBase.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsWorld.h"

// Gives scenes a physics world that moves only through stepWorld, and a key-release hook;
// initWithHandSteppedWorld must succeed before the world is stepped.
SceneBase::SceneBase(GameContext& context) : context_(context) {}

bool SceneBase::initWithHandSteppedWorld(const eng::Vec2& gravity) {
    if (!initWithPhysics()) return false;
    getPhysicsWorld()->setGravity(gravity);
    // Otherwise the engine would advance the world as well, on top of stepWorld.
    getPhysicsWorld()->setAutoStep(false);
    return true;
}

void SceneBase::stepWorld(int subSteps, float step) {
    eng::PhysicsWorld* world = getPhysicsWorld();
    // Four sub-steps of 0.005 advance the world by 0.02.
    for (int i = 0; i < subSteps; ++i) world->step(step);
}

void SceneBase::listenForKeyReleases(const std::function<void()>& onRelease) {
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [onRelease](eng::KeyCode, eng::Event*) { onRelease(); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, this);
}
