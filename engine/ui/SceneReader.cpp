// Scene files to node trees.
#include "engine/ui/SceneReader.h"

#include "engine/ui/NodeFileReader.h"

namespace eng {
namespace ui {

SceneReader* SceneReader::getInstance() {
    static SceneReader instance;
    return &instance;
}

Node* SceneReader::createNodeWithSceneFile(const std::string& name) {
    return NodeFileReader::read(name, NodeFileReader::Kind::SCENE);
}

}  // namespace ui
}  // namespace eng
