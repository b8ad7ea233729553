// Scenes, with or without a physics world.
#include "engine/scene/Scene.h"

#include "engine/base/Log.h"
#include "engine/scene/NodeServices.h"

namespace eng {

// Builds a scene the size of the visible area and, on request, gives it a physics world that it
// owns but has NodeServices make and destroy.
Scene::Scene() = default;

Scene::~Scene() {
    // Children (and their bodies) go before the world they live in.
    removeAllChildrenWithCleanup(true);
    // A world exists only if services were installed, and they are never removed, so no null check
    // is needed.
    if (physicsWorld_) NodeServices::installed()->destroyPhysicsWorld(physicsWorld_);
}

Scene* Scene::create() { return createNode<Scene>(); }

Scene* Scene::createWithPhysics() {
    Scene* scene = new Scene();
    return eng::createWith(scene, scene->initWithPhysics());
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(NodeServices::visibleSizeInUse());
    return true;
}

bool Scene::initWithPhysics() {
    if (!Scene::init()) return false;
    NodeServices* services = NodeServices::installed();
    if (!services) {
        log("scene: a physics world asked for before the director is made");
        return false;
    }
    // Kept aside so that a repeated call destroys the earlier world.
    PhysicsWorld* old = physicsWorld_;
    physicsWorld_ = services->createPhysicsWorld(this);
    if (old) services->destroyPhysicsWorld(old);
    return true;
}

}  // namespace eng
