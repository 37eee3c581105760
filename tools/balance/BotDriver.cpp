/*
 * Plays one bot run by passing control back and forth: the stepper holds the scene's state, the
 * rule driver picks the pedals from it, and the stepper advances with that choice. settleAfterRun
 * is a separate step for callers that want the run stored.
 */
#include "tools/balance/BotDriver.h"

#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "tools/balance/DrivingRule.h"
#include "tools/balance/SceneStepper.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kOverlayFrames = 150;

} // namespace

const char* botPolicyName(BotPolicy policy) {
    switch (policy) {
    case BotPolicy::Hold:
        return "hold";
    case BotPolicy::Pitch:
        return "pitch";
    case BotPolicy::Lookahead:
        return "lookahead";
    case BotPolicy::Planner:
        return "planner";
    }
    return "?";
}

bool botPolicyFromName(const std::string& name, BotPolicy& out) {
    // Relies on the policies being numbered from 0 without gaps. An unknown name leaves out
    // untouched.
    for (int i = 0; i < kBotPolicyCount; ++i) {
        if (name == botPolicyName(static_cast<BotPolicy>(i))) {
            out = static_cast<BotPolicy>(i);
            return true;
        }
    }
    return false;
}

const char* endReasonName(int endCode) {
    switch (endCode) {
    case 1:
        return "fuel";
    case 2:
        return "crash";
    case 3:
        return "finish";
    default:
        return "time limit";
    }
}

BotRunResult playBotRun(const BotRun& run) {
    if (run.seed != 0) {
        rr::Random::seed(run.seed);
    }
    SceneStepper stepper;
    if (!stepper.start(run)) {
        BotRunResult failed;
        // -1 marks a run that never started, apart from the codes 0 to 3 of played runs.
        failed.endCode = -1;
        return failed;
    }
    RuleDriver driver(ruleOf(run.policy));
    while (!stepper.state().over && stepper.state().step < kRunStepLimit) {
        stepper.step(driver.choose(stepper.state(), stepper));
    }
    return stepper.finish();
}

void settleAfterRun() {
    // 150 frames of 1/60 s make 2.5 s.
    for (int i = 0; i < kOverlayFrames; ++i) {
        rr::Director::getInstance()->mainLoop(kFrame);
    }
}
