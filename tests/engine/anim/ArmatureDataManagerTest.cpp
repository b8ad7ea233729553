// Loading animation exports and sprite sheets: what is registered, and what a broken file does.
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

#include "support/AnimFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using anim_test::AnimTest;
using anim_test::rigDescription;
using anim_test::sheetPlist;
using nlohmann::json;

// A suite of its own on the shared fixture. The file edits in the table below take it by this
// type.
class ArmatureDataManagerTest : public AnimTest {};

// The rig's bones "root" and "child" with a chain "b2" .. "b<n-1>" hanging under "child", each
// bone under the one before: `n` bones, `n` deep.
json boneChain(int n) {
    json bones = json::array();
    bones.push_back({{"name", "root"}, {"parent", ""}, {"displays", {"red.png", "green.png"}}});
    bones.push_back({{"name", "child"}, {"parent", "root"}, {"displays", {"blue.png"}}});
    // The count starts at 2 because root and child are already in. These two keep the rig's names
    // and displays, so key frames that refer to them stay valid and only the number or depth of
    // bones can be at fault. With n = 4 the result is root, child, b2 under child and b3 under b2.
    for (int i = 2; i < n; ++i) {
        bones.push_back({{"name", "b" + std::to_string(i)},
                         {"parent", i == 2 ? std::string("child") : "b" + std::to_string(i - 1)}});
    }
    return bones;
}

TEST_F(ArmatureDataManagerTest, RegistersTheArmatureAndItsMovementsInFileOrder) {
    ASSERT_TRUE(registerRig());
    auto* manager = eng::ArmatureDataManager::getInstance();

    const eng::ArmatureData* armature = manager->getArmatureData("rig");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->size, eng::Size(40, 20));
    EXPECT_EQ(armature->anchor, eng::Vec2(0.5f, 0.0f));
    ASSERT_EQ(armature->bones.size(), 3u);
    EXPECT_EQ(armature->bones[1].name, "child");
    EXPECT_EQ(armature->bones[1].parent, "root");
    EXPECT_EQ(armature->bones[1].z, 1);
    // The order matters, because key frames refer to displays by their position in this list:
    // display 1 of root is "green.png".
    EXPECT_EQ(armature->bones[0].displays, (std::vector<std::string>{"red.png", "green.png"}));

    const eng::AnimationData* animation = manager->getAnimationData("rig");
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->fps, 60.0f);
    // File order is what playWithIndex() counts by: 0 is "once" and 3 is "steps". A container that
    // sorted the names would put "blended" first and change what each index plays.
    EXPECT_EQ(animation->movementNames,
              (std::vector<std::string>{"once", "loop", "blended", "steps"}));
    const eng::MovementData* blended = animation->getMovement("blended");
    ASSERT_NE(blended, nullptr);
    EXPECT_EQ(blended->duration, 20);
    EXPECT_TRUE(blended->loop);
    EXPECT_EQ(blended->blend, 10);
    const eng::MovementData* once = animation->getMovement("once");
    ASSERT_NE(once, nullptr);
    EXPECT_FALSE(once->loop);
    ASSERT_NE(once->getMovementBoneData("root"), nullptr);
    EXPECT_EQ(once->getMovementBoneData("root")->frames.size(), 2u);
    // A bone that a movement leaves out gives null and not an empty track, so callers must check
    // before they read its frames.
    EXPECT_EQ(once->getMovementBoneData("plain"), nullptr);
    EXPECT_EQ(animation->getMovement("missing"), nullptr);
    EXPECT_EQ(manager->getArmatureData("other"), nullptr);
}

TEST_F(ArmatureDataManagerTest, TheSheetGivesFramesByNameAsRectanglesOfItsPicture) {
    ASSERT_TRUE(registerRig());
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::getInstance();
    const eng::SpriteFrame* green = frames.getSpriteFrameByName("green.png");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->rect.origin, eng::Vec2(10, 0));
    EXPECT_EQ(green->rect.size, eng::Size(10, 10));
    ASSERT_TRUE(green->texture);
    // The texture is the whole sheet, 30 pixels wide with three pictures of 10 side by side. The
    // frame's rectangle alone picks out the part for its name.
    EXPECT_EQ(green->texture->getPixelsWide(), 30);
    EXPECT_EQ(frames.getSpriteFrameByName("purple.png"), nullptr);

    eng::Sprite* sprite = frames.createSprite("blue.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTextureRect().origin, eng::Vec2(20, 0));
    // The sprite takes the size of its frame, 10 by 10, and not that of the 30-pixel sheet.
    EXPECT_EQ(sprite->getContentSize(), eng::Size(10, 10));
    eng::LogCapture log;
    EXPECT_EQ(frames.createSprite("purple.png"), nullptr);
    EXPECT_TRUE(log.contains("purple.png"));
}

TEST_F(ArmatureDataManagerTest, ABrokenFileLogsOneLineNamingItAndRegistersNothing) {
    // One way to break a good export. editDescription changes the JSON before it is written, while
    // editFiles runs after all files are in place and can delete or overwrite them.
    struct Case {
        const char* what;
        const char* namedFile;  // the file the log line must name
        std::function<void(json&)> editDescription;
        std::function<void(ArmatureDataManagerTest&)> editFiles;
        // Given for the limit cases, where the name of the file alone would not show that the
        // intended limit was the one that refused it.
        const char* reason = nullptr;  // also in the line, when given
    };
    // Cases that need only one of the two edits pass these empty ones, because calling an
    // std::function that holds nothing throws.
    auto noEdit = [](json&) {};
    auto keepFiles = [](ArmatureDataManagerTest&) {};
    const Case cases[] = {
        {"no description", "rig.ExportJson", noEdit,
         [](ArmatureDataManagerTest& t) {
             std::filesystem::remove(t.root_ + "/rig/rig.ExportJson");
         }},
        {"description is not JSON", "rig.ExportJson", noEdit,
         [](ArmatureDataManagerTest& t) { t.writeFile("rig/rig.ExportJson", "{\"format_v"); }},
        {"no format version", "rig.ExportJson", [](json& d) { d.erase("format_version"); },
         keepFiles},
        {"a newer format version", "rig.ExportJson", [](json& d) { d["format_version"] = 2; },
         keepFiles},
        {"an armature without size", "rig.ExportJson",
         [](json& d) { d["armatures"][0].erase("size"); }, keepFiles},
        {"a bone under a parent that does not exist", "rig.ExportJson",
         [](json& d) { d["armatures"][0]["bones"][1]["parent"] = "nobody"; }, keepFiles},
        {"a number that is a string", "rig.ExportJson",
         [](json& d) { d["armatures"][0]["bones"][0]["x"] = "12"; }, keepFiles},
        {"a movement animating a bone the armature lacks", "rig.ExportJson",
         [](json& d) { d["animations"][0]["movements"][0]["bones"][0]["name"] = "ghost"; },
         keepFiles},
        {"key frames out of order", "rig.ExportJson",
         [](json& d) { d["animations"][0]["movements"][0]["bones"][0]["frames"][1]["frame"] = 0; },
         keepFiles},
        {"a key frame past the movement's end", "rig.ExportJson",
         [](json& d) { d["animations"][0]["movements"][0]["bones"][0]["frames"][1]["frame"] = 11; },
         keepFiles},
        {"a display index the bone does not have", "rig.ExportJson",
         [](json& d) {
             // The child has a single display, so 0 is its only valid index and 1 is the first one
             // outside.
             d["animations"][0]["movements"][0]["bones"][1]["frames"][0]["display"] = 1;
         },
         keepFiles},
        {"a display naming a frame the sheet lacks", "rig.ExportJson",
         [](json& d) { d["armatures"][0]["bones"][0]["displays"][1] = "purple.png"; }, keepFiles},
        {"a frame rate no player needs", "rig.ExportJson", [](json& d) { d["fps"] = 1e9; },
         keepFiles, "fps"},
        {"more bones than a rig has", "rig.ExportJson",
         [](json& d) { d["armatures"][0]["bones"] = boneChain(3000); }, keepFiles, "bones"},
        {"a bone chain too deep", "rig.ExportJson",
         [](json& d) { d["armatures"][0]["bones"] = boneChain(40); }, keepFiles, "deep"},
        {"a movement of a million frames", "rig.ExportJson",
         [](json& d) { d["animations"][0]["movements"][2]["duration"] = 1000000; }, keepFiles,
         "duration"},
        {"a blend of a million frames", "rig.ExportJson",
         [](json& d) { d["animations"][0]["movements"][2]["blend"] = 1000000; }, keepFiles,
         "blend"},
        {"no sheet", "sheet.plist", noEdit,
         [](ArmatureDataManagerTest& t) { std::filesystem::remove(t.root_ + "/rig/sheet.plist"); }},
        {"the sheet is not XML", "sheet.plist", noEdit,
         [](ArmatureDataManagerTest& t) { t.writeFile("rig/sheet.plist", "<plist><dict><key>"); }},
        {"the sheet's picture is missing", "sheet.png", noEdit,
         [](ArmatureDataManagerTest& t) { std::filesystem::remove(t.root_ + "/rig/sheet.png"); }},
        {"the sheet's picture is not a picture", "sheet.png", noEdit,
         [](ArmatureDataManagerTest& t) { t.writeFile("rig/sheet.png", "not a png"); }},
        {"a frame outside the picture", "sheet.plist", noEdit,
         [](ArmatureDataManagerTest& t) {
             // The last frame starts at x 25 and is 10 wide, so it ends at 35 in a picture of 30.
             // The other two fit, which means one bad frame is enough to refuse the sheet.
             t.writeFile("rig/sheet.plist", sheetPlist("sheet.png", {{"red.png", 0, 0, 10, 10},
                                                                     {"green.png", 10, 0, 10, 10},
                                                                     {"blue.png", 25, 0, 10, 10}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file that is already registered is not read again, so data left by an earlier case
        // could hide the fault of this one.
        anim_test::clearAnimationCaches();
        writeSheetPicture("rig/sheet.png");
        // The good files are written anew for each case, since the case before may have deleted or
        // spoiled them. Each case then differs from a working export by its own edit only.
        writeFile("rig/sheet.plist", sheetPlist("sheet.png", {{"red.png", 0, 0, 10, 10},
                                                              {"green.png", 10, 0, 10, 10},
                                                              {"blue.png", 20, 0, 10, 10}}));
        json description = rigDescription();
        c.editDescription(description);
        writeFile("rig/rig.ExportJson", description.dump(1));
        // This has to come after the writes above, or they would repair the damage again.
        c.editFiles(*this);

        // Opened only now, so that it holds the lines of the registration and nothing from the
        // setup.
        eng::LogCapture log;
        EXPECT_FALSE(registerRig());
        // An ASSERT, because the messages below read the first line and need it to exist. The
        // failure text here checks for an empty list itself, for the same reason.
        ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(log.contains(c.namedFile)) << log.lines()[0];
        if (c.reason) {
            EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0];
        }
        auto* manager = eng::ArmatureDataManager::getInstance();
        // Both halves must be absent. Most of the faults lie in the animations or the sheet, where
        // the armature part alone would still have been readable.
        EXPECT_EQ(manager->getArmatureData("rig"), nullptr);
        EXPECT_EQ(manager->getAnimationData("rig"), nullptr);
        // Kept behind the log checks, because creating an unknown armature logs a line of its own.
        EXPECT_EQ(eng::Armature::create("rig"), nullptr);
    }
}

TEST_F(ArmatureDataManagerTest, AFileRegisteredOnceIsNotReadAgain) {
    ASSERT_TRUE(registerRig());
    // Rounds register their exports every time they start; the second call must not reread.
    writeFile("rig/rig.ExportJson", "not json any more");
    eng::LogCapture log;
    // The file on disk is broken by now, so success without a log line can only mean that it was
    // not opened for parsing.
    EXPECT_TRUE(registerRig());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(eng::ArmatureDataManager::getInstance()->getArmatureData("rig"), nullptr);

    // Clearing the registry must also forget which files were loaded. The next call then reads the
    // broken file and fails, where a leftover mark would make it report success with no data
    // behind it.
    eng::ArmatureDataManager::getInstance()->removeAll();
    EXPECT_FALSE(registerRig());
    EXPECT_EQ(eng::ArmatureDataManager::getInstance()->getArmatureData("rig"), nullptr);
}

TEST_F(ArmatureDataManagerTest, ANameOutsideTheAssetsRootIsRefused) {
    eng::LogCapture log;
    EXPECT_FALSE(eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "rig/sheet.png", "rig/sheet.plist", "../rig/rig.ExportJson"));
    // Counted before the sheet loader is tried, so that the line belongs to the armature call
    // alone.
    EXPECT_EQ(log.lines().size(), 1u);
    // The sprite frame cache can be called without the manager, so it has to refuse such a name by
    // itself.
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("../x.plist"));
    EXPECT_EQ(eng::ArmatureDataManager::getInstance()->getArmatureData("rig"), nullptr);
}

TEST_F(ArmatureDataManagerTest, AnArmatureThatIsNotRegisteredIsNullWithALogLine) {
    // With the rig registered, the null below is down to the unknown name and not to an empty
    // registry.
    ASSERT_TRUE(registerRig());
    eng::LogCapture log;
    EXPECT_EQ(eng::Armature::create("nobody"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("nobody"));
}

TEST_F(ArmatureDataManagerTest, ArmatureDataOutlivesTheRegistry) {
    ASSERT_TRUE(registerRig());
    // The armature is in no scene, so this reference is what keeps it alive until the end of the
    // test.
    eng::RefPtr<eng::Armature> armature = eng::Armature::create("rig");
    ASSERT_TRUE(armature);
    // The order is the point: the armature is created first and the registry emptied under it.
    // Plain pointers into the registry would dangle from here on.
    eng::ArmatureDataManager::getInstance()->removeAll();
    // The armature keeps its own share of the description and can go on playing.
    armature->getAnimation()->playWithIndex(0);
    // Outside a running scene nothing ticks the armature, so the update is called by hand. 5 / 60
    // s at 60 fps is five movement frames, which makes it read key frames after the registry is
    // gone.
    armature->update(5.0f / 60.0f);
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "once");
    EXPECT_EQ(armature->getArmatureData()->name, "rig");
    EXPECT_EQ(armature->getAnimation()->getAnimationData()->getMovementCount(), 4);
}

}  // namespace
