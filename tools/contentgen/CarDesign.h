#pragma once

#include "Paint.h"

#include <string>
#include <vector>

// The geometry of the three cars and the driver, shared by the pictures and the body-shape file, so a
// car's fixtures always match what is drawn.
namespace contentgen {

struct Pt {
    double x = 0, y = 0;
};

// Pixels relative to the sprite's anchor point, y up, counter-clockwise.
using Polygon = std::vector<Pt>;

struct FixtureDesign {
    double density = 1, friction = 0.5, restitution = 0.1;
    int groupIndex = -1;
    std::vector<Polygon> polygons;
    bool isCircle = false;
    Pt circleCentre;
    double circleRadius = 0;
};

struct ShapeDesign {
    std::string name;
    int frameWidth = 0, frameHeight = 0;
    Pt anchorPx; // from the frame's bottom-left, y up
    std::vector<FixtureDesign> fixtures;
    double anchorX() const { return anchorPx.x / frameWidth; }
    double anchorY() const { return anchorPx.y / frameHeight; }
};

// Offsets from the car sprite's position, as the game's design tables give them.
struct CarDesign {
    int id = 1;
    ShapeDesign body;
    int wheelSize = 56; // frame width = height; the wheel radius is half of it
    Pt front, wheelRear, wheelFront, driverBody, driverHead;
    Rgb paint, trim;
};

const std::vector<CarDesign>& carDesigns();
const ShapeDesign& driverBodyDesign();
const ShapeDesign& driverHeadDesign();

// Why a polygon would be refused by the physics library, or "" when it is fine.
std::string polygonProblem(const Polygon& p);

} // namespace contentgen
