#pragma once

#include "game/record/RunRecording.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rr {
class HttpClient;
class HttpResponse;
} // namespace rr

// Uploads the player's new bests to the world board. A run goes into "outbox/" in the data directory as
// it is stored; before each frame the oldest waiting run is sent (one at a time, on the HTTP client's
// worker, so no frame waits) when a board address is set. Offline or refused for now (429, 5xx) it waits
// and is tried again after 5 s, doubling to at most 5 minutes; a run the board takes, already has or
// refuses for good (a 4xx) leaves the outbox. Main thread only.
class BoardUploader {
public:
    static constexpr int kMaxWaiting = 50; // the oldest waiting runs are dropped past this
    static constexpr double kFirstRetrySeconds = 5;
    static constexpr double kLastRetrySeconds = 300;

    // --board-url: replaces the "board_url" setting for this process ("" switches uploads off). False,
    // keeping the old one, for a URL that is not http(s) or lacks the final "/".
    static bool setUrlOverride(const std::string& url);
    // An http(s) URL ending with "/", or "" (no uploads).
    static bool isBoardUrl(const std::string& url);
    static std::string boardUrl();
    static std::string outboxDirectory();

    // A run that became the player's best of its map and car, or (`day` given, "YYYY-MM-DD") a run of
    // that day's challenge.
    static void enqueue(const RunRecording& recording, const std::string& day = "");
    // Sends the oldest waiting run when one is due; cheap when nothing is.
    static void pump();
    // The player's key (made on first use; "" when there is none to be had) and name on the board: the
    // setting "board_name", or until one is chosen "Player " and the key's first six hex digits.
    static std::string playerKeyHex();
    static std::string playerName();
    // Hears of a run put in the outbox (`queued`), of its upload put off for a while (`delayed`: offline,
    // or the board busy), and of its upload's end (`sent`: the board's id of the run, or 0 when dropped).
    struct Listener {
        std::function<void(int map, int car)> queued;
        std::function<void(int map, int car)> delayed;
        std::function<void(int64_t id, int map, int car)> sent;
    };
    static void setListener(Listener listener);
    // Forgets the retry state and the identity (tests).
    static void resetForTesting();

private:
    static void onResponse(rr::HttpClient* client, rr::HttpResponse* response);
};
