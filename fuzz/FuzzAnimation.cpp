// Fuzz target: skeletal animation descriptions, played for a few frames on a real sheet.
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

#include "FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// The armature names the input declares, so each one is built and played.
std::vector<std::string> armatureNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    // The final false turns exceptions off: malformed bytes give a discarded value, which is not
    // an object, so the check below returns an empty list.
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_object() || !doc.contains("armatures") || !doc["armatures"].is_array())
        return names;
    for (const auto& armature : doc["armatures"]) {
        if (armature.is_object() && armature.contains("name") && armature["name"].is_string())
            names.push_back(armature["name"].get<std::string>());
        // Stops at four names, repeats included, to bound the work one input can ask for.
        if (names.size() == 4) break;
    }
    return names;
}

}  // namespace

// Loads the input as the animation description for a real picture and sheet, then builds each
// armature it names and plays them together in one scene. Input the manager refuses skips straight
// to the clean-up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::scratchRoot();
    fuzz::writeAsset("fuzz/input.ExportJson", data, size);
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::ArmatureDataManager* animations = eng::ArmatureDataManager::getInstance();
    // The manager and the frame cache outlive a call, so both are emptied to keep one input's data
    // from reaching the next.
    animations->removeAll();
    eng::SpriteFrameCache::getInstance().removeSpriteFrames();
    eng::Scene* scene = eng::Scene::create();
    director->runWithScene(scene);
    if (animations->addArmatureFileInfo("tishiAnimation/tishiAnimation0.png",
                                        "tishiAnimation/tishiAnimation0.plist",
                                        "fuzz/input.ExportJson")) {
        int index = 0;
        for (const std::string& name : armatureNames(data, size)) {
            if (eng::Armature* armature = eng::Armature::create(name)) {
                scene->addChild(armature);
                // Four armatures play indices 0, 1, 2 and 0; a name that builds nothing uses up no
                // index.
                armature->getAnimation()->playWithIndex(index++ % 3);
            }
        }
        fuzz::frames(8);
    }
    director->reset();
    animations->removeAll();
    return 0;
}
