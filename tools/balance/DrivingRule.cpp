#include "tools/balance/DrivingRule.h"

#include <cstdio>

namespace {

// The look ahead: the bot's constants.
constexpr float kLookAhead = 9.0f;      // metres ahead of the car body
constexpr float kDropAhead = 3.0f;      // a fall of the ground this deep ahead is a crest
constexpr float kCrestSpeed = 11.0f;    // m/s above which the bot coasts over a crest
constexpr float kAirborneHeight = 2.2f; // body above the ground under it: in the air

const char* pedalName(Pedal pedal) {
    switch (pedal) {
    case Pedal::Gas:
        return "gas";
    case Pedal::Brake:
        return "brake";
    case Pedal::None:
        break;
    }
    return "coast";
}

} // namespace

DrivingRule DrivingRule::hold() {
    return pedal(Pedal::Gas);
}

DrivingRule DrivingRule::pitch() {
    return DrivingRule{};
}

DrivingRule DrivingRule::lookahead() {
    DrivingRule rule;
    rule.lookAhead = true;
    return rule;
}

DrivingRule DrivingRule::pedal(Pedal pedal) {
    DrivingRule rule;
    rule.kind = Kind::Fixed;
    rule.fixed = pedal;
    return rule;
}

void DrivingRule::describe(char* out, int size) const {
    if (kind == Kind::Fixed) {
        std::snprintf(out, static_cast<size_t>(size), "%s", pedalName(fixed));
        return;
    }
    int used = std::snprintf(out, static_cast<size_t>(size), "balance %.2f/%.2f%s", tipBack, tipRecovered,
                             tipPedal == Pedal::Brake ? "" : " coasting");
    if (cruiseSpeed < kNever && used < size) {
        used += std::snprintf(out + used, static_cast<size_t>(size - used), ", cap %.0f m/s", cruiseSpeed);
    }
    if (lookAhead && used < size) {
        std::snprintf(out + used, static_cast<size_t>(size - used), ", look ahead %.2f/%.2f", airNoseUp,
                      airNoseDown);
    }
}

DrivingRule ruleOf(BotPolicy policy) {
    switch (policy) {
    case BotPolicy::Hold:
        return DrivingRule::hold();
    case BotPolicy::Lookahead:
        return DrivingRule::lookahead();
    default:
        return DrivingRule::pitch();
    }
}

void RuleDriver::setRule(const DrivingRule& rule) {
    m_rule = rule;
    m_braking = false;
}

Pedal RuleDriver::choose(const CarState& car, const RunStepper& run) {
    if (m_rule.kind == DrivingRule::Kind::Fixed) {
        return m_rule.fixed;
    }
    if (m_braking ? car.angle > m_rule.tipRecovered : car.angle > m_rule.tipBack) {
        m_braking = true;
        return m_rule.tipPedal;
    }
    m_braking = false;
    if (m_rule.lookAhead) {
        return lookAhead(car, run);
    }
    if (car.vx > m_rule.cruiseSpeed) {
        return Pedal::None;
    }
    return Pedal::Gas;
}

Pedal RuleDriver::lookAhead(const CarState& car, const RunStepper& run) const {
    const float under = run.groundHeightAt(car.x);
    if (car.y - under > kAirborneHeight) {
        // In the air the pedals turn the car: gas lifts the nose, the brake lowers it.
        if (car.angle > m_rule.airNoseUp) {
            return Pedal::Brake;
        }
        return car.angle < m_rule.airNoseDown ? Pedal::Gas : Pedal::None;
    }
    const float ahead = run.groundHeightAt(car.x + kLookAhead);
    if (under - ahead > kDropAhead && car.vx > kCrestSpeed) {
        return Pedal::None;
    }
    return car.vx > m_rule.cruiseSpeed ? Pedal::None : Pedal::Gas;
}
