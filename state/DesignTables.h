#pragma once

#include "engine/base/Geometry.h"

// The game's fixed design numbers. Map tables are indexed by map id - 1, car tables by car id - 1.

constexpr int kMapCount = 6;
constexpr int kCarCount = 3;
constexpr int kCarPartCount = 4;
constexpr int kCoinKindCount = 4;

// Map record defaults: unlocked flag, best distance (m), unlock price (coins).
extern const int arrMapOpen[kMapCount];
extern const int arrMapBest[kMapCount];
extern const int arrMapCost[kMapCount];
// Vertical gravity of each map, m/s^2.
extern const float arrMapGravity[kMapCount];

// Car record defaults: unlocked flag, best distance, the four part levels, unlock price.
extern const int arrCarOpen[kCarCount];
extern const int arrCarBest[kCarCount];
extern const int arrCarPart1[kCarCount];
extern const int arrCarPart2[kCarCount];
extern const int arrCarPart3[kCarCount];
extern const int arrCarPart4[kCarCount];
extern const int arrCarCost[kCarCount];
// Maximum level by car, then part (engine, tires, tank, suspension): entry (car - 1) * 4 + (part - 1).
extern const int arrCarMaxLevel[kCarCount * kCarPartCount];

// Car assembly: pixel offsets added to the car sprite's start position (200, 200).
extern const rr::Vec2 arrCarFront[kCarCount];
extern const rr::Vec2 arrCarWheelRear[kCarCount];
extern const rr::Vec2 arrCarWheelFront[kCarCount];
extern const rr::Vec2 arrDriverBody[kCarCount];
extern const rr::Vec2 arrDriverHead[kCarCount];
// Base maximum motor torques (N*m) and the divisor of the rear wheel's forward motor speed.
extern const int arrCarRearSpeed[kCarCount];
extern const int arrCarFrontSpeed[kCarCount];
extern const float arrCarFrontSpeedPar[kCarCount];

// Coin value by coin kind 1..4.
extern const int arrCoin[kCoinKindCount];

// Price of the next level of part (1..4) at level for car (1..3), in 32-bit arithmetic.
int getPartUpgradePrice(int part, int level, int car);

// The course of map 1..6, named once. Every map is 500 m longer than the one before; in terrain pixels
// (32 px per metre) that is 16000 px. Run distances count metres from the start line, 8 m right of the
// world's origin; world positions are in metres (Box2D) or terrain pixels, as each name says.
// How long a taken pick-up shows its taking before it counts: a coin's sparkle (its frames and their
// delay) and a canister's rise.
namespace PickUpTimes {
constexpr int kCoinSparkleFrames = 5;
constexpr float kCoinSparkleFrameDelay = 0.05f;
constexpr double kCanisterSeconds = 0.5;
// A coin's sparkle, as the animation of its frames lasts; without the animation a coin takes the
// canister's time.
constexpr double coinSparkleSeconds() {
    return static_cast<double>(kCoinSparkleFrameDelay) * kCoinSparkleFrames;
}
} // namespace PickUpTimes

namespace Course {
constexpr int kMetresPerMap = 500;
constexpr float kTerrainPixelsPerMap = 16000.0f;
// A task target every 500 m of run distance.
constexpr int kTaskStepMetres = 500;

// Run distance (m) up to which task targets earn coins; beyond it the task unlocks the next map.
constexpr int coinTaskLimitMetres(int mapId) {
    return kMetresPerMap * mapId + 550;
}
// Run distance (m) of the last task target; there is no task beyond it.
constexpr int lastTaskLimitMetres(int mapId) {
    return kMetresPerMap * mapId + 1050;
}
// The distance counter shows a "/target" while the target is at most this run distance (m).
constexpr int shownTargetLimitMetres(int mapId) {
    return kMetresPerMap * mapId + 1049;
}
// Run distance (m) past which the run ends as a finished map.
constexpr int endDistanceMetres(int mapId) {
    return kMetresPerMap * mapId + 1054;
}
// World x (m) of the car body past which the motor only creeps on, to the station.
constexpr float creepWorldX(int mapId) {
    return 500.0f * static_cast<float>(mapId) + 1040.0f;
}
// World x (m) of the wall at the right end of the course.
constexpr float endWallWorldX(int mapId) {
    return 500.0f * static_cast<float>(mapId) + 1080.0f;
}
// Terrain x (px) of the end station.
constexpr float endStationTerrainX(int mapId) {
    return kTerrainPixelsPerMap * static_cast<float>(mapId) + 34100.0f;
}
// Terrain x (px) at and beyond which no pick-up is placed: just before the end station.
constexpr float pickUpLimitTerrainX(int mapId) {
    return kTerrainPixelsPerMap * static_cast<float>(mapId) + 33600.0f;
}
} // namespace Course
