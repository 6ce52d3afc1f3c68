// leave_steps.h — what a way out (a window's close box, Close Workspace, the
// program's close and every road that closes the workspace) does once all
// of its questions are answered. Every question is asked before anything is
// closed or dropped: a No only adds what it drops here, and a Cancel at any
// later question throws the steps away unrun, so one Cancel keeps everything.
// A Yes saves at once: saving keeps, it drops nothing.
#pragma once
#include <functional>
#include <utility>
#include <vector>

class TLeaveSteps {
public:
    // Run after the last question of the way out, in the order added.
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Runs every step once; a step may close windows (and so add none).
    void Run() {
        std::vector<std::function<void()>> steps;
        steps.swap(steps_);
        for (const auto& step : steps) step();
    }

private:
    std::vector<std::function<void()>> steps_;
};
