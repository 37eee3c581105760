#include "overlays/ModalTouchBlocker.h"

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

void blockTouchesBelow(rr::Node* overlay) {
    auto listener = rr::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](rr::Touch*, rr::Event*) { return true; };
    rr::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              overlay);
}
