// Reads scene files into plain node trees.
#pragma once

#include <string>

namespace eng {

class Node;

namespace ui {

/// Builds the nodes of a scene file ("kind": "scene"; see docs/asset-formats.md): pictures,
/// layers, texts, labels and animations, no controls. Stateless.
class SceneReader {
public:
    /// One per process: it holds nothing, so one serves every caller.
    static SceneReader* getInstance();

    /// The autoreleased root node of the asset file `name`, or null (one log line naming the
    /// file and the node) when it is missing, malformed or of a newer format version. A
    /// picture, font or animation that cannot be loaded leaves an empty node in its place
    /// (logged) and the rest of the tree intact.
    Node* createNodeWithSceneFile(const std::string& name);

private:
    SceneReader() = default;
};

}  // namespace ui
}  // namespace eng
