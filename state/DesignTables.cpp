/*
 * Defines the read-only tables of maps, cars and coins, and computes the upgrade price from a
 * formula instead of a table.
 */
#include "state/DesignTables.h"

// The extern declarations in the header give these const arrays external linkage; without them
// each would be private to this file.
const int arrMapOpen[kMapCount] = {1, 0, 0, 0, 0, 0};
const int arrMapBest[kMapCount] = {0, 0, 0, 0, 0, 0};
const int arrMapCost[kMapCount] = {0, 100000, 200000, 300000, 400000, 500000};
const float arrMapGravity[kMapCount] = {-14, -15, -16, -17, -16, -13};

const int arrCarOpen[kCarCount] = {1, 0, 0};
const int arrCarBest[kCarCount] = {0, 0, 0};
const int arrCarPart1[kCarCount] = {1, 1, 1};
const int arrCarPart2[kCarCount] = {1, 1, 1};
const int arrCarPart3[kCarCount] = {1, 1, 1};
const int arrCarPart4[kCarCount] = {1, 1, 1};
const int arrCarCost[kCarCount] = {0, 300000, 500000};
// Car 2, part 3 is entry (2 - 1) * 4 + (3 - 1) = 6, which is 26.
const int arrCarMaxLevel[kCarCount * kCarPartCount] = {
    22, 20, 20, 18, // car 1
    26, 22, 26, 20, // car 2
    28, 22, 26, 22, // car 3
};

const rr::Vec2 arrCarFront[kCarCount] = {{215, 30}, {240, 90}, {245, 45}};
const rr::Vec2 arrCarWheelRear[kCarCount] = {{40, -6}, {45, 25}, {62, 30}};
const rr::Vec2 arrCarWheelFront[kCarCount] = {{177, -5}, {218, 28}, {195, 30}};
const rr::Vec2 arrDriverBody[kCarCount] = {{107, 28}, {118, 78}, {117, 40}};
const rr::Vec2 arrDriverHead[kCarCount] = {{110, 68}, {121, 118}, {120, 80}};
const int arrCarRearSpeed[kCarCount] = {160, 200, 180};
const int arrCarFrontSpeed[kCarCount] = {200, 260, 280};
const float arrCarFrontSpeedPar[kCarCount] = {2.0f, 1.8f, 1.6f};

// Kinds count from 1, so kind 4 is entry 3, worth 500.
const int arrCoin[kCoinKindCount] = {10, 25, 50, 500};

// Part 2 at level 3 of car 1 costs 4000 + 9000 + 1000 = 14000.
int getPartUpgradePrice(int part, int level, int car) {
    return 2000 * part * car + 1000 * (part + 1) * level + 1000 * car;
}
