/*
 * Keeps the part of a run that does not depend on the simulation behind it: pedal changes, the
 * car's state and the final count. step() turns a wanted pedal into lifts and presses, then calls
 * the subclass's advance(). beginCount() has to come before a run's first step, because countUp()
 * works from the map, first task and canisters kept since then.
 */
#include "tools/balance/RunStepper.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace {

// Coins paid by the coin tasks from `firstIndex` up to, not including, `endIndex` on `map`.
int taskCoinsBetween(int map, int firstIndex, int endIndex) {
    int coins = 0;
    for (int index = firstIndex; index < endIndex; ++index) {
        // The test comes down to index <= map + 1, so on map 1 tasks 1 and 2 pay 5000 and 10000
        // coins and task 3 pays none.
        if (500 * index <= 500 * map + 550) {
            coins += 5000 * index;
        }
    }
    return coins;
}

} // namespace

void RunStepper::step(Pedal pedal) {
    if (!hasRun() || m_state.over) {
        return;
    }
    if (pedal != m_held) {
        // The old pedal is lifted before the new one goes down, so the two are not held together;
        // an unchanged pedal sends nothing.
        if (m_held != Pedal::None) {
            press(m_held, false);
        }
        if (pedal != Pedal::None) {
            press(pedal, true);
        }
        m_held = pedal;
    }
    // Fuel that is higher after the step than before it counts as one canister, so the old value
    // is kept across advance().
    const float fuel = m_state.fuel;
    advance();
    ++m_state.step;
    if (m_state.fuel > fuel) {
        ++m_canisters;
    }
}

void RunStepper::beginCount(int map) {
    m_map = map;
    m_state = CarState{};
    m_held = Pedal::None;
    m_firstTask = 0;
    m_canisters = 0;
}

void RunStepper::readCar(const b2Body& chassis, float fuel, int distance, bool over, int endCode) {
    m_state.x = chassis.GetPosition().x;
    m_state.y = chassis.GetPosition().y;
    m_state.angle = chassis.GetAngle();
    m_state.angularVelocity = chassis.GetAngularVelocity();
    m_state.vx = chassis.GetLinearVelocity().x;
    m_state.vy = chassis.GetLinearVelocity().y;
    m_state.fuel = fuel;
    m_state.distance = distance;
    m_state.over = over;
    m_state.endCode = endCode;
}

void RunStepper::releaseHeld() {
    if (m_held != Pedal::None) {
        press(m_held, false);
        m_held = Pedal::None;
    }
}

BotRunResult RunStepper::countUp(double seconds, int distance, int endCode, int lastTask) const {
    BotRunResult result;
    result.seconds = seconds;
    result.distance = distance;
    result.endCode = endCode;
    result.canisters = m_canisters;
    result.tasksReached = lastTask - m_firstTask;
    result.taskCoins = taskCoinsBetween(m_map, m_firstTask, lastTask);
    // The unlock task of map m is task m + 2; map 6's unlocks nothing.
    const int unlockTask = m_map + 2;
    // On map 1 the unlock task is 3: a run that goes from task 2 to 4 has passed it, one that ends
    // at 3 has not.
    result.unlockedNextMap = m_map < 6 && m_firstTask <= unlockTask && unlockTask < lastTask;
    return result;
}

float RunStepper::groundHeightIn(b2World& world, float x) {
    struct Down : b2RayCastCallback {
        float y = -1e9f;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float) override {
            if (fixture->GetBody()->GetType() == b2_staticBody) {
                y = std::max(y, point.y);
            }
            // Returning 1 lets the ray go on at full length, so the highest static fixture wins
            // whatever order Box2D reports them in.
            return 1;
        }
    } down;
    world.RayCast(&down, b2Vec2(x, 200.0f), b2Vec2(x, -200.0f));
    return down.y;
}
