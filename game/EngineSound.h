#pragma once

#include <string>

// The car's engine as the player hears it: one looping sound whose pitch follows the wheel motor's speed
// (idle to full, an octave and a half) and whose loudness follows the pedal, quieter with it up. The
// driving screen calls it at the run's moments (the first press starts it, the engine tick keeps it
// going, the end stops it; pause and resume go through AudioUtil's stop and PauseScene) and once a
// frame with what the car does. Nothing is read back from the sound, so it cannot change the run.
class EngineSound {
public:
    // Kept as one string: the tick would otherwise build (and allocate) the path every time.
    static const std::string& path();
    static constexpr float kOctaves = 1.5f;
    static constexpr float kVolumeOnThrottle = 0.42f;
    static constexpr float kVolumeIdle = 0.2f;
    // Seconds the pitch and volume take to come most of the way (1 - 1/e) to where the car asks.
    static constexpr float kPitchGlide = 0.12f;
    static constexpr float kVolumeGlide = 0.08f;

    // One frame's input.
    struct Drive {
        float motorSpeed = 0;  // the wheel motor's commanded speed, rad/s, either sign
        float fullSpeed = 1;   // the speed at which the engine sings its highest
        bool throttle = false; // a pedal held
    };

    // The run's first press; the run's fanfares are made ready here too, the one moment a run's sounds begin.
    void start();
    // The engine tick: a loop lost on the way (the sound switched off and on) comes back.
    void keepAlive();
    // The run's end.
    void stop();
    void update(const Drive& drive, float dt);

    static float pitchFor(float motorSpeed, float fullSpeed);
    static float volumeFor(bool throttle);
    float pitch() const { return m_fPitch; }
    float volume() const { return m_fVolume; }
    bool isRunning() const { return m_bRunning; }

private:
    float m_fPitch = 1;
    float m_fVolume = kVolumeIdle;
    bool m_bRunning = false;
};
