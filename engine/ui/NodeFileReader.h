// The node-tree reader shared by the UI-file and scene-file readers.
#pragma once

#include <string>

namespace eng {

class Node;

namespace ui {

/// Builds a node tree from a JSON node file (see docs/asset-formats.md). UI files build widgets
/// (buttons take touches); scene files build plain nodes.
class NodeFileReader {
public:
    enum class Kind { UI, SCENE };

    /// The autoreleased root, or null when the file is missing, malformed, of another kind or
    /// of another format version (one log line naming the file and, where it applies, the
    /// node). A picture, font or animation that cannot be loaded leaves an empty node of the
    /// same kind in its place (a plain node where no empty kind exists) and logs one line.
    static Node* read(const std::string& fileName, Kind kind);

    /// The newest format version this reader understands.
    static constexpr int FORMAT_VERSION = 1;
};

}  // namespace ui
}  // namespace eng
