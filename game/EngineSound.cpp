/*
 * Drives one looping sound from the car's state. start sets the loop going, update glides pitch
 * and volume towards their targets while running, and keepAlive asks for the loop again until stop
 * clears the flag.
 */
#include "game/EngineSound.h"

#include "game/Fanfares.h"
#include "state/AudioUtil.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a glide of time constant `glide` comes in `dt`.
float glideShare(float dt, float glide) {
    // Exponential easing keeps the glide independent of the frame rate: dt equal to glide covers
    // 63% in one step or in several.
    return dt <= 0 ? 0.0f : 1.0f - std::exp(-dt / glide);
}

} // namespace

const std::string& EngineSound::path() {
    static const std::string kPath = "sound/engine.mp3";
    return kPath;
}

void EngineSound::start() {
    m_bRunning = true;
    AudioUtil::setLoopSound(m_fPitch, m_fVolume);
    AudioUtil::playLoop(path());
    Fanfares::preload();
}

void EngineSound::keepAlive() {
    if (m_bRunning) {
        AudioUtil::playLoop(path());
    }
}

void EngineSound::stop() {
    m_bRunning = false;
    AudioUtil::stopLoop();
}

void EngineSound::update(const Drive& drive, float dt) {
    if (!m_bRunning) {
        return;
    }
    m_fPitch += (pitchFor(drive.motorSpeed, drive.fullSpeed) - m_fPitch) * glideShare(dt, kPitchGlide);
    m_fVolume += (volumeFor(drive.throttle) - m_fVolume) * glideShare(dt, kVolumeGlide);
    AudioUtil::setLoopSound(m_fPitch, m_fVolume);
}

float EngineSound::pitchFor(float motorSpeed, float fullSpeed) {
    const float share = fullSpeed > 0 ? std::clamp(std::fabs(motorSpeed) / fullSpeed, 0.0f, 1.0f) : 0.0f;
    // Half speed gives 2^0.75 = 1.68, full speed 2^1.5 = 2.83.
    return std::exp2(kOctaves * share);
}

float EngineSound::volumeFor(bool throttle) {
    return throttle ? kVolumeOnThrottle : kVolumeIdle;
}
