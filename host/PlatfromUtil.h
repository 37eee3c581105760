#pragma once

#include <string>

// The game's only way to reach the host activity: static host methods called through the engine's
// native bridge. Every request is fire-and-forget; a host that is missing or lacks a method makes the
// request do nothing (and isAppInstalled answer false).
class PlatfromUtil {
public:
    // The host's answer: true when the app with that package name is installed.
    static bool isAppInstalled(std::string packageName);
    // One analytics event (type, id, value); the game always sends type 10.
    static void umengEvent(int type, std::string id, std::string value);
    // Asks the host to open the store page of packageName; code 8 (a promoted app) also sends the event
    // (10, "ad", packageName).
    static void goAppStore(int code, std::string packageName);
    // Sends a host request followed by the event (10, "type", code). Code 13 never reaches the host: it
    // clears the two reward flags in the settings store.
    static void goSpecificPlatfrom(int code);
};
