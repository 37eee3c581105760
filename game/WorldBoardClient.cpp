/*
 * Keeps what the world board says about each map and car, follows uploaded runs until the board
 * has judged them, and claims the player's name. Standings are answered from a cache at once and
 * refreshed in the background, so a caller sees the old value until the answer arrives. The
 * uploader's callbacks count queued runs and hand over sent ones; pump() then has to be called
 * regularly, as it alone polls for their verdicts. A verdict triggers a new request for the
 * standing, which in turn gives the ghost source the record's run.
 */
#include "game/WorldBoardClient.h"

#include "board/PlayerName.h"
#include "game/BoardUploader.h"
#include "game/GhostSource.h"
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
#include <ctime>
#include <rapidjson/document.h>

namespace {

constexpr const char* kTag = "WorldBoard";

// The clock for cache ages and polling. It is the director's game time, not the wall clock, so its
// values mean nothing outside this process.
double now() {
    return rr::Director::getInstance()->getGameTime();
}

// A body that is empty or not JSON gives a null document, which the two readers below turn into ""
// and 0. The document holds its own copy of the strings and may outlive the response.
rapidjson::Document parsed(rr::HttpResponse* response) {
    rapidjson::Document json;
    const std::vector<char>& body = *response->getResponseData();
    json.Parse(body.data(), body.size());
    return json;
}

// IsObject has to come first, as HasMember may only be asked of an object. A missing member or one
// of another type reads as empty.
std::string stringOf(const rapidjson::Value& json, const char* name) {
    return json.IsObject() && json.HasMember(name) && json[name].IsString() ? json[name].GetString() : "";
}

// Takes whole JSON numbers only: 12 reads as 12, but "12" and 12.5 read as 0.
int64_t intOf(const rapidjson::Value& json, const char* name) {
    return json.IsObject() && json.HasMember(name) && json[name].IsInt64() ? json[name].GetInt64() : 0;
}

// The path is joined on without a separator, so the base URL must end with a slash.
void get(const std::string& path, std::function<void(rr::HttpResponse*)> done) {
    rr::RefPtr<rr::HttpRequest> request = rr::makeRef<rr::HttpRequest>();
    request->setUrl(BoardUploader::boardUrl() + path);
    request->setTag("board-read");
    request->setResponseCallback([done](rr::HttpClient*, rr::HttpResponse* response) { done(response); });
    rr::HttpClient::getInstance()->send(request);
}

} // namespace

WorldBoardClient& WorldBoardClient::instance() {
    static WorldBoardClient client;
    // The flag is set before the listener is registered, so a callback that comes back through
    // instance() cannot register a second one.
    if (!client.m_hooked) {
        client.m_hooked = true;
        BoardUploader::setListener({[](int map, int car) { instance().runQueued(map, car); },
                                    [](int map, int car) {
                                        // The count goes to zero but the entry stays, and
                                        // shouldAskName() looks at entries, not counts.
                                        instance().m_queued[{map, car}] = 0;
                                    },
                                    [](int64_t id, int map, int car) { instance().runSent(id, map, car); }});
    }
    return client;
}

void WorldBoardClient::pump() {
    GhostSource::pump();
    instance().follow();
}

// Stays true for a second after the latest standing answer, and while any run still awaits its
// verdict.
bool WorldBoardClient::busy() {
    const WorldBoardClient& client = instance();
    return !client.m_followed.empty() || now() - client.m_lastAnswerAt < 1.0 || GhostSource::busy();
}

void WorldBoardClient::resetForTesting() {
    WorldBoardClient& client = instance();
    client.m_cache.clear();
    client.m_followed.clear();
    client.m_queued.clear();
}

bool WorldBoardClient::isOnline() {
    return !BoardUploader::boardUrl().empty();
}

WorldBoardView::Standing WorldBoardClient::standing(int map, int car) {
    const MapCar mapCar{map, car};
    Cached& cached = m_cache[mapCar];
    // Screens may ask on every frame; inFlight keeps that to one request at a time. A negative
    // fetchedAt counts as never answered.
    if (isOnline() && !cached.inFlight &&
        (cached.fetchedAt < 0 || now() - cached.fetchedAt > kStandingSeconds)) {
        ask(mapCar);
    }
    // Pending is worked out on a copy at each call, since it changes with the queue and not with
    // the board's answers.
    Standing standing = cached.standing;
    standing.pending = pending(mapCar);
    return standing;
}

bool WorldBoardClient::pending(const MapCar& mapCar) const {
    const auto queued = m_queued.find(mapCar);
    return (queued != m_queued.end() && queued->second > 0) ||
           std::any_of(m_followed.begin(), m_followed.end(),
                       [&](const Followed& f) { return f.map == mapCar.first && f.car == mapCar.second; });
}

// Does not look at the age of the cache or at inFlight: standing() checks both first, while
// followed() wants the new rank at once. Map 3 with car 1 asks for "boards/3/1?top=1", with the
// key added only when there is one.
void WorldBoardClient::ask(const MapCar& mapCar) {
    m_cache[mapCar].inFlight = true;
    const std::string key = BoardUploader::playerKeyHex();
    const std::string path = "boards/" + std::to_string(mapCar.first) + "/" + std::to_string(mapCar.second) +
                             "?top=1" + (key.empty() ? "" : "&key=" + key);
    get(path, [this, mapCar](rr::HttpResponse* response) { answered(mapCar, response); });
}

void WorldBoardClient::answered(const MapCar& mapCar, rr::HttpResponse* response) {
    Cached& cached = m_cache[mapCar];
    cached.inFlight = false;
    // Set before the answer is checked, so a failure also waits out kStandingSeconds instead of
    // being retried on the next call.
    cached.fetchedAt = now();
    m_lastAnswerAt = now();
    const rapidjson::Document json = parsed(response);
    if (response->getResponseCode() != 200 || !json.IsObject() || !json.HasMember("top") ||
        !json["top"].IsArray()) {
        // Asked again after the usual while; what was known stays shown.
        rr::Log::info(kTag, "the board did not answer for map %d with car %d (HTTP %ld)", mapCar.first,
                      mapCar.second, response->getResponseCode());
        return;
    }
    Standing& standing = cached.standing;
    standing.known = true;
    const rapidjson::Value& top = json["top"];
    standing.recordName = top.Empty() ? "" : stringOf(top[0], "name");
    // The board's text is drawn on the map page: only a name the board itself would take.
    if (!standing.recordName.empty() && !PlayerName::isValid(standing.recordName)) {
        rr::Log::warning(kTag, "the board's record holder of map %d with car %d has no valid name; not shown",
                         mapCar.first, mapCar.second);
        standing.recordName.clear();
    }
    // An empty list is a valid answer: nobody holds a record, so distance and run become 0.
    // Likewise a rank of 0 means the board sent no player entry.
    standing.recordDistance = top.Empty() ? 0 : static_cast<int>(intOf(top[0], "distance"));
    cached.recordRun = top.Empty() ? 0 : intOf(top[0], "run");
    standing.rank = json.HasMember("player") && json["player"].IsObject()
                        ? static_cast<int>(intOf(json["player"], "rank"))
                        : 0;
    GhostSource::prepare(mapCar.first, mapCar.second, cached.recordRun, BoardUploader::boardUrl());
}

void WorldBoardClient::runQueued(int map, int car) {
    ++m_queued[{map, car}];
}

void WorldBoardClient::runSent(int64_t id, int map, int car) {
    int& queued = m_queued[{map, car}];
    // Held at zero because a sent run may not be in the count, for instance after a reset or after
    // the listener's second callback cleared it.
    queued = std::max(0, queued - 1);
    // Only a positive id can be asked about; any other outcome just leaves the queue.
    if (id > 0) {
        m_followed.push_back({id, map, car, now() + kPollSeconds, false});
    }
}

void WorldBoardClient::follow() {
    for (Followed& f : m_followed) {
        if (f.inFlight || now() < f.nextAskAt) {
            continue;
        }
        f.inFlight = true;
        // The answer comes back by id, not by reference, because runs are added to and erased from
        // the list while requests are under way.
        const int64_t id = f.id;
        get("runs/" + std::to_string(id), [this, id](rr::HttpResponse* response) { followed(id, response); });
    }
}

void WorldBoardClient::followed(int64_t id, rr::HttpResponse* response) {
    auto it =
        std::find_if(m_followed.begin(), m_followed.end(), [id](const Followed& f) { return f.id == id; });
    // The list may have been reset since the request was sent; a late answer is then dropped.
    if (it == m_followed.end()) {
        return;
    }
    const std::string state = stringOf(parsed(response), "state");
    if (response->getResponseCode() == 200 && (state == "proven" || state == "refused")) {
        rr::Log::info(kTag, "run %lld on the board: %s", static_cast<long long>(id), state.c_str());
        // Copied out first, as the erase below invalidates the iterator.
        const MapCar mapCar{it->map, it->car};
        m_followed.erase(it);
        ask(mapCar); // the rank it made
        return;
    }
    // Any other state, an error or no connection leaves the run followed, to be asked about again
    // after kPollSeconds.
    it->inFlight = false;
    it->nextAskAt = now() + kPollSeconds;
}

std::string WorldBoardClient::playerName() {
    return rr::SettingsStore::getInstance()->getStringForKey(kKeyBoardName);
}

// Holds off until this process has queued a run. An entry remains after its run is sent, so the
// question can still come up then.
bool WorldBoardClient::shouldAskName() {
    rr::SettingsStore* store = rr::SettingsStore::getInstance();
    return isOnline() && !m_queued.empty() && store->getStringForKey(kKeyBoardName).empty() &&
           !store->getBoolForKey(kKeyBoardNameAsked, false) && !BoardUploader::playerKeyHex().empty();
}

// Ends the asking for good, whether or not the player gave a name.
void WorldBoardClient::nameAsked() {
    rr::SettingsStore::getInstance()->setBoolForKey(kKeyBoardNameAsked, true);
}

// `answer` gets an empty string on success and otherwise the reason. A name or setup refused
// locally is answered before this returns, the board's verdict later.
void WorldBoardClient::claimName(const std::string& name, NameAnswer answer) {
    if (const PlayerName::Problem problem = PlayerName::check(name); problem != PlayerName::Problem::None) {
        answer(PlayerName::describe(problem));
        return;
    }
    PlayerIdentity identity;
    std::string error;
    // The order matters: without a board the key file is neither read nor made.
    if (!isOnline() || !identity.loadOrCreate(rr::FileUtils::getInstance()->getWritablePath(), error)) {
        answer("no board to claim the name on");
        return;
    }
    rr::RefPtr<rr::HttpRequest> request = rr::makeRef<rr::HttpRequest>();
    request->setUrl(BoardUploader::boardUrl() + "names");
    request->setTag("board-name");
    // Wall-clock time, unlike now(), since the board needs a time that means the same outside this
    // process.
    request->setPostBody(identity.nameClaimBody(name, static_cast<int64_t>(std::time(nullptr))),
                         "application/json");
    request->setResponseCallback([this, name, answer](rr::HttpClient*, rr::HttpResponse* response) {
        const long code = response->getResponseCode();
        if (code == 200) {
            // Stored only once the board has accepted it, so a refused name does not replace the
            // current one.
            rr::SettingsStore::getInstance()->setStringForKey(kKeyBoardName, name);
            rr::Log::info(kTag, "the board's name is now \"%s\"", name.c_str());
            m_cache.clear(); // the record may be the player's own, under the old name
            answer("");
            return;
        }
        // Code 0 means no HTTP answer came, so there is no body to take a reason from.
        const std::string reason = code == 0 ? "offline" : stringOf(parsed(response), "error");
        rr::Log::info(kTag, "the name \"%s\" was not taken: %s", name.c_str(), reason.c_str());
        answer(reason.empty() ? "the board did not take the name" : reason);
    });
    rr::HttpClient::getInstance()->send(request);
}

std::vector<WorldBoardView::Ghost> WorldBoardClient::ghostChoices(int map, int car) {
    // Asking the standing downloads the record's run once the board has named it; a pro run needs no board.
    standing(map, car);
    GhostSource::prepare(map, car, m_cache[{map, car}].recordRun, BoardUploader::boardUrl());
    return GhostSource::choices(map, car);
}

WorldBoardView::Ghost WorldBoardClient::ghostChoice() {
    return GhostSource::choice();
}

void WorldBoardClient::setGhostChoice(Ghost ghost) {
    GhostSource::setChoice(ghost);
}
