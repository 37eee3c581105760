#pragma once

#include "tools/balance/RunStepper.h"

#include <cstdint>

// A rule that chooses the pedal for each step from the car's state: the simple bots are each one rule for
// a whole run; the planner strings rules together in segments. Angles in radians (nose up positive),
// speeds in m/s, distances in metres.
struct DrivingRule {
    enum class Kind : uint8_t {
        Fixed,  // one pedal throughout
        Balance // gas, with the brake while the body tips back; optionally a speed cap and a look ahead
    };
    static constexpr float kNever = 1e9f;

    Kind kind = Kind::Balance;
    Pedal fixed = Pedal::Gas;
    // Balance: brake once the body tips back past `tipBack`, back to the gas below `tipRecovered`.
    float tipBack = 0.8f;
    float tipRecovered = 0.3f;
    // What the rule does while the body tips back: the brake (as the pitch bot), or letting go.
    Pedal tipPedal = Pedal::Brake;
    // On the ground above this speed the rule lets go of the gas.
    float cruiseSpeed = kNever;
    // The look at the ground ahead: coasts before drops, levels the car in the air.
    bool lookAhead = false;
    float airNoseUp = 0.35f;
    float airNoseDown = -0.45f;

    static DrivingRule hold();
    static DrivingRule pitch();
    static DrivingRule lookahead();
    static DrivingRule pedal(Pedal pedal);
    // A short text for people: "gas", "coast", "balance 0.5/0.2, cap 9 m/s, air", ...
    void describe(char* out, int size) const;
};

// The rule a simple bot drives by.
DrivingRule ruleOf(BotPolicy policy);

// One rule at work: it keeps what it remembers between steps (whether it is braking). Allocates nothing.
class RuleDriver {
public:
    explicit RuleDriver(const DrivingRule& rule) : m_rule(rule) {}
    // A new rule from this step on; the memory starts afresh.
    void setRule(const DrivingRule& rule);
    Pedal choose(const CarState& car, const RunStepper& run);

private:
    Pedal lookAhead(const CarState& car, const RunStepper& run) const;

    DrivingRule m_rule;
    bool m_braking = false;
};
