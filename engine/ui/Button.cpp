// Push button pictures and their states.
#include "engine/ui/Button.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

namespace eng {
namespace ui {

namespace {
// Pictures sit below any child the button is given.
constexpr int RENDERER_Z = -1;
}  // namespace

Button::Button() = default;

Button* Button::create() { return createNode<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    // The three-name init is called by hand here, and createWith is given its result, so one named
    // picture that fails to load makes the whole create fail.
    auto* button = new Button();
    return createWith(button, button->init(normal, pressed, disabled));
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    normal_ = Sprite::create();
    pressed_ = Sprite::create();
    disabled_ = Sprite::create();
    for (Sprite* s : {normal_, pressed_, disabled_}) addChild(s, RENDERER_Z);
    // Until this point normal_ may be null and updateLook() returns at once, so the first look is
    // worked out here, when all three children exist.
    updateLook();
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled) {
    return init() && loadTextures(normal, pressed, disabled);
}

bool Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    // Each load stands to the left of its &&, so a failed picture never keeps the later ones from
    // loading; only the result remembers the failure.
    bool ok = loadTextureNormal(normal);
    ok = loadTexturePressed(pressed) && ok;
    return loadTextureDisabled(disabled) && ok;
}

bool Button::loadInto(Sprite* renderer, const std::string& name, bool& has) {
    Texture2D* texture = name.empty() ? nullptr : TextureCache::getInstance().addImage(name);
    // Set before updateLook() below, which chooses the visible sprite from these flags.
    has = texture != nullptr;
    renderer->setTexture(texture);
    Size size = texture ? texture->getContentSize() : Size();
    renderer->setTextureRect(Rect(0, 0, size.width, size.height));
    updateLook();
    // An empty name is a success that clears the picture; only a name that yields no texture
    // returns false.
    return name.empty() || texture;
}

bool Button::loadTextureNormal(const std::string& name) {
    bool ok = loadInto(normal_, name, hasNormal_);
    // Replaces any size set earlier, and through the override also centres all three sprites
    // again: an 80 by 40 picture puts them at (40, 20).
    setContentSize(normal_->getContentSize());
    return ok;
}

bool Button::loadTexturePressed(const std::string& name) {
    return loadInto(pressed_, name, hasPressed_);
}

bool Button::loadTextureDisabled(const std::string& name) {
    return loadInto(disabled_, name, hasDisabled_);
}

void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    for (Sprite* s : {normal_, pressed_, disabled_}) {
        // The sprites are null until init() has made them, and a size may be set before that.
        if (s) s->setPosition(centre);
    }
}

Sprite* Button::getShownRenderer() const {
    // updateLook() leaves exactly one sprite visible, so the order does not matter; the texture
    // test gives null for a button without pictures.
    for (Sprite* s : {normal_, pressed_, disabled_}) {
        if (s && s->isVisible() && s->getTexture()) return s;
    }
    return nullptr;
}

void Button::updateLook() {
    if (!normal_) return;  // not initialised yet
    Look look = currentLook();
    // A state without its own picture falls back to the normal one, so one of the three sprites is
    // visible whatever has been loaded.
    bool showDisabled = look == Look::DISABLED && hasDisabled_;
    bool showPressed = look == Look::PRESSED && hasPressed_;
    normal_->setVisible(!showDisabled && !showPressed);
    pressed_->setVisible(showPressed);
    disabled_->setVisible(showDisabled);
    bool zoom = look == Look::PRESSED && !hasPressed_;
    // With the default zoomScale_ of 0.1 the held picture is drawn at 1.1; any other look sets 1.0
    // again, which ends the zoom.
    normal_->setScale(zoom ? 1.0f + zoomScale_ : 1.0f);
}

}  // namespace ui
}  // namespace eng
