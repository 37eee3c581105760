#include "engine/ui/Helper.h"

#include "engine/ui/Layout.h"
#include "engine/ui/RelativePlacement.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace rr::ui {
namespace {

void applyPlacement(Node* node, const RelativePlacement& placement, const Size& parent) {
    if (placement.isEmpty()) {
        return;
    }
    float scaleX = std::fabs(node->getScaleX()), scaleY = std::fabs(node->getScaleY());
    Size size = node->getContentSize();
    if (placement.percentSize) {
        size = Size(placement.percentSize->x * parent.width, placement.percentSize->y * parent.height);
    }
    if (placement.stretchWidth && placement.left && placement.right && scaleX > 0) {
        size.width = std::fmax(0.0f, parent.width - *placement.left - *placement.right) / scaleX;
    }
    if (placement.stretchHeight && placement.bottom && placement.top && scaleY > 0) {
        size.height = std::fmax(0.0f, parent.height - *placement.bottom - *placement.top) / scaleY;
    }
    if (!(size == node->getContentSize())) {
        node->setContentSize(size);
    }
    Vec2 position = node->getPosition();
    if (placement.percentPosition) {
        position =
            Vec2(placement.percentPosition->x * parent.width, placement.percentPosition->y * parent.height);
    }
    float width = size.width * scaleX, height = size.height * scaleY;
    if (dynamic_cast<Text*>(node)) {
        // A text's size follows its string, which changes after the pass (a score, a translation):
        // measured to its edges it would move on the next pass, so its pins place its anchor point.
        width = height = 0;
    }
    const Vec2& anchor = node->getAnchorPoint();
    if (placement.left) {
        position.x = *placement.left + anchor.x * width;
    } else if (placement.right) {
        position.x = parent.width - *placement.right - (1 - anchor.x) * width;
    }
    if (placement.bottom) {
        position.y = *placement.bottom + anchor.y * height;
    } else if (placement.top) {
        position.y = parent.height - *placement.top - (1 - anchor.y) * height;
    }
    node->setPosition(position);
}

} // namespace

void Helper::doLayout(Node* node) {
    if (!node) {
        return;
    }
    const Size& size = node->getContentSize();
    // A copy: setContentSize on a child must not disturb the walk.
    std::vector<RefPtr<Node>> children = node->getChildren();
    for (const RefPtr<Node>& child : children) {
        if (auto* placeable = dynamic_cast<Placeable*>(child.get())) {
            applyPlacement(child.get(), placeable->getPlacement(), size);
        }
    }
    // A row or column panel then places its children itself.
    if (auto* panel = dynamic_cast<Layout*>(node)) {
        panel->doLayout();
    }
    for (const RefPtr<Node>& child : children) {
        doLayout(child.get());
    }
}

Node* Helper::seekNodeByName(Node* root, const std::string& name) {
    if (!root) {
        return nullptr;
    }
    // The root's own name is not compared; a child's whole subtree is searched before its next
    // sibling.
    for (const RefPtr<Node>& child : root->getChildren()) {
        if (child->getName() == name) {
            return child.get();
        }
        if (Node* found = seekNodeByName(child.get(), name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace rr::ui
