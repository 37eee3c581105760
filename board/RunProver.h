#pragma once

#include <string>

// What proving one recording came to. The board trusts only `distance` and `coins` of a proven run: they
// are the re-simulation's, never a claimed figure.
struct RunProof {
    enum class Verdict {
        Proven,  // every digest matched and the content is the server's
        Refused, // the recording is unreadable, diverged or made with other content
        Crashed, // the prover died or ran out of time or memory: nothing was learnt, try again
    };
    Verdict verdict = Verdict::Crashed;
    std::string reason; // why it was refused or crashed
    std::string buildKind;
    int map = 0;
    int car = 0;
    int distance = 0;
    int coins = 0;
    double gameSeconds = 0;
};

// Proves one recording by re-simulating it. The board holds one per worker; an implementation may run
// the simulation in this process or in a child.
class RunProver {
public:
    virtual ~RunProver() = default;
    // `day` ("YYYY-MM-DD", or empty): a daily challenge's run proves only with that day's setup.
    virtual RunProof prove(const std::string& recordingPath, const std::string& day) = 0;
};
