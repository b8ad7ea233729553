// UI files and scene files to node trees: types, properties, lookups by tag, and files that fail.
#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/GUIReader.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/SceneReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::Vec2;
using eng::ui::findChildByTag;

// A panel like the HUD's: two buttons, a coin text, decoration and a nested box.
const char* HUD_FILE = R"({
  "format_version": 1, "kind": "ui", "design_size": [540, 960],
  "root": { "type": "Layer", "name": "root", "size": [540, 960], "children": [
    { "type": "Button", "tag": 1000, "name": "pause", "x": 40, "y": 920,
      "normal": "ui/btn.png", "pressed": "ui/btn_down.png", "disabled": "" },
    { "type": "Button", "tag": 1001, "x": 100, "y": 900, "normal": "ui/btn.png",
      "scaleX": 0.5, "scaleY": 2, "rotation": 30, "opacity": 128, "color": [100, 110, 120],
      "z": 3, "bright": false },
    { "type": "TextBMFont", "tag": 527, "x": 270, "y": 900, "font": "fonts/t.fnt", "text": "01",
      "anchor": [0, 0.5] },
    { "type": "ImageView", "tag": 5, "image": "ui/bg.png", "x": 270, "y": 480, "visible": false,
      "z": -1 },
    { "type": "Layer", "tag": 6, "name": "box", "x": 10, "y": 20, "size": [100, 50],
      "children": [ { "type": "Button", "tag": 77, "normal": "ui/btn.png", "x": 50, "y": 25 } ] },
    { "type": "ColorLayer", "tag": 8, "size": [540, 200], "color": [0, 0, 0], "opacity": 210 }
  ] }
})";

// Tests write small JSON files, read them back through one of the two readers and inspect the
// resulting tree and the captured log. Both fatal and tolerated problems are logged. What tells
// them apart is the result: null when the file is refused, a tree with an empty node when only a
// resource is missing.
class NodeFileReaderTest : public ui_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writePng("ui/btn.png", 100, 40);
        writePng("ui/btn_down.png", 100, 40);
        writePng("ui/bg.png", 60, 90);
        // The strip is 100 wide, which gives ten cells of 10 x 14.
        writePng("num/strip.png", 100, 14);
        // The HUD file names `fonts/t.fnt`, and its first test expects an empty log, so the font
        // has to be there before any file is read.
        writeTestFont();
        writeFile("publish/hud.json", HUD_FILE);
    }

    // Returns the root widget, or null when the file is refused. The root has to be a widget,
    // unlike in a scene file.
    eng::ui::Widget* readUi(const std::string& name) {
        return eng::ui::GUIReader::getInstance()->widgetFromJsonFile(name);
    }
    // Returns a plain node, or null when the file is refused. The file's types are the same words
    // as in a UI file, but they build other classes here.
    eng::Node* readScene(const std::string& name) {
        return eng::ui::SceneReader::getInstance()->createNodeWithSceneFile(name);
    }
};

TEST_F(NodeFileReaderTest, UiFileBuildsWidgetsFoundByTagAmongDirectChildren) {
    // The capture has to exist before the read, or lines written while loading would be missed.
    eng::LogCapture log;
    eng::ui::Widget* root = readUi("publish/hud.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_NE(dynamic_cast<eng::ui::Layout*>(root), nullptr);
    EXPECT_EQ(root->getContentSize(), eng::Size(540, 960));
    // Only direct children count: the button with tag 77 belongs to the nested box and is not one
    // of the six.
    EXPECT_EQ(root->getChildrenCount(), 6u);

    auto* pause = findChildByTag<eng::ui::Button>(root, 1000);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getName(), "pause");
    EXPECT_EQ(pause->getPosition(), Vec2(40, 920));
    // The file gives this button no anchor, so this is the default centre. The coin text below
    // does set one and must keep it.
    EXPECT_EQ(pause->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(pause->getContentSize(), eng::Size(100, 40));
    // Buttons take touches without the file asking for it, whereas the ImageView in the next test
    // does not.
    EXPECT_TRUE(pause->isTouchEnabled());

    auto* coins = findChildByTag<eng::ui::TextBMFont>(root, 527);
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->getString(), "01");
    EXPECT_EQ(coins->getContentSize(), eng::Size(21, 20));
    EXPECT_EQ(coins->getAnchorPoint(), Vec2(0, 0.5f));

    // The nested button is no direct child of the root.
    EXPECT_EQ(findChildByTag(root, 77), nullptr);
    eng::Node* box = findChildByTag(root, 6);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(findChildByTag<eng::ui::Button>(box, 77), nullptr);
    EXPECT_EQ(box->getContentSize(), eng::Size(100, 50));
    EXPECT_EQ(findChildByTag(root, 12345), nullptr);
    // A null parent gives null instead of failing, so lookups can be chained without a check
    // between them.
    EXPECT_EQ(findChildByTag(nullptr, 1000), nullptr);
    // A child of another kind is not handed out as a button.
    EXPECT_EQ(findChildByTag<eng::ui::Button>(root, 527), nullptr);
}

TEST_F(NodeFileReaderTest, PropertiesOfTheFileAreApplied) {
    eng::ui::Widget* root = readUi("publish/hud.json");
    ASSERT_NE(root, nullptr);

    auto* styled = findChildByTag<eng::ui::Button>(root, 1001);
    ASSERT_NE(styled, nullptr);
    // Tag 1001 sets every optional property to a value other than its default, so a property the
    // reader dropped would show up here.
    EXPECT_FLOAT_EQ(styled->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(styled->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(styled->getRotation(), 30.0f);
    EXPECT_EQ(styled->getOpacity(), 128);
    EXPECT_EQ(styled->getColor(), eng::Color3B(100, 110, 120));
    EXPECT_EQ(styled->getLocalZOrder(), 3);
    EXPECT_FALSE(styled->isBright());

    auto* image = findChildByTag<eng::ui::ImageView>(root, 5);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisible());
    EXPECT_EQ(image->getLocalZOrder(), -1);
    EXPECT_EQ(image->getContentSize(), eng::Size(60, 90));
    EXPECT_FALSE(image->isTouchEnabled());

    // In a UI file a ColorLayer becomes a Layout, and its colour and opacity go to the background.
    // The scene reader instead builds a LayerColor that carries them itself.
    auto* shade = findChildByTag<eng::ui::Layout>(root, 8);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getContentSize(), eng::Size(540, 200));
    EXPECT_EQ(shade->getBackGroundColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(shade->getBackGroundColorOpacity(), 210);
    // Its own tint stays neutral, so it does not darken what it holds.
    EXPECT_EQ(shade->getColor(), eng::Color3B::white());
    EXPECT_EQ(shade->getOpacity(), 255);

    // Children keep the order of the file among equal z.
    EXPECT_EQ(root->getChildren().front()->getTag(), 1000);
}

TEST_F(NodeFileReaderTest, ButtonsOfAFileAnswerTouches) {
    eng::Scene* scene = runEmptyScene();
    eng::ui::Widget* root = readUi("publish/hud.json");
    ASSERT_NE(root, nullptr);
    // Touches are delivered through the scene graph, so the tree must hang in the running scene
    // before any are dispatched.
    scene->addChild(root, 1);
    // Collects the tag of each button whose press was completed. Both buttons write here, so a
    // touch that reached the wrong one would show.
    std::vector<int> ended;
    for (int tag : {1000, 1001}) {
        auto* button = findChildByTag<eng::ui::Widget>(root, tag);
        ASSERT_NE(button, nullptr);
        button->addTouchEventListener(
            [&ended](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                if (type == eng::ui::Widget::TouchEventType::ENDED) {
                    // The sender arrives as the base type. The cast holds because these callbacks
                    // are set on widgets only, and widgets are nodes.
                    ended.push_back(static_cast<eng::Node*>(sender)->getTag());
                }
            });
    }
    eng::EventDispatcher* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // This is the centre of button 1000. Button 1001 stands nearby at (100, 900), scaled to 50 x
    // 80 and turned: its half diagonal is about 47, while this point is about 63 from its centre,
    // so it must stay silent.
    dispatcher->dispatchTouch(eng::TouchPhase::Began, 0, Vec2(40, 920));
    dispatcher->dispatchTouch(eng::TouchPhase::Ended, 0, Vec2(40, 920));
    // The nested box's button sits at (10 + 50, 20 + 25) in the world.
    auto* nested = findChildByTag<eng::ui::Button>(findChildByTag(root, 6), 77);
    // Set by an ENDED and then kept, so the BEGAN that comes first leaves it false and nothing
    // later clears it.
    bool nestedEnded = false;
    nested->addTouchEventListener([&](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        nestedEnded = nestedEnded || type == eng::ui::Widget::TouchEventType::ENDED;
    });
    // The ColorLayer with tag 8 also covers this point and comes later in the file at the same z.
    // The touch still reaches the nested button, so such a layer does not block what lies under
    // it.
    dispatcher->dispatchTouch(eng::TouchPhase::Began, 0, Vec2(60, 45));
    dispatcher->dispatchTouch(eng::TouchPhase::Ended, 0, Vec2(60, 45));
    // Still only the first tap's tag: the second one went to the nested button, whose callback
    // does not write to this list.
    EXPECT_EQ(ended, (std::vector<int>{1000}));
    EXPECT_TRUE(nestedEnded);
}

TEST_F(NodeFileReaderTest, SceneFileBuildsPlainNodes) {
    writeFile("publish/title.json", R"({
      "format_version": 1, "kind": "scene",
      "root": { "type": "Node", "name": "title", "children": [
        { "type": "Sprite", "tag": 1, "image": "ui/bg.png", "x": 270, "y": 480 },
        { "type": "Layer", "tag": 2 },
        { "type": "ColorLayer", "tag": 3, "size": [100, 50], "color": [10, 20, 30], "opacity": 40 },
        { "type": "TextBMFont", "tag": 4, "font": "fonts/t.fnt", "text": "10" },
        { "type": "LabelAtlas", "tag": 5, "image": "num/strip.png", "cell": [10, 14], "start": "0",
          "text": "123" },
        { "type": "Button", "tag": 6, "normal": "ui/btn.png", "x": 5 },
        { "type": "ImageView", "tag": 7, "image": "ui/btn.png" }
      ] }
    })");
    eng::LogCapture log;
    eng::Node* root = readScene("publish/title.json");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(root->getName(), "title");
    // Even the root is a plain node here, which is what separates the two readers.
    EXPECT_EQ(dynamic_cast<eng::ui::Widget*>(root), nullptr);

    auto* sprite = findChildByTag<eng::Sprite>(root, 1);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(60, 90));
    EXPECT_EQ(sprite->getPosition(), Vec2(270, 480));
    EXPECT_NE(findChildByTag<eng::Layer>(root, 2), nullptr);
    // The colour and opacity sit on the layer itself, unlike in a UI file, where they become a
    // background.
    auto* colour = findChildByTag<eng::LayerColor>(root, 3);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getContentSize(), eng::Size(100, 50));
    EXPECT_EQ(colour->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(colour->getOpacity(), 40);
    auto* text = findChildByTag<eng::LabelBMFont>(root, 4);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "10");
    auto* digits = findChildByTag<eng::LabelAtlas>(root, 5);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getString(), "123");
    // Three digits of 10 x 14 each give 30 x 14.
    EXPECT_EQ(digits->getContentSize(), eng::Size(30, 14));
    // No controls in a scene file: a button there is only its picture.
    eng::Node* button = findChildByTag(root, 6);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(dynamic_cast<eng::ui::Widget*>(button), nullptr);
    // The size comes from the normal picture, so the button was drawn from it and not left as an
    // empty node.
    EXPECT_EQ(button->getContentSize(), eng::Size(100, 40));
    EXPECT_EQ(dynamic_cast<eng::ui::Widget*>(findChildByTag(root, 7)), nullptr);
}

TEST_F(NodeFileReaderTest, BadFilesGiveNullAndOneLineNamingTheFile) {
    struct Case {
        const char* name;
        const char* content;   // null: not written
        const char* fragment;  // also in the line
    };
    // One hundred nodes nested in each other, with a leaf inside, then as many closings and a last
    // brace for the file. The text is valid JSON, so only its depth can be the reason for refusing
    // it.
    const std::string deep = [] {
        std::string s = R"({"format_version": 1, "root": )";
        for (int i = 0; i < 100; ++i) s += R"({"type": "Node", "children": [)";
        s += R"({"type": "Node"})";
        for (int i = 0; i < 100; ++i) s += "]}";
        return s + "}";
    }();
    // A faulty node is named by its path from the root, using its name if it has one
    // (`root/volume`) and otherwise its index (`root/0`). Several files leave out the kind and
    // fail for another reason, so a missing kind is accepted while a wrong one is not. The deep
    // entry points into `deep`, which has to outlive this table.
    const std::vector<Case> cases = {
        {"publish/none.json", nullptr, "missing"},
        {"publish/broken.json", R"({"format_version": 1, "root": {"type": "Layer",)", "malformed"},
        {"publish/array.json", "[1, 2]", "object"},
        {"publish/noversion.json", R"({"kind": "ui", "root": {"type": "Layer"}})",
         "format_version"},
        {"publish/newer.json", R"({"format_version": 2, "root": {"type": "Layer"}})", "newer"},
        {"publish/textversion.json", R"({"format_version": "1", "root": {"type": "Layer"}})",
         "format_version"},
        {"publish/zero.json", R"({"format_version": 0, "root": {"type": "Layer"}})",
         "format_version"},
        {"publish/scenekind.json",
         R"({"format_version": 1, "kind": "scene", "root": {"type": "Layer"}})", "kind"},
        {"publish/noroot.json", R"({"format_version": 1, "kind": "ui"})", "root"},
        {"publish/unknown.json",
         R"({"format_version": 1, "root": {"type": "Layer", "children": [
             {"type": "Node"}, {"type": "Slider", "name": "volume"}]}})",
         "root/volume"},
        {"publish/untyped.json",
         R"({"format_version": 1, "root": {"type": "Layer", "children": [{"tag": 3}]}})", "root/0"},
        {"publish/badx.json",
         R"({"format_version": 1, "root": {"type": "Layer", "children": [
             {"type": "Button", "normal": "ui/btn.png", "x": "ten"}]}})",
         "'x'"},
        {"publish/badcolour.json",
         R"({"format_version": 1, "root": {"type": "Layer", "color": [0, 300, 0]}})", "'color'"},
        {"publish/badtag.json", R"({"format_version": 1, "root": {"type": "Layer", "tag": 1.5}})",
         "'tag'"},
        {"publish/badchildren.json",
         R"({"format_version": 1, "root": {"type": "Layer", "children": {"type": "Node"}}})",
         "children"},
        {"publish/nopicture.json",
         R"({"format_version": 1, "root": {"type": "Layer", "children": [{"type": "ImageView"}]}})",
         "image"},
        {"publish/atlasroot.json",
         R"({"format_version": 1, "root": {"type": "LabelAtlas", "image": "num/strip.png",
             "cell": [10, 14], "start": "0", "text": "1"}})",
         "widget"},
        {"publish/badcell.json",
         R"({"format_version": 1, "root": {"type": "Layer", "children": [{"type": "LabelAtlas",
             "image": "num/strip.png", "cell": [0, 14], "start": "0", "text": "1"}]}})",
         "cell"},
        {"publish/deep.json", deep.c_str(), "deep"},
        {"../outside.json", nullptr, "outside.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries with null content are never written, so reading them meets a missing file.
        if (c.content) writeFile(c.name, c.content);
        // A fresh capture for each case, so the count below covers this file alone.
        eng::LogCapture log;
        EXPECT_EQ(readUi(c.name), nullptr);
        // Fatal, because the next lines read element 0. Exactly one line also means that the error
        // is not repeated on the way out of nested nodes.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.fragment), std::string::npos) << log.lines()[0];
    }
}

TEST_F(NodeFileReaderTest, SceneReaderRefusesBadFilesToo) {
    writeFile("publish/uikind.json",
              R"({"format_version": 1, "kind": "ui", "root": {"type": "Node"}})");
    writeFile("publish/newer.json", R"({"format_version": 7, "root": {"type": "Node"}})");
    // The three files cover a missing file, a file of the other kind and a version that is too
    // new.
    for (const char* name : {"publish/none.json", "publish/uikind.json", "publish/newer.json"}) {
        SCOPED_TRACE(name);
        eng::LogCapture log;
        EXPECT_EQ(readScene(name), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos);
    }
}

TEST_F(NodeFileReaderTest, MissingPictureLeavesAnEmptyWidgetAndOneLine) {
    // Here the pictures and the font are named but do not exist. That is tolerated, while an
    // ImageView that names no picture at all makes the whole file be refused.
    writeFile("publish/holes.json", R"({"format_version": 1, "kind": "ui",
      "root": {"type": "Layer", "children": [
        {"type": "Button", "tag": 1000, "name": "pause", "normal": "ui/gone.png", "x": 40, "y": 920},
        {"type": "Button", "tag": 1001, "normal": "ui/btn.png"},
        {"type": "TextBMFont", "tag": 527, "font": "fonts/gone.fnt", "text": "0"}]}})");
    eng::LogCapture log;
    eng::ui::Widget* root = readUi("publish/holes.json");
    ASSERT_NE(root, nullptr);
    // One line for each hole, in the order of the file. The intact button with tag 1001 adds none.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("publish/holes.json"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("root/pause"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("ui/gone.png"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("fonts/gone.fnt"), std::string::npos) << log.lines()[1];

    // The holes keep their kind, tag and place; they show nothing and take no touch.
    auto* pause = findChildByTag<eng::ui::Button>(root, 1000);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getPosition(), Vec2(40, 920));
    EXPECT_EQ(pause->getContentSize(), eng::Size());
    // Even the button's own position misses, because its size is zero.
    EXPECT_FALSE(pause->hitTest(Vec2(40, 920)));
    EXPECT_NE(findChildByTag<eng::ui::Button>(root, 1001), nullptr);
    auto* coins = findChildByTag<eng::ui::TextBMFont>(root, 527);
    ASSERT_NE(coins, nullptr);
    // The text is kept although there is no font to draw it with, so code that reads the string
    // back still works.
    EXPECT_EQ(coins->getString(), "0");
}

TEST_F(NodeFileReaderTest, MissingPictureInASceneFileLeavesAnEmptyNode) {
    writeFile("publish/holes.json", R"({"format_version": 1, "kind": "scene",
      "root": {"type": "Node", "children": [
        {"type": "Sprite", "tag": 1, "image": "bg/gone.png"},
        {"type": "LabelAtlas", "tag": 2, "image": "num/gone.png", "cell": [10, 14], "start": "0",
         "text": "1"}]}})");
    eng::LogCapture log;
    eng::Node* root = readScene("publish/holes.json");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("bg/gone.png"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("num/gone.png"), std::string::npos) << log.lines()[1];
    auto* sprite = findChildByTag<eng::Sprite>(root, 1);
    ASSERT_NE(sprite, nullptr);
    // The node is still a Sprite, only without a texture.
    EXPECT_EQ(sprite->getTexture(), nullptr);
    ASSERT_NE(findChildByTag(root, 2), nullptr);
    // The size stays zero although the cell and the text are known, because without the strip
    // there is nothing to draw.
    EXPECT_EQ(findChildByTag(root, 2)->getContentSize(), eng::Size());
}

TEST_F(NodeFileReaderTest, AReferenceNamingAFolderIsAMissingFile) {
    struct Case {
        const char* what;
        const char* kind;  // "ui" or "scene"
        const char* child;
        const char* folder;  // named in the one log line
    };
    // These folders exist once `SetUp` has written its files, so a check that the path merely
    // exists would let them through. Short names are searched for with their quotes, so that the
    // same letters inside another word do not count as a match.
    const Case cases[] = {
        {"picture with a trailing slash", "ui", R"({"type": "ImageView", "image": "ui/"})", "ui/"},
        {"button picture naming a folder", "ui", R"({"type": "Button", "normal": "ui"})", "'ui'"},
        {"font naming a folder", "ui", R"({"type": "TextBMFont", "font": "fonts/", "text": "0"})",
         "fonts/"},
        {"scene sprite naming a folder", "scene", R"({"type": "Sprite", "image": "num/"})", "num/"},
        {"digit strip naming a folder", "scene",
         R"({"type": "LabelAtlas", "image": "num", "cell": [10, 14], "start": "0", "text": "1"})",
         "'num'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string root = std::string(c.kind) == "ui" ? "Layer" : "Node";
        // For the first case the pieces join to a file of kind `ui` whose root is a Layer with the
        // one child in its list.
        writeFile("publish/folder.json", std::string(R"({"format_version": 1, "kind": ")") +
                                             c.kind + R"(", "root": {"type": ")" + root +
                                             R"(", "children": [)" + c.child + "]}}");
        eng::LogCapture log;
        eng::Node* built = std::string(c.kind) == "ui"
                               ? static_cast<eng::Node*>(readUi("publish/folder.json"))
                               : readScene("publish/folder.json");
        ASSERT_NE(built, nullptr);
        // The child is kept as an empty node, so the tree has the same shape as with the picture
        // present.
        EXPECT_EQ(built->getChildrenCount(), 1u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.folder), std::string::npos) << log.lines()[0];
    }
    // The file itself named as a folder is a missing file too.
    eng::LogCapture log;
    // A folder given as the file itself leaves nothing to build, so the result is null and not a
    // tree with a hole.
    EXPECT_EQ(readUi("publish/"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("missing"), std::string::npos) << log.lines()[0];
}

}  // namespace

namespace {

// Files that name a skeletal animation ("spark": one bone, movements "idle" and "flash", written
// as the editor's export triple) and a system-font text.
class AnimatedFileTest : public NodeFileReaderTest {
protected:
    void SetUp() override {
        NodeFileReaderTest::SetUp();
        // The manager is shared by the whole process. Clearing it keeps an armature registered by
        // an earlier test from hiding a failure to load one here.
        eng::ArmatureDataManager::getInstance()->removeAll();
        // The names form a chain: the export file shows `spark.png`, the plist defines that frame,
        // and the frame is cut from this picture. The sizes in all three must stay at 16 x 16.
        writePng("fx/spark0.png", 16, 16);
        writeFile("fx/spark0.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>spark.png</key><dict>
      <key>frame</key><string>{{0,0},{16,16}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{16,16}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>spark0.png</string>
    <key>size</key><string>{16,16}</string>
  </dict>
</dict></plist>)");
        // Movements are addressed by their place in this list: idle is 0 and flash is 1.
        writeFile("fx/spark.ExportJson", R"({"format_version": 1, "fps": 60,
          "armatures": [{"name": "spark", "size": [16, 16], "anchor": [0.5, 0.5],
            "bones": [{"name": "core", "parent": "", "x": 0, "y": 0, "rotation": 0, "scaleX": 1,
                       "scaleY": 1, "z": 0, "displays": ["spark.png"]}]}],
          "animations": [{"name": "spark", "movements": [
            {"name": "idle", "duration": 10, "loop": true, "blend": 0,
             "bones": [{"name": "core", "frames": [{"frame": 0, "display": 0}]}]},
            {"name": "flash", "duration": 10, "loop": false, "blend": 0,
             "bones": [{"name": "core", "frames": [{"frame": 0, "display": 0}]}]}]}]})");
    }
    void TearDown() override {
        // Cleared before the base fixture is taken down, so no armature stays registered for later
        // tests.
        eng::ArmatureDataManager::getInstance()->removeAll();
        NodeFileReaderTest::TearDown();
    }

    // A file of `kind` whose root holds `child`.
    void writeWithChild(const std::string& name, const char* kind, const std::string& child) {
        // Tests call this repeatedly with the same name and a different content, so they rely on
        // the readers loading the file anew each time.
        writeFile(name, std::string(R"({"format_version": 1, "kind": ")") + kind +
                            R"(", "root": {"type": "Layer", "children": [)" + child + "]}}");
    }
};

TEST_F(AnimatedFileTest, ArmatureIsRegisteredBuiltAndPlaysItsMovement) {
    const std::string armature = R"({"type": "Armature", "tag": 9, "x": 270, "y": 480,
        "animation": "spark", "movement": 1,
        "animation_files": ["fx/spark0.png", "fx/spark0.plist", "fx/spark.ExportJson"]})";
    // The second pass meets an armature that is already registered. Naming its files again must
    // neither log anything nor change the result.
    for (const char* kind : {"ui", "scene"}) {
        SCOPED_TRACE(kind);
        writeWithChild("publish/anim.json", kind, armature);
        eng::LogCapture log;
        eng::Node* root = std::string(kind) == "ui"
                              ? static_cast<eng::Node*>(readUi("publish/anim.json"))
                              : readScene("publish/anim.json");
        ASSERT_NE(root, nullptr);
        // The text after the check is evaluated only if it fails, and then the list has at least
        // one line, so reading element 0 is valid.
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        auto* spark = findChildByTag<eng::Armature>(root, 9);
        ASSERT_NE(spark, nullptr);
        EXPECT_EQ(spark->getPosition(), Vec2(270, 480));
        EXPECT_EQ(spark->getContentSize(), eng::Size(16, 16));
        // Index 1 is flash. The first movement would be 0, so this shows that the file's choice
        // was followed.
        EXPECT_EQ(spark->getAnimation()->getCurrentMovementIndex(), 1);
    }
}

TEST_F(AnimatedFileTest, ArmaturesThatCannotBeBuiltLeaveAnEmptyNode) {
    struct Case {
        const char* name;
        const char* child;
        const char* fragment;
    };
    // The first case names an armature nobody registered and lists no files. The second lists
    // three missing files, and since `SetUp` emptied the manager, `spark` cannot come from
    // anywhere else.
    const Case cases[] = {
        {"unregistered", R"({"type": "Armature", "tag": 9, "animation": "nobody"})", "nobody"},
        {"missing files",
         R"({"type": "Armature", "tag": 9, "animation": "spark",
             "animation_files": ["fx/gone.png", "fx/gone.plist", "fx/gone.ExportJson"]})",
         "spark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWithChild("publish/anim.json", "scene", c.child);
        eng::LogCapture log;
        eng::Node* root = readScene("publish/anim.json");
        ASSERT_NE(root, nullptr);
        // One line even when all three files are missing: the failure is reported for the armature
        // and not for each file.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("publish/anim.json"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.fragment), std::string::npos) << log.lines()[0];
        eng::Node* hole = findChildByTag(root, 9);
        ASSERT_NE(hole, nullptr);
        // The tag survives so that lookups still find the node, but asking for it as an Armature
        // gives null.
        EXPECT_EQ(dynamic_cast<eng::Armature*>(hole), nullptr);
    }

    // A movement the animation lacks keeps the armature, at rest.
    writeWithChild("publish/anim.json", "scene", R"({"type": "Armature", "tag": 9,
        "animation": "spark", "movement": 5,
        "animation_files": ["fx/spark0.png", "fx/spark0.plist", "fx/spark.ExportJson"]})");
    eng::LogCapture log;
    eng::Node* root = readScene("publish/anim.json");
    ASSERT_NE(root, nullptr);
    // Only 0 and 1 exist, so movement 5 is reported once and the armature is still built.
    EXPECT_EQ(log.lines().size(), 1u);
    auto* spark = findChildByTag<eng::Armature>(root, 9);
    ASSERT_NE(spark, nullptr);
    // An index of -1 means that no movement was started, so the reader does not fall back to the
    // first one.
    EXPECT_EQ(spark->getAnimation()->getCurrentMovementIndex(), -1);

    // At the root of a UI file it is no widget: the file is refused.
    writeFile("publish/animroot.json", R"({"format_version": 1, "kind": "ui",
        "root": {"type": "Armature", "animation": "spark"}})");
    // The file read just before has registered `spark`, so the armature could be built. The
    // refusal can only come from its not being a widget.
    EXPECT_EQ(readUi("publish/animroot.json"), nullptr);
}

TEST_F(AnimatedFileTest, TextTakesItsStringSizeAndColour) {
    writeWithChild("publish/text.json", "ui", R"({"type": "Text", "tag": 3, "text": "Hello",
        "font_size": 30, "color": [255, 255, 0]})");
    eng::LogCapture log;
    eng::ui::Widget* root = readUi("publish/text.json");
    ASSERT_NE(root, nullptr);
    auto* text = findChildByTag<eng::ui::Text>(root, 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_FLOAT_EQ(text->getFontSize(), 30.0f);
    EXPECT_EQ(text->getColor(), eng::Color3B(255, 255, 0));
    // The string, size and colour are checked above in either case, because they do not depend on
    // a font. Only the measured size needs one.
    if (text->getRenderer()) {  // a machine without any system font shows an empty text
        EXPECT_GT(text->getContentSize().width, 0.0f);
        // The widget takes its size from the rendered text, so its layout and hit area follow the
        // string.
        EXPECT_EQ(text->getContentSize(), text->getRenderer()->getContentSize());
    }

    writeWithChild("publish/text.json", "ui", R"({"type": "Text", "text": "x", "font_size": -4})");
    // A negative font size is a bad value in the file, so the whole file is refused, unlike a
    // missing resource, which leaves only a hole.
    EXPECT_EQ(readUi("publish/text.json"), nullptr);
}

}  // namespace
