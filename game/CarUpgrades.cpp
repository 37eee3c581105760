/*
 * Turns the part levels l1 (engine), l2 (tires), l3 (tank) and l4 (suspension) into physics values
 * and motor speed steps. The functions keep no state, and levels are not range-checked. Most
 * curves are piecewise linear, each piece starting from the value where the one before ends, so
 * changing a slope means changing the next base too.
 */
#include "game/CarUpgrades.h"

#include <algorithm>

namespace CarUpgrades {

float frontWeightDensity(int l4) {
    // Level 6 gives 7.0 and level 16 gives 10.0, the bases of the next pieces.
    if (l4 <= 6) {
        return static_cast<float>(4.0 + 0.5 * l4);
    }
    if (l4 <= 16) {
        return static_cast<float>(7.0 + 0.3 * (l4 - 6));
    }
    return static_cast<float>(10.0 + 0.2 * (l4 - 16));
}

float wheelFriction(int l2) {
    if (l2 <= 5) {
        return static_cast<float>(0.7 + 0.03 * l2);
    }
    if (l2 <= 10) {
        return static_cast<float>(0.85 + 0.015 * (l2 - 5));
    }
    return static_cast<float>(0.925 + 0.0075 * (l2 - 10));
}

float wheelRestitution(int l4) {
    if (l4 <= 6) {
        return static_cast<float>(1.0 - 0.02 * l4);
    }
    if (l4 <= 16) {
        return static_cast<float>(0.88 - 0.015 * (l4 - 6));
    }
    return static_cast<float>(0.73 - 0.1 * (l4 - 16));
}

float suspensionFrequency(int l4) {
    if (l4 <= 6) {
        return static_cast<float>(2.8 - 0.03 * l4);
    }
    if (l4 <= 16) {
        // 0.18 is the drop reached at level 6 (6 * 0.03), and 0.38 below is the drop at level 16.
        return static_cast<float>(2.8 - (0.18 + 0.02 * (l4 - 6)));
    }
    return static_cast<float>(2.8 - (0.38 + 0.01 * (l4 - 16)));
}

float rearWheelDensity(int l4) {
    return static_cast<float>(2.5 + 0.05 * l4);
}

float frontWheelDensity(int l4) {
    return static_cast<float>((2.5 + 0.05 * l4) + 0.01 * l4);
}

float maxMotorTorque(int baseTorque, int l1) {
    return static_cast<float>(baseTorque + 8 * l1);
}

double fuelUse(int l3) {
    if (l3 <= 6) {
        return 1.6 - 0.05 * l3;
    }
    if (l3 <= 16) {
        return 1.3 - 0.03 * (l3 - 6);
    }
    return 1.0 - 0.01 * (l3 - 16);
}

float forwardRampStep(float s, int l1, int l3, int l4) {
    // With l1 = 4, l3 = 0 and l4 = 2 the threshold is -86: down to it a step is 9 - 1 = 8, beyond
    // it 3 - 1 = 2.
    const int threshold = -80 - l1 - l4 - l3;
    double next = s;
    if (s >= threshold) {
        next -= (l1 + 5) - std::min(l4 * 0.5, l1 * 0.5);
    } else {
        next -= (l1 * 0.5 + 1) - std::min(l4 * 0.5, l1 * 0.25);
    }
    return static_cast<float>(next);
}

float fullRampSpeed(int l1, int l3, int l4) {
    // The magnitude of forwardRampStep's threshold; the two must change together.
    return static_cast<float>(80 + l1 + l4 + l3);
}

float brakeRampStep(float s, int l1, int l3, int l4) {
    double next = s < 0 ? 0.0 : s;
    // Mirrors the forward ramp with a lower limit: the same levels give 66, reached from 0 in
    // steps of 8.
    const int threshold = l1 + 60 + l4 + l3;
    if (next > threshold) {
        next += (l1 * 0.5 + 1) - std::min(l4 * 0.5, l1 * 0.25);
    } else {
        next += (l1 + 5) - std::min(l4 * 0.5, l1 * 0.5);
    }
    return static_cast<float>(next);
}

} // namespace CarUpgrades
