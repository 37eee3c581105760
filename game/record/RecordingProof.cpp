/*
 * Plays a recording again without a screen and leaves the verdict to the check. prove() calls
 * begin() once, which compares the content digests, builds the run, attaches a recorder and checks
 * the starting state; tick() then feeds in the events due, steps the run and checks what the
 * recorder took down. Events and intervals are stored as stretches of ticks, read with cursors
 * that move forward during play, so the ticks have to be played in order. Picture sizes are read
 * from the sheets' files, since no sprite is ever loaded.
 */
#include "game/record/RecordingProof.h"

#include "engine/io/FileUtils.h"
#include "game/BodyShapeCache.h"
#include "game/record/RunRecorder.h"
#include "game/run/CarAssembly.h"
#include "game/run/Run.h"
#include "state/DesignTables.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* kCarSheet = "physics/car_images.plist";
constexpr const char* kGameSheet = "res/game.plist";

// A sheet's frames by name, as the sprite-frame cache reads them.
class SheetFrames {
public:
    // A sheet that is not found leaves the map empty, so every size() asked of it is zero and the
    // caller picks its own fallback.
    explicit SheetFrames(const char* sheet) {
        rr::FileUtils* files = rr::FileUtils::getInstance();
        const std::string path = files->fullPathForFilename(sheet);
        if (!path.empty()) {
            m_sheet = files->getValueMapFromFile(path);
        }
    }
    // Empty when the frame is not in the sheet.
    rr::Size size(const std::string& name) const {
        auto frames = m_sheet.find("frames");
        if (frames == m_sheet.end() || frames->second.getType() != rr::Value::Type::Map) {
            return {};
        }
        auto frame = frames->second.asValueMap().find(name);
        if (frame == frames->second.asValueMap().end() || frame->second.getType() != rr::Value::Type::Map) {
            return {};
        }
        const rr::ValueMap& f = frame->second.asValueMap();
        auto number = [&f](const char* key) {
            auto it = f.find(key);
            return it == f.end() ? 0.0f : it->second.asFloat();
        };
        return {number("width"), number("height")};
    }

private:
    rr::ValueMap m_sheet;
};

} // namespace

// The check keeps a reference, so it is given the member and not the parameter, which is gone
// after construction. m_recording must stay declared before m_check.
RecordingProof::RecordingProof(RunRecording recording)
    : m_recording(std::move(recording)), m_check(m_recording) {}

RunPictures RecordingProof::picturesOfContent(int carId) {
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    shapes->addShapesWithFile("physics/physics.plist");
    const SheetFrames cars(kCarSheet);
    const SheetFrames game(kGameSheet);
    RunPictures pictures;
    const rr::Size wheel = cars.size("wheel" + std::to_string(carId) + ".png");
    // A missing wheel picture has width 0 and counts as 32 wide.
    pictures.wheelWidth = wheel.width > 0 ? wheel.width : 32.0f;
    const std::string chassis = CarAssembly::chassisShape(carId);
    pictures.chassis = cars.size(chassis + ".png");
    pictures.chassisAnchor = shapes->anchorPointForShape(chassis);
    for (int kind = 1; kind <= kCoinKindCount; ++kind) {
        // Coin kinds count from 1 and the array from 0: coin_1.png fills coin[0].
        pictures.pickUps.coin[kind - 1] = game.size("coin_" + std::to_string(kind) + ".png");
    }
    pictures.pickUps.canister = game.size("fuel_canister.png");
    // The sparkle is an animation of all its frames, or none at all.
    bool sparkles = true;
    for (int frame = 1; frame <= PickUpTimes::kCoinSparkleFrames; ++frame) {
        sparkles = sparkles && game.size("anim_coin_" + std::to_string(frame) + ".png").width > 0;
    }
    pictures.coinCreditSeconds = sparkles ? PickUpTimes::coinSparkleSeconds() : PickUpTimes::kCanisterSeconds;
    return pictures;
}

RunSetup RecordingProof::setupOf(const RunRecording& rec) {
    RunSetup setup;
    setup.mapId = rec.mapId;
    setup.carId = rec.carId;
    setup.levels = {rec.levels[0], rec.levels[1], rec.levels[2], rec.levels[3]};
    setup.mapBest = rec.mapBest;
    setup.carBest = rec.carBest;
    setup.pickUpSeed = rec.randomSeed;
    setup.visibleSize = {rec.visibleWidth, rec.visibleHeight};
    setup.accumulator = rec.accumulator;
    setup.pictures = picturesOfContent(rec.carId);
    return setup;
}

// Finds the stretch that holds the tick by moving a cursor that never goes back. With stretches of
// 3 and 2 ticks, ticks 0 to 2 get the first interval, tick 3 moves the start to 3 and gets the
// second, and tick 5 lies past both and gets the recording's frameInterval.
double RecordingProof::intervalOfTick(uint32_t tick) {
    const RunRecording& rec = m_recording;
    if (rec.formatVersion < 2) {
        return rec.frameInterval;
    }
    const std::vector<TickIntervalRun>& runs = rec.tickIntervals;
    while (m_nIntervalRun < runs.size() && tick >= m_nIntervalRunStart + runs[m_nIntervalRun].length) {
        m_nIntervalRunStart += runs[m_nIntervalRun].length;
        ++m_nIntervalRun;
    }
    return m_nIntervalRun < runs.size() ? runs[m_nIntervalRun].interval : rec.frameInterval;
}

RecordingProof::~RecordingProof() {
    // The recorder watches the run: it goes first.
    m_recorder.reset();
    m_run.reset();
}

RecordingProof::Status RecordingProof::prove(uint32_t tickLimit) {
    if (!begin()) {
        return status();
    }
    // The limit is tested before each tick, so reaching it leaves the status at Running.
    while (m_recorder->ticks() < tickLimit && tick()) {
    }
    return status();
}

bool RecordingProof::begin() {
    const RunRecording& rec = m_recording;
    uint64_t terrain = 0, shapes = 0;
    RunRecorder::contentDigests(rec.mapId, terrain, shapes);
    // Content is compared before anything is built, so a changed file is named as the cause
    // instead of showing up later as a digest that differs. Step 0 is reported because nothing has
    // been played.
    if (terrain != rec.terrainDigest) {
        m_check.diverge(0, "the terrain file of map " + std::to_string(rec.mapId) +
                               " differs from the recorded one");
        return false;
    }
    if (shapes != rec.shapesDigest) {
        m_check.diverge(0, "the body shapes or the car pictures differ from the recorded ones");
        return false;
    }
    std::string error;
    m_run = Run::create(setupOf(rec), error);
    if (!m_run) {
        m_check.diverge(0, "the run could not be built: " + error);
        return false;
    }
    m_recorder = std::make_unique<RunRecorder>(*m_run);
    m_visible = {rec.visibleWidth, rec.visibleHeight};
    RunRecorder::Screen screen;
    screen.frameInterval = rec.frameInterval;
    screen.frameWidth = rec.frameWidth;
    screen.frameHeight = rec.frameHeight;
    screen.visible = m_visible;
    m_recorder->begin(screen);
    m_nextInput = rec.inputs.begin();
    m_nNextInputTick = 0;
    m_bPaused = false;
    // A recording of no ticks can get its verdict here already, so false may also come with
    // Matched; prove() returns status() in either case.
    return m_check.check(*m_recorder) == Status::Running;
}

bool RecordingProof::tick() {
    if (!m_recorder || status() != Status::Running) {
        return false;
    }
    // Each recorded event goes in before the tick it came before.
    const uint32_t tick = m_recorder->ticks();
    const std::vector<InputRun>& inputs = m_recording.inputs;
    // m_nNextInputTick is the tick the next entry goes in before, and an entry's length is the
    // distance to the one after it. With lengths 5 and 0, the first goes in before tick 0 and the
    // second and third both before tick 5, in their recorded order.
    for (; m_nextInput != inputs.end() && m_nNextInputTick <= tick;
         m_nNextInputTick += m_nextInput->length, ++m_nextInput) {
        switch (m_nextInput->event) {
        // Pause and resume are not applied to the run as events: they set a flag that lasts over
        // the following ticks and reaches the run through its input.
        case RunEvent::Pause:
            m_bPaused = true;
            break;
        case RunEvent::Resume:
            m_bPaused = false;
            break;
        case RunEvent::None:
            break;
        default:
            m_recorder->event(m_nextInput->event);
            m_run->apply(m_nextInput->event);
            break;
        }
    }
    const double interval = intervalOfTick(tick);
    // The recorder gets the same pause flag and interval as the step below, and gets them before
    // the run moves.
    m_recorder->beginTick(m_bPaused, interval, m_visible);
    RunInput input;
    input.paused = m_bPaused;
    m_run->step(input, interval);
    m_run->clearNotices();
    return m_check.check(*m_recorder) == Status::Running;
}
