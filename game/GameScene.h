#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/EngineSound.h"
#include "game/run/Run.h"
#include "game/run/RunView.h"
#include "screenkit/BaseScene.h"
#include "screens/RunOutcome.h"

#include <cstdint>
#include <memory>
#include <string>

class b2Body;
class b2WheelJoint;
class b2World;
class CrashShow;
class MapLayer;
namespace rr {
class ParticleSystem;
}
class GhostCar;
class RunRecorder;

// Sprite tags of the car's parts.
constexpr int kTagFrontWheel = 20001;
constexpr int kTagRearWheel = 20002;
constexpr int kTagDriverHead = 54321;

// The driving screen: shows and plays one Run of one car on one map. Touches on the pedals become the
// run's input; every frame steps the run by the frame's interval, then the terrain layer, the car's
// sprites, the HUD of "res/GameScene.csb", the effects, the sounds and the ghost follow the run's view
// and notices. The run ends once, by lack of fuel (code 1), the driver's head touching a static body (2)
// or the end of the map (3); the result overlay comes 1.5 s later with the run's outcome.
class GameScene : public BaseScene, public RunView {
public:
    // A scene holding a new GameScene as its only child; empty when the layer's init fails.
    static rr::RefPtr<rr::Scene> createScene();
    static rr::RefPtr<GameScene> create();

    void update(float dt) override;
    bool init() override;
    // Places the HUD and the terrain for the new visible area; the physics goes on untouched.
    void onVisibleAreaChanged() override;

    void initMap();
    void initCar();

    void gasCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void brakeCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    void pauseCallBack(rr::Ref* sender, rr::ui::Widget::TouchEventType type);
    // Opens the pause overlay, as the pause button does without its click; nothing when the run is
    // paused or over already.
    void pauseRun();

    // One step of the gas ramp (CarDrive's), as its timer would tick.
    void speedUp(float dt);
    // A fuel tick, as its timer would tick: the run burns the fuel, the scene shows the gauge and the
    // warning, or the run ends.
    void consumFuel(float dt);
    // The scene's schedules and its run timers (the pedal ramps, "consumFuel", "playEnginSound") alike.
    bool isScheduled(const std::string& key) const;
    void unschedule(const std::string& key);
    // Ends the run now with `code`, as its own stages would.
    void gameOver(int code);
    // What the result overlay shows and stores of the run that ended with `code`.
    RunOutcome runOutcome(int code) const;
    void showTaskTips();

    // Read access for tests, tools and benchmarks.
    Run* getRun() const { return m_pRun.get(); }
    b2World* getWorld() const { return m_pRun ? m_pRun->world() : nullptr; }
    b2Body* getCarBody() const { return m_pCarBody; }
    b2WheelJoint* getRearWheelJoint() const { return m_pRearWheelJoint; }
    b2WheelJoint* getFrontWheelJoint() const { return m_pFrontWheelJoint; }
    // The run's contact record, which a test may add a contact to.
    ContactListener* getContactListener() const { return m_pRun ? &m_pRun->contactsForTesting() : nullptr; }
    MapLayer* getMapLayer() const { return m_pMapLayer; }
    rr::Sprite* getCarSprite() const { return m_pCarSprite; }
    int getTaskIndex() const { return m_pRun ? m_pRun->taskIndex() : 1; }
    float getMotorSpeed() const { return m_pRun ? m_pRun->motorSpeed() : 0.0f; }
    float getFuel() const { return m_pRun ? m_pRun->fuel() : 0.0f; }
    bool isFuelWarning() const { return m_pRun && m_pRun->drive().isFuelLow(); }
    bool isRunOver() const { return !m_pRun || m_pRun->isOver(); }
    // The run's end code; 0 while the run goes on.
    int getRunEndCode() const { return m_pRun ? m_pRun->endCode() : 0; }
    // Physics steps taken since the run was set up.
    int getPhysicsSteps() const { return m_pRun ? m_pRun->physicsSteps() : 0; }
    int getEngineLevel() const { return m_levels.engine; }
    int getTiresLevel() const { return m_levels.tires; }
    int getTankLevel() const { return m_levels.tank; }
    int getSuspensionLevel() const { return m_levels.suspension; }
    RunRecorder* getRunRecorder() const { return m_pRunRecorder.get(); }
    // The best earlier run of this map and car drawn beside the car; null when there is none or it is off.
    GhostCar* getGhostCar() const { return m_pGhostCar; }
    // The sprites of the drawn parts, in pose order (body, rear wheel, front wheel, driver's body, head).
    void partSprites(rr::Sprite* (&out)[kPosePartCount]) const;

    // The run as the replay drives it (GameScene_record.cpp).
    RunRecorder* runRecorder() const override { return m_pRunRecorder.get(); }
    void pressPedal(Pedal pedal, bool down) override;

protected:
    GameScene();
    ~GameScene() override;

private:
    // A pedal's touch: recorded, then handed to the run.
    void pedalEvent(RunEvent event);

    // Set-up pieces.
    void showBackground();
    void wireMenuPanel();
    rr::RefPtr<rr::Sprite> addCarSprite(const std::string& frame, const rr::Vec2& position, int z, int tag);
    // A sprite for one of the car's bodies, which then draws it (the body's user data).
    rr::Sprite* dressPart(b2Body* body, const std::string& frame, const rr::Vec2& position, int z, int tag);
    void readCarLevels();
    // The run this screen shows, built from the stored records and the screen's size.
    bool buildRun();

    // A pick-up's taking (its sprite's animation), made as the run starts and run again once the action
    // manager has let it go, so that taking a coin or a canister allocates nothing.
    struct PickUpSlot {
        rr::RefPtr<rr::Action> action;
        rr::Sprite* sprite = nullptr;
    };

    // What the frame shows of the run (in update's order, after the run's step).
    void showNotices();
    void showNotice(const RunNotice& notice);
    void showPickUpTaken(const RunNotice& notice);
    void showFuelTick(int level);
    void showTaskReached(const RunNotice& notice);
    void showCrash(const RunNotice& notice);
    void showRunEnded(int code);
    void syncSprites();
    void updateHud();
    // The pick-up slots' animations and the action manager's room, made as the run starts.
    void preparePickUps();
    rr::RefPtr<rr::Action> coinSlotAction(PickUpSlot* slot);
    rr::RefPtr<rr::Action> gasSlotAction(PickUpSlot* slot);

    // Effects (GameScene_effects.cpp): they read the physics and never change it.
    void setUpEffects();
    void updateEffects(float dt);
    void sparkleCoin(const rr::Vec2& at, int kind);
    void celebrateFinish();
    // Recording (GameScene_record.cpp): set up once the car is built, fed by the handlers and by its
    // own stage at the start and end of every update, closed by gameOver or when the scene goes.
    void startRecording();
    void recordEvent(RunEvent event);
    void recordTickStart(double interval);
    void followGhost();
    void finishRecording(int code);

    // Blinks a label three times (6 s), ending transparent.
    static rr::RefPtr<rr::Action> createBlink();
    // The reward line of the current task, written into m_strRewardLine.
    const std::string& rewardText();
    void showUnlockReward();
    // The task texts and the blinks of the task lines and the fuel warning, made as the run starts so
    // that reaching a task or running low allocates nothing.
    void prepareBlinks();
    rr::RefPtr<rr::Action> rewardThenTips();
    static rr::RefPtr<rr::Action> createFuelWarningBlink();

    PartLevels m_levels;
    std::unique_ptr<Run> m_pRun;
    // The run's car (its bodies are the run's; the effects read them).
    b2Body* m_pCarBody = nullptr;
    b2WheelJoint* m_pRearWheelJoint = nullptr;
    b2WheelJoint* m_pFrontWheelJoint = nullptr;
    MapLayer* m_pMapLayer = nullptr;
    rr::ParticleSystem* m_pDust = nullptr;
    rr::ParticleSystem* m_pSparkles = nullptr;
    rr::ParticleSystem* m_pConfetti = nullptr;
    // The shake, burst and faded pedals of a crash (drawing only).
    CrashShow* m_pCrashShow = nullptr;
    rr::Node* m_pFuelFrame = nullptr;
    float m_fEffectTime = 0;
    float m_fDustCarry[2] = {0, 0};
    float m_fExhaustCarry = 0;
    PickUpSlot m_coinPickUps[8];
    PickUpSlot m_gasPickUps[2];
    rr::Sprite* m_pCarSprite = nullptr;
    rr::Sprite* m_pFuelWarning = nullptr;
    rr::ui::LoadingBar* m_pFuelBar = nullptr;
    rr::ui::Text* m_pCoinText = nullptr;
    rr::ui::Text* m_pDistanceText = nullptr;
    rr::ui::Text* m_pBestText = nullptr;
    rr::ui::Text* m_pTaskText = nullptr;
    rr::ui::Text* m_pRewardText = nullptr;

    // What the HUD shows now, so a frame rebuilds a text only when its number changed.
    int m_iShownCoins = -1;
    int m_iShownBest = -1;
    int m_iShownDistance = -1;
    int m_iShownTarget = -1;
    std::string m_strMetre;
    // "Best: " in the game's language, before the HUD's best distance.
    std::string m_strBestLabel;
    std::string m_strReach;
    std::string m_strReward;
    std::string m_strCoin;
    std::string m_strUnlockNext;
    std::string m_strTaskLine;
    std::string m_strRewardLine;
    // Each run again once the action manager has let it go; a new one is made while it still runs.
    rr::RefPtr<rr::Action> m_pTaskBlink;
    rr::RefPtr<rr::Action> m_pRewardBlink;
    rr::RefPtr<rr::Action> m_pRewardThenTips;
    rr::RefPtr<rr::Action> m_pFuelWarningBlink;
    // The run's recording has gone to the archive.
    bool m_bRecordingKept = false;
    EngineSound m_engineSound;
    std::unique_ptr<RunRecorder> m_pRunRecorder;
    GhostCar* m_pGhostCar = nullptr;
};
