// bounded_child.h — runs a part of a test in a child process within a time
// bound, so that a hang in what it runs (a walk that never ends) fails the
// one test that asked instead of holding the whole run. The child hands its
// findings back as text; it must not use the test framework's checks, whose
// failures would stay in the child. Fork only while no library of ours runs
// threads of its own in the test process (the data-file library shut down).
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qvtest {

struct TBoundedRun {
    bool ended = false;  // the child ended by itself, with status 0, within the bound
    std::string text;    // what it handed back
    std::string why;     // when it did not end so: what happened
};

// The steps of a long walk, run in few child processes: `step` (given the
// step's number, 0 to count - 1) runs in a child that goes on to the next
// step when one ends, handing each one's text back as it ends. Each step
// has `seconds` from the end of the one before; a step that does not end in
// time is killed with its child, as is a child that dies in a step, and the
// next step runs in a new child. Forking is dear under the sanitizers (the
// child copies the pages their bookkeeping touches): one child for a whole
// walk keeps it short.
struct TBoundedSteps {
    std::vector<std::string> texts;  // each step's text; empty for one that did not end
    std::vector<std::string> why;    // empty for a step that ended, else what happened
};

inline TBoundedSteps RunBoundedSteps(double seconds, size_t count, const std::function<std::string(size_t)>& step) {
    TBoundedSteps run;
    run.texts.assign(count, std::string());
    run.why.assign(count, std::string());
    size_t next = 0;
    while (next < count) {
        int fds[2];
        if (::pipe(fds) != 0) {
            run.why[next++] = "no pipe to a child";
            continue;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            run.why[next++] = "no child process";
            continue;
        }
        if (pid == 0) {
            ::close(fds[0]);
            for (size_t i = next; i < count; ++i) {
                std::string text;
                try {
                    text = step(i);
                } catch (...) {
                    ::_exit(3);
                }
                // Each step's text after its length and a colon.
                text = std::to_string(text.size()) + ":" + text;
                for (size_t done = 0; done < text.size();) {
                    const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) ::_exit(4);
                    done += static_cast<size_t>(n);
                }
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string pending;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        bool closed = false;
        char buffer[4096];
        while (!closed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) break;
            pollfd p{fds[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                closed = true;
                break;
            }
            pending.append(buffer, static_cast<size_t>(n));
            // Whole texts end their steps; each gives the next step its time afresh.
            for (size_t colon; next < count && (colon = pending.find(':')) != std::string::npos;) {
                const size_t length = std::stoul(pending.substr(0, colon));
                if (pending.size() < colon + 1 + length) break;
                run.texts[next++] = pending.substr(colon + 1, length);
                pending.erase(0, colon + 1 + length);
                deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            }
        }
        ::close(fds[0]);
        int status = 0;
        if (!closed) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            if (next < count) run.why[next++] = "still running after " + std::to_string(seconds) + " seconds: killed";
            continue;
        }
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (next < count)
            run.why[next++] = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                                  : "ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return run;
}

// Runs `work` in a child process and gives back its text; a child still
// running after `seconds` is killed.
inline TBoundedRun RunBounded(double seconds, const std::function<std::string()>& work) {
    const TBoundedSteps steps = RunBoundedSteps(seconds, 1, [&work](size_t) { return work(); });
    TBoundedRun run;
    run.ended = steps.why[0].empty();
    run.text = steps.texts[0];
    run.why = steps.why[0];
    return run;
}

}  // namespace qvtest
