#pragma once

// How the car's four part levels change its physics and its motor ramps. Each formula is evaluated in
// double precision and stored in single precision; each is continuous at its range boundaries.
namespace CarUpgrades {

// Density of the front weight, by suspension level.
float frontWeightDensity(int suspensionLevel);
// Friction of both wheels, by tires level.
float wheelFriction(int tiresLevel);
// Restitution of both wheels, by suspension level.
float wheelRestitution(int suspensionLevel);
// Spring frequency of both wheel suspensions in Hz, by suspension level.
float suspensionFrequency(int suspensionLevel);
float rearWheelDensity(int suspensionLevel);
float frontWheelDensity(int suspensionLevel);
// A wheel's maximum motor torque (N*m): its car's base value raised by the engine level.
float maxMotorTorque(int baseTorque, int engineLevel);
// Fuel (percent) used per fuel tick, by tank level; kept in double precision, as it is subtracted.
double fuelUse(int tankLevel);

// One step of the forward ramp from motor speed command s (negative drives forward): big steps down to
// a threshold set by the levels, small ones beyond it.
float forwardRampStep(float s, int engineLevel, int tankLevel, int suspensionLevel);
// The forward motor speed (as a magnitude) where the ramp's big steps end: the car at full throttle.
float fullRampSpeed(int engineLevel, int tankLevel, int suspensionLevel);
// One step of the backward ramp; a negative command starts from 0.
float brakeRampStep(float s, int engineLevel, int tankLevel, int suspensionLevel);

} // namespace CarUpgrades
