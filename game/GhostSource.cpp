/*
 * Keeps what is known this session about ghost files and picks the recording to race from those
 * that proved. prepare starts proofs and downloads; a finished download is written to disk and
 * proved in turn. Proofs run on worker threads, and pump must be called repeatedly to collect
 * them, since finish, which it calls, is what records the outcome. load and choices then read that
 * record, or a proof note left on disk by an earlier session. The shared state has no lock:
 * workers get copies of what they need and leave it alone. setProverProgram must come before
 * prepare, because without a program a file is marked refused.
 */
#include "game/GhostSource.h"

#include "board/ProcessRunProver.h"
#include "game/record/RunArchive.h"
#include "state/SettingsKeys.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/HttpClient.h"
#include "engine/io/HttpRequest.h"
#include "engine/io/HttpResponse.h"
#include "engine/io/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <rapidjson/document.h>
#include <set>
#include <sodium.h>

namespace fs = std::filesystem;

namespace GhostSource {
namespace {

constexpr const char* kTag = "ghost";
// A verify of the longest run takes seconds; past this the child is stopped and the ghost left out.
constexpr int kProofSeconds = 60;

// A path with no entry has not been settled or started this session. An entry of any of these
// kinds keeps prepare from starting another proof of a file already in place.
enum class Status { Proving, Proven, Refused };

// The future comes from std::async, so destroying a Proof whose worker is still running blocks
// until that worker ends.
struct Proof {
    std::string path;
    int map = 0, car = 0;
    int64_t run = 0; // the board's run, for a download; 0 for a file already in place
    std::future<RunProof> result;
};

struct State {
    std::map<std::string, Status> files; // by path, what proving it came to this session
    std::vector<std::unique_ptr<Proof>> proofs;
    std::set<int64_t> downloading;
    std::set<int64_t> refusedRuns; // downloads that did not prove: not fetched again this session
};

State& state() {
    static State s;
    return s;
}

// These words must match the ones choice compares with, or a saved setting reads back as the own
// best.
const char* settingFor(Ghost ghost) {
    return ghost == Ghost::WorldRecord ? "world" : ghost == Ghost::Pro ? "pro" : "own";
}

std::string ghostDirectory() {
    return rr::FileUtils::getInstance()->getWritablePath() + "ghosts/";
}

// Map 3 with car 2 gives world_map3_car2.run beside world_map3_car2.rrrun; it holds the board's id
// of the stored run.
std::string runIdPath(int map, int car) {
    return fs::path(worldGhostPath(map, car)).replace_extension(".run").string();
}

// A missing or unreadable id file gives 0, which cannot match a wanted run because download turns
// away ids of 0 and below first.
int64_t storedWorldRun(int map, int car) {
    std::ifstream in(runIdPath(map, car));
    int64_t id = 0;
    return in >> id ? id : 0;
}

// Callers take an empty path to mean that there is no pro file.
std::string proPath(int map, int car) {
    return rr::FileUtils::getInstance()->fullPathForFilename(proGhostName(map, car));
}

// Where the proof of a ghost file is noted (in the data directory, also for a pro file of the content).
std::string stampPath(const std::string& path) {
    return ghostDirectory() + fs::path(path).stem().string() + ".proof";
}

// What a proof held for: the file's bytes, this program and its content folder. A proof noted for the
// same three is not made again at the next start, so a chosen ghost races from the first run.
std::string& proverProgram() {
    static std::string program;
    return program;
}

// What a proof stands on: the file's bytes, the proving program and the content it read.
std::string stampOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // Two hex digits per digest byte and a terminating zero: 32 bytes need 65 characters.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    std::error_code ec;
    const fs::path self = proverProgram();
    // Time and size stand for the program's contents here, so a rebuilt program changes the stamp
    // without being hashed.
    const auto programTime = fs::last_write_time(self, ec).time_since_epoch().count();
    const auto programSize = fs::file_size(self, ec);
    return std::string(hex) + " " + self.string() + " " + std::to_string(programSize) + " " +
           std::to_string(programTime) + " " + rr::FileUtils::getInstance()->getResourceRoot() + "\n";
}

bool stampHolds(const std::string& path) {
    if (proverProgram().empty()) {
        return false;
    }
    std::ifstream in(stampPath(path));
    std::string noted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared, so a change to the recording, the program or the content
    // folder's path voids the note. An absent note reads as empty and does not hold.
    return !noted.empty() && noted == stampOf(path);
}

void noteProof(const std::string& path, bool proven) {
    std::error_code ec;
    if (!proven) {
        // Without its old note, a refused file cannot pass as proven at the next start.
        fs::remove(stampPath(path), ec);
        return;
    }
    fs::create_directories(ghostDirectory(), ec);
    std::ofstream(stampPath(path), std::ios::trunc) << stampOf(path);
}

bool isProven(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    auto found = state().files.find(path);
    // The session's entry wins over the note on disk. A note that holds is entered in the map, so
    // later calls skip hashing the file; one that does not hold adds no entry, which leaves the
    // path open for a proof.
    if (found == state().files.end() && fs::exists(path) && stampHolds(path)) {
        found = state().files.emplace(path, Status::Proven).first;
    }
    return found != state().files.end() && found->second == Status::Proven;
}

// Proves `path` as the board would: the game's verify in a child, against this build's content.
void startProof(const std::string& path, int map, int car, int64_t run) {
    const std::string program = proverProgram();
    if (program.empty()) {
        rr::Log::info(kTag, "no game program to prove %s with; its ghost is not drawn", path.c_str());
        state().files[path] = Status::Refused;
        return;
    }
    state().files[path] = Status::Proving;
    auto proof = std::make_unique<Proof>();
    proof->path = path;
    proof->map = map;
    proof->car = car;
    proof->run = run;
    const std::vector<std::string> command = {program, "--content",
                                              rr::FileUtils::getInstance()->getResourceRoot()};
    // The async policy is needed: a deferred task would never report ready to the zero-length wait
    // in pump. Command and path are captured by value because the worker outlives this call.
    proof->result = std::async(std::launch::async, [command, path] {
        return ProcessRunProver(command, ProcessRunProver::Limits{kProofSeconds, 1024}).prove(path, "");
    });
    state().proofs.push_back(std::move(proof));
}

const char* describe(const Proof& proof) {
    return proof.run > 0 ? "the world record's run" : "the pro run";
}

// A download that proved becomes the world ghost of its map and car; a file in place keeps its name.
void finish(const Proof& proof, const RunProof& result) {
    std::error_code ec;
    // A recording can replay correctly and still belong to another map or car, so the ids found by
    // the proof are compared with the ones asked for.
    const bool sameRun = result.map == proof.map && result.car == proof.car;
    if (result.verdict != RunProof::Verdict::Proven || !sameRun) {
        const std::string why =
            result.verdict == RunProof::Verdict::Proven ? "it is a run of another map or car" : result.reason;
        rr::Log::warning(kTag, "%s (%s) is not drawn as a ghost: it does not prove here: %s", describe(proof),
                         proof.path.c_str(), why.c_str());
        state().files[proof.path] = Status::Refused;
        noteProof(proof.path, false);
        if (proof.run > 0) {
            // Only a download is deleted and its id remembered; a refused file already in place
            // stays on disk and is just marked.
            state().refusedRuns.insert(proof.run);
            fs::remove(proof.path, ec);
        }
        return;
    }
    if (proof.run == 0) {
        state().files[proof.path] = Status::Proven;
        noteProof(proof.path, true);
        return;
    }
    const std::string target = worldGhostPath(proof.map, proof.car);
    // The earlier world ghost is replaced only now, after the new run proved. noteProof has to
    // follow the rename, as it hashes the file at its final path.
    fs::rename(proof.path, target, ec);
    // This id is what lets download recognise the run next time and skip fetching it.
    std::ofstream(runIdPath(proof.map, proof.car), std::ios::trunc) << proof.run << '\n';
    state().files.erase(proof.path);
    state().files[target] = ec ? Status::Refused : Status::Proven;
    noteProof(target, !ec);
    rr::Log::info(kTag,
                  "the world record's run %lld of map %d with car %d proved here; it can race as the ghost",
                  static_cast<long long>(proof.run), proof.map, proof.car);
}

bool decodeBase64(const std::string& text, std::string& bytes) {
    // Four characters decode to three bytes, and the extra three cover an incomplete last group: 8
    // characters reserve 9 bytes and decode to at most 6.
    bytes.resize(text.size() / 4 * 3 + 3);
    size_t length = 0;
    // With no ignore list and no end pointer, a line break or trailing text makes the whole decode
    // fail instead of cutting it short.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    bytes.resize(length);
    return length <= RecordingLimits::kMaxFileBytes;
}

void downloaded(int map, int car, int64_t run, rr::HttpResponse* response) {
    // Cleared before anything can fail, so that a later prepare may ask for this run again.
    state().downloading.erase(run);
    const std::vector<char>& body = *response->getResponseData();
    rapidjson::Document json;
    json.Parse(body.data(), body.size());
    std::string bytes;
    // The order matters: each test guards the ones after it. A body that is not JSON leaves the
    // document null and stops at IsObject. The state is the board's own verdict; the recording is
    // still proved here afterwards.
    const bool proven = response->getResponseCode() == 200 && json.IsObject() && json.HasMember("state") &&
                        json["state"].IsString() && std::string(json["state"].GetString()) == "proven" &&
                        json.HasMember("recording") && json["recording"].IsString() &&
                        decodeBase64(json["recording"].GetString(), bytes);
    if (!proven) {
        rr::Log::info(kTag, "the world record's run %lld cannot be downloaded now (HTTP %ld)",
                      static_cast<long long>(run), response->getResponseCode());
        return;
    }
    std::error_code ec;
    fs::create_directories(ghostDirectory(), ec);
    // The run gets a file name of its own, so the current world ghost stays usable until the new
    // one has proved.
    const std::string path = ghostDirectory() + "download_run" + std::to_string(run) + ".rrrun";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the data, so the check below also sees a late write error and the
    // child process reads a complete file.
    out.close();
    if (!out) {
        rr::Log::warning(kTag, "cannot keep the world record's run in %s", path.c_str());
        fs::remove(path, ec);
        return;
    }
    startProof(path, map, car, run);
}

void download(int map, int car, int64_t run, const std::string& boardUrl) {
    State& s = state();
    // A run whose download has arrived is no longer in the downloading set, so the proofs under
    // way are searched too.
    const bool proving =
        std::any_of(s.proofs.begin(), s.proofs.end(), [run](const auto& p) { return p->run == run; });
    if (run <= 0 || boardUrl.empty() || proving || s.downloading.count(run) || s.refusedRuns.count(run)) {
        return;
    }
    if (run == storedWorldRun(map, car)) {
        const std::string path = worldGhostPath(map, car);
        // The stored run is the wanted one, so nothing is fetched; it is proved again only when
        // this session has no entry for it and its note does not hold. Passing run 0 makes finish
        // leave the file where it is.
        if (!s.files.count(path) && fs::exists(path) && !isProven(path)) {
            startProof(path, map, car, 0); // the program or its content is new since it was proven
        }
        return;
    }
    s.downloading.insert(run);
    rr::RefPtr<rr::HttpRequest> request = rr::makeRef<rr::HttpRequest>();
    // The board's address must end in a slash, since the path is appended as it is.
    request->setUrl(boardUrl + "runs/" + std::to_string(run));
    request->setTag("board-ghost");
    request->setResponseCallback([map, car, run](rr::HttpClient*, rr::HttpResponse* response) {
        downloaded(map, car, run, response);
    });
    rr::HttpClient::getInstance()->send(request);
}

bool loadProven(const std::string& path, int map, int car, RunRecording& out) {
    std::string error;
    // The proof is checked first, so an unproven file is not even parsed. On a map or car mismatch
    // `out` has already been filled, and load then goes on to the own best.
    if (!isProven(path) || !RunRecording::readFile(path, out, error) || out.mapId != map ||
        out.carId != car) {
        return false;
    }
    return true;
}

} // namespace

std::string worldGhostPath(int map, int car) {
    return ghostDirectory() + "world_map" + std::to_string(map) + "_car" + std::to_string(car) + ".rrrun";
}

std::string proGhostName(int map, int car) {
    return "ghosts/pro_map" + std::to_string(map) + "_car" + std::to_string(car) + ".rrrun";
}

Ghost choice() {
    const std::string value = rr::SettingsStore::getInstance()->getStringForKey(kKeyGhostSource);
    // An unset or unknown setting falls back to the own best.
    return value == "world" ? Ghost::WorldRecord : value == "pro" ? Ghost::Pro : Ghost::OwnBest;
}

void setChoice(Ghost ghost) {
    rr::SettingsStore::getInstance()->setStringForKey(kKeyGhostSource, settingFor(ghost));
}

std::vector<Ghost> choices(int map, int car) {
    std::vector<Ghost> ghosts = {Ghost::OwnBest};
    if (isProven(worldGhostPath(map, car))) {
        ghosts.push_back(Ghost::WorldRecord);
    }
    if (isProven(proPath(map, car))) {
        ghosts.push_back(Ghost::Pro);
    }
    return ghosts;
}

bool load(int map, int car, RunRecording& out) {
    if (!RunArchive::isGhostWanted()) {
        return false;
    }
    const Ghost chosen = choice();
    if (chosen != Ghost::OwnBest) {
        const std::string path = chosen == Ghost::WorldRecord ? worldGhostPath(map, car) : proPath(map, car);
        if (loadProven(path, map, car, out)) {
            rr::Log::info(kTag, "racing the %s ghost", settingFor(chosen));
            return true;
        }
        rr::Log::info(kTag, "no proven %s ghost for map %d with car %d: the own best races",
                      settingFor(chosen), map, car);
        // Proven in the background for the next run (a world record's run comes with the board's answer).
        prepare(map, car, 0, "");
    }
    return RunArchive::loadBest(map, car, out);
}

void setProverProgram(const std::string& program) {
    proverProgram() = program;
}

void prepare(int map, int car, int64_t recordRun, const std::string& boardUrl) {
    const std::string pro = proPath(map, car);
    // Safe to call repeatedly: a pro file that is being proved, has proved or was refused has an
    // entry and is passed over.
    if (!pro.empty() && !state().files.count(pro) && !isProven(pro)) {
        startProof(pro, map, car, 0);
    }
    download(map, car, recordRun, boardUrl);
}

void pump() {
    auto& proofs = state().proofs;
    // The index moves on only past unfinished proofs; after an erase the next proof already sits
    // at the same index.
    for (size_t i = 0; i < proofs.size();) {
        if (proofs[i]->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        // Taken out of the list before finish runs, so the run no longer counts as being proved;
        // the result itself can be fetched just once.
        const std::unique_ptr<Proof> proof = std::move(proofs[i]);
        proofs.erase(proofs.begin() + static_cast<long>(i));
        finish(*proof, proof->result.get());
    }
}

bool busy() {
    return !state().proofs.empty() || !state().downloading.empty();
}

void resetForTesting() {
    for (auto& proof : state().proofs) {
        // Results waited for here are dropped without finish, so they leave no entry and no note.
        // The prover program is kept, as it lives outside State.
        proof->result.wait();
    }
    state() = State();
}

} // namespace GhostSource
