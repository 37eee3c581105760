#pragma once

#include "game/GameScene.h"

#include <box2d/box2d.h>

namespace rr::test {

// Puts the driver's head against the ground in the run's contact record, as a car on its roof does: the
// next frame's crash stage sees it.
inline void touchGroundWithHead(GameScene* game) {
    const Run* run = game->getRun();
    game->getContactListener()->m_vecContacts.push_back(
        {run->car().driverHead->GetFixtureList(), run->terrain().getGroundBody()->GetFixtureList()});
}

} // namespace rr::test
