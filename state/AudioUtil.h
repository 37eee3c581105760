#pragma once

#include <string>

// Every sound of the game goes through here, so the player's sound switch ("sound_switch" true means
// off, read from the store on every call) is honoured. No state of its own.
class AudioUtil {
public:
    // Nothing when sound is off. loop: play on the music channel (replacing it), else as a one-shot
    // effect; both at volume 0.5 times the player's effects volume.
    static void playSound(const std::string& path, bool loop);
    // Makes an effect ready to play at once (nothing when sound is off).
    static void preloadSound(const std::string& path);
    // Stops every effect, the loop and the music, whatever the switch says.
    static void stopAllSound();
    // Pause / resume the music channel and the loop, only with sound on during a run (DataUtil::bIsInGame).
    static void pauseSound();
    static void resumeSound();
    // The looping voice whose pitch and volume follow the game (the car's engine): nothing when sound is
    // off; a path that already plays goes on, so there is only ever one copy.
    static void playLoop(const std::string& path);
    // Pitch 1 as recorded; volume 0 to 1 as given (not the effects' 0.5) times the player's engine volume.
    // Once a frame, allocation-free.
    static void setLoopSound(float pitch, float volume);
    static void stopLoop();
};
