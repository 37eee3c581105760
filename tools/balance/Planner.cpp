#include "tools/balance/Planner.h"

#include "engine/base/Random.h"
#include "tools/balance/AllocationCounter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

constexpr int kStepsPerSecond = 60;

// How a run ended, as the repairs choose their candidates.
enum class Failure { TippedBack, NoseDown, Fuel };

// A rule taking over at the repair's start: for `seconds` (then the rule before it comes back), until a
// second past the old end (`untilPastEnd`), or for the rest of the run (neither).
struct Candidate {
    DrivingRule rule;
    float seconds = 0;
    bool untilPastEnd = false;
};

DrivingRule balance(float tipBack, float tipRecovered) {
    DrivingRule rule;
    rule.tipBack = tipBack;
    rule.tipRecovered = tipRecovered;
    return rule;
}

DrivingRule coasting(float tipBack, float tipRecovered) {
    DrivingRule rule = balance(tipBack, tipRecovered);
    rule.tipPedal = Pedal::None;
    return rule;
}

DrivingRule capped(float speed) {
    DrivingRule rule;
    rule.cruiseSpeed = speed;
    return rule;
}

DrivingRule levelling(float noseUp, float noseDown) {
    DrivingRule rule = DrivingRule::lookahead();
    rule.airNoseUp = noseUp;
    rule.airNoseDown = noseDown;
    return rule;
}

// The whole-run rules the search starts from: the simple bots first, so the planner never ends behind
// them, then variants that brake sooner, later, or look ahead with other attitudes.
const DrivingRule kStartRules[] = {
    DrivingRule::hold(), DrivingRule::pitch(), DrivingRule::lookahead(),
    balance(0.5f, 0.2f), balance(1.1f, 0.5f),  levelling(0.2f, -0.3f),
};

// Candidates in the order they are tried, gentlest first.
const Candidate kTippedBack[] = {
    {DrivingRule::pedal(Pedal::Brake), 0.25f, false},
    {DrivingRule::pedal(Pedal::None), 0.5f, false},
    {balance(0.5f, 0.2f), 0, true},
    {capped(8.0f), 0, true},
    {DrivingRule::pedal(Pedal::Brake), 0.6f, false},
    {balance(0.3f, 0.05f), 0, true},
    {DrivingRule::pedal(Pedal::None), 1.2f, false},
    {levelling(0.2f, -0.3f), 0, true},
};
const Candidate kNoseDown[] = {
    {DrivingRule::pedal(Pedal::Gas), 0.5f, false},    {levelling(0.35f, -0.45f), 0, true},
    {DrivingRule::pedal(Pedal::None), 0.5f, false},   {capped(8.0f), 0, true},
    {DrivingRule::pedal(Pedal::Brake), 0.25f, false}, {balance(1.2f, 0.6f), 0, true},
    {DrivingRule::pedal(Pedal::Gas), 1.0f, false},    {levelling(0.15f, -0.2f), 0, true},
};
// A run out of fuel was too slow somewhere, or flew over a canister: for a window of the run, window
// after window, rules that keep more speed, and rules that keep the car on the ground over crests.
const DrivingRule kFuelRules[] = {coasting(0.8f, 0.3f), balance(1.1f, 0.5f), DrivingRule::lookahead(),
                                  capped(10.0f)};
// A run out of fuel mostly spent it where it stalled (a climb it could not take): rules that bring more
// speed to it take over from these many seconds before it until a while after.
const DrivingRule kStallRules[] = {DrivingRule::hold(), coasting(0.8f, 0.3f), balance(1.1f, 0.5f),
                                   DrivingRule::lookahead()};
const float kStallBackoffs[] = {1.0f, 3.0f, 6.0f, 10.0f, 15.0f};
constexpr float kPastStallSeconds = 5.0f;
// One pass over the run for each window length: short windows first, then long ones.
const float kFuelWindowSeconds[] = {15.0f, 40.0f};

// Seconds before the end a repair starts, tried in turn while repairs at the same end fail.
const float kCrashBackoffs[] = {0.5f, 1.0f, 1.7f, 2.6f, 4.0f, 6.0f, 9.0f};

// Plays a plan's segments in order on one rule driver.
class PlanDriver {
public:
    explicit PlanDriver(const std::vector<PlanSegment>& plan) : m_plan(plan), m_driver(plan.front().rule) {}

    Pedal choose(const CarState& car, const RunStepper& run) {
        while (m_next < m_plan.size() && m_plan[m_next].startStep <= car.step) {
            m_driver.setRule(m_plan[m_next].rule);
            ++m_next;
        }
        return m_driver.choose(car, run);
    }

private:
    const std::vector<PlanSegment>& m_plan;
    RuleDriver m_driver;
    size_t m_next = 1;
};

// A run short of fuel that ends as far as the best can still be ahead of it: it got there sooner, with
// fuel in hand to spare. The step at which a run first reached each stretch of the road tells.
constexpr int kStretchMetres = 10;
constexpr int kStretches = 1000;
constexpr int kFuelMarginMetres = 30; // the stretch compared: this far before the best run's end
constexpr int kSoonerSteps = 30;      // and this much sooner counts

struct Rollout {
    bool complete = false; // ended, or reached the step limit, within the budget
    int distance = 0;
    int endCode = 0;
    int endStep = 0;
    float endAngle = 0;
    // Driving step at which the run first reached each stretch; -1 for stretches it never reached.
    std::array<int, kStretches> reached;
};

class Search {
public:
    Search(const BotRun& run, double budgetSeconds, RunStepper& stepper)
        : m_run(run), m_stepper(stepper),
          m_budgetSteps(static_cast<int64_t>(budgetSeconds * kStepsPerSecond)),
          m_firstStep(stepper.stepsSimulated()) {
        m_outcome.stats.budgetSeconds = budgetSeconds;
        // Every plan the search makes fits in these: a few segments per repair.
        m_candidate.reserve(256);
        m_outcome.plan.reserve(256);
        if (run.seed != 0) {
            rr::Random::seed(run.seed);
        }
        m_randomState = rr::Random::state();
    }

    PlanOutcome run() {
        startFromWholeRunRules();
        repairEnds();
        rr::Random::setState(m_randomState);
        m_outcome.stats.simulatedSeconds = static_cast<double>(spentSteps()) / kStepsPerSecond;
        return m_outcome;
    }

private:
    int64_t spentSteps() const { return m_stepper.stepsSimulated() - m_firstStep; }
    bool finished() const { return m_best.complete && m_best.endCode == 3; }

    // Whether a run as long as the best one so far still fits in the budget.
    bool affordable(int expectedSteps) const {
        return spentSteps() + expectedSteps + kStepsPerSecond <= m_budgetSteps;
    }

    void startFromWholeRunRules() {
        for (const DrivingRule& rule : kStartRules) {
            if (m_best.complete && !affordable(m_best.endStep)) {
                return;
            }
            m_candidate.assign(1, PlanSegment{0, rule});
            consider(play(m_candidate));
            if (finished()) {
                return;
            }
        }
    }

    void repairEnds() {
        int lastEnd = -1;
        size_t backoff = 0;
        int fuelWindow = 0;
        size_t fuelPass = 0;
        size_t stallBackoff = 0;
        while (m_best.complete && !finished()) {
            if (m_best.endStep != lastEnd) {
                lastEnd = m_best.endStep;
                backoff = 0;
                stallBackoff = 0;
            }
            const Failure failure = failureOf(m_best);
            bool outOfBudget = false;
            if (failure == Failure::Fuel && stallBackoff < std::size(kStallBackoffs)) {
                if (!tryAtStall(kStallBackoffs[stallBackoff], outOfBudget)) {
                    ++stallBackoff;
                }
            } else if (failure == Failure::Fuel) {
                // Windows go on from where the last one was, whatever it found.
                const float window = kFuelWindowSeconds[fuelPass];
                const int start = fuelWindow * static_cast<int>(window * kStepsPerSecond);
                if (start >= m_best.endStep) {
                    if (++fuelPass == std::size(kFuelWindowSeconds)) {
                        return;
                    }
                    fuelWindow = 0;
                    continue;
                }
                ++fuelWindow;
                tryFaster(start, window, outOfBudget);
            } else {
                if (backoff >= std::size(kCrashBackoffs)) {
                    return;
                }
                const int back = static_cast<int>(kCrashBackoffs[backoff] * kStepsPerSecond);
                if (!tryCandidates(failure, std::max(0, m_best.endStep - back), outOfBudget)) {
                    ++backoff;
                }
            }
            if (outOfBudget) {
                return;
            }
        }
    }

    // The driving step at which the best run began the stretch it took longest over.
    int stallStep() const {
        int stall = 0, longest = -1;
        for (int k = 0; k < kStretches && m_best.reached[k] >= 0; ++k) {
            const int next =
                k + 1 < kStretches && m_best.reached[k + 1] >= 0 ? m_best.reached[k + 1] : m_best.endStep;
            if (next - m_best.reached[k] > longest) {
                longest = next - m_best.reached[k];
                stall = m_best.reached[k];
            }
        }
        return stall;
    }

    // True when one rule brought the best run over its stall (or farther).
    bool tryAtStall(float back, bool& outOfBudget) {
        const int stall = stallStep();
        const int start = std::max(0, stall - static_cast<int>(back * kStepsPerSecond));
        for (const DrivingRule& rule : kStallRules) {
            if (!affordable(m_best.endStep + 2 * kStepsPerSecond)) {
                outOfBudget = true;
                return false;
            }
            makeCandidate({rule, back + kPastStallSeconds, false}, start);
            if (consider(play(m_candidate))) {
                return true;
            }
        }
        return false;
    }

    void tryFaster(int start, float window, bool& outOfBudget) {
        for (const DrivingRule& rule : kFuelRules) {
            if (!affordable(m_best.endStep + 2 * kStepsPerSecond)) {
                outOfBudget = true;
                return;
            }
            makeCandidate({rule, window, false}, start);
            if (consider(play(m_candidate))) {
                return;
            }
        }
    }

    static Failure failureOf(const Rollout& r) {
        if (r.endCode == 1) {
            return Failure::Fuel;
        }
        // A crash with the nose up (or a stop at the time limit) wants less power; one nose down, more.
        return std::sin(r.endAngle) > 0 || r.endCode != 2 ? Failure::TippedBack : Failure::NoseDown;
    }

    // True when one candidate went farther (it is then the best).
    bool tryCandidates(Failure failure, int start, bool& outOfBudget) {
        const Candidate* list = failure == Failure::NoseDown ? kNoseDown : kTippedBack;
        const size_t count = failure == Failure::NoseDown ? std::size(kNoseDown) : std::size(kTippedBack);
        for (size_t i = 0; i < count; ++i) {
            if (!affordable(m_best.endStep + 2 * kStepsPerSecond)) {
                outOfBudget = true;
                return false;
            }
            makeCandidate(list[i], start);
            if (consider(play(m_candidate))) {
                return true;
            }
        }
        return false;
    }

    // The best plan up to `start`, then the candidate, then the rule that drove at `start` again.
    void makeCandidate(const Candidate& c, int start) {
        m_candidate.clear();
        DrivingRule before = m_outcome.plan.front().rule;
        for (const PlanSegment& segment : m_outcome.plan) {
            if (segment.startStep >= start) {
                break;
            }
            m_candidate.push_back(segment);
            before = segment.rule;
        }
        m_candidate.push_back({start, c.rule});
        int resume = -1;
        if (c.seconds > 0) {
            resume = start + static_cast<int>(c.seconds * kStepsPerSecond);
        } else if (c.untilPastEnd) {
            resume = m_best.endStep + kStepsPerSecond;
        }
        if (resume > start) {
            m_candidate.push_back({resume, before});
        }
    }

    // Plays a plan from the start, cut off where the budget ends.
    Rollout play(const std::vector<PlanSegment>& plan) {
        Rollout r;
        rr::Random::setState(m_randomState);
        ++m_outcome.stats.rollouts;
        if (!m_stepper.start(m_run)) {
            return r;
        }
        PlanDriver driver(plan);
        const CarState& car = m_stepper.state();
        uint64_t search = 0, stepper = 0;
        r.reached.fill(-1);
        int stretch = 0;
        while (!car.over && car.step < kRunStepLimit && spentSteps() < m_budgetSteps) {
            const uint64_t before = allocationsSoFar();
            const Pedal pedal = driver.choose(car, m_stepper);
            const uint64_t chosen = allocationsSoFar();
            m_stepper.step(pedal);
            const uint64_t stepped = allocationsSoFar();
            for (; stretch < kStretches && car.distance >= stretch * kStretchMetres; ++stretch) {
                r.reached[stretch] = car.step;
            }
            search += chosen - before + allocationsSoFar() - stepped;
            stepper += stepped - chosen;
        }
        m_outcome.stats.searchSteps += car.step;
        m_outcome.stats.searchAllocations += search;
        m_outcome.stats.stepperAllocations += stepper;
        r.complete = car.over || car.step >= kRunStepLimit;
        r.distance = car.distance;
        r.endCode = car.endCode;
        r.endStep = car.step;
        r.endAngle = car.angle;
        return r;
    }

    // Keeps the run just played when it went farther than the best; true then.
    bool consider(const Rollout& r) {
        if (!r.complete || (m_best.complete && !isBetter(r, m_best))) {
            return false;
        }
        m_best = r;
        m_outcome.plan = m_candidate;
        m_outcome.endStep = r.endStep;
        m_outcome.result = m_stepper.finish();
        m_stepper.recording(m_outcome.recording);
        ++m_outcome.stats.improvements;
        return true;
    }

    // Farther; or, against a run that ran out of fuel, as far and sooner near its end.
    static bool isBetter(const Rollout& r, const Rollout& best) {
        if (r.distance != best.distance || best.endCode != 1) {
            return r.distance > best.distance;
        }
        const int stretch =
            std::clamp((best.distance - kFuelMarginMetres) / kStretchMetres, 0, kStretches - 1);
        return r.reached[stretch] >= 0 && r.reached[stretch] + kSoonerSteps < best.reached[stretch];
    }

    const BotRun& m_run;
    RunStepper& m_stepper;
    const int64_t m_budgetSteps;
    const int64_t m_firstStep;
    uint64_t m_randomState = 0;
    Rollout m_best;
    std::vector<PlanSegment> m_candidate;
    PlanOutcome m_outcome;
};

} // namespace

PlanOutcome planRun(const BotRun& run, double budgetSeconds, RunStepper& stepper) {
    return Search(run, budgetSeconds, stepper).run();
}

BotRunResult playPlan(const BotRun& run, const std::vector<PlanSegment>& plan, RunStepper& stepper) {
    if (plan.empty() || !stepper.start(run)) {
        BotRunResult failed;
        failed.endCode = -1;
        return failed;
    }
    PlanDriver driver(plan);
    while (!stepper.state().over && stepper.state().step < kRunStepLimit) {
        stepper.step(driver.choose(stepper.state(), stepper));
    }
    return stepper.finish();
}
