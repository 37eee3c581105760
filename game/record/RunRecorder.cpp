/*
 * Keeps a RunRecording up to date while a run is played, by watching that run as its observer.
 * begin() has to come first: it copies the setup, opens the input stream and stores the first
 * pose. From then on beginTick() moves the tick count that event() measures input lengths by,
 * while the callbacks after physics steps and stages add poses and checkpoints. finish() closes
 * the recording, called directly or through onEnd(), and later events, ticks and steps add nothing
 * to it.
 */
#include "game/record/RunRecorder.h"

#include "engine/io/FileUtils.h"
#include "game/record/BuildKind.h"

#include <box2d/box2d.h>

#include <cstring>
#include <string>

// Set by begin(), not by the constructor, so a recorder that has not begun is not the active one.
RunRecorder* RunRecorder::s_pActive = nullptr;

namespace {

// Room for ten minutes at 60 steps a second before anything grows; a longer run grows its vectors a few
// times, never per frame.
constexpr size_t kReservedSteps = 10 * 60 * 60;
constexpr size_t kReservedInputs = 4096;
// A steady clock is one run of intervals; a wall clock's frames differ nearly every tick, so room for a
// minute of them (a longer run grows the vector a few times).
constexpr size_t kReservedIntervalRuns = 60 * 60;

// Hashes name, size and contents of each file in turn. The size marks where one file stops, so
// bytes moved from one file to the next still change the digest. An empty path counts as a file of
// no bytes.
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

} // namespace

void RunRecorder::contentDigests(int mapId, uint64_t& terrain, uint64_t& shapes) {
    const std::string terrainFile = "scence/scence" + std::to_string(mapId) + ".json";
    terrain = digestOfFiles({terrainFile.c_str()});
    // The order of the names is part of the digest: swapping the two gives another value for the
    // same files.
    shapes = digestOfFiles({"physics/physics.plist", "physics/car_images.plist"});
}

RunRecorder::RunRecorder(Run& run) : m_run(run) {
    m_run.setObserver(this);
}

// The run holds a pointer to this recorder, so it is taken back before the object goes. The active
// pointer is cleared only if it is still ours, as another recorder's begin() may have replaced it.
RunRecorder::~RunRecorder() {
    m_run.setObserver(nullptr);
    if (s_pActive == this) {
        s_pActive = nullptr;
    }
}

void RunRecorder::begin(const Screen& screen) {
    RunRecording& rec = m_recording;
    const RunSetup& setup = m_run.setup();
    rec.buildKind = buildKind();
    rec.mapId = setup.mapId;
    rec.carId = setup.carId;
    rec.levels[0] = setup.levels.engine;
    rec.levels[1] = setup.levels.tires;
    rec.levels[2] = setup.levels.tank;
    rec.levels[3] = setup.levels.suspension;
    rec.mapBest = setup.mapBest;
    rec.carBest = setup.carBest;
    rec.randomSeed = setup.pickUpSeed;
    rec.accumulator = setup.accumulator;
    rec.frameInterval = screen.frameInterval;
    rec.frameWidth = screen.frameWidth;
    rec.frameHeight = screen.frameHeight;
    rec.visibleWidth = screen.visible.width;
    rec.visibleHeight = screen.visible.height;
    contentDigests(rec.mapId, rec.terrainDigest, rec.shapesDigest);

    rec.inputs.reserve(kReservedInputs);
    rec.checkpoints.reserve(kReservedSteps / RunRecording::kCheckpointInterval + 1);
    rec.poses.reserve(kReservedSteps / RunRecording::kPoseInterval + 1);
    rec.tickIntervals.reserve(kReservedIntervalRuns);
    // event() and closeInputs() write to inputs.back(), so the list must hold an entry before
    // either is called.
    rec.inputs.push_back({RunEvent::None, 0});

    const CarAssembly& car = m_run.car();
    // The indexes follow the part order given at kPosePartCount; currentPose() stores by the same
    // index.
    m_parts[0] = car.chassis;
    m_parts[1] = car.rearWheel;
    m_parts[2] = car.frontWheel;
    m_parts[3] = car.driverBody;
    m_parts[4] = car.driverHead;
    // Pose 0, taken before the first step. afterPhysicsStep() works out the next due step from the
    // number of poses, so this one must be there.
    rec.poses.push_back(currentPose());
    m_bPaused = false;
    s_pActive = this;
}

void RunRecorder::event(RunEvent event) {
    if (m_bFinished) {
        return;
    }
    // Only the first pedal press sets the start step; a negative value means there was none yet.
    if (m_lStartStep < 0 && (event == RunEvent::GasDown || event == RunEvent::BrakeDown)) {
        m_lStartStep = m_run.physicsSteps();
        m_recording.firstPressStep = m_lStartStep;
    }
    // Closes the open input run at the current tick and starts the next one. With GasDown after 10
    // ticks and GasUp after 25, None gets length 10 and GasDown 15.
    m_recording.inputs.back().length = m_nTicks - m_nRunStart;
    m_recording.inputs.push_back({event, 0});
    m_nRunStart = m_nTicks;
}

void RunRecorder::beginTick(bool paused, double interval, const rr::Size& visible) {
    if (m_bFinished) {
        return;
    }
    if (paused != m_bPaused) {
        m_bPaused = paused;
        // Sent before the tick is counted below, so the paused or resumed run includes this tick.
        event(paused ? RunEvent::Pause : RunEvent::Resume);
    }
    // The frame interval as the game clock has it: a replay hands each tick the same, so its steps,
    // timers and animations fall as they did.
    m_recording.addTickInterval(interval);
    if (visible.width != m_recording.visibleWidth || visible.height != m_recording.visibleHeight) {
        m_recording.flags |= RunRecording::kFlagScreenChanged;
    }
    ++m_nTicks;
}

void RunRecorder::afterStages(const Run& run) {
    const uint32_t steps = static_cast<uint32_t>(run.physicsSteps());
    if (m_bFinished) {
        return;
    }
    RunRecording& rec = m_recording;
    // The count can pass a multiple of 60 between two calls, hence >= and the real step in the
    // checkpoint. At step 61 the entry says 61 and the next one is due at (61 / 60 + 1) * 60 =
    // 120.
    if (steps >= m_nNextCheckpoint) {
        rec.checkpoints.push_back({steps, stateDigest()});
        m_nNextCheckpoint =
            (steps / RunRecording::kCheckpointInterval + 1) * RunRecording::kCheckpointInterval;
    }
}

void RunRecorder::afterPhysicsStep(const Run& run) {
    const uint32_t step = static_cast<uint32_t>(run.physicsSteps());
    // With one pose stored the next is due at step 4, with two at step 8, which keeps pose i at
    // step i * kPoseInterval.
    if (!m_bFinished && step >= m_recording.poses.size() * RunRecording::kPoseInterval) {
        m_recording.poses.push_back(currentPose());
    }
}

// The first call wins. Closing the inputs at m_nTicks makes their lengths add up to the stored
// tick count.
void RunRecorder::finish(int endCode, uint32_t steps) {
    if (m_bFinished) {
        return;
    }
    RunRecording& rec = m_recording;
    closeInputs(rec, m_nTicks);
    rec.ticks = m_nTicks;
    rec.steps = steps;
    rec.endCode = endCode;
    rec.distance = m_run.distance();
    rec.coins = m_run.coins();
    rec.endDigest = stateDigest();
    m_bFinished = true;
}

void RunRecorder::beforeEnd(const Run& run) {
    m_recording.endDistanceBeforeLastFrame = run.distance();
    m_recording.endCoinsBeforeLastFrame = run.coins();
    m_recording.endDigestBeforeLastFrame = run.digest();
}

void RunRecorder::onEnd(const Run& run, int code) {
    finish(code, static_cast<uint32_t>(run.physicsSteps()));
}

// Takes the recording as a parameter so that snapshot() can close its copy while the live one
// stays open.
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
        rec.distance = m_run.distance();
        rec.coins = m_run.coins();
        rec.endDigest = stateDigest();
    }
    return rec;
}

uint64_t RunRecorder::stateDigest() const {
    return m_run.digest();
}

CarPose RunRecorder::currentPose() const {
    CarPose pose;
    for (int part = 0; part < kPosePartCount; ++part) {
        // A part without a body keeps the zeros of a fresh CarPose.
        if (const b2Body* body = m_parts[part]) {
            pose.x[part] = body->GetPosition().x;
            pose.y[part] = body->GetPosition().y;
            pose.angle[part] = body->GetAngle();
        }
    }
    return pose;
}
