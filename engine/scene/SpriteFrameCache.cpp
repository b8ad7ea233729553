// Sprite-sheet loading from XML property lists, and the frame lookup.
#include "engine/scene/SpriteFrameCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <vector>

namespace eng {
namespace {

/// The value element that follows `<key>key</key>` in a property-list dict, or an empty node.
pugi::xml_node dictValue(const pugi::xml_node& dict, const char* key) {
    // Only direct children are walked, so a key of the same name inside a nested dict is not
    // matched. An empty `dict` gives no iterations and an empty node, so lookups can be chained
    // without checks.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.child_value()) == key) return k.next_sibling();
    }
    return {};
}

/// Every number in a string such as "{{1,2},{3,4}}", in order.
std::vector<float> numbersIn(const char* text) {
    std::vector<float> out;
    const char* p = text;
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot, as in "{-,2}", converts nothing and leaves `end` at `p`. Without
            // this exit the loop would never advance.
            if (end == p) return {};
            out.push_back(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ') {
            ++p;
        } else {
            // One unexpected character discards the whole list, so callers see a wrong count
            // instead of a partly read value.
            return {};
        }
    }
    return out;
}

// Succeeds only for a `string` element holding exactly `count` numbers: "{{1,2},{3,4}}" passes for
// 4 and fails for 2. A missing value is an empty node with an empty name, so it fails too.
bool readNumbers(const pugi::xml_node& value, size_t count, std::vector<float>& out) {
    if (std::string(value.name()) != "string") return false;
    out = numbersIn(value.child_value());
    return out.size() == count;
}

// `ok` is only ever cleared here, never set, so a failure found earlier by the caller survives. An
// absent value gives `fallback` and counts as valid; any element other than true or false does
// not.
bool readBool(const pugi::xml_node& value, bool fallback, bool& ok) {
    if (!value) return fallback;
    std::string n = value.name();
    if (n == "true") return true;
    if (n == "false") return false;
    ok = false;
    return fallback;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return instance;
}

// Resolves the name exactly as addSpriteFramesWithFile does, because the set holds full paths and
// not asset names.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedSheets_.count(FileUtils::getInstance().fullPath(plist)) > 0;
}

// Works in stages: resolve and read the plist, find its picture, parse and check all frames, then
// commit. For a sheet already loaded it returns true at once, and `textureName` has no effect.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureName) {
    const FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPath(plist);
    if (path.empty()) return false;  // FileUtils has said why
    if (loadedSheets_.count(path)) return true;

    std::vector<unsigned char> bytes;
    if (!files.exists(plist) || !files.readBytes(plist, bytes)) {
        log("sheet: cannot read '%s'", plist.c_str());
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    pugi::xml_node root = doc.child("plist").child("dict");
    if (!parsed || !root) {
        log("sheet: '%s' is not a property list", plist.c_str());
        return false;
    }
    pugi::xml_node frames = dictValue(root, "frames");
    // Metadata may be missing; that matters only when no `textureName` was given.
    pugi::xml_node metadata = dictValue(root, "metadata");
    if (std::string(frames.name()) != "dict") {
        log("sheet: '%s' has no frames", plist.c_str());
        return false;
    }

    std::string picture = textureName;
    if (picture.empty()) {
        pugi::xml_node file = dictValue(metadata, "textureFileName");
        if (!file || std::string(file.child_value()).empty()) {
            log("sheet: '%s' names no picture", plist.c_str());
            return false;
        }
        picture = FileUtils::directoryOf(plist) + file.child_value();
    }
    if (!files.exists(picture)) {
        log("sheet: '%s' cannot find its picture '%s'", plist.c_str(), picture.c_str());
        return false;
    }
    // The frame checks below need the picture's size, which the texture has even while its pixels
    // are still undecoded. The texture stays in the texture cache if the sheet is then rejected.
    Texture2D* texture = TextureCache::getInstance().addImage(picture);
    if (!texture) return false;  // the texture cache has named the picture

    // Parse everything before adding anything, so a bad sheet leaves the cache as it was.
    std::map<std::string, SpriteFrame> parsedFrames;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        std::string name = key.child_value();
        pugi::xml_node entry = key.next_sibling();
        std::vector<float> r, off, src;
        // The tests short-circuit, and `r` is indexed only once it is known to hold four numbers.
        bool ok = std::string(entry.name()) == "dict" && !name.empty() &&
                  readNumbers(dictValue(entry, "frame"), 4, r);
        SpriteFrame frame;
        if (ok) {
            frame.texture = texture;
            frame.rect = Rect(r[0], r[1], r[2], r[3]);
            frame.rotated = readBool(dictValue(entry, "rotated"), false, ok);
            pugi::xml_node offset = dictValue(entry, "offset");
            // Keeping `ok &&` in front stops a valid offset from hiding a bad `rotated` value. An
            // absent offset is accepted and leaves `off` empty.
            if (offset) ok = ok && readNumbers(offset, 2, off);
            pugi::xml_node source = dictValue(entry, "sourceSize");
            if (source) ok = ok && readNumbers(source, 2, src);
        }
        if (!ok) {
            log("sheet: '%s' has a malformed frame '%s'", plist.c_str(), name.c_str());
            return false;
        }
        if (!off.empty()) frame.offset = Vec2(off[0], off[1]);
        frame.originalSize = src.empty() ? frame.rect.size : Size(src[0], src[1]);
        // A rotated frame occupies its size turned a quarter in the picture.
        float w = frame.rotated ? frame.rect.size.height : frame.rect.size.width;
        float h = frame.rotated ? frame.rect.size.width : frame.rect.size.height;
        // A rect at (70,10) of size 40x20 in a 100x100 picture fails unrotated, since 70+40 is
        // 110. Rotated it covers 20x40 and ends at (90,50), so it passes. Touching the right or
        // bottom edge is allowed.
        if (frame.rect.origin.x < 0 || frame.rect.origin.y < 0 || w <= 0 || h <= 0 ||
            frame.rect.origin.x + w > texture->getPixelsWide() ||
            frame.rect.origin.y + h > texture->getPixelsHigh()) {
            log("sheet: '%s' frame '%s' lies outside its picture '%s'", plist.c_str(), name.c_str(),
                picture.c_str());
            return false;
        }
        // If a sheet repeats a name, its last entry wins.
        parsedFrames[name] = frame;
    }
    // Assignment overwrites an existing frame in place, so a pointer handed out earlier stays
    // valid but then shows the new sheet's data.
    for (auto& entry : parsedFrames) frames_[entry.first] = entry.second;
    // Recorded only after success, so a sheet that failed is read again on the next call.
    loadedSheets_.insert(path);
    return true;
}

const SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : &it->second;
}

// Passes on only the texture, rectangle and rotation. The frame's `offset` and `originalSize` are
// not applied to the sprite.
Sprite* SpriteFrameCache::createSprite(const std::string& frameName) const {
    const SpriteFrame* frame = getSpriteFrameByName(frameName);
    if (!frame) {
        log("sheet: no frame named '%s'", frameName.c_str());
        return nullptr;
    }
    return Sprite::createWithTexture(frame->texture.get(), frame->rect, frame->rotated);
}

// Both containers must be cleared together: a path left in `loadedSheets_` would make the next
// load return true without adding frames.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

}  // namespace eng
