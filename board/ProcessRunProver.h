#pragma once

#include "board/RunProver.h"

#include <string>
#include <vector>

// Proves a run with the game's own `--replay FILE --verify-json [--daily DAY]` in a child process with a time
// and a memory limit, so a run that loops, grows or crashes costs one child and never the board.
class ProcessRunProver : public RunProver {
public:
    struct Limits {
        int seconds = 120;     // wall time of one verify
        long memoryMiB = 1024; // address space of the child (not applied under AddressSanitizer)
    };

    // `command` is the program and its leading arguments (`ridgerun --content DIR`); the recording's
    // arguments follow them.
    ProcessRunProver(std::vector<std::string> command, Limits limits);

    RunProof prove(const std::string& recordingPath, const std::string& day) override;

    // Reads the verify's JSON line into a proof (public for the tests of its cases).
    static RunProof fromVerdict(const std::string& jsonLine);

private:
    std::vector<std::string> m_command;
    Limits m_limits;
};
