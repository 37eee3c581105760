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

} // namespace

bool CoreStepper::start(const BotRun& run) {
    m_recorder.reset();
    m_run.reset();
    beginCount(run.map);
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
        tick();
    }
    m_seconds = 0;
    readState();
    m_state.step = 0;
    return true;
}

void CoreStepper::tick() {
    m_recorder->beginTick(false, kFrame, m_run->setup().visibleSize);
    m_run->step(RunInput{}, kFrame);
    m_run->clearNotices();
    PhysicsClock::setAccumulator(m_run->accumulator());
    m_seconds += kFrame;
    ++m_steps;
}

void CoreStepper::readState() {
    readCar(*m_run->car().chassis, m_run->fuel(), m_run->distance(), m_run->isOver(), m_run->endCode());
}

void CoreStepper::press(Pedal pedal, bool down) {
    // As the screen does, a touch after the end changes nothing and is not recorded.
    if (m_run->isOver()) {
        return;
    }
    const RunEvent event = pedal == Pedal::Gas ? (down ? RunEvent::GasDown : RunEvent::GasUp)
                                               : (down ? RunEvent::BrakeDown : RunEvent::BrakeUp);
    m_recorder->event(event);
    m_run->apply(event);
}

void CoreStepper::advance() {
    tick();
    readState();
}

float CoreStepper::groundHeightAt(float x) const {
    return groundHeightIn(*m_run->world(), x);
}

BotRunResult CoreStepper::finish() {
    if (!m_run) {
        BotRunResult none;
        none.endCode = -1;
        return none;
    }
    releaseHeld();
    BotRunResult result = countUp(m_seconds, m_run->distance(), m_run->endCode(), m_run->taskIndex());
    for (int i = 0; i < kCoinLandingFrames; ++i) {
        tick();
    }
    result.coinsPicked = m_run->coins() - result.taskCoins;
    return result;
}

bool CoreStepper::recording(RunRecording& out) const {
    if (!m_recorder) {
        return false;
    }
    out = m_recorder->isFinished() ? m_recorder->recording() : m_recorder->snapshot();
    return true;
}
