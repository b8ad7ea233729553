// Reads UI files into widget trees.
#pragma once

#include <string>

namespace eng {
namespace ui {

class Widget;

/// Builds the widgets of a UI file ("kind": "ui"; see docs/asset-formats.md). Stateless.
class GUIReader {
public:
    /// One per process: it holds nothing, so one serves every caller.
    static GUIReader* getInstance();

    /// The autoreleased root widget of the asset file `name`, or null (one log line naming
    /// the file and the node) when it is missing, malformed, of a newer format version or its
    /// root is not a widget. A picture or font that cannot be loaded leaves that widget empty
    /// (logged) and the rest of the tree intact. Buttons are found with findChildByTag.
    Widget* widgetFromJsonFile(const std::string& name);

private:
    GUIReader() = default;
};

}  // namespace ui
}  // namespace eng
