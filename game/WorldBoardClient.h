#pragma once

#include "screens/WorldBoardView.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rr {
class HttpResponse;
}

// The game's side of the world board for the screens: the player's rank and the world record per map and
// car (GET /boards/MAP/CAR?top=1&key=KEY, kept for a minute), runs followed from their upload until they
// are proven (GET /runs/ID every few seconds, then the rank asked again), the name claimed with the key
// (POST /names) and the ghost choice (GhostSource). Every request goes out on the HTTP client's worker and
// its answer is taken in on the main thread; nothing here waits. Main thread only.
class WorldBoardClient : public WorldBoardView {
public:
    static constexpr double kStandingSeconds = 60; // how long a board's answer is good for
    static constexpr double kPollSeconds = 2;      // between asks after a run being proven

    static WorldBoardClient& instance();

    // Before every frame: follows the runs being proven and takes in the ghosts' proofs.
    static void pump();
    // True while a run is followed until it is proven, or the board answered less than a second ago (the
    // screens take an answer in within half a second), or a ghost is being downloaded or proven.
    static bool busy();
    // Forgets what the board said and the runs followed (tests).
    static void resetForTesting();

    bool isOnline() override;
    Standing standing(int map, int car) override;
    std::string playerName() override;
    bool shouldAskName() override;
    void nameAsked() override;
    void claimName(const std::string& name, NameAnswer answer) override;
    std::vector<Ghost> ghostChoices(int map, int car) override;
    Ghost ghostChoice() override;
    void setGhostChoice(Ghost ghost) override;

private:
    struct Cached {
        Standing standing;
        double fetchedAt = -1;
        bool inFlight = false;
        int64_t recordRun = 0;
    };
    struct Followed {
        int64_t id = 0;
        int map = 0, car = 0;
        double nextAskAt = 0;
        bool inFlight = false;
    };
    using MapCar = std::pair<int, int>;

    void runQueued(int map, int car);
    void runSent(int64_t id, int map, int car);
    void ask(const MapCar& mapCar);
    void answered(const MapCar& mapCar, rr::HttpResponse* response);
    void follow();
    void followed(int64_t id, rr::HttpResponse* response);
    bool pending(const MapCar& mapCar) const;

    std::map<MapCar, Cached> m_cache;
    std::vector<Followed> m_followed;
    // Runs in the outbox on their way to the board; an upload put off (offline) no longer counts, so the
    // card does not say "being checked" of a run that waits for the next session.
    std::map<MapCar, int> m_queued;
    bool m_hooked = false;
    double m_lastAnswerAt = -1e9;
};
