#include "game/run/Run.h"

#include "engine/base/Log.h"
#include "game/BodyShapeCache.h"
#include "game/PhysicsClock.h"
#include "game/run/RunWorld.h"
#include "state/DesignTables.h"
#include "state/ReadFileUtil.h"

#include <box2d/box2d.h>

namespace {

constexpr const char* kTag = "Run";
constexpr int kVelocityIterations = 3;
constexpr int kPositionIterations = 2;
constexpr float kDegreesPerRadian = 57.29578f;
// The car body's x (m) minus this is the distance; the terrain's window trails the body by kOffsetLag.
constexpr int kDistanceStart = 8;
constexpr float kOffsetLag = 6.0f;
constexpr int kCoinsPerTask = 5000;
// As the scene graph's actions finish: within this of their duration.
constexpr double kCreditTimeEpsilon = 1e-6;
// Room kept for a busy tick's notices and for the credits under way, so steps allocate nothing.
constexpr size_t kNoticeRoom = 256;
constexpr size_t kCreditRoom = 64;
constexpr const char* kShapesFile = "physics/physics.plist";
// A landing after this long in the air, falling at least this fast, is a hard one.
constexpr int kLandingAirSteps = 18;
constexpr float kHardLandingSpeed = 7.0f;

} // namespace

bool RunInput::add(RunEvent event) {
    if (eventCount >= kMaxEvents) {
        return false;
    }
    events[eventCount++] = event;
    return true;
}

Run::Run(const RunSetup& setup) : m_setup(setup) {}

Run::~Run() {
    // The world goes with everything in it; its contact listener outlives it.
    m_pWorld.reset();
}

std::unique_ptr<Run> Run::create(const RunSetup& setup, std::string& error) {
    if (!setup.check(error)) {
        return nullptr;
    }
    std::unique_ptr<Run> run(new Run(setup));
    if (!run->build(error)) {
        return nullptr;
    }
    return run;
}

bool Run::build(std::string&) {
    const RunSetup& s = m_setup;
    BodyShapeCache* shapes = BodyShapeCache::getInstance();
    if (!shapes->addShapesWithFile(kShapesFile)) {
        rr::Log::error(kTag, "the body shapes of %s could not be read", kShapesFile);
    }
    m_notices.reserve(kNoticeRoom);
    m_credits.reserve(kCreditRoom);
    m_accumulator = s.accumulator;
    m_iMapBest = s.mapBest;
    m_iCarBest = s.carBest;
    m_iTaskIndex = s.mapBest / Course::kTaskStepMetres + 1;
    m_iTaskIndexBeforeCheck = m_iTaskIndex;
    // The walls, the ground and the car, in the order the world has always listed them.
    m_pWorld = RunWorld::create(s.mapId, s.visibleSize.height, m_contacts);
    RunTerrain::Setup ground;
    ground.world = m_pWorld.get();
    // A road that cannot be read is an empty one (the reader says why): the run can still be left.
    ground.keyPoints = ReadFileUtil::readMapPointsData(s.mapId);
    ground.mapId = s.mapId;
    ground.pickUpSeed = s.pickUpSeed;
    ground.sizes = s.pictures.pickUps;
    ground.visibleWidth = s.visibleSize.width;
    m_terrain.init(ground, &m_notices);

    CarAssembly::Setup car;
    car.car = s.carId;
    car.levels = s.levels;
    // Both wheels take the radius of the rear wheel's picture.
    car.wheelRadius = s.pictures.wheelWidth / kPixelsPerMetre * 0.5f;
    m_car = CarAssembly::build(*m_pWorld, car);
    m_carPicture.position = CarAssembly::chassisPosition();
    m_carPicture.anchor = s.pictures.chassisAnchor;
    m_carPicture.size = s.pictures.chassis;
    m_headPicture = CarAssembly::driverHeadPosition(s.carId);

    CarDrive::Setup drive;
    drive.rearWheel = m_car.rearJoint;
    drive.frontWheel = m_car.frontJoint;
    drive.carBody = m_car.chassis;
    drive.levels = s.levels;
    drive.frontSpeedRatio = arrCarFrontSpeedPar[s.carId - 1];
    drive.creepWorldX = Course::creepWorldX(s.mapId);
    m_drive.setUp(drive, this);
    return true;
}

void Run::press(RunView::Pedal pedal, bool down) {
    m_drive.press(pedal, down);
}

void Run::apply(RunEvent event) {
    switch (event) {
    case RunEvent::GasDown:
        press(RunView::Pedal::Gas, true);
        break;
    case RunEvent::GasUp:
        press(RunView::Pedal::Gas, false);
        break;
    case RunEvent::BrakeDown:
        press(RunView::Pedal::Brake, true);
        break;
    case RunEvent::BrakeUp:
        press(RunView::Pedal::Brake, false);
        break;
    case RunEvent::Pause:
    case RunEvent::Resume:
    case RunEvent::None:
        break;
    }
}

// One tick: the stages in their order, each with why it stands where it does.
void Run::step(const RunInput& input, double interval) {
    if (m_bRunOver) {
        // The run is over: what was taken before the end still counts when its time has run.
        advanceCredits(interval);
        return;
    }
    for (int i = 0; i < input.eventCount; ++i) {
        apply(input.events[i]);
    }
    m_bPaused = input.paused;
    // The run timers count game time, paused or not (a held pedal's ramp goes on under the pause menu).
    m_drive.timers().beginFrame(interval);
    if (!m_bPaused) {
        stepPhysics(interval); // first: every later stage reads the bodies where this tick leaves them
        checkCrash();     // on this tick's contacts, before the distance can end the run as a finished map
        updateDistance(); // from the car body just stepped
        raiseBests();
        checkMapEnd(); // after checkCrash: a crash in the same tick ends the run first
        m_iTaskIndexBeforeCheck = m_iTaskIndex;
        checkTask();
        pickUpGas();   // against the car's box where the last step left it
        pickUpCoins(); // after the gas: the order their sounds have always played in
        if (m_pObserver) {
            m_pObserver->afterStages(*this); // its digests and poses see the tick's outcome
        }
    }
    m_drive.timers().endFrame(); // the ticks due after the last step: where a 60 Hz tick has always run them
    advanceCredits(interval);    // last, as the scene graph's actions run after the frame's update
}

// The tick's physics steps, each run timer's tick before the first step that falls after it is due: a
// ramp tick changes the motors, and a fuel tick the fuel, on the same step at any frame rate.
void Run::stepPhysics(double interval) {
    const PhysicsClock::FrameSteps steps = PhysicsClock::takeFrameSteps(m_accumulator, interval);
    const bool wasOver = m_bRunOver;
    for (int index = 1; index <= steps.count; ++index) {
        m_drive.timers().fireBefore(steps.timeOfStep(index));
        // A fuel tick can end the run: it ends on the step the tick came after.
        if (m_bRunOver && !wasOver) {
            break;
        }
        stepWorld();
    }
}

void Run::stepWorld() {
    m_pWorld->Step(PhysicsClock::kStep, kVelocityIterations, kPositionIterations);
    m_pWorld->ClearForces();
    ++m_iPhysicsSteps;
    // Where the chassis' and the head's pictures stand now: the box that takes pick-ups is the picture's.
    const b2Vec2 chassis = m_car.chassis->GetPosition();
    m_carPicture.position = {chassis.x * kPixelsPerMetre, chassis.y * kPixelsPerMetre};
    m_carPicture.degrees = -m_car.chassis->GetAngle() * kDegreesPerRadian;
    const b2Vec2 head = m_car.driverHead->GetPosition();
    m_headPicture = {head.x * kPixelsPerMetre, head.y * kPixelsPerMetre};
    m_terrain.follow(chassis.x - kOffsetLag, m_setup.visibleSize.width, 1.0f);
    checkLanding();
    if (m_pObserver) {
        m_pObserver->afterPhysicsStep(*this);
    }
}

bool Run::carTouchesStatic() const {
    const CarAssembly& car = m_car;
    auto isCar = [&car](const b2Body* body) {
        return body == car.chassis || body == car.frontWeight || body == car.rearWheel ||
               body == car.frontWheel || body == car.driverBody;
    };
    for (const Box2dContact& contact : m_contacts.m_vecContacts) {
        const b2Body* a = contact.fixtureA->GetBody();
        const b2Body* b = contact.fixtureB->GetBody();
        if ((isCar(a) && b->GetType() == b2_staticBody) || (isCar(b) && a->GetType() == b2_staticBody)) {
            return true;
        }
    }
    return false;
}

// Only told, never acted on: the landing changes nothing of the run.
void Run::checkLanding() {
    if (!carTouchesStatic()) {
        ++m_iAirSteps;
        m_fFallSpeed = -m_car.chassis->GetLinearVelocity().y;
        return;
    }
    // The car settling on the road as the run starts is no landing.
    if (m_bOnRoad && m_iAirSteps >= kLandingAirSteps && m_fFallSpeed >= kHardLandingSpeed) {
        notify(RunNotice::Kind::HardLanding, static_cast<int>(m_fFallSpeed * 100.0f));
    }
    m_bOnRoad = true;
    m_iAirSteps = 0;
}

rr::Rect Run::carBox() const {
    return m_carPicture.boundingBox();
}

rr::Vec2 Run::headPosition() const {
    return m_headPicture;
}

void Run::checkCrash() {
    // gameOver runs no physics, so the list does not change while it is walked.
    for (const Box2dContact& contact : m_contacts.m_vecContacts) {
        const b2Body* a = contact.fixtureA->GetBody();
        const b2Body* b = contact.fixtureB->GetBody();
        const b2Body* other = a == m_car.driverHead ? b : b == m_car.driverHead ? a : nullptr;
        if (other && other->GetMass() == 0.0f && !m_bRunOver) {
            m_bRunOver = true;
            RunNotice crash{RunNotice::Kind::Crash};
            crash.at = m_headPicture;
            m_notices.push_back(crash);
            gameOver(2);
        }
    }
}

void Run::updateDistance() {
    const float x = m_car.chassis->GetPosition().x;
    // Truncation toward zero, kept defined for a body flung out of range.
    const int metres = x > -1e9f && x < 1e9f ? static_cast<int>(x) : 0;
    m_iDistance = metres - kDistanceStart < 0 ? 0 : metres - kDistanceStart;
}

void Run::raiseBests() {
    if (m_iDistance > m_iMapBest) {
        m_iMapBest = m_iDistance;
    }
    if (m_iDistance > m_iCarBest) {
        m_iCarBest = m_iDistance;
    }
}

void Run::checkMapEnd() {
    if (m_iDistance > Course::endDistanceMetres(m_setup.mapId) && !m_bRunOver) {
        m_bRunOver = true;
        gameOver(3);
    }
}

void Run::checkTask() {
    const int target = Course::kTaskStepMetres * m_iTaskIndex;
    const int mapId = m_setup.mapId;
    if (target > Course::coinTaskLimitMetres(mapId)) {
        if (target <= Course::lastTaskLimitMetres(mapId) && mapId <= 5 && m_iDistance >= target) {
            RunNotice reached{RunNotice::Kind::TaskReached};
            reached.index = m_iTaskIndex++;
            m_notices.push_back(reached);
            notify(RunNotice::Kind::NextMapUnlocked, mapId + 1);
        }
        return;
    }
    if (m_iDistance >= target) {
        RunNotice reached{RunNotice::Kind::TaskReached};
        reached.index = m_iTaskIndex;
        reached.value = m_iTaskIndex * kCoinsPerTask;
        m_iCoins += reached.value;
        ++m_iTaskIndex;
        m_notices.push_back(reached);
    }
}

void Run::pickUpGas() {
    const rr::Rect car = carBox();
    RunTerrain::PickUpList& cans = m_terrain.pickUps(kCanisterList);
    // Only those near the car, from the right: the order canisters have always been taken in.
    const auto [first, last] = m_terrain.pickUpsNear(cans, car.getMinX(), car.getMaxX());
    for (size_t i = last; i-- > first;) {
        if (!(m_drive.fuel() > 0.0f) || !cans[i].box.intersectsRect(car)) {
            continue;
        }
        m_credits.push_back({0, PickUpTimes::kCanisterSeconds, 0, false});
        RunNotice taken{RunNotice::Kind::PickUpTaken};
        taken.list = kCanisterList;
        taken.index = static_cast<int>(i);
        taken.at = {cans[i].x, cans[i].y};
        m_notices.push_back(taken);
        m_terrain.removePickUp(kCanisterList, i);
    }
}

void Run::pickUpCoins() {
    const rr::Rect car = carBox();
    for (int kind = 1; kind <= kCoinKindCount; ++kind) {
        RunTerrain::PickUpList& coins = m_terrain.pickUps(kind - 1);
        // Only those near the car, from the left: a group is placed right to left, so this is the order
        // its coins have always been taken in.
        auto [i, last] = m_terrain.pickUpsNear(coins, car.getMinX(), car.getMaxX());
        while (i < last) {
            if (!coins[i].box.intersectsRect(car)) {
                ++i;
                continue;
            }
            m_credits.push_back({0, m_setup.pictures.coinCreditSeconds, arrCoin[kind - 1], false});
            RunNotice taken{RunNotice::Kind::PickUpTaken};
            taken.list = static_cast<uint8_t>(kind - 1);
            taken.index = static_cast<int>(i);
            taken.value = arrCoin[kind - 1];
            taken.at = {coins[i].x, coins[i].y};
            m_notices.push_back(taken);
            m_terrain.removePickUp(kind - 1, i);
            --last;
        }
    }
}

void Run::advanceCredits(double interval) {
    size_t kept = 0;
    for (size_t i = 0; i < m_credits.size(); ++i) {
        Credit credit = m_credits[i];
        if (!credit.started) {
            credit.started = true;
        } else {
            credit.elapsed += interval;
            if (credit.elapsed + kCreditTimeEpsilon >= credit.duration) {
                if (credit.coins > 0) {
                    m_iCoins += credit.coins;
                    notify(RunNotice::Kind::CoinsCredited, credit.coins);
                } else {
                    m_drive.refill();
                    notify(RunNotice::Kind::Refilled);
                }
                continue;
            }
        }
        m_credits[kept++] = credit;
    }
    m_credits.resize(kept);
}

void Run::onFirstPress() {
    notify(RunNotice::Kind::FirstPress);
}

void Run::onFuelTick() {
    if (m_bPaused) {
        return;
    }
    const CarDrive::FuelLevel level = m_drive.burnFuel(m_bRunOver);
    notify(RunNotice::Kind::FuelTick, static_cast<int>(level));
    if (level == CarDrive::FuelLevel::Empty) {
        m_bRunOver = true;
        gameOver(1);
    }
}

void Run::onEngineSoundTick() {
    if (!m_bPaused) {
        notify(RunNotice::Kind::EngineSoundTick);
    }
}

void Run::end(int code) {
    if (!m_bRunOver) {
        m_bRunOver = true;
        gameOver(code);
    }
}

void Run::gameOver(int code) {
    m_iRunEndCode = code;
    // A crash is seen before this tick's distance is counted: count it now, so the recording ends on the
    // distance the result card and the stored best take from this tick.
    if (m_pObserver) {
        m_pObserver->beforeEnd(*this);
    }
    updateDistance();
    if (m_pObserver) {
        m_pObserver->onEnd(*this, code);
    }
    m_drive.timers().stopAll();
    notify(RunNotice::Kind::RunEnded, code);
}

void Run::notify(RunNotice::Kind kind, int value) {
    RunNotice notice{kind};
    notice.value = value;
    m_notices.push_back(notice);
}

uint64_t Run::digest() const {
    Digest digest;
    for (const b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
        const b2Vec2 position = body->GetPosition();
        const b2Vec2 velocity = body->GetLinearVelocity();
        digest.addFloat(position.x);
        digest.addFloat(position.y);
        digest.addFloat(body->GetAngle());
        digest.addFloat(velocity.x);
        digest.addFloat(velocity.y);
        digest.addFloat(body->GetAngularVelocity());
    }
    digest.addInt(m_iDistance);
    digest.addInt(m_iCoins);
    // Not the motor command: leaving a run cancels a held pedal, which clears it after the last tick.
    digest.addFloat(m_drive.fuel());
    digest.addInt(m_iRunEndCode);
    return digest.value();
}
