// test_wait.h — how long a test waits for what it expects (a window, a file
// another process writes, a message from a thread), and a wait bounded by that
// time rather than by a count of short polls, which a busy machine outruns.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

// Long enough for a machine busy with other work. A passing test never waits
// this long: it is reached only when what was awaited never comes.
inline constexpr int kTestWaitMs = 60000;

// Calls `step` until `done` holds or `ms` milliseconds have passed; gives
// whether `done` holds. The default step sleeps a few milliseconds.
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step = {},
                      int ms = kTestWaitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        if (step) step();
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
