#pragma once

// Runs the real `ridgerun` binary for end-to-end tests: arguments, an optional script, a fresh data
// directory; returns its exit code and what it printed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct RunResult {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// A new empty directory under the build's test area, named after the test.
inline std::string makeTempDir(const std::string& name) {
    std::string base = RIDGERUN_TEST_TMP;
    std::string mk = "mkdir -p '" + base + "'";
    if (std::system(mk.c_str()) != 0) {
        return {};
    }
    std::string pattern = base + "/" + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* dir = mkdtemp(buffer.data());
    return dir ? std::string(dir) : std::string();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` (a path) with the arguments, passed without a shell.
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    int pipeFds[2];
    RunResult result;
    if (pipe(pipeFds) != 0) {
        return result;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        std::string binary = program;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

inline RunResult runRidgerun(const std::vector<std::string>& args) {
    return runProgram(RIDGERUN_BINARY, args);
}

// Headless run with the build's content and a data directory; `script` is written beside the data.
inline RunResult runHeadless(const std::string& dataDir, const std::string& script,
                             std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--content", RIDGERUN_CONTENT_DIR, "--data-dir", dataDir};
    if (!script.empty()) {
        std::string path = dataDir + "/script.txt";
        writeFile(path, script);
        args.push_back("--script");
        args.push_back(path);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return runRidgerun(args);
}

// How many times part occurs in text (overlapping ones too): lines of a program's output, say.
inline int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace testsupport
