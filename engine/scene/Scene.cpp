// Scenes, with or without a physics world.
#include "engine/scene/Scene.h"

#include "engine/director/Director.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

Scene::Scene() = default;

Scene::~Scene() {
    // Children (and their bodies) go before the world they live in.
    removeAllChildrenWithCleanup(true);
    physicsWorld_.reset();
}

Scene* Scene::create() { return createNode<Scene>(); }

Scene* Scene::createWithPhysics() {
    Scene* scene = new Scene();
    return eng::createWith(scene, scene->initWithPhysics());
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

bool Scene::initWithPhysics() {
    if (!Scene::init()) return false;
    physicsWorld_ =
        std::make_unique<PhysicsWorld>(this, Director::getInstance()->getEventDispatcher());
    return true;
}

void Scene::stepPhysicsAutomatically(float dt) {
    if (physicsWorld_ && physicsWorld_->isAutoStep()) physicsWorld_->step(dt);
}

}  // namespace eng
