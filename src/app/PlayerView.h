// What a program playing the game sees besides the snapshot: where buttons are, what a line meets.
#pragma once

#include "engine/base/Types.h"

#include <functional>
#include <optional>

class PlayerView {
public:
    /// The buttons a player presses to get on with playing.
    enum class Button {
        MENU_PLAY,     ///< the menu's play button
        REVIVE_WATCH,  ///< the revive offer's "watch the video" button
        STORE_CLOSE,   ///< the store's close button
    };
    /// Where the middle of `button` is on screen (points, origin bottom left) while its panel
    /// is shown in the running scene; nothing otherwise.
    static std::optional<eng::Vec2> buttonPlace(Button button);

    /// A wall or block met by a line through the round's field.
    struct FieldHit {
        bool isBlock = false;   ///< a block; otherwise one of the field's walls
        eng::Vec2 blockAt;      ///< a block's place, as the snapshot gives it
        eng::Vec2 point;        ///< where the line meets its surface
        eng::Vec2 normal;       ///< the outward normal of that surface
        float fraction = 0.0f;  ///< how far along the line, 0 at `from` and 1 at `to`
    };
    /// Hands every wall and block of the running round that the segment from `from` to `to`
    /// crosses to `visit`, nearest first, until it returns false; balls, the hero and anything
    /// else are passed over. False (nothing visited) when no round is running.
    static bool castThroughField(const eng::Vec2& from, const eng::Vec2& to,
                                 const std::function<bool(const FieldHit&)>& visit);
};
