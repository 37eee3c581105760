#pragma once

#include <cstdint>

class RunRecorder;

// A played run as the replay drives it: its recorder and the pedals, so that the replay does not include
// the screen that plays it. The driving screen is one. The pedal and part-level
// types are the run's vocabulary.
class RunView {
public:
    enum class Pedal : uint8_t { Gas, Brake };
    struct PartLevels {
        int engine = 1;
        int tires = 1;
        int tank = 1;
        int suspension = 1;
    };

    // Null when the run is not recorded.
    virtual RunRecorder* runRecorder() const = 0;
    // As a touch on the pedal's button does.
    virtual void pressPedal(Pedal pedal, bool down) = 0;

protected:
    ~RunView() = default;
};
