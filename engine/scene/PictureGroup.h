#pragma once

#include "engine/scene/Node.h"

namespace rr {

// A node whose children are drawn as one picture (Renderer::beginPicture): where they overlap only the
// front-most shows, and the node's opacity fades the whole picture once, so that a translucent group
// does not show its back children through its front ones. The children go out in a draw call of their
// own, apart from the quads drawn before and after them.
class PictureGroup : public Node {
public:
    static RefPtr<PictureGroup> create();

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;

protected:
    PictureGroup() = default;
};

} // namespace rr
