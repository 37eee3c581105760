// The body-shape file ("physics/physics.plist"): every shape it defines is added to a Box2D body, which
// aborts on a polygon the loader let through.
#include "FuzzSupport.h"
#include "game/BodyShapeCache.h"

#include <box2d/box2d.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    fuzz::writeInput("physics/physics.plist", data, size);
    BodyShapeCache* cache = BodyShapeCache::getInstance();
    cache->removeAllShapes();
    if (!cache->addShapesWithFile("physics/physics.plist")) {
        return 0;
    }
    b2World world(b2Vec2(0, -10));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // One body per shape, as the game makes them.
    for (const char* name : {"box2d_car1", "box2d_car2", "box2d_car3", "driver_body", "driver_head"}) {
        if (cache->hasShape(name)) {
            cache->addFixturesToBody(world.CreateBody(&def), name);
            (void)cache->anchorPointForShape(name);
        }
    }
    for (int i = 0; i < 3; ++i) {
        world.Step(1.0f / 60, 3, 2);
    }
    return 0;
}
