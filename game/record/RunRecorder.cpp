#include "game/record/RunRecorder.h"

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "game/PhysicsClock.h"
#include "game/record/BuildKind.h"
#include "game/run/RunView.h"
#include "state/DataUtil.h"

#include <box2d/box2d.h>

#include <cstring>
#include <string>

RunRecorder* RunRecorder::s_pActive = nullptr;

namespace {

// Room for ten minutes at 60 steps a second before anything grows; a longer run grows its vectors a few
// times, never per frame.
constexpr size_t kReservedSteps = 10 * 60 * 60;
constexpr size_t kReservedInputs = 4096;
// A steady clock is one run of intervals; a wall clock's frames differ nearly every tick, so room for a
// minute of them (a longer run grows the vector a few times).
constexpr size_t kReservedIntervalRuns = 60 * 60;

uint64_t digestOfFiles(std::initializer_list<const char*> names) {
    rr::FileUtils* files = rr::FileUtils::getInstance();
    Digest digest;
    for (const char* name : names) {
        const std::string path = files->fullPathForFilename(name);
        const std::vector<unsigned char> data =
            path.empty() ? std::vector<unsigned char>() : files->getDataFromFile(path);
        digest.add(name, std::strlen(name));
        digest.addInt(static_cast<int64_t>(data.size()));
        digest.add(data.data(), data.size());
    }
    return digest.value();
}

// The body welded to the head that is not the head: the driver's body.
b2Body* jointPartner(b2Body* body) {
    if (!body) {
        return nullptr;
    }
    for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next) {
        return edge->other;
    }
    return nullptr;
}

} // namespace

void RunRecorder::contentDigests(int mapId, uint64_t& terrain, uint64_t& shapes) {
    const std::string terrainFile = "scence/scence" + std::to_string(mapId) + ".json";
    terrain = digestOfFiles({terrainFile.c_str()});
    shapes = digestOfFiles({"physics/physics.plist", "physics/car_images.plist"});
}

RunRecorder::RunRecorder(const RunView& run) : m_run(run) {}

RunRecorder::~RunRecorder() {
    if (s_pActive == this) {
        s_pActive = nullptr;
    }
}

void RunRecorder::begin() {
    RunRecording& rec = m_recording;
    rec.buildKind = buildKind();
    rec.mapId = DataUtil::iCurrentMapId;
    rec.carId = DataUtil::iCurrentCarId;
    const RunView::PartLevels levels = m_run.partLevels();
    rec.levels[0] = levels.engine;
    rec.levels[1] = levels.tires;
    rec.levels[2] = levels.tank;
    rec.levels[3] = levels.suspension;
    rec.mapBest = DataUtil::iCurrentMapBest;
    rec.carBest = DataUtil::iCurrentCarBest;
    rec.randomSeed = m_run.pickUpSeed();
    rec.accumulator = PhysicsClock::accumulator();
    rr::Director* director = rr::Director::getInstance();
    rec.frameInterval = director->getAnimationInterval();
    rec.frameWidth = static_cast<int>(director->getFrameSize().width);
    rec.frameHeight = static_cast<int>(director->getFrameSize().height);
    rec.visibleWidth = director->getVisibleSize().width;
    rec.visibleHeight = director->getVisibleSize().height;
    contentDigests(rec.mapId, rec.terrainDigest, rec.shapesDigest);

    rec.inputs.reserve(kReservedInputs);
    rec.checkpoints.reserve(kReservedSteps / RunRecording::kCheckpointInterval + 1);
    rec.poses.reserve(kReservedSteps / RunRecording::kPoseInterval + 1);
    rec.tickIntervals.reserve(kReservedIntervalRuns);
    rec.inputs.push_back({RunEvent::None, 0});

    if (m_run.world()) {
        m_parts[0] = m_run.carBody();
        m_parts[1] = m_run.rearWheel();
        m_parts[2] = m_run.frontWheel();
        m_parts[4] = m_run.driverHead();
        m_parts[3] = jointPartner(m_parts[4]);
    }
    rec.poses.push_back(currentPose());
    m_bPaused = false;
    s_pActive = this;
}

void RunRecorder::event(RunEvent event) {
    if (m_bFinished) {
        return;
    }
    if (m_lStartStep < 0 && (event == RunEvent::GasDown || event == RunEvent::BrakeDown)) {
        m_lStartStep = m_run.physicsSteps();
        m_recording.firstPressStep = m_lStartStep;
    }
    m_recording.inputs.back().length = m_nTicks - m_nRunStart;
    m_recording.inputs.push_back({event, 0});
    m_nRunStart = m_nTicks;
}

void RunRecorder::beginTick(bool paused) {
    if (m_bFinished) {
        return;
    }
    if (paused != m_bPaused) {
        m_bPaused = paused;
        event(paused ? RunEvent::Pause : RunEvent::Resume);
    }
    // The frame interval as the game clock has it (dt is that interval rounded to float): a replay
    // hands each tick the same, so its steps, timers and animations fall as they did.
    m_recording.addTickInterval(rr::Director::getInstance()->getFrameInterval());
    const rr::Size visible = rr::Director::getInstance()->getVisibleSize();
    if (visible.width != m_recording.visibleWidth || visible.height != m_recording.visibleHeight) {
        m_recording.flags |= RunRecording::kFlagScreenChanged;
    }
    ++m_nTicks;
}

void RunRecorder::endTick(uint32_t steps) {
    if (m_bFinished) {
        return;
    }
    RunRecording& rec = m_recording;
    if (steps >= m_nNextCheckpoint) {
        rec.checkpoints.push_back({steps, stateDigest()});
        m_nNextCheckpoint =
            (steps / RunRecording::kCheckpointInterval + 1) * RunRecording::kCheckpointInterval;
    }
}

void RunRecorder::afterStep(uint32_t step) {
    if (!m_bFinished && step >= m_recording.poses.size() * RunRecording::kPoseInterval) {
        m_recording.poses.push_back(currentPose());
    }
}

void RunRecorder::finish(int endCode, uint32_t steps) {
    if (m_bFinished) {
        return;
    }
    RunRecording& rec = m_recording;
    closeInputs(rec, m_nTicks);
    rec.ticks = m_nTicks;
    rec.steps = steps;
    rec.endCode = endCode;
    rec.distance = DataUtil::iCurrentDistance;
    rec.coins = DataUtil::iCurrentCoins;
    rec.endDigest = stateDigest();
    m_bFinished = true;
}

void RunRecorder::keepEndBeforeLastFrame() {
    m_recording.endDistanceBeforeLastFrame = DataUtil::iCurrentDistance;
    m_recording.endCoinsBeforeLastFrame = DataUtil::iCurrentCoins;
    m_recording.endDigestBeforeLastFrame = stateDigest();
}

void RunRecorder::closeInputs(RunRecording& rec, uint32_t ticks) const {
    rec.inputs.back().length = ticks - m_nRunStart;
}

RunRecording RunRecorder::snapshot() const {
    RunRecording rec = m_recording;
    if (!m_bFinished) {
        closeInputs(rec, m_nTicks);
        rec.ticks = m_nTicks;
        rec.steps = static_cast<uint32_t>(m_run.physicsSteps());
        rec.endCode = 0;
        rec.distance = DataUtil::iCurrentDistance;
        rec.coins = DataUtil::iCurrentCoins;
        rec.endDigest = stateDigest();
    }
    return rec;
}

uint64_t RunRecorder::stateDigest() const {
    Digest digest;
    if (b2World* world = m_run.world()) {
        for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
            const b2Vec2 position = body->GetPosition();
            const b2Vec2 velocity = body->GetLinearVelocity();
            digest.addFloat(position.x);
            digest.addFloat(position.y);
            digest.addFloat(body->GetAngle());
            digest.addFloat(velocity.x);
            digest.addFloat(velocity.y);
            digest.addFloat(body->GetAngularVelocity());
        }
    }
    digest.addInt(DataUtil::iCurrentDistance);
    digest.addInt(DataUtil::iCurrentCoins);
    // Not the motor command: leaving a run cancels a held pedal, which clears it after the last tick.
    digest.addFloat(m_run.fuel());
    digest.addInt(m_run.runEndCode());
    return digest.value();
}

CarPose RunRecorder::currentPose() const {
    CarPose pose;
    for (int part = 0; part < kPosePartCount; ++part) {
        if (const b2Body* body = m_parts[part]) {
            pose.x[part] = body->GetPosition().x;
            pose.y[part] = body->GetPosition().y;
            pose.angle[part] = body->GetAngle();
        }
    }
    return pose;
}

void RunRecorder::partSprites(rr::Sprite* (&out)[kPosePartCount]) const {
    for (int part = 0; part < kPosePartCount; ++part) {
        out[part] =
            m_parts[part] ? reinterpret_cast<rr::Sprite*>(m_parts[part]->GetUserData().pointer) : nullptr;
    }
}
