#pragma once

#include "game/ContactListener.h"
#include "game/record/RunRecording.h"
#include "game/run/CarAssembly.h"
#include "game/run/CarDrive.h"
#include "game/run/RunNotice.h"
#include "game/run/RunSetup.h"
#include "game/run/RunTerrain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class b2World;

// What changes a run from outside between two ticks: the pedal events in the order they came, and
// whether the run is paused for this tick.
struct RunInput {
    static constexpr int kMaxEvents = 8;
    RunEvent events[kMaxEvents] = {};
    int eventCount = 0;
    bool paused = false;

    // False when the tick already holds kMaxEvents events (the rest would be lost).
    bool add(RunEvent event);
};

// One run of one car on one map, as a value: the world with its walls and the terrain's ground, the car,
// its drive (pedals, motor ramps, fuel and their timers), the pick-ups, the distance, coins, bests, tasks
// and the end. step() advances it by one tick of the game clock; what happened comes out as notices; the
// read-only view and digest() tell where it stands. Nothing here draws, plays or stores: the driving
// screen, the recorder, the replay check, the bots and the board's prover all drive the same object.
class Run : private CarDrive::Listener {
public:
    // Told during a step, for those that record it (the recorder's poses and digests).
    class Observer {
    public:
        virtual void afterPhysicsStep(const Run& run) = 0;
        // After the tick's stages, before the timers due at its end fire.
        virtual void afterStages(const Run& run) = 0;
        // The run just ended with `code`; first the state before the end's frame is counted.
        virtual void beforeEnd(const Run& run) = 0;
        virtual void onEnd(const Run& run, int code) = 0;

    protected:
        ~Observer() = default;
    };

    // Null with a message when the setup does not check or the map's road cannot be read. Loads the body
    // shapes (BodyShapeCache) when they are not loaded yet.
    static std::unique_ptr<Run> create(const RunSetup& setup, std::string& error);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void setObserver(Observer* observer) { m_pObserver = observer; }

    // One tick of `interval` seconds of game time: the input's events first, then the physics steps the
    // clock owes with the timers' ticks between them, then the crash, distance, bests, map end, task and
    // pick-up stages, then the timers due at the tick's end and the credits of pick-ups taken earlier.
    // A paused tick runs the timers and credits only; after the end only the credits run.
    void step(const RunInput& input, double interval);
    // A pedal event now, as one in the next step's input.
    void press(RunView::Pedal pedal, bool down);
    void apply(RunEvent event);

    // What the steps told since clearNotices() was last called, in order.
    const std::vector<RunNotice>& notices() const { return m_notices; }
    void clearNotices() { m_notices.clear(); }

    // The read-only view.
    const RunSetup& setup() const { return m_setup; }
    b2World* world() const { return m_pWorld.get(); }
    const CarAssembly& car() const { return m_car; }
    const CarDrive& drive() const { return m_drive; }
    // The drive's timers, for tests that stop or tick one.
    RunTimers& timers() { return m_drive.timers(); }
    const RunTerrain& terrain() const { return m_terrain; }
    RunTerrain& terrain() { return m_terrain; }
    const ContactListener& contacts() const { return m_contacts; }
    int physicsSteps() const { return m_iPhysicsSteps; }
    int distance() const { return m_iDistance; }
    int coins() const { return m_iCoins; }
    int mapBest() const { return m_iMapBest; }
    int carBest() const { return m_iCarBest; }
    // The next task's number (its target is 500 m times it).
    int taskIndex() const { return m_iTaskIndex; }
    // The task index this tick's task check started from (what the HUD's target shows for the tick).
    int taskIndexBeforeCheck() const { return m_iTaskIndexBeforeCheck; }
    float fuel() const { return m_drive.fuel(); }
    float motorSpeed() const { return m_drive.motorSpeed(); }
    bool isOver() const { return m_bRunOver; }
    // The end code (1 to 3); 0 while the run goes on.
    int endCode() const { return m_iRunEndCode; }
    double accumulator() const { return m_accumulator; }
    // The car's box as its picture stands after the last step (layer pixels): what takes pick-ups.
    rr::Rect carBox() const;
    // Where the driver's head is drawn (layer pixels).
    rr::Vec2 headPosition() const;
    // The coins and canisters taken whose credit is still to come.
    size_t pendingCredits() const { return m_credits.size(); }

    // A digest of the world (every body's pose and velocity) and the run's counters right now.
    uint64_t digest() const;

    // One tick of the fuel clock now, as its timer ticks; one step of the gas ramp.
    void tickFuel() { onFuelTick(); }
    void rampGas() { m_drive.speedUp(); }
    // Ends the run now with `code`, as its stages would (a test or a tool).
    void end(int code);
    // The contact record, which a test may add a contact to.
    ContactListener& contactsForTesting() { return m_contacts; }
    // Sets the coins the HUD shows (a layout check that wants the widest number).
    void setCoinsForTesting(int coins) { m_iCoins = coins; }

private:
    explicit Run(const RunSetup& setup);
    bool build(std::string& error);

    // CarDrive's ticks.
    void onFirstPress() override;
    void onFuelTick() override;
    void onEngineSoundTick() override;

    void stepPhysics(double interval);
    void stepWorld();
    // Whether a part of the car but the driver's head touches the ground or a wall now.
    bool carTouchesStatic() const;
    void checkLanding();
    void checkCrash();
    void updateDistance();
    void raiseBests();
    void checkMapEnd();
    void checkTask();
    void pickUpGas();
    void pickUpCoins();
    void advanceCredits(double interval);
    void gameOver(int code);
    void notify(RunNotice::Kind kind, int value = 0);

    // A taken pick-up's credit, due when its time has run (counted as the scene graph counts an action's).
    struct Credit {
        double elapsed = 0;
        double duration = 0;
        int coins = 0;        // 0: a canister's refill
        bool started = false; // first counted in the tick after the one that took it
    };

    RunSetup m_setup;
    Observer* m_pObserver = nullptr;
    ContactListener m_contacts;
    std::unique_ptr<b2World> m_pWorld;
    RunTerrain m_terrain;
    CarAssembly m_car;
    CarDrive m_drive;
    std::vector<RunNotice> m_notices;
    std::vector<Credit> m_credits;
    // The chassis' picture as the scene graph places it after each step.
    rr::NodePlacement m_carPicture;
    rr::Vec2 m_headPicture;
    double m_accumulator = 0;
    // Steps in a row with the car off the ground, and how fast it fell at the last of them (m/s).
    int m_iAirSteps = 0;
    float m_fFallSpeed = 0;
    bool m_bOnRoad = false; // has touched the road since the start
    bool m_bPaused = false;
    bool m_bRunOver = false;
    int m_iRunEndCode = 0;
    int m_iPhysicsSteps = 0;
    int m_iDistance = 0;
    int m_iCoins = 0;
    int m_iMapBest = 0;
    int m_iCarBest = 0;
    int m_iTaskIndex = 1;
    int m_iTaskIndexBeforeCheck = 1;
};
