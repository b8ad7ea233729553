// Fuzz target: UI files and scene files (one target each, chosen at build time).
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/NodeFileReader.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratchRoot();
    fuzz::writeAsset("fuzz/input.json", data, size);
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    if (eng::Node* root = eng::ui::NodeFileReader::read("fuzz/input.json", QUOBO_FUZZ_NODE_KIND)) {
        scene->addChild(root);
    }
    fuzz::frames(2);
    director->reset();
    return 0;
}
