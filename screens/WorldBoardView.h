#pragma once

#include <functional>
#include <string>
#include <vector>

// What the screens see of the world board: the player's rank and the record of a map and car, the
// player's name and the ghost to race. The game fills it in (app/Screens.cpp); every call answers at once
// from what is known and asks the board in the background when that is out of date, so no frame waits.
// This base knows nothing: no board, no rank, the own best as the only ghost.
class WorldBoardView {
public:
    struct Standing {
        bool known = false;     // the board has answered for this map and car
        bool pending = false;   // a run of this map and car is on its way to the board or being proven
        int rank = 0;           // the player's world rank there, 0 for none
        std::string recordName; // the world record's holder, "" while the board has no run there
        int recordDistance = 0;
    };
    enum class Ghost { OwnBest, WorldRecord, Pro };
    // Called on the main thread: "" when the board took the name, else the reason it did not.
    using NameAnswer = std::function<void(const std::string& refusal)>;

    virtual ~WorldBoardView() = default;

    // A board address is set.
    virtual bool isOnline() { return false; }
    virtual Standing standing(int /*map*/, int /*car*/) { return {}; }
    // The name the player chose for the board ("" before one is chosen: the board shows one made from the
    // key), and whether the name dialog is owed (a first upload, no name chosen).
    virtual std::string playerName() { return {}; }
    virtual bool shouldAskName() { return false; }
    virtual void nameAsked() {}
    virtual void claimName(const std::string& /*name*/, NameAnswer answer) { answer("no board"); }
    // The ghosts that can race on this map with this car, and the one chosen (kept in the settings).
    virtual std::vector<Ghost> ghostChoices(int /*map*/, int /*car*/) { return {Ghost::OwnBest}; }
    virtual Ghost ghostChoice() { return Ghost::OwnBest; }
    virtual void setGhostChoice(Ghost) {}
};
