/*
 * Hands job numbers to forked processes and gathers their text answers in the parent. run() fills
 * one shared pipe with the numbers, closes its write end and forks the workers; each takes numbers
 * in serve() until the pipe is empty and writes its lines to a pipe of its own. The parent polls
 * those pipes, cuts the bytes into lines for done, then waits for each process. The queue has to
 * be filled and closed before the first fork, or a worker would not see its end.
 */
#include "tools/balance/WorkerPool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& text) {
    size_t written = 0;
    // One write may take only part of the text, so the loop sends the rest; a call interrupted by
    // a signal is simply repeated.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// A worker's loop: one job index (4 bytes) in, one "index\tline\n" out, until the queue is empty.
[[noreturn]] void serve(const WorkerPool& pool, int worker, int queue, int results) {
    if (pool.setUp && !pool.setUp(worker)) {
        std::_Exit(2);
    }
    int32_t job = 0;
    for (;;) {
        // Every index was written whole before any worker started, so a read takes a whole one or none.
        ssize_t n = ::read(queue, &job, sizeof job);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // No process holds the queue's write end by now, so an empty queue reads as 0 bytes and
        // ends the loop instead of blocking.
        if (n != static_cast<ssize_t>(sizeof job)) {
            break;
        }
        std::string line = std::to_string(job) + "\t" + pool.work(job) + "\n";
        if (!writeAll(results, line)) {
            std::_Exit(3);
        }
    }
    std::_Exit(0);
}

} // namespace

bool WorkerPool::run(int jobCount, std::string& error) const {
    int queue[2];
    // Nobody reads the queue while it is being filled, so more jobs than the pipe can hold would
    // block the parent for good.
    if (jobCount > kMaxJobs) {
        error =
            "cannot queue " + std::to_string(jobCount) + " jobs (at most " + std::to_string(kMaxJobs) + ")";
        return false;
    }
    if (::pipe(queue) != 0) {
        error = "cannot make the job queue";
        return false;
    }
    for (int32_t job = 0; job < jobCount; ++job) {
        if (!writeAll(queue[1], std::string(reinterpret_cast<const char*>(&job), sizeof job))) {
            ::close(queue[0]);
            ::close(queue[1]);
            error = "cannot fill the job queue";
            return false;
        }
    }
    ::close(queue[1]);
    // Text still buffered at the fork would be copied into each child and could be printed twice.
    std::fflush(nullptr);
    // One answer pipe per worker: answers can be longer than a pipe's atomic write.
    std::vector<pid_t> workers;
    std::vector<pollfd> answers;
    std::vector<std::string> pending;
    for (int worker = 0; worker < jobs; ++worker) {
        int results[2];
        if (::pipe(results) != 0) {
            break;
        }
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(results[0]);
            for (const pollfd& other : answers) {
                ::close(other.fd);
            }
            serve(*this, worker, queue[0], results[1]);
        }
        ::close(results[1]);
        if (pid < 0) {
            ::close(results[0]);
            break;
        }
        workers.push_back(pid);
        answers.push_back({results[0], POLLIN, 0});
        pending.emplace_back();
    }
    ::close(queue[0]);

    int answered = 0;
    size_t open = answers.size();
    char buffer[65536];
    while (open > 0) {
        if (::poll(answers.data(), answers.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (size_t i = 0; i < answers.size(); ++i) {
            if (answers[i].fd < 0 || answers[i].revents == 0) {
                continue;
            }
            ssize_t n = ::read(answers[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ::close(answers[i].fd);
                // poll skips a negative descriptor, so the slot can stay and answers and pending
                // keep matching indexes.
                answers[i].fd = -1;
                --open;
                continue;
            }
            std::string& text = pending[i];
            text.append(buffer, static_cast<size_t>(n));
            // One read may bring several lines or part of one: whole lines are taken off the
            // front, and an unfinished tail waits in pending for the next read.
            for (size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
                const size_t tab = text.find('\t');
                if (tab < end && done) {
                    done(std::atoi(text.c_str()), text.substr(tab + 1, end - tab - 1));
                }
                ++answered;
            }
        }
    }
    // A pipe or fork that failed leaves fewer workers than asked for, which counts as a failure
    // even when every job was answered.
    bool ok = answered == jobCount && static_cast<int>(workers.size()) == jobs;
    for (pid_t pid : workers) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ok) {
        error = "a worker failed";
    }
    return ok;
}
