/*
 * Both overlay factories append kind and type to one shared list and return a plain layer carrying
 * the name and type.
 */
#include "FakeMenuOverlays.h"

#include "engine/scene/Scene.h"
#include "menus/MenuOverlayFactory.h"

namespace menus_test {

// Created on first use and shared by the whole process; entries stay until a caller clears them
// through the reference.
std::vector<OpenedOverlay>& openedOverlays() {
    static std::vector<OpenedOverlay> opened;
    return opened;
}

} // namespace menus_test

namespace {

rr::RefPtr<rr::Node> recordOverlay(menus_test::OpenedOverlay::Kind kind, int type, const char* name) {
    menus_test::openedOverlays().push_back({kind, type});
    rr::RefPtr<rr::Layer> layer = rr::Layer::create();
    layer->setName(name);
    layer->setTag(type);
    return layer;
}

} // namespace

rr::RefPtr<rr::Node> createDialogOverlay(int type) {
    return recordOverlay(menus_test::OpenedOverlay::Kind::Dialog, type, "DialogOverlay");
}

rr::RefPtr<rr::Node> createRewardOverlay(int type) {
    return recordOverlay(menus_test::OpenedOverlay::Kind::Reward, type, "RewardOverlay");
}
