/*
 * Keeps runs as numbered files in an outbox directory and posts them one at a time to the board's
 * address. enqueue writes a file, trims the backlog and calls pump; pump sends the oldest file
 * when no request is under way and the wait is over. onResponse then either puts off the next
 * attempt through retryLater, leaving the file in place, or removes the file and calls pump for
 * the next one. The files are the queue itself, so it outlives the process, while the request
 * under way, the retry times and the listener sit in one static UploadState that these steps
 * share.
 */
#include "game/BoardUploader.h"

#include "game/PlayerIdentity.h"
#include "state/SettingsKeys.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/HttpResponse.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <rapidjson/document.h>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "BoardUploader";

// inFlight, inFlightPath and the two ids describe the one request under way: pump sets them and
// onResponse reads them. An unset urlOverride means that the setting decides, while one holding an
// empty string switches uploads off.
struct UploadState {
    std::optional<std::string> urlOverride;
    PlayerIdentity identity;
    bool identityTried = false;
    bool inFlight = false;
    std::string inFlightPath;
    // Seconds of the last wait after a failure; 0 when no upload has failed since the last one
    // that ended.
    double retryDelay = 0;
    double nextAttemptAt = 0; // game time
    uint64_t nextNumber = 0;
    int inFlightMap = 0, inFlightCar = 0;
    BoardUploader::Listener listener;
};

UploadState& state() {
    static UploadState s;
    return s;
}

double now() {
    return rr::Director::getInstance()->getGameTime();
}

// Waiting runs, oldest first (their names are numbers of the same width).
std::vector<fs::path> waitingRuns() {
    // A directory that is missing or cannot be read sets ec and ends the loop, so the list is then
    // empty or partial, never an exception.
    std::vector<fs::path> runs;
    std::error_code ec;
    for (fs::directory_iterator it(BoardUploader::outboxDirectory(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() == ".rrrun" && it->is_regular_file(ec)) {
            runs.push_back(it->path());
        }
    }
    // Directory order is unspecified; callers rely on front() being the oldest run and back() the
    // newest.
    std::sort(runs.begin(), runs.end());
    return runs;
}

bool haveIdentity() {
    UploadState& s = state();
    // The key is loaded or made once; a failure sticks, so the warning is logged once and not at
    // every pump.
    if (!s.identityTried) {
        s.identityTried = true;
        std::string error;
        if (!s.identity.loadOrCreate(rr::FileUtils::getInstance()->getWritablePath(), error)) {
            rr::Log::warning(kTag, "no player key, so no uploads: %s", error.c_str());
        }
    }
    return s.identity.isLoaded();
}

// Checks the length and the characters, not the calendar, so the text brings no slash into a file
// name and no quote into the JSON.
bool isDay(const std::string& text) {
    return text.size() == 10 && text.find_first_not_of("0123456789-") == std::string::npos;
}

// The day of a waiting daily challenge's run, from its name; empty for a best of a map and car.
std::string dayOf(const fs::path& run) {
    const std::string stem = run.stem().string();
    const std::string day = stem.size() > 11 ? stem.substr(stem.size() - 10) : "";
    // 23 is 12 digits, a hyphen and the 10 characters of a day: "000000000007-2024-05-01" gives
    // "2024-05-01", while the plain "000000000007" gives an empty string.
    return stem.size() == 23 && stem[12] == '-' && isDay(day) ? day : std::string();
}

// The submission with its day: a checked YYYY-MM-DD, so it goes into the JSON as it is.
std::string withDay(const std::string& body, const std::string& day) {
    if (day.empty() || body.empty() || body.back() != '}') {
        return body;
    }
    // Reopens the object by dropping its last brace: {"a":1} becomes {"a":1,"day":"2024-05-01"}.
    // The leading comma needs a body that already has a member.
    return body.substr(0, body.size() - 1) + ",\"day\":\"" + day + "\"}";
}

void retryLater(const char* why) {
    UploadState& s = state();
    if (s.listener.delayed) {
        s.listener.delayed(s.inFlightMap, s.inFlightCar);
    }
    // The clamp turns the first 0 into 5 s; further failures give 10, 20, 40, 80, 160 and then
    // 300, as 320 is over the limit.
    s.retryDelay =
        std::clamp(s.retryDelay * 2, BoardUploader::kFirstRetrySeconds, BoardUploader::kLastRetrySeconds);
    s.nextAttemptAt = now() + s.retryDelay;
    rr::Log::info(kTag, "upload waits %.0f s: %s", s.retryDelay, why);
}

} // namespace

std::string BoardUploader::playerKeyHex() {
    return haveIdentity() ? state().identity.publicKeyHex() : std::string();
}

std::string BoardUploader::playerName() {
    const std::string chosen = rr::SettingsStore::getInstance()->getStringForKey(kKeyBoardName);
    // With neither a chosen name nor a key the result is the empty string.
    return chosen.empty() && haveIdentity() ? "Player " + state().identity.publicKeyHex().substr(0, 6)
                                            : chosen;
}

void BoardUploader::setListener(Listener listener) {
    state().listener = std::move(listener);
}

bool BoardUploader::isBoardUrl(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    // The empty test comes first because back() on an empty string is undefined.
    return url.empty() || (web && url.back() == '/');
}

bool BoardUploader::setUrlOverride(const std::string& url) {
    if (!isBoardUrl(url)) {
        rr::Log::error(kTag, "board URL must be http(s) and end with \"/\": %s", url.c_str());
        return false;
    }
    state().urlOverride = url;
    return true;
}

std::string BoardUploader::boardUrl() {
    if (state().urlOverride) {
        return *state().urlOverride;
    }
    // A malformed setting counts as no address, which enqueue and pump take as uploads being off.
    const std::string url = rr::SettingsStore::getInstance()->getStringForKey(kKeyBoardUrl);
    return isBoardUrl(url) ? url : std::string();
}

std::string BoardUploader::outboxDirectory() {
    return rr::FileUtils::getInstance()->getWritablePath() + "outbox/";
}

void BoardUploader::enqueue(const RunRecording& recording, const std::string& day) {
    if (boardUrl().empty()) {
        return;
    }
    const std::string dir = outboxDirectory();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<fs::path> waiting = waitingRuns();
    UploadState& s = state();
    if (!waiting.empty()) {
        // strtoull stops at the hyphen, so a name with a day yields its number too. Taking the
        // larger value continues after the files of an earlier session and never reuses a number
        // within this one, even once the outbox is empty.
        const uint64_t last = std::strtoull(waiting.back().stem().c_str(), nullptr, 10);
        s.nextNumber = std::max<uint64_t>(s.nextNumber, last + 1);
    }
    // A day's run carries its day in its name: NUMBER-YYYY-MM-DD.rrrun.
    char name[48];
    // The zero padding makes the order of names the order of numbers, on which waitingRuns
    // depends. Even a 20-digit number with a day and the extension takes 37 characters.
    std::snprintf(name, sizeof name, "%012llu%s%s.rrrun", static_cast<unsigned long long>(s.nextNumber++),
                  day.empty() ? "" : "-", isDay(day) ? day.c_str() : "");
    std::string error;
    if (!recording.writeFile(dir + name, error)) {
        rr::Log::error(kTag, "cannot keep the run for the board: %s", error.c_str());
        return;
    }
    waiting.push_back(dir + name);
    // With 51 files only index 0 passes the test, so the oldest goes. Adding to i, and not
    // subtracting from size(), avoids unsigned wrap-around for short lists. The file being sent is
    // spared, as onResponse still decides about it.
    for (size_t i = 0; i + kMaxWaiting < waiting.size(); ++i) {
        if (waiting[i] != s.inFlightPath) {
            fs::remove(waiting[i], ec);
        }
    }
    if (s.listener.queued) {
        s.listener.queued(recording.mapId, recording.carId);
    }
    // A new best goes out now, whatever an earlier failure said.
    s.nextAttemptAt = 0;
    // Does nothing while another request is under way; the new file is then picked up after
    // onResponse. retryDelay is kept, so another failure goes on doubling from there.
    pump();
}

void BoardUploader::pump() {
    UploadState& s = state();
    // This test comes before any access to settings or files, which keeps a call in most frames
    // down to two comparisons.
    if (s.inFlight || now() < s.nextAttemptAt) {
        return;
    }
    const std::string url = boardUrl();
    if (url.empty()) {
        return;
    }
    // Looked at again in a while even when nothing waits, so a run queued by the last session goes out.
    s.nextAttemptAt = now() + kFirstRetrySeconds;
    const std::vector<fs::path> waiting = waitingRuns();
    if (waiting.empty() || !haveIdentity()) {
        return;
    }
    std::ifstream in(waiting.front(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || bytes.str().size() > RecordingLimits::kMaxFileBytes) {
        rr::Log::warning(kTag, "%s cannot be read; it is dropped", waiting.front().c_str());
        std::error_code ec;
        fs::remove(waiting.front(), ec);
        return;
    }
    RunRecording recording;
    std::string ignored;
    // The reference keeps the temporary string from str() alive, so the pointer given to decode
    // stays valid.
    const std::string& text = bytes.str();
    RunRecording::decode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), recording,
                         ignored);
    // The decoded copy only supplies the ids for the listener; the request carries the bytes as
    // they were read.
    s.inFlightMap = recording.mapId;
    s.inFlightCar = recording.carId;
    rr::RefPtr<rr::HttpRequest> request = rr::makeRef<rr::HttpRequest>();
    request->setUrl(url + "runs");
    request->setTag("board-upload");
    request->setPostBody(
        withDay(s.identity.submissionBody(playerName(), bytes.str()), dayOf(waiting.front())),
        "application/json");
    request->setResponseCallback(&BoardUploader::onResponse);
    // Marked before sending, since onResponse clears the mark and needs the path to remove the
    // right file.
    s.inFlight = true;
    s.inFlightPath = waiting.front().string();
    rr::HttpClient::getInstance()->send(request);
}

void BoardUploader::onResponse(rr::HttpClient*, rr::HttpResponse* response) {
    UploadState& s = state();
    s.inFlight = false;
    const long code = response->getResponseCode();
    const std::vector<char>& body = *response->getResponseData();
    // At most 300 bytes go into the log and the search for "id"; the JSON below is parsed from the
    // whole body.
    const std::string answer(body.begin(),
                             body.begin() + static_cast<long>(std::min<size_t>(body.size(), 300)));
    // Code 0 means that no HTTP answer came, so the reason is in the error buffer and not in the
    // body.
    if (code == 0 || code == 429 || code >= 500) {
        retryLater(code == 0 ? response->getErrorBuffer() : answer.c_str());
        return;
    }
    // A 409 has two meanings, told apart by the body: with an "id" the board already holds this
    // run, which counts as delivered.
    const bool duplicate = code == 409 && answer.find("\"id\"") != std::string::npos;
    if (code == 409 && !duplicate) {
        // The name is another player's: the run waits until the player picks another name.
        retryLater(answer.c_str());
        return;
    }
    int64_t id = 0;
    if (code == 202 || duplicate) {
        rr::Log::info(kTag, "run sent to the board: %s", answer.c_str());
        rapidjson::Document json;
        json.Parse(body.data(), body.size());
        // Stays 0 when the body is not an object or its id is not a 64-bit integer, so the
        // listener may get 0 for an accepted run as well.
        id = json.IsObject() && json.HasMember("id") && json["id"].IsInt64() ? json["id"].GetInt64() : 0;
    } else {
        rr::Log::warning(kTag, "the board refused the run (HTTP %ld): %s", code, answer.c_str());
    }
    if (s.listener.sent) {
        s.listener.sent(id, s.inFlightMap, s.inFlightCar);
    }
    std::error_code ec;
    // The file must be gone before pump runs, or pump would find it as the oldest and send it
    // again.
    fs::remove(s.inFlightPath, ec);
    s.inFlightPath.clear();
    // An ended upload, even a refused one, shows that the board answers, so the waits start over
    // and the backlog goes out without pauses.
    s.retryDelay = 0;
    s.nextAttemptAt = 0;
    pump();
}

void BoardUploader::resetForTesting() {
    // The listener is moved out first because the assignment replaces the whole state, including
    // the URL override; it is the one thing that survives.
    Listener listener = std::move(state().listener);
    state() = UploadState();
    state().listener = std::move(listener);
}
