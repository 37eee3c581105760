#include "tools/balance/CoreStepper.h"

#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "game/PhysicsClock.h"
#include "game/record/RecordingProof.h"
#include "state/Progress.h"
#include "state/ReadFileUtil.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace {

constexpr double kFrame = 1.0 / 60.0;
// As SceneStepper: the car settles before the first press, a start costs the frame the screen takes to
// come up (so both count the planner's budget alike), and coins still flying land within this many ticks.
constexpr int kSettleFrames = 30;
constexpr int kStartFrames = 1;
constexpr int kCoinLandingFrames = 40;

RunEvent pedalEvent(Pedal pedal, bool down) {
    if (pedal == Pedal::Gas) {
        return down ? RunEvent::GasDown : RunEvent::GasUp;
    }
    return down ? RunEvent::BrakeDown : RunEvent::BrakeUp;
}

} // namespace

bool CoreStepper::start(const BotRun& run) {
    m_recorder.reset();
    m_run.reset();
    m_map = run.map;
    m_state = CarState{};
    m_held = Pedal::None;
    m_canisters = 0;
    m_seconds = 0;
    RunSetup setup;
    setup.mapId = run.map;
    setup.carId = run.car;
    setup.levels = {run.levels[0], run.levels[1], run.levels[2], run.levels[3]};
    // The map's stored best decides which tasks are open, as in the game.
    setup.mapBest = Progress::clampBest(
        ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey("map" + std::to_string(run.map)), 1));
    setup.carBest = Progress::clampBest(
        ReadFileUtil::intAt(ReadFileUtil::getValueVectorByKey("car" + std::to_string(run.car)), 1));
    // The pick-ups draw from the process source, which moves on by one draw, as a run on the screen does.
    setup.pickUpSeed = rr::Random::state();
    rr::Random::next();
    setup.visibleSize = rr::Director::getInstance()->getVisibleSize();
    setup.accumulator = PhysicsClock::accumulator();
    setup.pictures = RecordingProof::picturesOfContent(run.car);
    std::string error;
    m_run = Run::create(setup, error);
    if (!m_run) {
        return false;
    }
    m_recorder = std::make_unique<RunRecorder>(*m_run);
    RunRecorder::Screen screen;
    screen.frameInterval = kFrame;
    screen.frameWidth = static_cast<int>(rr::Director::getInstance()->getFrameSize().width);
    screen.frameHeight = static_cast<int>(rr::Director::getInstance()->getFrameSize().height);
    screen.visible = setup.visibleSize;
    m_recorder->begin(screen);
    m_firstTask = m_run->taskIndex();
    m_steps += kStartFrames;
    for (int i = 0; i < kSettleFrames; ++i) {
        tick(RunInput{});
    }
    m_seconds = 0;
    readState();
    m_state.step = 0;
    return true;
}

void CoreStepper::tick(const RunInput& input) {
    m_recorder->beginTick(false, kFrame, m_run->setup().visibleSize);
    m_run->step(input, kFrame);
    m_run->clearNotices();
    PhysicsClock::setAccumulator(m_run->accumulator());
    m_seconds += kFrame;
    ++m_steps;
}

void CoreStepper::readState() {
    const b2Body* body = m_run->car().chassis;
    m_state.x = body->GetPosition().x;
    m_state.y = body->GetPosition().y;
    m_state.angle = body->GetAngle();
    m_state.angularVelocity = body->GetAngularVelocity();
    m_state.vx = body->GetLinearVelocity().x;
    m_state.vy = body->GetLinearVelocity().y;
    m_state.fuel = m_run->fuel();
    m_state.distance = m_run->distance();
    m_state.over = m_run->isOver();
    m_state.endCode = m_run->endCode();
}

void CoreStepper::step(Pedal pedal) {
    if (!m_run || m_state.over) {
        return;
    }
    RunInput input;
    if (pedal != m_held) {
        if (m_held != Pedal::None) {
            input.add(pedalEvent(m_held, false));
        }
        if (pedal != Pedal::None) {
            input.add(pedalEvent(pedal, true));
        }
        m_held = pedal;
    }
    // Recorded as the touches are, before the tick they come before.
    for (int i = 0; i < input.eventCount; ++i) {
        m_recorder->event(input.events[i]);
    }
    const float fuel = m_state.fuel;
    tick(input);
    readState();
    ++m_state.step;
    if (m_state.fuel > fuel) {
        ++m_canisters;
    }
}

float CoreStepper::groundHeightAt(float x) const {
    return groundHeightIn(*m_run->world(), x);
}

BotRunResult CoreStepper::finish() {
    BotRunResult result;
    if (!m_run) {
        result.endCode = -1;
        return result;
    }
    RunInput release;
    if (m_held != Pedal::None && !m_run->isOver()) {
        release.add(pedalEvent(m_held, false));
        m_recorder->event(release.events[0]);
    }
    m_held = Pedal::None;
    result.seconds = m_seconds;
    result.distance = m_run->distance();
    result.endCode = m_run->endCode();
    result.canisters = m_canisters;
    const int lastTask = m_run->taskIndex();
    result.tasksReached = lastTask - m_firstTask;
    result.taskCoins = taskCoinsBetween(m_map, m_firstTask, lastTask);
    tick(release);
    for (int i = 1; i < kCoinLandingFrames; ++i) {
        tick(RunInput{});
    }
    result.coinsPicked = m_run->coins() - result.taskCoins;
    result.unlockedNextMap = unlockedNextMap(m_map, m_firstTask, lastTask);
    return result;
}

bool CoreStepper::recording(RunRecording& out) const {
    if (!m_recorder) {
        return false;
    }
    out = m_recorder->isFinished() ? m_recorder->recording() : m_recorder->snapshot();
    return true;
}
