/*
 * Brackets the ordinary node walk between beginPicture and endPicture, so that whatever the
 * subtree submits falls within one picture; without a renderer the walk runs unbracketed.
 */
#include "engine/scene/PictureGroup.h"

#include "engine/render/Renderer.h"

namespace rr {

RefPtr<PictureGroup> PictureGroup::create() {
    RefPtr<PictureGroup> group(new PictureGroup);
    return group->init() ? group : nullptr;
}

void PictureGroup::visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!renderer) {
        Node::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    renderer->beginPicture();
    Node::visit(renderer, parentTransform, parentOpacity);
    renderer->endPicture();
}

} // namespace rr
