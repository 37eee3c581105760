/*
 * Drives one car with the gas held down and prints a line of telemetry every half second, then the
 * code the run ended with. Apart from the start succeeding it asserts nothing.
 */
#include "GameSceneFixture.h"
#include "game/MapLayer.h"

#include <box2d/box2d.h>
#include <cstdio>
#include <cstdlib>

namespace {

using game_test::GameSceneFixture;

// Prints the car's path while holding gas (RIDGERUN_TRACE=1); a tool for tuning the feel.
TEST_F(GameSceneFixture, TraceHoldingGas) {
    // Being set is enough: even an empty value or 0 turns the trace on.
    if (!std::getenv("RIDGERUN_TRACE")) {
        GTEST_SKIP();
    }
    const int map = std::getenv("RIDGERUN_TRACE_MAP") ? std::atoi(std::getenv("RIDGERUN_TRACE_MAP")) : 1;
    const int car = std::getenv("RIDGERUN_TRACE_CAR") ? std::atoi(std::getenv("RIDGERUN_TRACE_CAR")) : 1;
    GameScene* game = start(map, car);
    ASSERT_NE(game, nullptr);
    frames(1);
    press("Panel_Menu/Button_Gas");
    // At 30 frames per sample and 60 frames per second, the limit of 120 samples is one minute of
    // driving.
    for (int s = 0; s < 120 && !game->isRunOver(); ++s) {
        for (int f = 0; f < 30; ++f) {
            frames(1);
        }
        b2Body* body = game->getCarBody();
        // The factor 57.3 turns radians into degrees.
        std::printf("t=%5.1f x=%8.2f y=%7.2f ang=%6.1f v=%6.2f fuel=%6.2f motor=%7.2f dist=%d coins=%d\n",
                    s * 0.5 + 0.5, body->GetPosition().x, body->GetPosition().y, body->GetAngle() * 57.3f,
                    body->GetLinearVelocity().x, game->getFuel(), game->getMotorSpeed(),
                    DataUtil::iCurrentDistance, DataUtil::iCurrentCoins);
    }
    std::printf("end code %d\n", game->getRunEndCode());
}

} // namespace
