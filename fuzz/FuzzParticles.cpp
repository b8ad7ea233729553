// Fuzz target: particle files, parsed and then emitted for a few frames.
#include "engine/director/Director.h"
#include "engine/scene/ParticleBurst.h"
#include "engine/scene/Scene.h"

#include "FuzzSupport.h"

#include <string>

// Gives the same bytes to the particle code twice, first from memory through parseSettings, then
// as an asset file through ParticleBurst::create. The parsed settings are discarded. A burst that
// gets created runs for ten frames in a fresh scene, and the director is reset before and after.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratchRoot();
    eng::ParticleBurst::Settings settings;
    eng::ParticleBurst::parseSettings(std::string(reinterpret_cast<const char*>(data), size),
                                      settings);
    fuzz::writeAsset("fuzz/input.plist", data, size);
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    if (eng::ParticleBurst* burst =
            eng::ParticleBurst::create("fuzz/input.plist", "bg/sparkle.png")) {
        scene->addChild(burst);
        fuzz::frames(10);
    }
    director->reset();
    return 0;
}
