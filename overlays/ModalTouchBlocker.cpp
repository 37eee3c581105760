/*
 * Makes an overlay modal with a touch listener that swallows what it claims and a helper child
 * that follows the overlay into and out of the tree.
 */
#include "overlays/ModalTouchBlocker.h"

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace {

constexpr const char* kPromotionRowName = "Menu_Ads";

// A child of the overlay that hides the covered layer's promotion row while the overlay is in the tree.
class PromotionRowCover : public rr::Node {
public:
    void onEnter() override {
        rr::Node::onEnter();
        rr::Node* overlay = getParent();
        rr::Node* covered = overlay ? overlay->getParent() : nullptr;
        rr::Node* row = covered ? covered->getChildByName(kPromotionRowName) : nullptr;
        // Only a row that is visible now is remembered, so onExit does not reveal one that was
        // already hidden, for instance by another overlay.
        if (row && row->isVisible()) {
            row->setVisible(false);
            m_row = row;
        }
    }
    void onExit() override {
        if (m_row) {
            m_row->setVisible(true);
            m_row.reset();
        }
        rr::Node::onExit();
    }

private:
    rr::RefPtr<rr::Node> m_row;
};

} // namespace

void blockTouchesBelow(rr::Node* overlay) {
    auto listener = rr::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; a listener set to swallow only swallows the touches it has
    // claimed.
    listener->onTouchBegan = [](rr::Touch*, rr::Event*) { return true; };
    rr::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              overlay);
    overlay->addChild(rr::makeRef<PromotionRowCover>());
}
