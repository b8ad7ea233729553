// Test helper: a layer that writes down every touch and key it hears, for the backend tests.
#pragma once

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <string>
#include <vector>

namespace testing_support {

/// "began 270,480": a touch phase and its design point, rounded to whole points.
inline std::string describeTouch(const char* phase, const eng::Vec2& p) {
    return std::string(phase) + " " + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
           std::to_string(static_cast<int>(std::lround(p.y)));
}

/// "back", "enter" or "other key".
inline std::string describeKey(eng::KeyCode k) {
    return k == eng::KeyCode::BACK ? "back" : k == eng::KeyCode::ENTER ? "enter" : "other key";
}

/// Adds to `scene` a layer whose listeners write into `heard` each touch (as describeTouch
/// puts it) and each key ("back down", "back up", "enter down", "other key up"...). They live
/// once the scene has entered, after the next frame.
inline eng::Layer* listenForInput(eng::Scene* scene, std::vector<std::string>& heard) {
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&heard](eng::Touch* t, eng::Event*) {
        heard.push_back(describeTouch("began", t->getLocation()));
        return true;
    };
    touches->onTouchMoved = [&heard](eng::Touch* t, eng::Event*) {
        heard.push_back(describeTouch("moved", t->getLocation()));
    };
    touches->onTouchEnded = [&heard](eng::Touch* t, eng::Event*) {
        heard.push_back(describeTouch("ended", t->getLocation()));
    };
    touches->onTouchCancelled = [&heard](eng::Touch* t, eng::Event*) {
        heard.push_back(describeTouch("cancelled", t->getLocation()));
    };
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [&heard](eng::KeyCode k, eng::Event*) {
        heard.push_back(describeKey(k) + " down");
    };
    keys->onKeyReleased = [&heard](eng::KeyCode k, eng::Event*) {
        heard.push_back(describeKey(k) + " up");
    };
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, layer);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, layer);
    return layer;
}

}  // namespace testing_support
