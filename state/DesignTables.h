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
