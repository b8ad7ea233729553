// Test fixture: a scratch assets folder with a tiny sheet and rig, and fresh animation caches.
#pragma once

#include "engine/anim/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/render/ImageFile.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace anim_test {

/// Drops every registered export, frame and texture, so each case loads from its own files.
inline void clearAnimationCaches() {
    eng::ArmatureDataManager::getInstance()->removeAll();
    eng::SpriteFrameCache::getInstance().removeSpriteFrames();
    eng::TextureCache::getInstance().removeAllTextures();
    eng::AutoreleasePool::getInstance().clear();
}

/// The rig every playback case uses: 40 x 20 points, feet-style anchor (0.5, 0), bones
///   root  (0, 5)  displays red, green
///   child (10, 0) under root, display blue, drawn above root
///   plain         no display
/// and four movements at 60 fps (offsets in points):
///   0 once    10 frames, plays once: root x 0 -> 20, child shown
///   1 loop    10 frames, loops: root x 0 -> 10 with display 1; child left out
///   2 blended 20 frames, loops, blends 10 frames: root x held at 100, child shown
///   3 steps   4 frames, plays once: root display 0, hidden at 2, display 1 at 4
inline nlohmann::json rigDescription() {
    using nlohmann::json;
    return json::parse(R"({
      "format_version": 1,
      "fps": 60,
      "armatures": [{
        "name": "rig", "size": [40, 20], "anchor": [0.5, 0.0],
        "bones": [
          {"name": "root", "parent": "", "x": 0, "y": 5, "displays": ["red.png", "green.png"]},
          {"name": "child", "parent": "root", "x": 10, "y": 0, "z": 1, "displays": ["blue.png"]},
          {"name": "plain", "parent": ""}
        ]
      }],
      "animations": [{
        "name": "rig",
        "movements": [
          {"name": "once", "duration": 10, "loop": false, "blend": 0, "bones": [
            {"name": "root", "frames": [{"frame": 0, "x": 0}, {"frame": 10, "x": 20}]},
            {"name": "child", "frames": [{"frame": 0, "display": 0}]}]},
          {"name": "loop", "duration": 10, "loop": true, "blend": 0, "bones": [
            {"name": "root", "frames": [{"frame": 0, "x": 0, "display": 1},
                                        {"frame": 10, "x": 10}]}]},
          {"name": "blended", "duration": 20, "loop": true, "blend": 10, "bones": [
            {"name": "root", "frames": [{"frame": 0, "x": 100}]},
            {"name": "child", "frames": [{"frame": 0, "display": 0}]}]},
          {"name": "steps", "duration": 4, "loop": false, "blend": 0, "bones": [
            {"name": "root", "frames": [{"frame": 0, "display": 0}, {"frame": 2, "display": -1},
                                        {"frame": 4, "display": 1}]}]}
        ]
      }]
    })");
}

/// A property list naming frames of `picture`; each entry is {name, x, y, w, h}.
struct FrameRect {
    const char* name;
    int x, y, w, h;
};
inline std::string sheetPlist(const std::string& picture, std::initializer_list<FrameRect> frames) {
    std::string out =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const FrameRect& f : frames) {
        out += "<key>" + std::string(f.name) + "</key><dict><key>frame</key><string>{{" +
               std::to_string(f.x) + "," + std::to_string(f.y) + "},{" + std::to_string(f.w) + "," +
               std::to_string(f.h) + "}}</string><key>offset</key><string>{0,0}</string>" +
               "<key>rotated</key><false/><key>sourceSize</key><string>{" + std::to_string(f.w) +
               "," + std::to_string(f.h) + "}</string></dict>";
    }
    out +=
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>" +
        picture + "</string></dict></dict></plist>\n";
    return out;
}

/// The engine on the headless path with the assets root in a scratch folder holding
/// rig/sheet.png (three 10 x 10 squares: red, green, blue), rig/sheet.plist and
/// rig/rig.ExportJson.
class AnimTest : public testing_support::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        clearAnimationCaches();
        char pattern[] = "/tmp/quobo-anim-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ + "/rig");
        writeSheetPicture("rig/sheet.png");
        writeFile("rig/sheet.plist", sheetPlist("sheet.png", {{"red.png", 0, 0, 10, 10},
                                                              {"green.png", 10, 0, 10, 10},
                                                              {"blue.png", 20, 0, 10, 10}}));
        writeFile("rig/rig.ExportJson", rigDescription().dump(1));
        ASSERT_TRUE(eng::FileUtils::getInstance().setAssetsRoot(root_));
    }

    void TearDown() override {
        EngineTest::TearDown();
        clearAnimationCaches();
        eng::FileUtils::getInstance().setAssetsRoot(QUOBO_TEST_ASSETS);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(root_ + "/" + name, std::ios::binary) << text;
    }

    void writeSheetPicture(const std::string& name) {
        eng::Image image;
        image.width = 30;
        image.height = 10;
        image.rgba.assign(30 * 10 * 4, 255);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 30; ++x) {
                uint8_t* p = &image.rgba[(static_cast<size_t>(y) * 30 + x) * 4];
                p[0] = x < 10 ? 255 : 0;
                p[1] = x >= 10 && x < 20 ? 255 : 0;
                p[2] = x >= 20 ? 255 : 0;
            }
        }
        ASSERT_TRUE(eng::writePng(image, root_ + "/" + name));
    }

    /// Registers the rig as written (or rewritten) by the case.
    bool registerRig() {
        return eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "rig/sheet.png", "rig/sheet.plist", "rig/rig.ExportJson");
    }

    std::string root_;
};

}  // namespace anim_test
