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

namespace qvtest {

struct TBoundedRun {
    bool ended = false;  // the child ended by itself, with status 0, within the bound
    std::string text;    // what it handed back
    std::string why;     // when it did not end so: what happened
};

// Runs `work` in a child process and gives back its text; a child still
// running after `seconds` is killed.
inline TBoundedRun RunBounded(double seconds, const std::function<std::string()>& work) {
    TBoundedRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.why = "no pipe to a child";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        run.why = "no child process";
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string text;
        try {
            text = work();
        } catch (...) {
            ::_exit(3);
        }
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(4);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool closed = false;
    char buffer[4096];
    while (!closed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) closed = true;
        else run.text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (!closed) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        run.why = "still running after " + std::to_string(seconds) + " seconds: killed";
        return run;
    }
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ended)
        run.why = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                      : "ended with status " + std::to_string(WEXITSTATUS(status));
    return run;
}

}  // namespace qvtest
