// A push button drawn with a normal, a pressed and a disabled picture.
#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class Sprite;

namespace ui {

/// A touch-enabled widget whose content size is its normal picture's. While held it shows the
/// pressed picture, or without one the normal picture slightly enlarged; when disabled or not
/// bright it shows the disabled picture (the normal one when it has none). Pictures are asset
/// names; an empty name means none.
class Button : public Widget {
public:
    /// A button without pictures (no size until one is loaded).
    static Button* create();
    /// Null when a named picture cannot be loaded (logged).
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");

    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);

    /// Each returns false (logged, that picture left empty) when the picture cannot be loaded.
    bool loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    bool loadTextureNormal(const std::string& name);
    bool loadTexturePressed(const std::string& name);
    bool loadTextureDisabled(const std::string& name);

    /// How much larger the normal picture is drawn while held without a pressed picture.
    void setZoomScale(float scale) {
        zoomScale_ = scale;
        updateLook();
    }
    float getZoomScale() const { return zoomScale_; }

    /// The picture currently shown (for tests and tools); null when none is.
    Sprite* getShownRenderer() const;

    void setContentSize(const Size& size) override;

public:
    Button();

protected:
    void updateLook() override;

private:
    bool loadInto(Sprite* renderer, const std::string& name, bool& has);

    Sprite* normal_ = nullptr;  // children of the button, not owned
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    bool hasNormal_ = false;
    bool hasPressed_ = false;
    bool hasDisabled_ = false;
    float zoomScale_ = 0.1f;
};

}  // namespace ui
}  // namespace eng
