// Sprite sheets: frames of a packed picture looked up by name, loaded from property-list files.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Texture2D.h"

#include <map>
#include <set>
#include <string>

namespace eng {

class Sprite;

/// One named picture inside a sheet: the sheet's texture and the rectangle it occupies.
struct SpriteFrame {
    RefPtr<Texture2D> texture;
    Rect rect;             ///< pixels from the sheet's top-left corner
    bool rotated = false;  ///< stored turned a quarter clockwise in the sheet
    Vec2 offset;           ///< centre of the trimmed picture from the centre of the original
    Size originalSize;     ///< size before trimming
};

/// Holds the frames of every loaded sheet for the process. Frame names are global: a sheet
/// loaded later replaces frames of the same name.
class SpriteFrameCache {
public:
    /// One per process: frame names are global, asked for by name alone from anywhere.
    static SpriteFrameCache& getInstance();

    /// Loads the sheet `plist` (an asset name) and its picture: `textureName` when given, else
    /// the sheet's `textureFileName` next to the plist. A sheet already loaded is not read
    /// again. Returns false, logs one line naming the file and adds no frame when either file
    /// is missing or malformed, or a frame lies outside the picture.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureName = "");
    /// True once `plist` was loaded successfully.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    /// The frame of that name, or null. The pointer stays valid until frames are removed.
    const SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    /// A new sprite drawing the named frame (autoreleased), or null (logged) when unknown.
    Sprite* createSprite(const std::string& frameName) const;

    /// Forgets every frame and sheet (tests start afresh, or the renderer changed).
    void removeSpriteFrames();

private:
    std::map<std::string, SpriteFrame> frames_;
    std::set<std::string> loadedSheets_;  // full paths, so a new assets root reloads
};

}  // namespace eng
