// UI files to widget trees.
#include "engine/ui/GUIReader.h"

#include "engine/base/Log.h"
#include "engine/ui/NodeFileReader.h"
#include "engine/ui/Widget.h"

namespace eng {
namespace ui {

// Turns a UI file into a widget by way of NodeFileReader, which logs its own failures; a null root
// is therefore passed on silently, and only a root of the wrong class is reported here.
GUIReader* GUIReader::getInstance() {
    static GUIReader instance;
    return &instance;
}

Widget* GUIReader::widgetFromJsonFile(const std::string& name) {
    Node* root = NodeFileReader::read(name, NodeFileReader::Kind::UI);
    if (!root) return nullptr;
    auto* widget = dynamic_cast<Widget*>(root);
    if (!widget) log("ui: '%s': the root is not a widget", name.c_str());
    return widget;
}

}  // namespace ui
}  // namespace eng
