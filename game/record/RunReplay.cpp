/*
 * Rebuilds a recorded run inside the live game and steers it from the recording. start() goes no
 * further if the terrain, shapes or visible size differ; otherwise it restores the stored records,
 * random state and physics clock and builds the driving scene. From then on the caller works frame
 * by frame: beforeFrame() compares what the last frame recorded and applies the events now due,
 * then frameInterval() gives the length of the coming frame. Both find their place by the tick
 * count of the run's own recorder, and their cursors into events and intervals only move forward.
 */
#include "game/record/RunReplay.h"

#include "engine/base/Random.h"
#include "engine/platform/WidgetPath.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/PhysicsClock.h"
#include "game/RunStarter.h"
#include "game/record/RunRecorder.h"
#include "game/run/RunView.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

RunReplay::RunReplay(RunRecording recording) : m_recording(std::move(recording)), m_check(m_recording) {
    // An input run's event falls before its first tick, so its tick is the sum of the lengths
    // before it: runs of 30, 12 and 5 ticks put the second run's event at tick 30 and the third's
    // at 42. A run of length zero leaves its event on the same tick as the next one, in recorded
    // order.
    uint32_t tick = 0;
    for (const InputRun& run : m_recording.inputs) {
        if (run.event != RunEvent::None) {
            m_events.push_back({tick, run.event});
        }
        tick += run.length;
    }
}

void RunReplay::start() {
    const RunRecording& rec = m_recording;
    // These comparisons come before the first write to the settings store, so a mismatch leaves
    // the stored records untouched.
    uint64_t terrain = 0, shapes = 0;
    RunRecorder::contentDigests(rec.mapId, terrain, shapes);
    if (terrain != rec.terrainDigest) {
        diverge(0, "the terrain file of map " + std::to_string(rec.mapId) + " differs from the recorded one");
        return;
    }
    if (shapes != rec.shapesDigest) {
        diverge(0, "the body shapes or the car pictures differ from the recorded ones");
        return;
    }
    const rr::Size visible = rr::Director::getInstance()->getVisibleSize();
    if (visible.width != rec.visibleWidth || visible.height != rec.visibleHeight) {
        diverge(0, "the visible area is " + std::to_string(visible.width) + " x " +
                       std::to_string(visible.height) + ", the run was recorded on " +
                       std::to_string(rec.visibleWidth) + " x " + std::to_string(rec.visibleHeight));
        return;
    }
    // The scene reads its levels and bests from the records, as a live run does.
    ReadFileUtil::setValueVectorForKey(textWithNumber(kKeyMapFormat, rec.mapId),
                                       {rr::Value(1), rr::Value(rec.mapBest), rr::Value(0)});
    ReadFileUtil::setValueVectorForKey(textWithNumber(kKeyCarFormat, rec.carId),
                                       {rr::Value(1), rr::Value(rec.carBest), rr::Value(rec.levels[0]),
                                        rr::Value(rec.levels[1]), rr::Value(rec.levels[2]),
                                        rr::Value(rec.levels[3]), rr::Value(0)});
    // Random state, clock remainder and frame interval must be in place before startRun, because
    // building the scene may already draw on them.
    rr::Random::setState(rec.randomSeed);
    PhysicsClock::setAccumulator(rec.accumulator);
    rr::Director::getInstance()->setAnimationInterval(rec.frameInterval);
    DataUtil::bIsPaused = false;
    m_scene = startRun(rec.mapId, rec.carId);
    for (const rr::RefPtr<rr::Node>& child : m_scene->getChildren()) {
        if (auto* run = dynamic_cast<RunView*>(child.get())) {
            m_pRun = run;
            m_pLayer = child.get();
        }
    }
    if (!m_pRun || !m_pRun->runRecorder()) {
        diverge(0, "the driving scene could not be built");
        return;
    }
    // Only the recording drives this run: the pedals and the pause button take no touches.
    for (const char* path : {"Panel_Menu/Button_Gas", "Panel_Menu/Button_Brake", "Panel_Menu/Button_Pause"}) {
        if (auto* button = dynamic_cast<rr::ui::Widget*>(rr::findWidgetByPath(m_scene.get(), path))) {
            button->setTouchEnabled(false);
        }
    }
}

RunReplay::Status RunReplay::beforeFrame() {
    if (status() != Status::Running) {
        return status();
    }
    check();
    // Until the layer runs, m_scene keeps the scene alive and no events are handed out.
    if (status() != Status::Running || !m_pLayer->isRunning()) {
        return status();
    }
    m_scene.reset();
    const uint32_t tick = m_pRun->runRecorder()->ticks();
    // ticks() counts the ticks taken and so is the index of the coming one: an event at tick 30 is
    // applied once 30 ticks are done.
    while (m_nextEvent < m_events.size() && m_events[m_nextEvent].tick <= tick) {
        apply(m_events[m_nextEvent++].event);
    }
    return status();
}

double RunReplay::frameInterval(double clockInterval) {
    if (status() != Status::Running || !m_pLayer || !m_pLayer->isRunning()) {
        return clockInterval;
    }
    const RunRecording& rec = m_recording;
    if (rec.formatVersion < 2) {
        return rec.frameInterval;
    }
    const uint32_t tick = m_pRun->runRecorder()->ticks();
    const std::vector<TickIntervalRun>& runs = rec.tickIntervals;
    // The cursor carries over between calls. With runs of 100 and 50 ticks, tick 99 stays in the
    // first; tick 100 moves the start to 100 and the index to 1.
    while (m_nIntervalRun < runs.size() && tick >= m_nIntervalRunStart + runs[m_nIntervalRun].length) {
        m_nIntervalRunStart += runs[m_nIntervalRun].length;
        ++m_nIntervalRun;
    }
    return m_nIntervalRun < runs.size() ? runs[m_nIntervalRun].interval : clockInterval;
}

void RunReplay::check() {
    m_check.check(*m_pRun->runRecorder());
}

void RunReplay::diverge(uint32_t step, const std::string& what) {
    m_check.diverge(step, what);
}

void RunReplay::apply(RunEvent event) {
    switch (event) {
    case RunEvent::GasDown:
        m_pRun->pressPedal(RunView::Pedal::Gas, true);
        break;
    case RunEvent::GasUp:
        m_pRun->pressPedal(RunView::Pedal::Gas, false);
        break;
    case RunEvent::BrakeDown:
        m_pRun->pressPedal(RunView::Pedal::Brake, true);
        break;
    case RunEvent::BrakeUp:
        m_pRun->pressPedal(RunView::Pedal::Brake, false);
        break;
    case RunEvent::Pause:
        AudioUtil::stopAllSound();
        DataUtil::bIsPaused = true;
        break;
    case RunEvent::Resume:
        DataUtil::bIsPaused = false;
        break;
    case RunEvent::None:
        break;
    }
}
