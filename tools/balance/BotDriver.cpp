#include "tools/balance/BotDriver.h"

#include "engine/base/Random.h"
#include "engine/platform/WidgetPath.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "game/RunStarter.h"
#include "state/DataUtil.h"
#include "state/ReadFileUtil.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFrame = 1.0 / 60.0;
// A player settles the car before the first press, as the scripted runs do.
constexpr int kSettleFrames = 30;
constexpr double kTimeLimitSeconds = 900;
constexpr int kOverlayFrames = 150;

// Pitch policy: the body's angle (radians, counter-clockwise: nose up) at which the bot brakes, and the
// angle at which it goes back to the gas.
constexpr float kTipBack = 0.8f;
constexpr float kTipRecovered = 0.3f;
// Lookahead policy.
constexpr float kLookAhead = 9.0f;      // metres ahead of the car body
constexpr float kDropAhead = 3.0f;      // a fall of the ground this deep ahead is a crest
constexpr float kCrestSpeed = 11.0f;    // m/s above which the bot coasts over a crest
constexpr float kAirborneHeight = 2.2f; // body above the ground under it: in the air
constexpr float kAirNoseUp = 0.35f;
constexpr float kAirNoseDown = -0.45f;

constexpr const char* kGasPath = "Panel_Menu/Button_Gas";
constexpr const char* kBrakePath = "Panel_Menu/Button_Brake";

enum class Pedal { None, Gas, Brake };

GameScene* drivingLayer(rr::Scene* scene) {
    if (!scene || scene->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<GameScene*>(scene->getChildren().front().get());
}

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        rr::Director::getInstance()->mainLoop(kFrame);
    }
}

// A finger on a HUD pedal, put down or lifted at its centre through the touch dispatcher.
void touch(const char* path, bool down) {
    rr::Director* director = rr::Director::getInstance();
    rr::Node* button = rr::findWidgetByPath(director->getRunningScene(), path);
    if (!button) {
        return;
    }
    const rr::Vec2 at = rr::worldCentreOf(button);
    if (down) {
        director->getEventDispatcher()->dispatchTouchBegan(1, at);
    } else {
        director->getEventDispatcher()->dispatchTouchEnded(1, at);
    }
}

void setPedal(Pedal& held, Pedal wanted) {
    if (wanted == held) {
        return;
    }
    if (held != Pedal::None) {
        touch(held == Pedal::Gas ? kGasPath : kBrakePath, false);
    }
    if (wanted != Pedal::None) {
        touch(wanted == Pedal::Gas ? kGasPath : kBrakePath, true);
    }
    held = wanted;
}

// Height (metres) of the highest static ground under x, or -1e9 where there is none in reach.
float groundHeightAt(b2World* world, float x) {
    struct Down : b2RayCastCallback {
        float y = -1e9f;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float) override {
            if (fixture->GetBody()->GetType() == b2_staticBody) {
                y = std::max(y, point.y);
            }
            return 1;
        }
    } down;
    world->RayCast(&down, b2Vec2(x, 200.0f), b2Vec2(x, -200.0f));
    return down.y;
}

class Policy {
public:
    explicit Policy(BotPolicy kind) : m_kind(kind) {}

    Pedal choose(GameScene* game) {
        const b2Body* body = game->getCarBody();
        const float angle = body->GetAngle();
        if (m_kind == BotPolicy::Hold) {
            return Pedal::Gas;
        }
        if (m_braking ? angle > kTipRecovered : angle > kTipBack) {
            m_braking = true;
            return Pedal::Brake;
        }
        m_braking = false;
        if (m_kind == BotPolicy::Pitch) {
            return Pedal::Gas;
        }
        return lookAhead(game, angle);
    }

private:
    Pedal lookAhead(GameScene* game, float angle) const {
        b2Body* body = game->getCarBody();
        const b2Vec2 at = body->GetPosition();
        const float under = groundHeightAt(game->getWorld(), at.x);
        if (at.y - under > kAirborneHeight) {
            // In the air the pedals turn the car: gas lifts the nose, the brake lowers it.
            if (angle > kAirNoseUp) {
                return Pedal::Brake;
            }
            return angle < kAirNoseDown ? Pedal::Gas : Pedal::None;
        }
        const float ahead = groundHeightAt(game->getWorld(), at.x + kLookAhead);
        if (under - ahead > kDropAhead && body->GetLinearVelocity().x > kCrestSpeed) {
            return Pedal::None;
        }
        return Pedal::Gas;
    }

    BotPolicy m_kind;
    bool m_braking = false;
};

// Coins paid by the coin tasks from `firstIndex` up to, not including, `endIndex` on `map`.
int taskCoinsBetween(int map, int firstIndex, int endIndex) {
    int coins = 0;
    for (int index = firstIndex; index < endIndex; ++index) {
        if (500 * index <= 500 * map + 550) {
            coins += 5000 * index;
        }
    }
    return coins;
}

} // namespace

const char* botPolicyName(BotPolicy policy) {
    switch (policy) {
    case BotPolicy::Hold:
        return "hold";
    case BotPolicy::Pitch:
        return "pitch";
    case BotPolicy::Lookahead:
        return "lookahead";
    }
    return "?";
}

bool botPolicyFromName(const std::string& name, BotPolicy& out) {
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
    std::vector<rr::Value> record = ReadFileUtil::getValueVectorByKey("car" + std::to_string(run.car));
    record.resize(7, rr::Value(0));
    record[0] = rr::Value(1);
    for (int part = 0; part < 4; ++part) {
        record[2 + part] = rr::Value(run.levels[part]);
    }
    ReadFileUtil::setValueVectorForKey("car" + std::to_string(run.car), record);

    if (run.seed != 0) {
        rr::Random::seed(run.seed);
    }
    BotRunResult result;
    rr::RefPtr<rr::Scene> scene = startRun(run.map, run.car);
    GameScene* game = drivingLayer(scene.get());
    if (!game) {
        result.endCode = -1;
        return result;
    }
    // After an earlier run the new scene takes over at the end of a frame; the count of settling frames
    // starts once it runs, as it does for a run started at launch.
    while (rr::Director::getInstance()->getRunningScene() != scene.get()) {
        frames(1);
    }
    const int firstTask = game->getTaskIndex();
    frames(kSettleFrames);
    Policy policy(run.policy);
    Pedal held = Pedal::None;
    const double start = rr::Director::getInstance()->getGameTime();
    float fuel = game->getFuel();
    while (!game->isRunOver() && rr::Director::getInstance()->getGameTime() - start < kTimeLimitSeconds) {
        setPedal(held, policy.choose(game));
        frames(1);
        if (game->getFuel() > fuel) {
            ++result.canisters;
        }
        fuel = game->getFuel();
    }
    setPedal(held, Pedal::None);
    result.seconds = rr::Director::getInstance()->getGameTime() - start;
    result.distance = DataUtil::iCurrentDistance;
    result.endCode = game->getRunEndCode();
    result.tasksReached = game->getTaskIndex() - firstTask;
    result.taskCoins = taskCoinsBetween(run.map, firstTask, game->getTaskIndex());
    // Pick-up animations still running credit their coins within the next half second.
    frames(40);
    result.coinsPicked = DataUtil::iCurrentCoins - result.taskCoins;
    // The unlock task of map m is task m + 2; map 6's unlocks nothing.
    const int unlockTask = run.map + 2;
    result.unlockedNextMap = run.map < 6 && firstTask <= unlockTask && unlockTask < game->getTaskIndex();
    return result;
}

void settleAfterRun() {
    frames(kOverlayFrames);
}
