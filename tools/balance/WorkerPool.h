#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs jobs in worker processes: the game keeps its state in process-wide singletons, so parallel runs
// need processes, not threads. Each worker is forked once, sets itself up with `setUp` (false ends it),
// then takes job indices from a shared queue and answers each with one line of text from `work`
// (without newlines; at most a few kilobytes). `done` is called in the parent, in completion order,
// with the job's index and its line. Returns false, with the reason, when the jobs cannot be queued, a
// worker failed or a job got no answer.
struct WorkerPool {
    // The queue holds 4 bytes a job and is filled before any worker starts, within one pipe buffer.
    static constexpr int kMaxJobs = 16000;

    int jobs = 1;
    std::function<bool(int worker)> setUp;
    std::function<std::string(int job)> work;
    std::function<void(int job, const std::string& line)> done;

    bool run(int jobCount, std::string& error) const;
};
