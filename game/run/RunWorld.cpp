/*
 * Sets up a Box2D world owned by the caller, with both boundary walls as fixtures of one static
 * body.
 */
#include "game/run/RunWorld.h"

#include "game/ContactListener.h"
#include "state/DesignTables.h"

#include <box2d/box2d.h>

namespace {

// Pixels per metre of the driving game.
constexpr float kPixelsPerMetre = 32.0f;

} // namespace

std::unique_ptr<b2World> RunWorld::create(int mapId, float visibleHeight, ContactListener& contacts) {
    const int index = mapId - 1 >= 0 && mapId - 1 < kMapCount ? mapId - 1 : 0;
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, arrMapGravity[index]));
    world->SetAllowSleeping(true);
    world->SetContactListener(&contacts);

    // A default definition gives a static body at the origin, so the edge coordinates below are
    // world metres.
    b2BodyDef wallsDef;
    b2Body* walls = world->CreateBody(&wallsDef);
    const float top = visibleHeight / kPixelsPerMetre;
    const float right = Course::endWallWorldX(mapId);
    b2EdgeShape edge;
    b2FixtureDef fixtureDef;
    // CreateFixture clones the shape, so this one edge can be set again for the second wall.
    fixtureDef.shape = &edge;
    edge.SetTwoSided(b2Vec2(2.0f, -2.0f), b2Vec2(2.0f, top));
    walls->CreateFixture(&fixtureDef);
    edge.SetTwoSided(b2Vec2(right, -2.0f), b2Vec2(right, top));
    walls->CreateFixture(&fixtureDef);
    return world;
}
