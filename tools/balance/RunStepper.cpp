#include "tools/balance/RunStepper.h"

#include <box2d/box2d.h>

#include <algorithm>

float RunStepper::groundHeightIn(b2World& world, float x) {
    struct Down : b2RayCastCallback {
        float y = -1e9f;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float) override {
            if (fixture->GetBody()->GetType() == b2_staticBody) {
                y = std::max(y, point.y);
            }
            return 1;
        }
    } down;
    world.RayCast(&down, b2Vec2(x, 200.0f), b2Vec2(x, -200.0f));
    return down.y;
}

int RunStepper::taskCoinsBetween(int map, int firstIndex, int endIndex) {
    int coins = 0;
    for (int index = firstIndex; index < endIndex; ++index) {
        if (500 * index <= 500 * map + 550) {
            coins += 5000 * index;
        }
    }
    return coins;
}

bool RunStepper::unlockedNextMap(int map, int firstTask, int endTask) {
    // The unlock task of map m is task m + 2; map 6's unlocks nothing.
    const int unlockTask = map + 2;
    return map < 6 && firstTask <= unlockTask && unlockTask < endTask;
}
