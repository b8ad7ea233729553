// Reading animation descriptions (JSON) and keeping the registered armatures and animations.
#include "engine/anim/ArmatureDataManager.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

namespace eng {
namespace {

using nlohmann::json;

// Loading turns a JSON description into shared armature and animation records kept by name.
// addArmatureFileInfo checks the whole file into a ParsedFile, loads the sprite sheet, confirms
// that each display names a known sprite frame and only then fills the maps, so a failed load
// leaves them as they were. DescriptionReader takes armatures before animations, because movements
// are checked against the bones of the armature with the same name. The share calls hand out
// ownership that outlives removeAll, while the get calls return bare pointers that last only as
// long as some owner does.
constexpr int FORMAT_VERSION = 1;

// Limits a sound export stays far inside: every bone is updated and every movement stepped each
// frame, so a file beyond them costs the whole game its frame rate.
constexpr float MAX_FPS = 240.0f;
// Counted per armature, so a file with several armatures may hold more bones in total.
constexpr size_t MAX_BONES = 64;
// A bone without a parent has depth 1, so a chain of 16 bones is accepted and a seventeenth link
// is refused.
constexpr int MAX_BONE_DEPTH = 16;
// The cap is in frames whatever the fps: at 240 fps it allows 15 seconds. It applies to a
// movement's duration and to its blend separately.
constexpr int MAX_FRAMES = 3600;  // a minute at 60 fps

/// Everything one description file holds, before it is registered.
struct ParsedFile {
    // Filled completely before the first animation is read, since readAnimation() searches this
    // list.
    std::vector<std::shared_ptr<ArmatureData>> armatures;
    std::vector<std::shared_ptr<AnimationData>> animations;
};

/// Reads a description without exceptions: every accessor checks the type first and the first
/// problem found is kept as the one thing the log line reports.
class DescriptionReader {
public:
    // The message doubles as the failure flag, so a message passed to fail() must not be empty.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // On failure `out` may already hold the entries read so far, so the caller has to discard it.
    bool read(const json& root, ParsedFile& out) {
        if (!root.is_object()) return fail("the top level is not an object");
        auto version = root.find("format_version");
        // Only a JSON integer counts: a version written as 1.0 is reported as missing.
        if (version == root.end() || !version->is_number_integer())
            return fail("no format_version");
        if (version->get<int>() != FORMAT_VERSION)
            return fail("format_version " + std::to_string(version->get<long long>()) +
                        " is not supported");
        float fps = 60.0f;
        // An absent fps keeps 60. If number() has already failed, its more exact message is the
        // one reported, because fail() keeps the first.
        if (!number(root, "fps", fps, "the file") || !(fps > 0.0f) || fps > MAX_FPS)
            return fail("fps must be above 0 and at most " +
                        std::to_string(static_cast<int>(MAX_FPS)));

        const json* armatures = array(root, "armatures", "the file", true);
        // array() returns null both for a problem and for an absent optional key, so failed() has
        // to be asked before the pointer is used. This key is required, so past this line the
        // pointer is not null.
        if (failed()) return false;
        for (const json& a : *armatures) {
            auto data = std::make_shared<ArmatureData>();
            if (!readArmature(a, *data)) return false;
            // Names must be unique within one file only; a name already registered from another
            // file is replaced when this one is registered.
            for (const auto& other : out.armatures) {
                if (other->name == data->name) return fail("armature '" + data->name + "' twice");
            }
            out.armatures.push_back(data);
        }
        const json* animations = array(root, "animations", "the file", false);
        if (failed()) return false;
        // A file may describe armatures alone. Such an armature gets no animation data from the
        // manager, and its ArmatureAnimation then works with an empty set.
        if (!animations) return true;
        for (const json& a : *animations) {
            auto data = std::make_shared<AnimationData>();
            // The rate is given once per file and copied into each of its animations.
            data->fps = fps;
            if (!readAnimation(a, out, *data)) return false;
            for (const auto& other : out.animations) {
                if (other->name == data->name) return fail("animation '" + data->name + "' twice");
            }
            out.animations.push_back(data);
        }
        return true;
    }

private:
    bool fail(const std::string& what) {
        // The innermost check fails first and knows the exact place, so later, vaguer messages
        // must not replace its own.
        if (error_.empty()) error_ = what;
        return false;
    }

    /// An optional number: absent leaves `out`; present but not a finite number fails.
    bool number(const json& obj, const char* key, float& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return fail(where + ": '" + key + "' is not a number");
        out = it->get<float>();
        return true;
    }

    bool integer(const json& obj, const char* key, int& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number_integer()) return fail(where + ": '" + key + "' is not an integer");
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // kind is compared in its own type. Read as signed at once, 18446744073709551615 would
        // turn into -1 and pass the range test.
        bool inRange = it->is_number_unsigned()
                           ? it->get<unsigned long long>() <= static_cast<unsigned>(INT_MAX)
                           : it->get<long long>() >= INT_MIN && it->get<long long>() <= INT_MAX;
        if (!inRange) return fail(where + ": '" + key + "' is out of range");
        long long value = it->get<long long>();
        out = static_cast<int>(value);
        return true;
    }

    bool boolean(const json& obj, const char* key, bool& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        // Numbers do not stand in for booleans: "loop": 1 fails the load.
        if (!it->is_boolean()) return fail(where + ": '" + key + "' is not true or false");
        out = it->get<bool>();
        return true;
    }

    bool string(const json& obj, const char* key, std::string& out, const std::string& where,
                bool required) {
        auto it = obj.find(key);
        // `required` covers only a missing key. A present but empty string is accepted here, and
        // callers that need a real name test for that themselves.
        if (it == obj.end()) return required ? fail(where + ": no '" + key + "'") : true;
        if (!it->is_string()) return fail(where + ": '" + key + "' is not a string");
        out = it->get<std::string>();
        return true;
    }

    /// A pair of numbers such as [w, h]; absent leaves the values when not required.
    bool pair(const json& obj, const char* key, float& first, float& second,
              const std::string& where, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? fail(where + ": no '" + key + "'") : true;
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return fail(where + ": '" + key + "' is not two numbers");
        first = (*it)[0].get<float>();
        second = (*it)[1].get<float>();
        // The test runs on the converted floats, because a number can be finite as a double and
        // still too large for a float. By then `first` and `second` have been overwritten, so they
        // mean nothing after a failure.
        if (!std::isfinite(first) || !std::isfinite(second))
            return fail(where + ": '" + key + "' is not two numbers");
        return true;
    }

    /// The array under `key`: null when absent (a failure when required).
    const json* array(const json& obj, const char* key, const std::string& where, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(where + ": no '" + key + "'");
            return nullptr;
        }
        if (!it->is_array()) {
            fail(where + ": '" + key + "' is not a list");
            return nullptr;
        }
        // Points into the parsed document, so it is valid only while the caller's root object
        // exists.
        return &*it;
    }

    bool readArmature(const json& a, ArmatureData& out) {
        if (!a.is_object()) return fail("an armature is not an object");
        if (!string(a, "name", out.name, "an armature", true)) return false;
        if (out.name.empty()) return fail("an armature has an empty name");
        std::string where = "armature '" + out.name + "'";
        // The anchor defaults to the centre; the size has no default because its key is required.
        float w = 0, h = 0, ax = 0.5f, ay = 0.5f;
        if (!pair(a, "size", w, h, where, true)) return false;
        if (w < 0 || h < 0) return fail(where + ": negative size");
        if (!pair(a, "anchor", ax, ay, where, false)) return false;
        out.size = Size(w, h);
        out.anchor = Vec2(ax, ay);
        const json* bones = array(a, "bones", where, true);
        if (failed()) return false;
        // Checked before any bone is read, so an oversized list is refused without working through
        // it.
        if (bones->size() > MAX_BONES)
            return fail(where + ": " + std::to_string(bones->size()) + " bones, at most " +
                        std::to_string(MAX_BONES));
        // Parents come first, so each bone's depth is its parent's plus one.
        std::map<std::string, int> depths;
        for (const json& b : *bones) {
            BoneData bone;
            if (!readBone(b, where, bone)) return false;
            // The new bone is not in the list yet, so both lookups see earlier bones only. That
            // makes a parent cycle impossible, and Armature::init relies on the same order: it
            // creates bones in one pass and must find each parent already made.
            if (out.getBoneData(bone.name)) return fail(where + ": bone '" + bone.name + "' twice");
            if (!bone.parent.empty() && !out.getBoneData(bone.parent))
                return fail(where + ": bone '" + bone.name + "' names parent '" + bone.parent +
                            "' before it is defined");
            // The parent is known to be in `depths` here, thanks to the check above. A bone "arm"
            // without a parent gets 1 and a "hand" under it gets 2.
            int depth = bone.parent.empty() ? 1 : depths[bone.parent] + 1;
            if (depth > MAX_BONE_DEPTH)
                return fail(where + ": bone '" + bone.name + "' is too deep (more than " +
                            std::to_string(MAX_BONE_DEPTH) + " bones from the top)");
            depths[bone.name] = depth;
            out.bones.push_back(bone);
        }
        return true;
    }

    bool readBone(const json& b, const std::string& armature, BoneData& out) {
        if (!b.is_object()) return fail(armature + ": a bone is not an object");
        if (!string(b, "name", out.name, armature + ": a bone", true)) return false;
        if (out.name.empty()) return fail(armature + ": a bone has an empty name");
        std::string where = armature + " bone '" + out.name + "'";
        if (!string(b, "parent", out.parent, where, false)) return false;
        // The order check in readArmature would refuse this too, but with a message about a parent
        // that is not yet defined.
        if (out.parent == out.name) return fail(where + ": is its own parent");
        // The chain stops at the first bad field. Keys that are absent leave the defaults of
        // BoneData in place.
        if (!number(b, "x", out.x, where) || !number(b, "y", out.y, where) ||
            !number(b, "rotation", out.rotation, where) ||
            !number(b, "scaleX", out.scaleX, where) || !number(b, "scaleY", out.scaleY, where) ||
            !integer(b, "z", out.z, where) ||
            !pair(b, "displayAnchor", out.displayAnchor.x, out.displayAnchor.y, where, false))
            return false;
        const json* displays = array(b, "displays", where, false);
        if (failed()) return false;
        // List order matters, since a frame's "display" is an index into it. Without a list the
        // bone has no displays, and a frame of the matching animation can only hide it.
        if (displays) {
            for (const json& d : *displays) {
                // Only the form is checked here; whether the sheet has a frame of that name is
                // settled in addArmatureFileInfo, once the sheet is loaded.
                if (!d.is_string() || d.get<std::string>().empty())
                    return fail(where + ": a display is not a frame name");
                out.displays.push_back(d.get<std::string>());
            }
        }
        return true;
    }

    bool readAnimation(const json& a, const ParsedFile& file, AnimationData& out) {
        if (!a.is_object()) return fail("an animation is not an object");
        if (!string(a, "name", out.name, "an animation", true)) return false;
        if (out.name.empty()) return fail("an animation has an empty name");
        std::string where = "animation '" + out.name + "'";
        const ArmatureData* armature = nullptr;
        // The link is the shared name, within this file only. With no match `armature` stays null,
        // and bone names and the upper limit of display indices go unchecked for this animation.
        for (const auto& candidate : file.armatures) {
            if (candidate->name == out.name) armature = candidate.get();
        }
        const json* movements = array(a, "movements", where, true);
        if (failed()) return false;
        for (const json& m : *movements) {
            MovementData movement;
            if (!readMovement(m, where, armature, movement)) return false;
            if (out.getMovement(movement.name))
                return fail(where + ": movement '" + movement.name + "' twice");
            // Both lists grow together, because index i of one must name index i of the other. The
            // name is copied first, since moving the movement away leaves its own name
            // unspecified.
            out.movementNames.push_back(movement.name);
            out.movements.push_back(std::move(movement));
        }
        return true;
    }

    bool readMovement(const json& m, const std::string& animation, const ArmatureData* armature,
                      MovementData& out) {
        if (!m.is_object()) return fail(animation + ": a movement is not an object");
        if (!string(m, "name", out.name, animation + ": a movement", true)) return false;
        if (out.name.empty()) return fail(animation + ": a movement has an empty name");
        std::string where = animation + " movement '" + out.name + "'";
        // integer() treats an absent key as success, so a required one needs its own test.
        if (m.find("duration") == m.end()) return fail(where + ": no 'duration'");
        if (!integer(m, "duration", out.duration, where) || !boolean(m, "loop", out.loop, where) ||
            !integer(m, "blend", out.blend, where))
            return false;
        // A duration of 0 is accepted: it is a movement with a single pose, which playback holds
        // at time 0 when it loops.
        if (out.duration < 0 || out.blend < 0) return fail(where + ": negative duration or blend");
        if (out.duration > MAX_FRAMES || out.blend > MAX_FRAMES)
            return fail(where + ": duration or blend above " + std::to_string(MAX_FRAMES) +
                        " frames");
        const json* bones = array(m, "bones", where, false);
        if (failed()) return false;
        // A movement may list no bones, and bones it leaves out are hidden while it plays.
        if (!bones) return true;
        for (const json& b : *bones) {
            MovementBoneData bone;
            if (!b.is_object()) return fail(where + ": a bone entry is not an object");
            if (!string(b, "name", bone.name, where + ": a bone entry", true)) return false;
            std::string boneWhere = where + " bone '" + bone.name + "'";
            // `rest` is the bone's entry in the skeleton, passed on so that readFrame() can check
            // display indices against it.
            const BoneData* rest = armature ? armature->getBoneData(bone.name) : nullptr;
            if (armature && !rest) return fail(boneWhere + ": no such bone");
            if (out.getMovementBoneData(bone.name)) return fail(boneWhere + ": listed twice");
            const json* frames = array(b, "frames", boneWhere, true);
            if (failed()) return false;
            for (const json& f : *frames) {
                FrameData frame;
                if (!readFrame(f, boneWhere, out.duration, rest, frame)) return false;
                // Strictly ascending, so 0, 5, 5 is refused as well as 0, 5, 3. The first frame
                // need not be 0.
                if (!bone.frames.empty() && frame.frame <= bone.frames.back().frame)
                    return fail(boneWhere + ": frames are not in ascending order");
                bone.frames.push_back(frame);
            }
            // To hide a bone for a whole movement, the file leaves its entry out instead of giving
            // an empty list.
            if (bone.frames.empty()) return fail(boneWhere + ": no frames");
            out.bones.push_back(std::move(bone));
        }
        return true;
    }

    bool readFrame(const json& f, const std::string& bone, int duration, const BoneData* rest,
                   FrameData& out) {
        if (!f.is_object()) return fail(bone + ": a frame is not an object");
        if (f.find("frame") == f.end()) return fail(bone + ": a frame has no 'frame'");
        if (!integer(f, "frame", out.frame, bone)) return false;
        // Both ends are allowed: a duration of 20 accepts frames 0 to 20, which is 21 positions.
        if (out.frame < 0 || out.frame > duration)
            return fail(bone + ": frame " + std::to_string(out.frame) + " is outside 0.." +
                        std::to_string(duration));
        std::string where = bone + " frame " + std::to_string(out.frame);
        if (!number(f, "x", out.x, where) || !number(f, "y", out.y, where) ||
            !number(f, "rotation", out.rotation, where) ||
            !number(f, "scaleX", out.scaleX, where) || !number(f, "scaleY", out.scaleY, where) ||
            !number(f, "opacity", out.opacity, where))
            return false;
        if (out.opacity < 0 || out.opacity > 255) return fail(where + ": opacity outside 0..255");
        auto color = f.find("color");
        if (color != f.end()) {
            if (!color->is_array() || color->size() != 3)
                return fail(where + ": 'color' is not three numbers");
            // The array lines the JSON order up with the fields, so [255, 0, 0] sets r to 255 and
            // g and b to 0. Fractions are accepted.
            float* channels[3] = {&out.r, &out.g, &out.b};
            for (size_t i = 0; i < 3; ++i) {
                const json& c = (*color)[i];
                if (!c.is_number() || c.get<double>() < 0 || c.get<double>() > 255)
                    return fail(where + ": 'color' is not three numbers in 0..255");
                *channels[i] = c.get<float>();
            }
        }
        if (f.find("display") != f.end()) {
            if (!integer(f, "display", out.display, where)) return false;
            // With two displays, 0 and 1 are accepted and 2 is refused. HIDDEN is the lowest value
            // allowed, and when no armature was matched it is the only limit.
            int count = rest ? static_cast<int>(rest->displays.size()) : 0;
            if (out.display < FrameData::HIDDEN || (rest && out.display >= count))
                return fail(where + ": display " + std::to_string(out.display) + " does not exist");
        }
        if (f.find("z") != f.end()) {
            if (!integer(f, "z", out.z, where)) return false;
            // Tells a frame that sets z to 0 from one that does not mention z.
            out.hasZ = true;
        }
        return true;
    }

    std::string error_;
};

}  // namespace

// The instance is created on the first call and lives until the program exits.
ArmatureDataManager* ArmatureDataManager::getInstance() {
    static ArmatureDataManager instance;
    return &instance;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath,
                                              const std::string& plistPath,
                                              const std::string& configFilePath) {
    const FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPath(configFilePath);
    if (path.empty()) return false;  // FileUtils has said why
    // The key is the resolved path, so different spellings that resolve to one file count as the
    // same. A repeat succeeds at once, without looking at the sheet or image passed this time.
    if (loadedFiles_.count(path)) return true;

    std::string text;
    if (!files.exists(configFilePath) || !files.readText(configFilePath, text)) {
        log("anim: cannot read '%s'", configFilePath.c_str());
        return false;
    }
    // The last argument turns exceptions off: a syntax error gives a discarded value, which the
    // next line tests.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        log("anim: '%s' is not valid JSON", configFilePath.c_str());
        return false;
    }
    ParsedFile parsed;
    DescriptionReader reader;
    if (!reader.read(root, parsed)) {
        log("anim: '%s' is malformed: %s", configFilePath.c_str(), reader.error().c_str());
        return false;
    }

    // The description is sound; now the sheet it draws from (which logs its own failure).
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    // The sheet comes after the description so that a malformed file adds nothing to the sprite
    // frame cache. If a display turns out to be missing below, the frames added here stay in the
    // cache.
    if (!frames.addSpriteFramesWithFile(plistPath, imagePath)) return false;
    for (const auto& armature : parsed.armatures) {
        for (const BoneData& bone : armature->bones) {
            for (const std::string& display : bone.displays) {
                // Every display of every bone is looked up before anything is registered,
                // including displays that no movement uses. The cache is shared, so a frame that
                // another sheet added also satisfies this.
                if (!frames.getSpriteFrameByName(display)) {
                    log("anim: '%s' bone '%s' shows '%s', which '%s' lacks", configFilePath.c_str(),
                        bone.name.c_str(), display.c_str(), plistPath.c_str());
                    return false;
                }
            }
        }
    }

    // An entry with the same name is replaced. Armature nodes already built keep the old
    // description through their own shared pointer, but a bare pointer from getArmatureData() may
    // be left dangling.
    for (const auto& armature : parsed.armatures) armatures_[armature->name] = armature;
    for (const auto& animation : parsed.animations) animations_[animation->name] = animation;
    // Recorded last, so a load that failed at any earlier step can be tried again.
    loadedFiles_.insert(path);
    return true;
}

// The result is borrowed: do not keep it across removeAll() or a load that may replace the name.
// Null means the name is not registered.
const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.get();
}

const AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

// For users that outlast a single call, such as an Armature, which holds the description as long
// as it lives.
std::shared_ptr<const ArmatureData> ArmatureDataManager::shareArmatureData(
    const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

std::shared_ptr<const AnimationData> ArmatureDataManager::shareAnimationData(
    const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

// The file list has to be emptied with the maps; otherwise the next addArmatureFileInfo() for the
// same file would report success and register nothing. The sprite frames stay in their own cache.
void ArmatureDataManager::removeAll() {
    armatures_.clear();
    animations_.clear();
    loadedFiles_.clear();
}

}  // namespace eng
