// Picture widget.
#include "engine/ui/ImageView.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

namespace eng {
namespace ui {

// Shows one texture through a child sprite: loadTexture() fits the sprite's rectangle and the
// widget's size to the texture, and the size override keeps the sprite centred.
ImageView::ImageView() = default;

ImageView* ImageView::create() { return createNode<ImageView>(); }

ImageView* ImageView::create(const std::string& imageName) {
    auto* view = new ImageView();
    // init() must succeed first, as loadTexture() uses renderer_ without a null check.
    return createWith(view, view->init() && view->loadTexture(imageName));
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    renderer_ = Sprite::create();
    addChild(renderer_, -1);
    return true;
}

bool ImageView::loadTexture(const std::string& imageName) {
    Texture2D* texture =
        imageName.empty() ? nullptr : TextureCache::getInstance().addImage(imageName);
    renderer_->setTexture(texture);
    Size size = texture ? texture->getContentSize() : Size();
    renderer_->setTextureRect(Rect(0, 0, size.width, size.height));
    setContentSize(size);
    // An empty name also returns false, although it clears the picture as asked.
    return texture != nullptr;
}

void ImageView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // renderer_ is null until init() has made it.
    if (renderer_) renderer_->setPosition(size.width * 0.5f, size.height * 0.5f);
}

}  // namespace ui
}  // namespace eng
