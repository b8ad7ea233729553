// Texture binds counted for a renderer that makes none.
#include "TextureBindCounter.h"

void TextureBindCounter::destroyTexture(eng::TextureId texture) {
    // A new texture may be given the same id: drawing it would be a bind.
    if (texture == lastDrawn_) lastDrawn_ = 0;
    drawer_->destroyTexture(texture);
}

void TextureBindCounter::drawTriangles(eng::TextureId texture, const eng::Vertex* vertices,
                                       int count) {
    if (vertices && count >= 3) {
        if (texture != 0 && texture != lastDrawn_) ++binds_;
        lastDrawn_ = texture;
    }
    drawer_->drawTriangles(texture, vertices, count);
}

void TextureBindCounter::present() {
    drawer_->present();
    lastBinds_ = binds_;
    binds_ = 0;
}
