// Node files (UI and scene) to node trees.
#include "engine/ui/NodeFileReader.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace eng {
namespace ui {
namespace {

using Json = nlohmann::json;

// What a text without "font_size" is drawn at, in points.
constexpr float DEFAULT_FONT_SIZE = 20.0f;

// A hand-made file nested this deep is a mistake (or an attack on the stack).
constexpr int MAX_DEPTH = 64;

// Holds back the lines the layers below log while a file is read, so that each problem comes
// out as one line of the reader naming the file and the node, with the lower reason folded in.
class LogFold {
public:
    // The sink captures this, so the object must stay at its address while it is installed; that
    // is why copying is deleted below.
    LogFold() {
        previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
    }
    // Puts the earlier sink back before lines_ is destroyed. Folds that overlap must end in
    // reverse order of their creation, or an ended one would be installed again.
    ~LogFold() { setLogSink(previous_); }
    LogFold(const LogFold&) = delete;
    LogFold& operator=(const LogFold&) = delete;

    /// The lines held since the last take, joined; "" when there were none.
    std::string take() {
        // Lines "a" and "b" come out as "a; b". Clearing them afterwards makes sure that a reason
        // is attached to one message only.
        std::string joined;
        for (const std::string& line : lines_) joined += (joined.empty() ? "" : "; ") + line;
        lines_.clear();
        return joined;
    }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

// Everything one read needs: where we are (for messages) and what went wrong.
class TreeBuilder {
public:
    // The fold is kept by reference and must outlive the builder; read() declares it first for
    // that reason.
    TreeBuilder(const std::string& file, NodeFileReader::Kind kind, LogFold& fold)
        : file_(file), kind_(kind), fold_(fold) {}

    Node* build(const Json& doc);
    /// The lines to log once the fold is gone.
    const std::vector<std::string>& messages() const { return messages_; }
    /// Records a refusal of the whole file.
    void fail(const std::string& what) {
        // withReason() empties the fold, so the message carries whatever the lower layers have
        // logged since the previous message was recorded.
        messages_.push_back(prefix() + "'" + file_ + "': " + what + withReason());
    }

private:
    std::string prefix() const { return kind_ == NodeFileReader::Kind::UI ? "ui: " : "scene: "; }
    std::string withReason() {
        std::string reason = fold_.take();
        return reason.empty() ? "" : " (" + reason + ")";
    }
    std::string where() const { return "node '" + path_ + "'"; }
    // The result is false in every case, which lets a field reader record the problem and refuse
    // the file in one return statement.
    bool bad(const std::string& what) {
        fail(where() + ": " + what);
        return false;
    }
    // A resource that could not be loaded: the node stays as an empty placeholder.
    void missing(const std::string& what) {
        // Unlike bad() this returns nothing and stops nothing: the caller goes on with a
        // placeholder, and the file can still load with several such messages.
        messages_.push_back(prefix() + "'" + file_ + "': " + where() + ": " + what +
                            " cannot be loaded, left empty" + withReason());
    }

    Node* buildNode(const Json& desc, int depth);
    Node* createByType(const std::string& type, const Json& desc, bool isRoot);
    bool applyCommon(Node* node, const std::string& type, const Json& desc);

    // Typed field readers: absent keeps `out`; present with the wrong shape fails the file.
    bool number(const Json& o, const char* key, float& out);
    bool integer(const Json& o, const char* key, int& out);
    bool byte(const Json& o, const char* key, uint8_t& out);
    bool boolean(const Json& o, const char* key, bool& out);
    bool string(const Json& o, const char* key, std::string& out);
    bool pair(const Json& o, const char* key, float& a, float& b);
    bool color(const Json& o, const char* key, Color3B& out);

    std::string file_;
    NodeFileReader::Kind kind_;
    LogFold& fold_;
    // The node being worked on, such as "root/panel/2". buildNode() moves it down and up again
    // during the walk, and each message about a node reads it.
    std::string path_ = "root";
    std::vector<std::string> messages_;
};

bool TreeBuilder::number(const Json& o, const char* key, float& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    // Only a finite number is accepted; text such as "12" is refused, not converted.
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        return bad(std::string("'") + key + "' must be a number");
    }
    out = static_cast<float>(it->get<double>());
    return true;
}

bool TreeBuilder::integer(const Json& o, const char* key, int& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    // The 0.5 stands for "not a number", as it can never pass the whole-number test. A value
    // written 3.0 is accepted, 2.5 is not.
    double v = it->is_number() ? it->get<double>() : 0.5;
    if (!it->is_number() || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
        return bad(std::string("'") + key + "' must be a whole number");
    }
    // The range was tested first because converting a double that does not fit an int is
    // undefined.
    out = static_cast<int>(v);
    return true;
}

bool TreeBuilder::byte(const Json& o, const char* key, uint8_t& out) {
    // Starts from the current value, so an absent key passes the range test unchanged. Going
    // through int lets 300 be refused, where a direct cast to a byte would turn it into 44.
    int v = out;
    if (!integer(o, key, v)) return false;
    if (v < 0 || v > 255) return bad(std::string("'") + key + "' must be 0 to 255");
    out = static_cast<uint8_t>(v);
    return true;
}

bool TreeBuilder::boolean(const Json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return bad(std::string("'") + key + "' must be true or false");
    out = it->get<bool>();
    return true;
}

bool TreeBuilder::string(const Json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_string()) return bad(std::string("'") + key + "' must be a string");
    out = it->get<std::string>();
    return true;
}

bool TreeBuilder::pair(const Json& o, const char* key, float& a, float& b) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    // The array and size tests must come first, since the elements are indexed right after them.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
        !std::isfinite((*it)[0].get<double>()) || !std::isfinite((*it)[1].get<double>())) {
        return bad(std::string("'") + key + "' must be two numbers");
    }
    // Both numbers have been checked by now, so a bad pair never leaves one half changed.
    a = static_cast<float>((*it)[0].get<double>());
    b = static_cast<float>((*it)[1].get<double>());
    return true;
}

bool TreeBuilder::color(const Json& o, const char* key, Color3B& out) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    // Gathered apart from `out`, so a colour that goes wrong at its third part leaves the caller's
    // value whole.
    uint8_t rgb[3] = {0, 0, 0};
    bool ok = it->is_array() && it->size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) {
        const Json& c = (*it)[i];
        // Stricter than integer(): a part written 255.0 is refused, because only JSON integers
        // count here.
        ok = c.is_number_integer() && c.get<long long>() >= 0 && c.get<long long>() <= 255;
        if (ok) rgb[i] = static_cast<uint8_t>(c.get<long long>());
    }
    if (!ok) return bad(std::string("'") + key + "' must be three whole numbers 0 to 255");
    out = Color3B(rgb[0], rgb[1], rgb[2]);
    return true;
}

// Checks the frame of the file before creating a node. Each refusal records one message and
// returns null; the order matters, as a newer version is reported before its other fields are
// looked at.
Node* TreeBuilder::build(const Json& doc) {
    if (!doc.is_object()) {
        fail("not a JSON object");
        return nullptr;
    }
    auto version = doc.find("format_version");
    if (version == doc.end()) {
        fail("no \"format_version\"");
        return nullptr;
    }
    if (!version->is_number_integer() || version->get<long long>() < 1) {
        fail("\"format_version\" must be a whole number from 1");
        return nullptr;
    }
    // Versions from 1 up to the reader's own are accepted, and a higher one is refused, not read
    // in part.
    if (version->get<long long>() > NodeFileReader::FORMAT_VERSION) {
        fail("format_version " + std::to_string(version->get<long long>()) +
             " is newer than this reader (" + std::to_string(NodeFileReader::FORMAT_VERSION) + ")");
        return nullptr;
    }
    auto kind = doc.find("kind");
    const char* wanted = kind_ == NodeFileReader::Kind::UI ? "ui" : "scene";
    // A file without "kind" is accepted as either sort; only a wrong value or a value that is not
    // a string is refused.
    if (kind != doc.end() && (!kind->is_string() || kind->get<std::string>() != wanted)) {
        fail(std::string("\"kind\" is not \"") + wanted + "\"");
        return nullptr;
    }
    auto root = doc.find("root");
    if (root == doc.end() || !root->is_object()) {
        fail("no \"root\" node");
        return nullptr;
    }
    return buildNode(*root, 0);
}

// Builds one node and then, by recursion, its children. A null from any depth is passed up through
// every level, so one malformed node refuses the whole file, while a resource that cannot be
// loaded does not.
Node* TreeBuilder::buildNode(const Json& desc, int depth) {
    // The root has depth 0, so a node at depth 64 still passes and one at 65 is refused before
    // anything is created for it.
    if (depth > MAX_DEPTH) {
        bad("nested more than " + std::to_string(MAX_DEPTH) + " levels deep");
        return nullptr;
    }
    if (!desc.is_object()) {
        bad("not a JSON object");
        return nullptr;
    }
    auto typeIt = desc.find("type");
    if (typeIt == desc.end() || !typeIt->is_string()) {
        bad("no \"type\"");
        return nullptr;
    }
    const std::string type = typeIt->get<std::string>();
    // Depth 0 marks the root, for which a UI file accepts fewer types.
    Node* node = createByType(type, desc, depth == 0);
    if (!node || !applyCommon(node, type, desc)) return nullptr;

    auto children = desc.find("children");
    if (children == desc.end()) return node;
    if (!children->is_array()) {
        bad("\"children\" must be an array");
        return nullptr;
    }
    // Kept because each child overwrites path_. After a failure the path is not put back, which
    // does no harm: the message is already recorded and the walk ends.
    const std::string parentPath = path_;
    for (size_t i = 0; i < children->size(); ++i) {
        const Json& childDesc = (*children)[i];
        // Messages name a child by its name, or by its place among its siblings.
        std::string label = std::to_string(i);
        // A child that is not an object cannot be searched for a name; it keeps its index and is
        // refused in buildNode(), for example as "root/2" when it is third under the root.
        if (childDesc.is_object()) {
            auto childName = childDesc.find("name");
            if (childName != childDesc.end() && childName->is_string() &&
                !childName->get<std::string>().empty()) {
                label = childName->get<std::string>();
            }
        }
        path_ = parentPath + "/" + label;
        Node* child = buildNode(childDesc, depth + 1);
        if (!child) return nullptr;
        // The child arrives complete with its own subtree. Its order and tag, set in
        // applyCommon(), are handed over again so that adding it keeps them.
        node->addChild(child, child->getLocalZOrder(), child->getTag());
    }
    path_ = parentPath;
    return node;
}

// Makes the bare node for a type: mostly a widget in a UI file, its plain counterpart in a scene
// file. Null means the description is refused and a message is recorded; a resource that fails to
// load gives an empty node instead, so that the rest of the tree survives.
Node* TreeBuilder::createByType(const std::string& type, const Json& desc, bool isRoot) {
    const bool ui = kind_ == NodeFileReader::Kind::UI;
    // For keys that must be there. `out` has to come in empty, because an absent key leaves it
    // alone and is then caught by the same test as an empty string.
    auto required = [&](const char* key, std::string& out) {
        if (!string(desc, key, out)) return false;
        if (out.empty()) return bad(std::string("no \"") + key + "\"");
        return true;
    };

    if (type == "Node" || type == "Layer" || type == "ColorLayer") {
        if (ui) {
            Layout* layout = Layout::create();
            // Only a default: applyCommon() starts from this size and lets "size" replace it.
            if (type != "Node") layout->setContentSize(Director::getInstance()->getVisibleSize());
            return layout;
        }
        if (type == "Node") return Node::create();
        if (type == "Layer") return Layer::create();
        return LayerColor::create(Color4B(255, 255, 255, 255));
    }
    if (type == "Sprite" || type == "ImageView") {
        std::string image;
        if (!required("image", image)) return nullptr;
        if (ui) {
            // Created empty and filled afterwards, since create(image) would return null for a bad
            // picture and leave no widget to keep in the tree.
            ImageView* view = ImageView::create();
            if (!view->loadTexture(image)) missing("picture '" + image + "'");
            return view;
        }
        Sprite* sprite = Sprite::create(image);
        if (!sprite) {
            missing("picture '" + image + "'");
            sprite = Sprite::create();
        }
        return sprite;
    }
    if (type == "Button") {
        std::string normal, pressed, disabled;
        // Only "normal" is required. The other two may be absent and then stay empty strings.
        if (!required("normal", normal) || !string(desc, "pressed", pressed) ||
            !string(desc, "disabled", disabled)) {
            return nullptr;
        }
        if (!ui) {
            // Scene files hold no controls: a button there is only its picture.
            Sprite* sprite = Sprite::create(normal);
            if (!sprite) {
                missing("picture '" + normal + "'");
                sprite = Sprite::create();
            }
            return sprite;
        }
        Button* button = Button::create();
        if (!button->loadTextureNormal(normal)) missing("picture '" + normal + "'");
        // An empty name returns true here, so a button without this picture is not reported as
        // missing one.
        if (!button->loadTexturePressed(pressed)) missing("picture '" + pressed + "'");
        if (!button->loadTextureDisabled(disabled)) missing("picture '" + disabled + "'");
        return button;
    }
    if (type == "TextBMFont") {
        std::string font, text;
        if (!required("font", font) || !string(desc, "text", text)) return nullptr;
        if (ui) {
            TextBMFont* widget = TextBMFont::create();
            if (!widget->setFntFile(font)) missing("font '" + font + "'");
            // Set whether or not the font was found, so the placeholder still holds its text.
            widget->setString(text);
            return widget;
        }
        LabelBMFont* label = LabelBMFont::create(text, font);
        if (!label) {
            missing("font '" + font + "'");
            label = LabelBMFont::create();
            label->setString(text);
        }
        return label;
    }
    if (type == "LabelAtlas") {
        // A LabelAtlas is accepted as a child in a UI file but not as its root, which GUIReader
        // hands out as a Widget.
        if (isRoot && ui) {
            bad("a UI file's root must be a widget, not a LabelAtlas");
            return nullptr;
        }
        std::string image, start, text;
        // The zeros make an absent "cell" fail the test below, so the key is required in effect.
        float cellW = 0.0f, cellH = 0.0f;
        if (!required("image", image) || !string(desc, "start", start) ||
            !string(desc, "text", text) || !pair(desc, "cell", cellW, cellH)) {
            return nullptr;
        }
        // Counts bytes, not letters: a character that takes two bytes in UTF-8 is refused, and so
        // is an absent "start".
        if (start.size() != 1) {
            bad("\"start\" must be one character");
            return nullptr;
        }
        // Whole and at most 65536, so the casts to int below lose nothing; a cell width of 16.5 is
        // refused.
        if (cellW < 1.0f || cellH < 1.0f || cellW != std::floor(cellW) ||
            cellH != std::floor(cellH) || cellW > 65536.0f || cellH > 65536.0f) {
            bad("\"cell\" must be two whole numbers from 1");
            return nullptr;
        }
        LabelAtlas* label = LabelAtlas::create(text, image, static_cast<int>(cellW),
                                               static_cast<int>(cellH), start[0]);
        if (!label) {
            missing("digit strip '" + image + "'");
            // The placeholder is a plain node, so a typed lookup for a LabelAtlas will not find
            // it.
            return Node::create();
        }
        return label;
    }
    if (type == "Text") {
        std::string text, font;
        float fontSize = DEFAULT_FONT_SIZE;
        if (!string(desc, "text", text) || !string(desc, "font", font) ||
            !number(desc, "font_size", fontSize)) {
            return nullptr;
        }
        // 1000 still passes; zero, negative and larger sizes refuse the file instead of falling
        // back to the default.
        if (fontSize <= 0.0f || fontSize > 1000.0f) {
            bad("\"font_size\" must be above 0");
            return nullptr;
        }
        if (ui) {
            Text* widget = Text::create();
            widget->setString(text);
            if (!widget->setFont(font, fontSize)) missing("font '" + font + "'");
            return widget;
        }
        if (LabelTTF* label = LabelTTF::create(text, font, fontSize)) return label;
        missing("font '" + font + "'");
        return Node::create();
    }
    if (type == "Armature") {
        if (isRoot && ui) {
            bad("a UI file's root must be a widget, not an Armature");
            return nullptr;
        }
        std::string animation;
        // Without "movement" the armature therefore plays its movement 0; a file has to give a
        // negative number to keep it at rest.
        int movement = 0;
        if (!required("animation", animation) || !integer(desc, "movement", movement))
            return nullptr;
        auto files = desc.find("animation_files");
        // The files are registered before the armature is created by name. Without this key
        // nothing is registered here and the name alone is tried.
        if (files != desc.end()) {
            bool ok = files->is_array() && files->size() == 3;
            for (size_t i = 0; ok && i < 3; ++i) ok = (*files)[i].is_string();
            if (!ok) {
                bad("\"animation_files\" must be three names (picture, sheet, description)");
                return nullptr;
            }
            if (!ArmatureDataManager::getInstance()->addArmatureFileInfo(
                    (*files)[0].get<std::string>(), (*files)[1].get<std::string>(),
                    (*files)[2].get<std::string>())) {
                missing("animation '" + animation + "'");
                return Node::create();
            }
        }
        Armature* armature = Armature::create(animation);
        if (!armature) {
            missing("animation '" + animation + "'");
            return Node::create();
        }
        // A negative movement leaves the armature at rest.
        if (movement >= 0) {
            // Indices run from 0 to the count less one: with three movements, 3 is reported, yet
            // the armature is kept and simply not started.
            if (movement < armature->getAnimation()->getMovementCount()) {
                armature->getAnimation()->playWithIndex(movement);
            } else {
                missing("movement " + std::to_string(movement) + " of '" + animation + "'");
            }
        }
        return armature;
    }
    bad("unknown type '" + type + "'");
    return nullptr;
}

// Reads the fields shared by all types and sets them on the node. The locals start from the node's
// own values, so an absent key keeps what createByType() set up, and the first group is checked in
// full before any setter runs.
bool TreeBuilder::applyCommon(Node* node, const std::string& type, const Json& desc) {
    const bool ui = kind_ == NodeFileReader::Kind::UI;
    int tag = node->getTag();
    std::string name;
    float x = node->getPositionX(), y = node->getPositionY();
    Vec2 anchor = node->getAnchorPoint();
    Size size = node->getContentSize();
    float scaleX = node->getScaleX(), scaleY = node->getScaleY(), rotation = node->getRotation();
    uint8_t opacity = node->getOpacity();
    Color3B tint = node->getColor();
    bool visible = node->isVisible();
    if (!integer(desc, "tag", tag) || !string(desc, "name", name) || !number(desc, "x", x) ||
        !number(desc, "y", y) || !pair(desc, "anchor", anchor.x, anchor.y) ||
        !pair(desc, "size", size.width, size.height) || !number(desc, "scaleX", scaleX) ||
        !number(desc, "scaleY", scaleY) || !number(desc, "rotation", rotation) ||
        !byte(desc, "opacity", opacity) || !color(desc, "color", tint) ||
        !boolean(desc, "visible", visible)) {
        return false;
    }
    // Tested for every type, even for those that ignore "size" below.
    if (size.width < 0.0f || size.height < 0.0f) return bad("\"size\" must not be negative");
    int z = node->getLocalZOrder();
    if (!integer(desc, "z", z)) return false;

    node->setTag(tag);
    node->setName(name);
    node->setLocalZOrder(z);
    // Pictures and texts take their size from what they show; only containers take one.
    if (type == "Node" || type == "Layer" || type == "ColorLayer") node->setContentSize(size);
    node->setAnchorPoint(anchor);
    node->setPosition(x, y);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    node->setRotation(rotation);
    node->setVisible(visible);
    if (ui && type == "ColorLayer") {
        // The fill is the layout's background; the node's own tint stays white so that
        // colouring it later tints the fill as a colour layer would.
        auto* layout = static_cast<Layout*>(node);
        layout->setBackGroundColor(tint);
        // "opacity" goes to the fill alone here: 128 gives a half-transparent background, and the
        // opacity of the layout itself is left as it was.
        layout->setBackGroundColorOpacity(opacity);
    } else {
        node->setOpacity(opacity);
        node->setColor(tint);
    }

    // In a scene file, or on a LabelAtlas or Armature, these three keys are neither applied nor
    // checked.
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        // Starts from the widget's own flags, so a button, which init() makes touch-enabled, stays
        // so unless the file says otherwise.
        bool touch = widget->isTouchEnabled(), enabled = widget->isEnabled(),
             bright = widget->isBright();
        if (!boolean(desc, "touch_enabled", touch) || !boolean(desc, "enabled", enabled) ||
            !boolean(desc, "bright", bright)) {
            return false;
        }
        widget->setTouchEnabled(touch);
        widget->setEnabled(enabled);
        widget->setBright(bright);
    }
    return true;
}

}  // namespace

// Runs the whole read: find the file, load its text, parse it and build the tree, with one message
// for the step that fails. The messages are gathered inside the inner block and logged after it;
// on any refusal the result is null.
Node* NodeFileReader::read(const std::string& fileName, Kind kind) {
    std::vector<std::string> messages;
    Node* root = nullptr;
    {
        // While this lives, log() feeds the fold instead of the real log. The block around it ends
        // that before the messages are written; otherwise they would be held back as well.
        LogFold fold;
        TreeBuilder builder(fileName, kind, fold);
        std::string text;
        const FileUtils& files = FileUtils::getInstance();
        if (fileName.empty() || !files.exists(fileName)) {
            builder.fail("missing");
        } else if (!files.readText(fileName, text)) {
            builder.fail("cannot be read");
        } else {
            // With exceptions off, malformed text gives a discarded value, which has to be tested
            // before the document is used.
            Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
            if (doc.is_discarded()) {
                builder.fail("malformed JSON");
            } else {
                root = builder.build(doc);
            }
        }
        // Copied out because the builder ends with this block.
        messages = builder.messages();
        // Whatever else the layers below said still reaches the log.
        std::string rest = fold.take();
        if (!rest.empty()) messages.push_back(rest);
    }
    // Passed as an argument, not as the format, so a percent sign in a file or node name is
    // printed as it stands.
    for (const std::string& message : messages) log("%s", message.c_str());
    return root;
}

}  // namespace ui
}  // namespace eng
