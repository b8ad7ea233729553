// Shared interface helpers: number labels in fixed styles, pop-in/out, the floating tip, clocks.
#pragma once

#include "engine/base/Types.h"

#include <string>

namespace eng {
class LabelAtlas;
class Node;
}  // namespace eng

/// The number strips, by what they are drawn with; each panel names the one it uses from here.
enum LabelStyle : int {
    LABEL_COMBO = 0,
    LABEL_LEVEL_UP = 1,
    LABEL_TINY = 2,
    LABEL_PLAIN = 3,
    LABEL_GOLD = 4,
    LABEL_SIGN_IN = 5,
    LABEL_SIGN_IN_LIT = 6,
    LABEL_GREEN = 7,
    LABEL_LARGE = 8,
    LABEL_SMALL = 9,
    LABEL_SMALL_LIGHT = 10,
    LABEL_DOTTED = 11,
    LABEL_BALL_COUNT = 12,
    LABEL_TINY_DECIMAL = 13,
};

/// The clock strips (a colon after the nine).
enum TextStyle : int {
    TEXT_TINY = 0,
    TEXT_COOLDOWN = 1,
    TEXT_ROUND_CLOCK = 2,
};

class NodeTool {
public:
    static constexpr int LABEL_STYLE_COUNT = LABEL_TINY_DECIMAL + 1;
    static constexpr int TEXT_STYLE_COUNT = TEXT_ROUND_CLOCK + 1;

    /// A number label of style 0..13 showing `value` (whole for 0..12, one decimal for 13), not
    /// yet added anywhere; null for any other style.
    static eng::LabelAtlas* createLabelAtlas(float value, const eng::Vec2& position, int style);
    /// A text label of type 0..2 showing `text` unchanged; null for any other type.
    static eng::LabelAtlas* createLabelAtlasStr(const std::string& text, const eng::Vec2& position,
                                                int type);
    /// Sets the bitmap-font text that is the direct child `tag` of `parent` to `value`.
    static void refreshNumberText(eng::Node* parent, int tag, int value);
    /// Pop-in: from half size to 1.1 while fading in, then settle at 1.0.
    static void scaleSize(eng::Node* node);
    /// Pop-out: to half size while fading out, then hidden (still in the tree).
    static void popOutAndHide(eng::Node* node);
    /// A yellow message that floats up from the lower screen and fades away.
    static void setTip(eng::Node* parent, const std::string& text);
    /// "HH:MM:SS" (mode 0) or "MM:SS" (mode 1), two digits each; "" for any other mode.
    static std::string timeStr(int seconds, int mode);
    /// printf into a 2048-byte buffer (longer output is cut).
    static std::string makeStr(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
