#pragma once

#include <cstdint>

class b2Body;
class b2World;
class RunRecorder;

// A run as the recorder and the replay see it: what they read of the simulation and the pedals the replay
// presses, so that neither includes the scene that plays the run. The driving scene is one.
class RunView {
public:
    enum class Pedal : uint8_t { Gas, Brake };
    struct PartLevels {
        int engine = 1;
        int tires = 1;
        int tank = 1;
        int suspension = 1;
    };

    // Null before the world is built.
    virtual b2World* world() const = 0;
    // The drawn parts; each null when missing.
    virtual b2Body* carBody() const = 0;
    virtual b2Body* rearWheel() const = 0;
    virtual b2Body* frontWheel() const = 0;
    virtual b2Body* driverHead() const = 0;
    virtual PartLevels partLevels() const = 0;
    // The state the run's pick-up stream started from.
    virtual uint64_t pickUpSeed() const = 0;
    // Physics steps taken since the run was set up.
    virtual int physicsSteps() const = 0;
    virtual float fuel() const = 0;
    // How the run ended (1 to 3); 0 while it goes on.
    virtual int runEndCode() const = 0;
    // Null when the run is not recorded.
    virtual RunRecorder* runRecorder() const = 0;
    // As a touch on the pedal's button does.
    virtual void pressPedal(Pedal pedal, bool down) = 0;

protected:
    ~RunView() = default;
};
