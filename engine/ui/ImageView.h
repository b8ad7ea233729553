// A widget showing one picture (touch disabled unless asked for).
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class Sprite;

namespace ui {

/// Its content size is the picture's.
class ImageView : public Widget {
public:
    /// An image view without a picture.
    static ImageView* create();
    /// Null when the picture cannot be loaded (logged).
    static ImageView* create(const std::string& imageName);

    bool init() override;
    /// Shows another picture; false (logged, left without a picture) when it cannot be loaded.
    bool loadTexture(const std::string& imageName);
    Sprite* getRenderer() const { return renderer_; }

    void setContentSize(const Size& size) override;

public:
    ImageView();

private:
    Sprite* renderer_ = nullptr;  // child, not owned
};

}  // namespace ui
}  // namespace eng
