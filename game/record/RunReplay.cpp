#include "game/record/RunReplay.h"

#include "engine/base/Random.h"
#include "engine/platform/WidgetPath.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/PhysicsClock.h"
#include "game/RunStarter.h"
#include "game/record/BuildKind.h"
#include "game/record/RunRecorder.h"
#include "game/run/RunView.h"
#include "state/AudioUtil.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"
#include "state/SettingsKeys.h"
#include "state/TextFormat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

std::string hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

} // namespace

RunReplay::RunReplay(RunRecording recording) : m_recording(std::move(recording)) {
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
    if (m_status != Status::Running) {
        return m_status;
    }
    check();
    if (m_status != Status::Running || !m_pLayer->isRunning()) {
        return m_status;
    }
    m_scene.reset();
    const uint32_t tick = m_pRun->runRecorder()->ticks();
    while (m_nextEvent < m_events.size() && m_events[m_nextEvent].tick <= tick) {
        apply(m_events[m_nextEvent++].event);
    }
    return m_status;
}

double RunReplay::frameInterval(double clockInterval) {
    if (m_status != Status::Running || !m_pLayer || !m_pLayer->isRunning()) {
        return clockInterval;
    }
    const RunRecording& rec = m_recording;
    if (rec.formatVersion < 2) {
        return rec.frameInterval;
    }
    const uint32_t tick = m_pRun->runRecorder()->ticks();
    const std::vector<TickIntervalRun>& runs = rec.tickIntervals;
    while (m_nIntervalRun < runs.size() && tick >= m_nIntervalRunStart + runs[m_nIntervalRun].length) {
        m_nIntervalRunStart += runs[m_nIntervalRun].length;
        ++m_nIntervalRun;
    }
    return m_nIntervalRun < runs.size() ? runs[m_nIntervalRun].interval : clockInterval;
}

void RunReplay::check() {
    RunRecorder* recorder = m_pRun->runRecorder();
    m_nTicksSeen = recorder->ticks();
    const RunRecording& now = recorder->recording();
    if (!checkCheckpoints(now)) {
        return;
    }
    // The poses up to the last digest that matched: a difference the world digests saw is named by them.
    const uint32_t checkedStep =
        m_checkedCheckpoints > 0 ? now.checkpoints[m_checkedCheckpoints - 1].step : 0;
    if (!checkPoses(now.poses, checkedStep)) {
        return;
    }
    if (recorder->isFinished()) {
        checkEnd(now);
    } else if (recorder->ticks() >= m_recording.ticks) {
        if (m_recording.endCode != 0) {
            diverge(m_recording.steps, "the recorded run ended here with code " +
                                           std::to_string(m_recording.endCode) + ", the replay goes on");
            return;
        }
        // The recorded run was left here: the state now must be the state it was left in.
        checkEnd(recorder->snapshot());
    }
}

bool RunReplay::checkCheckpoints(const RunRecording& now) {
    const std::vector<StateCheckpoint>& expected = m_recording.checkpoints;
    for (; m_checkedCheckpoints < now.checkpoints.size(); ++m_checkedCheckpoints) {
        const StateCheckpoint& got = now.checkpoints[m_checkedCheckpoints];
        if (m_checkedCheckpoints >= expected.size()) {
            diverge(got.step, "the recorded run ended at step " + std::to_string(m_recording.steps) +
                                  " and the replay goes on");
            return false;
        }
        const StateCheckpoint& want = expected[m_checkedCheckpoints];
        if (got.step != want.step) {
            // Digests of different steps say nothing about each other: name the steps only.
            diverge(std::min(got.step, want.step),
                    "the replay took its world digest after step " + std::to_string(got.step) +
                        ", the recording after step " + std::to_string(want.step));
            return false;
        }
        if (got.digest != want.digest) {
            diverge(want.step, "world digest " + hex(got.digest) + ", recorded " + hex(want.digest) +
                                   ", both after step " + std::to_string(want.step));
            return false;
        }
    }
    return true;
}

bool RunReplay::checkPoses(const std::vector<CarPose>& poses, uint32_t upToStep) {
    const std::vector<CarPose>& expected = m_recording.poses;
    for (; m_checkedPoses < poses.size(); ++m_checkedPoses) {
        const uint32_t step = static_cast<uint32_t>(m_checkedPoses) * RunRecording::kPoseInterval;
        if (step > upToStep) {
            break;
        }
        if (m_checkedPoses >= expected.size() ||
            std::memcmp(&poses[m_checkedPoses], &expected[m_checkedPoses], sizeof(CarPose)) != 0) {
            diverge(step, "the car's pose after step " + std::to_string(step) +
                              (m_checkedPoses >= expected.size() ? " is not in the recording"
                                                                 : " differs from the recorded one"));
            return false;
        }
    }
    return true;
}

// Format 1 files made before a crash's frame was counted into the run's distance end where the run stood
// before that frame; the world is the same.
bool RunReplay::sameEnd(const RunRecording& now, const RunRecording& want) {
    constexpr int kDriverDown = 2;
    if (now.distance == want.distance && now.coins == want.coins && now.endDigest == want.endDigest) {
        return true;
    }
    return want.formatVersion == 1 && want.endCode == kDriverDown &&
           now.endDistanceBeforeLastFrame == want.distance && now.endCoinsBeforeLastFrame == want.coins &&
           now.endDigestBeforeLastFrame == want.endDigest;
}

void RunReplay::checkEnd(const RunRecording& now) {
    const RunRecording& want = m_recording;
    if (now.ticks != want.ticks || now.steps != want.steps || now.endCode != want.endCode) {
        diverge(now.steps, "the run ended at step " + std::to_string(now.steps) + " with code " +
                               std::to_string(now.endCode) + ", recorded at step " +
                               std::to_string(want.steps) + " with code " + std::to_string(want.endCode));
        return;
    }
    if (!checkPoses(now.poses, UINT32_MAX)) {
        return;
    }
    if (now.poses.size() != want.poses.size()) {
        diverge(now.steps, std::to_string(now.poses.size()) + " poses of the car, recorded " +
                               std::to_string(want.poses.size()));
        return;
    }
    if (!sameEnd(now, want)) {
        diverge(now.steps, std::to_string(now.distance) + " m and " + std::to_string(now.coins) +
                               " coins (digest " + hex(now.endDigest) + "), recorded " +
                               std::to_string(want.distance) + " m and " + std::to_string(want.coins) +
                               " coins (digest " + hex(want.endDigest) + ")");
        return;
    }
    m_status = Status::Matched;
    m_message = "replay matches: " + std::to_string(now.steps) + " steps, " +
                std::to_string(want.checkpoints.size() + 1) + " digests, " + std::to_string(now.distance) +
                " m, " + std::to_string(now.coins) + " coins, end code " + std::to_string(now.endCode);
}

void RunReplay::diverge(uint32_t step, const std::string& what) {
    m_status = Status::Diverged;
    m_message = "replay diverged at step " + std::to_string(step) + ": " + what;
    if (m_recording.buildKind != buildKind()) {
        // Physics is bit-identical only within one kind of build: say so rather than blame the file.
        m_message += " (recorded by a " + m_recording.buildKind + " build, replayed by a " + buildKind() +
                     " build: their physics differ)";
    }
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
