#pragma once

// The game's rumbles, each only while the player's haptics setting ("haptics", default on, read from
// the store on every call) allows. No state of its own.
class HapticsUtil {
public:
    // A short, strong rumble as the driver's head hits the ground.
    static void rumbleForCrash();
    // A softer, shorter one as the car lands hard after a jump.
    static void rumbleForHardLanding();
};
