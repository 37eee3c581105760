/*
 * Answers the board's HTTP requests in JSON: it takes in runs and name claims, and reads runs,
 * boards and counts back from the store. The constructor ties each route to a method; bind() must
 * come before serve(), which blocks until stop() is called from another thread. A submitted run
 * passes the address limit, the checks of its form, the signature and the key limit in that order,
 * then the store queues it and the pool is notified. The client gets an id at once and asks for
 * the outcome with GET /runs/ID. The handlers' refusals all go through fail(), so they share one
 * JSON shape.
 */
#include "board/BoardServer.h"

#include "board/PlayerName.h"
#include "board/RunSignature.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>
#include <thread>

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// A base64 recording of the largest size, the key, the name and the signature, with room for the JSON.
size_t bodyLimit(size_t maxRecordingBytes) {
    // Base64 makes 4 characters of every 3 bytes. For 1048576 bytes this gives 349525 * 4 + 4096 =
    // 1402196; the division drops a last partial group of 4 characters, which the 4096 covers.
    return maxRecordingBytes / 3 * 4 + 4096;
}

// The distance allowed in either direction: with the board's clock at 10:00:00, claims timed from
// 09:50:00 to 10:10:00 pass.
constexpr int64_t kClaimSeconds = 600;

// Eight bytes that a recording must start with. The array holds a ninth, the terminating zero, so
// the comparison in submit() takes sizeof minus one.
const char kRecordingMagic[] = "RRRUN\r\n\x1a";

// The limiters get a monotonic time, so setting the machine's clock neither refills nor blocks
// them. Its zero point is arbitrary: only differences between two readings mean anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The length is passed along, so a value with a zero byte inside is written whole, and the writer
// escapes what JSON requires.
void string(JsonWriter& out, const char* key, const std::string& value) {
    out.Key(key);
    out.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

void integer(JsonWriter& out, const char* key, int64_t value) {
    out.Key(key);
    out.Int64(value);
}

void reply(httplib::Response& response, int status, const rapidjson::StringBuffer& body) {
    response.status = status;
    response.set_content(body.GetString(), body.GetSize(), "application/json");
}

// The id is written only when positive, so the default of 0 leaves it out. submit() passes one for
// a duplicate, which lets the client find the run it sent earlier.
void fail(httplib::Response& response, int status, const std::string& reason, int64_t id = 0) {
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    string(out, "error", reason);
    if (id > 0) {
        integer(out, "id", id);
    }
    out.EndObject();
    reply(response, status, buffer);
}

// The document must already be known to be an object. A missing member and one that is not a
// string both come back as "", so callers need only one test for either.
std::string member(const rapidjson::Document& doc, const char* name) {
    return doc.HasMember(name) && doc[name].IsString()
               ? std::string(doc[name].GetString(), doc[name].GetStringLength())
               : std::string();
}

// Succeeds with no bytes for an empty text, so the caller has to test for that. The result can
// also be somewhat longer than maxBytes, because the limit on the text includes the 4096 spare
// characters; submit() checks the decoded size itself.
bool decodeBase64(const std::string& text, std::string& bytes, size_t maxBytes) {
    if (text.size() > bodyLimit(maxBytes)) {
        return false;
    }
    // Room for the largest possible result: 8 characters give 8 / 4 * 3 + 3 = 9 bytes, of which at
    // most 6 are used. The true length is set after decoding.
    bytes.resize(text.size() / 4 * 3 + 3);
    size_t length = 0;
    // With no end pointer given, sodium fails unless the whole text was consumed, so trailing
    // characters outside the alphabet are refused and not silently dropped.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    bytes.resize(length);
    return true;
}

std::string encodeBase64(const std::string& bytes) {
    // The length from sodium counts the terminating zero: 5 bytes need 8 characters and so 9
    // places, and the pop_back() below leaves the 8.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // its terminating zero
    return text;
}

void writeEntry(JsonWriter& out, const BoardStore::Entry& entry) {
    out.StartObject();
    integer(out, "rank", entry.rank);
    string(out, "name", entry.name);
    string(out, "key", entry.key);
    integer(out, "distance", entry.distance);
    integer(out, "coins", entry.coins);
    integer(out, "run", entry.runId);
    out.EndObject();
}

// Uppercase digits are refused so that a key has just one spelling. The limiters and the store are
// given this text, and a second spelling would look to them like another player.
bool isHexKey(const std::string& key) {
    return key.size() == 64 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A UTC day as "YYYY-MM-DD", `daysBack` before today.
std::string utcDay(int daysBack) {
    // time_t counts no leap seconds, so a UTC day is always 86400 of them and plain subtraction
    // lands on the right date.
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 86400;
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

// A day's board takes runs on that day and the next (UTC), so a run finished near midnight or sent a
// little later still counts; older or later days are closed.
bool isOpenDay(const std::string& day) {
    // Comparing text is enough, as both sides are in the same fixed form. While the UTC date is 1
    // March 2023, "2023-03-01" and "2023-02-28" are open and nothing else is.
    return day == utcDay(0) || day == utcDay(1);
}

// Checks the shape, not the calendar: "2023-13-45" passes here. The length is tested first, so the
// indexing below stays inside the text. For a submission isOpenDay() then leaves only real dates.
bool isDayText(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') {
        return false;
    }
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (day[i] < '0' || day[i] > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

// The route handlers capture this, so the object must stay at its address for as long as the
// server can run.
BoardServer::BoardServer(BoardStore& store, ProverPool& pool, Options options)
    : m_store(store), m_pool(pool), m_options(options),
      m_keyLimiter(options.submissionsPerMinutePerKey, options.submissionsPerMinutePerKey),
      m_addressLimiter(options.submissionsPerMinutePerAddress, options.submissionsPerMinutePerAddress),
      m_readAddressLimiter(options.readsPerMinutePerAddress, options.readsPerMinutePerAddress),
      m_readKeyLimiter(options.readsPerMinutePerKey, options.readsPerMinutePerKey),
      m_server(std::make_unique<httplib::Server>()) {
    // The HTTP library turns away a larger body itself, before a handler sees it.
    m_server->set_payload_max_length(bodyLimit(m_options.maxRecordingBytes));
    m_server->set_read_timeout(10, 0);
    // Small answers on kept-alive connections would otherwise wait for the client's delayed ACK (40 ms).
    m_server->set_tcp_nodelay(true);
    m_server->set_write_timeout(10, 0);
    m_server->Post("/runs", [this](const httplib::Request& q, httplib::Response& r) { submit(q, r); });
    m_server->Post("/names", [this](const httplib::Request& q, httplib::Response& r) { claimName(q, r); });
    // At most 18 digits, so the number always fits in 64 bits and std::stoll in showRun() cannot
    // throw. A longer id matches no route and gets a 404.
    m_server->Get(R"(/runs/(\d{1,18}))",
                  [this](const httplib::Request& q, httplib::Response& r) { showRun(q, r); });
    // Three digits at most keep std::stoi in showBoard() within range in the same way.
    m_server->Get(R"(/boards/(\d{1,3})/(\d{1,3}))",
                  [this](const httplib::Request& q, httplib::Response& r) { showBoard(q, r); });
    m_server->Get("/health", [this](const httplib::Request&, httplib::Response& r) { showHealth(r); });
    if (!m_options.allowedOrigin.empty()) {
        // The page's JSON POST is preceded by a preflight; every answer, errors too, names the origin.
        m_server->Options(R"(/.*)", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
        m_server->set_post_routing_handler(
            [this](const httplib::Request& q, httplib::Response& r) { allowOrigin(q, r); });
    }
}

void BoardServer::allowOrigin(const httplib::Request& request, httplib::Response& response) const {
    // Set before the origin is compared, so that answers to other origins carry it too. Without it
    // a shared cache could hand the allowed page an answer stored without the CORS headers.
    response.set_header("Vary", "Origin");
    if (request.get_header_value("Origin") != m_options.allowedOrigin) {
        return;
    }
    response.set_header("Access-Control-Allow-Origin", m_options.allowedOrigin);
    if (request.method == "OPTIONS") {
        response.set_header("Access-Control-Allow-Methods", "GET, POST");
        response.set_header("Access-Control-Allow-Headers", "Content-Type");
        response.set_header("Access-Control-Max-Age", "600");
    } else {
        // A browser hides this header from a cross-origin script unless it is named here, and
        // limited() puts the waiting time in it.
        response.set_header("Access-Control-Expose-Headers", "Retry-After");
    }
}

// Defined here and not in the header, where httplib::Server is only declared: the unique_ptr needs
// the complete type to delete it.
BoardServer::~BoardServer() = default;

int BoardServer::bind(const std::string& host, int port) {
    // The library picks the port and returns it, or a negative number on failure, which matches
    // what bind() promises.
    if (port == 0) {
        return m_server->bind_to_any_port(host.c_str());
    }
    return m_server->bind_to_port(host.c_str(), port) ? port : -1;
}

void BoardServer::serve() {
    m_server->listen_after_bind();
    // Set however the listening ended, also when it failed at once, because is_running() is false
    // by then and stop() would otherwise wait forever.
    m_served = true;
}

void BoardServer::stop() {
    // The server ignores a stop before it runs, and only a running server closes its socket: wait until
    // it runs (or has ended on its own).
    while (!m_server->is_running() && !m_served) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_server->stop();
}

// Returns true when the caller is over its limit; the 429 answer is then already written and the
// handler must return without touching the response. The waiting time is given twice, in the
// header for programs and in the text for people.
bool BoardServer::limited(RateLimiter& limiter, const std::string& who, const char* what,
                          httplib::Response& response) {
    int retryAfter = 0;
    if (limiter.allow(who, steadySeconds(), retryAfter)) {
        return false;
    }
    response.set_header("Retry-After", std::to_string(retryAfter));
    fail(response, 429,
         std::string("too many ") + what + ": try again in " + std::to_string(retryAfter) + " s");
    return true;
}

void BoardServer::submit(const httplib::Request& request, httplib::Response& response) {
    // Comes before the body is parsed, so that a flood from one address costs little. The same
    // limiter serves claimName(), so runs and name claims draw on one allowance.
    if (limited(m_addressLimiter, request.remote_addr, "submissions", response)) {
        return;
    }
    rapidjson::Document doc;
    // Iterative: a deeply nested body must not use up the stack of the server's thread.
    doc.Parse<rapidjson::kParseIterativeFlag>(request.body.data(), request.body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        fail(response, 400, "the body is not a JSON object");
        return;
    }
    BoardStore::Submission s;
    s.key = member(doc, "key");
    s.name = member(doc, "name");
    const std::string signature = member(doc, "signature");
    if (!decodeBase64(member(doc, "recording"), s.recording, m_options.maxRecordingBytes) ||
        s.recording.empty()) {
        fail(response, 400, "no recording in base64");
        return;
    }
    // Still needed after decoding: the text limit has 4096 characters to spare, so a recording up
    // to about 3 KB too long can get this far.
    if (s.recording.size() > m_options.maxRecordingBytes) {
        fail(response, 413,
             "the recording is larger than " + std::to_string(m_options.maxRecordingBytes) + " bytes");
        return;
    }
    // A recording shorter than the magic compares as different, so no separate length check is
    // needed.
    if (s.recording.compare(0, sizeof kRecordingMagic - 1, kRecordingMagic) != 0) {
        fail(response, 400, "not a run recording");
        return;
    }
    if (const PlayerName::Problem problem = PlayerName::check(s.name); problem != PlayerName::Problem::None) {
        fail(response, 400, PlayerName::describe(problem));
        return;
    }
    if (!isHexKey(s.key)) {
        fail(response, 400, "the key is not 64 lowercase hex digits");
        return;
    }
    s.day = member(doc, "day");
    // The day is optional. Left empty, it skips both day checks and the run is stored without a
    // day.
    if (!s.day.empty() && !isDayText(s.day)) {
        fail(response, 400, "the day is YYYY-MM-DD");
        return;
    }
    if (!s.day.empty() && !isOpenDay(s.day)) {
        fail(response, 410, "the daily challenge of " + s.day + " takes no runs now");
        return;
    }
    if (!RunSignature::verify(s.key, s.name, s.recording, signature)) {
        fail(response, 403, "the signature is not the key's over this name and recording");
        return;
    }
    // Counted only once the key has signed, so nobody can use up another player's submissions.
    if (limited(m_keyLimiter, s.key, "submissions", response)) {
        return;
    }
    s.digest = RunSignature::sha256Hex(s.recording);
    s.address = request.remote_addr;
    s.submittedAt = static_cast<int64_t>(std::time(nullptr));
    // Filled in by the store: the new run's id when queued, and the id sent back with the refusal
    // when the recording is a duplicate.
    int64_t id = 0;
    switch (m_store.submit(s, id)) {
    case BoardStore::SubmitResult::Queued:
        break;
    case BoardStore::SubmitResult::Duplicate:
        fail(response, 409, "this recording was submitted before", id);
        return;
    case BoardStore::SubmitResult::NameTaken:
        fail(response, 409, "the name \"" + s.name + "\" belongs to another player");
        return;
    case BoardStore::SubmitResult::Failed:
        fail(response, 503, "the board cannot store the run now");
        return;
    }
    // Only a queued run reaches this point, since every other result has returned. The order
    // matters: a worker woken before the run is stored would have nothing to take.
    m_pool.notify();
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    integer(out, "id", id);
    string(out, "state", "queued");
    out.EndObject();
    // 202 and not 200, because the run is accepted but not yet proven.
    reply(response, 202, buffer);
}

void BoardServer::claimName(const httplib::Request& request, httplib::Response& response) {
    if (limited(m_addressLimiter, request.remote_addr, "submissions", response)) {
        return;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(request.body.data(), request.body.size());
    // The type of the time is tested here because GetInt64() may only be called on a value that
    // fits it; a time sent as text or as 1.5 ends in this 400.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("time") || !doc["time"].IsInt64()) {
        fail(response, 400, "the body is not a JSON object with a key, a name, a time and a signature");
        return;
    }
    const std::string key = member(doc, "key"), name = member(doc, "name");
    const int64_t time = doc["time"].GetInt64();
    if (const PlayerName::Problem problem = PlayerName::check(name); problem != PlayerName::Problem::None) {
        fail(response, 400, PlayerName::describe(problem));
        return;
    }
    if (!isHexKey(key)) {
        fail(response, 400, "the key is not 64 lowercase hex digits");
        return;
    }
    // A claim is good for a while either side of the board's clock, so one overheard cannot be sent
    // again later to take the player's name back.
    if (std::llabs(time - static_cast<int64_t>(std::time(nullptr))) > kClaimSeconds) {
        fail(response, 400, "the claim's time is too far from the board's clock");
        return;
    }
    if (!RunSignature::verifyName(key, name, time, member(doc, "signature"))) {
        fail(response, 403, "the signature is not the key's over this name");
        return;
    }
    // As in submit(), the key's allowance is touched only after its signature has been verified.
    if (limited(m_keyLimiter, key, "submissions", response)) {
        return;
    }
    switch (m_store.claimName(key, name)) {
    case BoardStore::ClaimResult::Claimed:
        break;
    case BoardStore::ClaimResult::NameTaken:
        fail(response, 409, "the name \"" + name + "\" belongs to another player");
        return;
    case BoardStore::ClaimResult::Failed:
        fail(response, 503, "the board cannot store the name now");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    string(out, "name", name);
    string(out, "key", key);
    out.EndObject();
    reply(response, 200, buffer);
}

void BoardServer::showRun(const httplib::Request& request, httplib::Response& response) {
    if (limited(m_readAddressLimiter, request.remote_addr, "reads", response)) {
        return;
    }
    bool failed = false;
    // The flag tells a store that could not be read (503) from a run that does not exist (404);
    // both could otherwise look like an empty result.
    const std::optional<BoardStore::Run> run = m_store.run(std::stoll(request.matches[1].str()), failed);
    if (failed) {
        fail(response, 503, "the board cannot read its store now");
        return;
    }
    if (!run) {
        fail(response, 404, "no such run");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    integer(out, "id", run->id);
    string(out, "state", run->state);
    string(out, "reason", run->reason);
    string(out, "name", run->name);
    string(out, "key", run->key);
    if (!run->day.empty()) {
        string(out, "day", run->day);
    }
    // The result and the recording are sent for proven runs only. In any other state the client
    // gets the state and the reason without figures.
    if (run->state == "proven") {
        integer(out, "map", run->map);
        integer(out, "car", run->car);
        integer(out, "distance", run->distance);
        integer(out, "coins", run->coins);
        string(out, "recording", encodeBase64(run->recording));
    }
    out.EndObject();
    reply(response, 200, buffer);
}

void BoardServer::showBoard(const httplib::Request& request, httplib::Response& response) {
    if (limited(m_readAddressLimiter, request.remote_addr, "reads", response)) {
        return;
    }
    const int map = std::stoi(request.matches[1].str());
    const int car = std::stoi(request.matches[2].str());
    int top = 10;
    if (request.has_param("top")) {
        const std::string text = request.get_param_value("top");
        // At most four digits are converted, so std::stoi cannot overflow. Anything else becomes
        // -1 and fails the range test below: "0050" is 50, while "", "-5" and "12345" are refused.
        top = text.size() <= 4 && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos
                  ? std::stoi(text)
                  : -1;
        if (top < 1 || top > m_options.maxTop) {
            fail(response, 400, "top is 1 to " + std::to_string(m_options.maxTop));
            return;
        }
    }
    const std::string key = request.has_param("key") ? request.get_param_value("key") : "";
    if (!key.empty() && !isHexKey(key)) {
        fail(response, 400, "the key is not 64 lowercase hex digits");
        return;
    }
    // A read names a key without proving it holds it, so the key's bucket only adds to the address's:
    // many addresses asking after one player are held back too.
    if (!key.empty() && limited(m_readKeyLimiter, key, "reads", response)) {
        return;
    }
    // An empty day selects the board of this map and car that belongs to no day.
    const BoardStore::BoardId board{request.has_param("day") ? request.get_param_value("day") : "", map, car};
    if (!board.day.empty() && !isDayText(board.day)) {
        fail(response, 400, "the day is YYYY-MM-DD");
        return;
    }
    bool topFailed = false, playerFailed = false;
    const std::vector<BoardStore::Entry> entries = m_store.top(board, top, topFailed);
    // Looked up apart from the top entries, as the player may rank below them. Without a key
    // nothing is looked up and playerFailed stays false.
    const std::optional<BoardStore::Entry> player =
        key.empty() ? std::nullopt : m_store.playerEntry(board, key, playerFailed);
    if (topFailed || playerFailed) {
        fail(response, 503, "the board cannot read its store now");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    integer(out, "map", map);
    integer(out, "car", car);
    if (!board.day.empty()) {
        string(out, "day", board.day);
    }
    out.Key("top");
    out.StartArray();
    for (const BoardStore::Entry& entry : entries) {
        writeEntry(out, entry);
    }
    out.EndArray();
    // The member is absent when no key was asked for, and null when the key has no entry on this
    // board, so a client can tell the two apart.
    if (!key.empty()) {
        out.Key("player");
        if (player) {
            writeEntry(out, *player);
        } else {
            out.Null();
        }
    }
    out.EndObject();
    reply(response, 200, buffer);
}

// Takes no rate limit, unlike the other reads. Since it counts the runs in the store, an "ok" also
// means that the store could be read just now.
void BoardServer::showHealth(httplib::Response& response) {
    bool failed = false;
    const BoardStore::Counts counts = m_store.counts(failed);
    if (failed) {
        fail(response, 503, "the board cannot read its store now");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter out(buffer);
    out.StartObject();
    string(out, "status", "ok");
    integer(out, "workers", m_pool.workers());
    integer(out, "queued", counts.queued);
    integer(out, "verifying", counts.verifying);
    integer(out, "proven", counts.proven);
    integer(out, "refused", counts.refused);
    out.EndObject();
    reply(response, 200, buffer);
}
