#pragma once

#include <string>

// Every sound of the game goes through here, so the player's sound switch ("sound_switch" true means
// off, read from the store on every call) is honoured. No state of its own.
class AudioUtil {
public:
    // Nothing when sound is off. loop: play on the music channel (replacing it), else as a one-shot
    // effect; both at volume 0.5.
    static void playSound(const std::string& path, bool loop);
    // Stops every effect and the music, whatever the switch says.
    static void stopAllSound();
    // Pause / resume the music channel, only with sound on during a run (DataUtil::bIsInGame).
    static void pauseSound();
    static void resumeSound();
};
