#include "board/ProcessRunProver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A verdict is one short line; anything longer is not one.
constexpr size_t kMaxOutputBytes = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false; // AddressSanitizer reserves terabytes of shadow memory
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimitWorks = false;
#else
constexpr bool kAddressLimitWorks = true;
#endif
#else
constexpr bool kAddressLimitWorks = true;
#endif

RunProof crashed(const std::string& why) {
    RunProof proof;
    proof.verdict = RunProof::Verdict::Crashed;
    proof.reason = why;
    return proof;
}

// The last line of the output that is a JSON object.
std::string lastJsonLine(const std::string& output) {
    size_t end = output.size();
    while (end > 0) {
        size_t begin = output.rfind('\n', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        if (begin < end && output[begin] == '{') {
            return output.substr(begin, end - begin);
        }
        if (begin == 0) {
            break;
        }
        end = begin - 1;
    }
    return {};
}

} // namespace

ProcessRunProver::ProcessRunProver(std::vector<std::string> command, Limits limits)
    : m_command(std::move(command)), m_limits(limits) {}

RunProof ProcessRunProver::prove(const std::string& recordingPath, const std::string& day) {
    std::vector<std::string> args = m_command;
    args.insert(args.end(), {"--replay", recordingPath, "--verify-json"});
    if (!day.empty()) {
        args.insert(args.end(), {"--daily", day});
    }
    // Everything the child needs is made before the fork: after it only async-signal-safe calls remain.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return crashed("cannot make a pipe for the verify");
    }
    const rlim_t cpuSeconds = static_cast<rlim_t>(m_limits.seconds) + 1;
    const rlim_t addressBytes = static_cast<rlim_t>(m_limits.memoryMiB) << 20;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return crashed("cannot start the verify");
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(fds[1], 1);
        dup2(devNull, 2);
        // The board blocks its stop signals and ignores SIGPIPE; the verify starts as any program does.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        // The board's sockets and store stay the board's.
        close_range(3, ~0U, 0);
        const rlimit cpu{cpuSeconds, cpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        if (kAddressLimitWorks && m_limits.memoryMiB > 0) {
            const rlimit address{addressBytes, addressBytes};
            setrlimit(RLIMIT_AS, &address);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_limits.seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
        if (output.size() > kMaxOutputBytes) {
            break;
        }
    }
    close(fds[0]);
    if (timedOut || output.size() > kMaxOutputBytes) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        return crashed("the verify took longer than " + std::to_string(m_limits.seconds) + " s");
    }
    if (WIFSIGNALED(status)) {
        return crashed("the verify was ended by signal " + std::to_string(WTERMSIG(status)));
    }
    RunProof proof = fromVerdict(lastJsonLine(output));
    // The reader names the file it read, which is the board's own: the sender sees only what was wrong.
    for (size_t at; (at = proof.reason.find(recordingPath + ": ")) != std::string::npos;) {
        proof.reason.erase(at, recordingPath.size() + 2);
    }
    if (proof.verdict == RunProof::Verdict::Proven && WEXITSTATUS(status) != 0) {
        return crashed("the verify said matched but exited with " + std::to_string(WEXITSTATUS(status)));
    }
    return proof;
}

RunProof ProcessRunProver::fromVerdict(const std::string& jsonLine) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(jsonLine.c_str(), jsonLine.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("verdict") || !doc["verdict"].IsString()) {
        return crashed("the verify gave no verdict");
    }
    auto text = [&doc](const char* name) -> std::string {
        return doc.HasMember(name) && doc[name].IsString() ? doc[name].GetString() : "";
    };
    auto integer = [&doc](const char* name) {
        return doc.HasMember(name) && doc[name].IsInt() ? doc[name].GetInt() : 0;
    };
    const std::string verdict = text("verdict");
    const std::string message = text("message");
    RunProof proof;
    proof.verdict = RunProof::Verdict::Refused;
    proof.buildKind = text("buildKind");
    proof.map = integer("map");
    proof.car = integer("car");
    if (doc.HasMember("gameSeconds") && doc["gameSeconds"].IsNumber()) {
        proof.gameSeconds = doc["gameSeconds"].GetDouble();
    }
    const bool sameContent =
        doc.HasMember("contentMatches") && doc["contentMatches"].IsBool() && doc["contentMatches"].GetBool();
    if (verdict == "unreadable") {
        proof.reason = "not a recording this board can read: " + message;
    } else if (verdict == "other-setup") {
        proof.reason = message;
    } else if (verdict != "unfinished" && verdict != "failed" && !sameContent) {
        proof.reason = "made with other content than this board's: " + message;
    } else if (verdict == "diverged") {
        proof.reason = proof.buildKind == "web"
                           ? "a web build's run that does not prove under the native core: " + message
                           : "the re-simulation differs from the recording: " + message;
    } else if (verdict == "matched" && doc.HasMember("distance") && doc["distance"].IsInt() &&
               doc.HasMember("coins") && doc["coins"].IsInt()) {
        proof.verdict = RunProof::Verdict::Proven;
        proof.distance = doc["distance"].GetInt();
        proof.coins = doc["coins"].GetInt();
    } else {
        return crashed("the verify did not finish: " + message);
    }
    return proof;
}
