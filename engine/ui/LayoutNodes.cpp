/*
 * Creates the plain layout nodes, returning null when init fails.
 */
#include "engine/ui/LayoutNodes.h"

namespace rr::ui {

RefPtr<LayoutNode> LayoutNode::create() {
    RefPtr<LayoutNode> node(new LayoutNode);
    return node->init() ? node : nullptr;
}

RefPtr<LayerNode> LayerNode::create() {
    RefPtr<LayerNode> layer(new LayerNode);
    return layer->init() ? layer : nullptr;
}

RefPtr<SpriteNode> SpriteNode::create(const std::string& image, bool fromFrame) {
    RefPtr<SpriteNode> sprite(new SpriteNode);
    // An empty name loads nothing, so a sprite without an image starts empty on purpose. The image
    // is set before init runs.
    if (!image.empty()) {
        // Both log a missing image themselves; the sprite stays, empty.
        if (fromFrame) {
            sprite->setSpriteFrame(image);
        } else {
            sprite->setTexture(image);
        }
    }
    return sprite->init() ? sprite : nullptr;
}

} // namespace rr::ui
