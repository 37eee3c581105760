// ridgerun-board: a world board of proven runs. Every submitted run is re-simulated by the game's own
// verify before it counts; the board shows only re-simulated distances and coins.
#include "board/BoardServer.h"
#include "board/BoardStore.h"
#include "board/ProcessRunProver.h"
#include "board/ProverPool.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pthread.h>
#include <sodium.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The defaults quoted here are separate literals from the ones main starts with (120 seconds, 1024
// MiB, 6, 30, 600 and 120 a minute), so a changed default has to be changed in both places.
constexpr const char* kUsage =
    "usage: ridgerun-board (--data DIR | --db postgresql://...) --listen HOST:PORT [options]\n"
    "       ridgerun-board --worker (--data DIR | --db postgresql://...) [options]\n"
    "  --data DIR             the SQLite store (DIR/board.db) and the workers' folder (DIR/work)\n"
    "  --db URI               a PostgreSQL store shared by any number of boards and workers\n"
    "  --listen HOST:PORT     where to serve HTTP (PORT 0: any free port, printed)\n"
    "  --worker               prove queued runs only, no HTTP\n"
    "  --workers N            verification workers (default: the number of processors; 0: none here)\n"
    "  --lease-seconds N      how long a claim holds a run (default: --verify-seconds and 30 more)\n"
    "  --verifier PATH        the game program that proves runs (default: ridgerun beside this one)\n"
    "  --content DIR          the content the verifier proves against (default: its own)\n"
    "  --verify-seconds N     wall time of one verify (default 120)\n"
    "  --verify-memory-mib N  address space of one verify (default 1024; 0: no limit)\n"
    "  --key-rate N           submissions a minute per key (default 6)\n"
    "  --address-rate N       submissions a minute per address (default 30)\n"
    "  --read-rate N          reads (GET /boards, GET /runs/ID) a minute per address (default 600)\n"
    "  --read-key-rate N      board reads a minute that name one player's key (default 120)\n"
    "  --allow-origin ORIGIN  the web page origin (http://host:port) allowed to call the board from\n"
    "                         its scripts (CORS; default: none)\n";

// Collects the options by name without their dashes; a repeated option keeps its last value. Only
// the names and the combination are checked here: the values stay raw text until number,
// allowedOrigin and main read them.
bool parse(int argc, char** argv, std::map<std::string, std::string>& values) {
    static const char* const kOptions[] = {
        "data",         "db",        "listen",         "workers",           "lease-seconds",
        "verifier",     "content",   "verify-seconds", "verify-memory-mib", "key-rate",
        "address-rate", "read-rate", "read-key-rate",  "allow-origin"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool known = arg == "--worker";
        if (known) {
            values.insert_or_assign("worker", std::string());
        }
        for (const char* option : kOptions) {
            // An option that needs a value but stands last on the line fails the i + 1 < argc test
            // and is reported below as incomplete. The next argument is taken as the value
            // whatever it looks like.
            if (arg == std::string("--") + option && i + 1 < argc) {
                values[option] = argv[++i];
                known = true;
            }
        }
        if (!known) {
            std::fprintf(stderr, "ridgerun-board: unknown or incomplete option %s\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    const bool worker = values.count("worker") > 0;
    // A map's count is 0 or 1, so equal counts mean both or neither: exactly one of --data and
    // --db is required, and likewise exactly one of --worker and --listen.
    if (values.count("data") == values.count("db") || worker == (values.count("listen") > 0)) {
        std::fprintf(stderr, "%s", kUsage);
        return false;
    }
    return true;
}

// Reads one whole decimal within low to high. A missing option succeeds and leaves `out` as it
// was, which is how the values main sets beforehand become the defaults.
bool number(const std::map<std::string, std::string>& values, const char* name, long low, long high,
            long& out) {
    const auto it = values.find(name);
    if (it == values.end()) {
        return true;
    }
    char* end = nullptr;
    const long value = std::strtol(it->second.c_str(), &end, 10);
    // An empty text needs its own test because strtol would stop at its end and give 0. "12x"
    // stops at the x and is refused, and a number too big for long comes back as the largest or
    // smallest long, which lies outside each range used here.
    if (it->second.empty() || *end != '\0' || value < low || value > high) {
        std::fprintf(stderr, "ridgerun-board: --%s is %ld to %ld\n", name, low, high);
        return false;
    }
    out = value;
    return true;
}

// The link leads to the running program's real path, so the verifier is found beside it whatever
// the working directory. If the link cannot be read, the bare name is returned.
std::string besideThisProgram(const char* name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(name) : (self.parent_path() / name).string();
}

// The workers' folder: DIR/work beside a SQLite store, else one of this process's own.
std::string workFolder(const std::map<std::string, std::string>& values) {
    if (values.count("data")) {
        return values.at("data") + "/work";
    }
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // The process id keeps two workers on one machine out of each other's folder. Without a
    // temporary directory, base is empty and the folder is made relative to the working directory.
    return (base / ("ridgerun-board-work-" + std::to_string(getpid()))).string();
}

// A folder of this process's own goes with it (its recordings are removed as they are proven).
void removeOwnWorkFolder(const std::map<std::string, std::string>& values, const std::string& work) {
    // With --data the folder belongs to the store's directory and is kept. Call this after
    // pool.stop, when no worker should still need its files; a failed removal is ignored because
    // the program is ending anyway.
    if (!values.count("data")) {
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }
}

std::unique_ptr<BoardStore> openStore(const std::map<std::string, std::string>& values) {
    std::string where;
    if (values.count("data")) {
        const std::string dataDir = values.at("data");
        std::error_code ec;
        // The result is not checked here: if the directory cannot be made, SQLite cannot create
        // its file in it, and the failure is reported below with the path.
        std::filesystem::create_directories(dataDir, ec);
        where = dataDir + "/board.db";
    } else {
        where = values.at("db");
    }
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(where, error);
    if (!store) {
        // A connection URI may carry a password: the error names the store by its kind only.
        std::fprintf(stderr, "ridgerun-board: cannot open the %s store: %s\n",
                     values.count("data") ? where.c_str() : "PostgreSQL", error.c_str());
    }
    return store;
}

// SIGINT and SIGTERM end the program through one thread that waits for them; every other thread has them
// blocked.
sigset_t blockStopSignals() {
    // A new thread inherits the mask of the one that creates it, so main calls this before
    // pool.start and before it creates the stopper. sigwait also needs the signals blocked:
    // unblocked, their default action would end the process without stopping the pool.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection or pipe whose other end has closed then returns an error instead of
    // ending the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

// --allow-origin: one origin as a browser sends it (scheme, host, port; no path, list or wildcard).
bool allowedOrigin(const std::map<std::string, std::string>& values, std::string& origin) {
    // Without the option, `origin` keeps the caller's empty string and the check passes.
    const auto it = values.find("allow-origin");
    if (it == values.end()) {
        return true;
    }
    origin = it->second;
    const bool web = origin.rfind("http://", 0) == 0 || origin.rfind("https://", 0) == 0;
    // rfind with position 0 is a prefix test. The search for a path starts after the scheme's
    // slashes: in an http origin "//" is at 5, so it starts at 7, and even a single trailing slash
    // is refused.
    if (!web || origin.find('/', origin.find("//") + 2) != std::string::npos ||
        origin.find_first_of(" \t\r\n,*") != std::string::npos) {
        std::fprintf(stderr, "ridgerun-board: --allow-origin is http(s)://host[:port], no path\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> values;
    // Exit status 2 means a bad command line, 1 a failure to start, and 0 a normal stop.
    if (!parse(argc, argv, values)) {
        return 2;
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1. The -1
    // for `lease` marks it as not given, which no accepted value can be, since the option starts
    // at 1.
    long workers = std::max(1u, std::thread::hardware_concurrency()), seconds = 120, memory = 1024;
    long keyRate = 6, addressRate = 30, lease = -1, readRate = 600, readKeyRate = 120;
    if (!number(values, "workers", 0, 256, workers) || !number(values, "verify-seconds", 1, 3600, seconds) ||
        !number(values, "verify-memory-mib", 0, 1 << 20, memory) ||
        !number(values, "key-rate", 1, 1000000, keyRate) ||
        !number(values, "address-rate", 1, 1000000, addressRate) ||
        !number(values, "lease-seconds", 1, 86400, lease) ||
        !number(values, "read-rate", 1, 1000000000, readRate) ||
        !number(values, "read-key-rate", 1, 1000000000, readKeyRate)) {
        return 2;
    }
    std::string origin;
    if (!allowedOrigin(values, origin)) {
        return 2;
    }
    // The default follows the verify limit: 120 seconds give a lease of 150, and --verify-seconds
    // 300 gives 330. The margin lets a verify that uses all its time still report before another
    // worker may claim the run.
    lease = lease < 0 ? seconds + 30 : lease;
    const bool workerOnly = values.count("worker") > 0;
    std::string host;
    long port = -1;
    if (!workerOnly) {
        const std::string listen = values["listen"];
        // The last colon splits host from port, so a host with colons of its own, such as an IPv6
        // one, stays whole.
        const size_t colon = listen.rfind(':');
        // The port goes through number as a map of one entry, to get the same whole-number and
        // range checks as the options.
        if (colon == std::string::npos ||
            !number({{"listen port", listen.substr(colon + 1)}}, "listen port", 0, 65535, port)) {
            std::fprintf(stderr, "ridgerun-board: --listen is HOST:PORT\n");
            return 2;
        }
        host = listen.substr(0, colon);
    }
    // This has to come before other libsodium use. It returns 1 if the library was already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "ridgerun-board: libsodium cannot start\n");
        return 1;
    }
    std::unique_ptr<BoardStore> store = openStore(values);
    if (!store) {
        return 1;
    }
    // A SQLite file has one board: what it left verifying is queued again at once. Over PostgreSQL other
    // processes' claims are alive, and a dead one's ends with its lease.
    if (values.count("data") && !workerOnly) {
        // This must come before pool.start: it requeues every run marked verifying, which would
        // include claims made by this process's own workers.
        if (const int requeued = store->requeueInterrupted()) {
            std::printf("ridgerun-board: %d runs left verifying are queued again\n", requeued);
        }
    }
    std::vector<std::string> command = {values.count("verifier") ? values["verifier"]
                                                                 : besideThisProgram("ridgerun")};
    if (values.count("content")) {
        command.insert(command.end(), {"--content", values["content"]});
    }
    const ProcessRunProver::Limits limits{static_cast<int>(seconds), memory};
    const std::string work = workFolder(values);
    // The lambda holds copies of the command and limits and makes a new prover at each call. The
    // pool refers to the store, which is declared earlier and therefore destroyed later.
    ProverPool pool(
        *store, work, [command, limits] { return std::make_unique<ProcessRunProver>(command, limits); },
        static_cast<int>(lease));
    const sigset_t stopSignals = blockStopSignals();
    if (workerOnly) {
        // Here --workers 0 is raised to 1, because a process without HTTP and without workers
        // would do nothing.
        pool.start(static_cast<int>(std::max(1L, workers)));
        std::printf("ridgerun-board: proving with %ld workers\n", std::max(1L, workers));
        std::fflush(stdout);
        int signal = 0;
        // The main thread itself waits here. A signal that arrived earlier is still pending, since
        // it was blocked, and is taken at once.
        sigwait(&stopSignals, &signal);
        pool.stop();
        removeOwnWorkFolder(values, work);
        return 0;
    }
    BoardServer::Options options;
    options.submissionsPerMinutePerKey = static_cast<double>(keyRate);
    options.submissionsPerMinutePerAddress = static_cast<double>(addressRate);
    options.readsPerMinutePerAddress = static_cast<double>(readRate);
    options.readsPerMinutePerKey = static_cast<double>(readKeyRate);
    options.allowedOrigin = origin;
    BoardServer server(*store, pool, options);
    // Binding comes before pool.start, so a port already in use ends the program before any run is
    // claimed. The result is the port really bound, which is the one to print when 0 was asked
    // for.
    const int bound = server.bind(host, static_cast<int>(port));
    if (bound < 0) {
        std::fprintf(stderr, "ridgerun-board: cannot listen on %s\n", values["listen"].c_str());
        return 1;
    }
    pool.start(static_cast<int>(workers));
    // serve occupies the main thread, so a second thread waits for the signal and tells the server
    // to stop.
    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::printf("ridgerun-board: listening on http://%s:%d/ with %ld workers\n", host.c_str(), bound,
                workers);
    // Output to a pipe or file is buffered in full; without the flush, whoever started the board
    // could not read the chosen port while it runs.
    std::fflush(stdout);
    server.serve();
    pool.stop();
    removeOwnWorkFolder(values, work);
    // The stopper may still wait when the server ended another way.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // If the stopper has already passed sigwait, the signal stays pending and harms nothing, since
    // it is blocked there. The join must come before `server` goes out of scope, because the
    // lambda refers to it, and a thread left unjoined would terminate the program when destroyed.
    stopper.join();
    return 0;
}
