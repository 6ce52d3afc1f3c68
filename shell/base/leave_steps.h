// leave_steps.h — what a way out (a window's close box, Close Workspace, the
// program's close and every road that closes the workspace) does once all
// of its questions are answered. Every question is asked before anything is
// closed or dropped: a No only adds what it drops here, and a Cancel at any
// later question throws the steps away unrun, so one Cancel keeps everything.
// A Yes saves at once: saving keeps, it drops nothing.
//
// The workspace's own question comes last and its Yes saves at once, so what
// a No drops must already be left out of that save: such a No settles it at
// once and leaves here how to give it back (Undo), run when the steps are
// thrown away unrun.
#pragma once
#include <functional>
#include <utility>
#include <vector>

class TLeaveSteps {
public:
    TLeaveSteps() = default;
    TLeaveSteps(const TLeaveSteps&) = delete;
    TLeaveSteps& operator=(const TLeaveSteps&) = delete;
    // Thrown away unrun: what the answers settled at once is given back,
    // the last settled first.
    ~TLeaveSteps() {
        if (ran_) return;
        for (auto it = undos_.rbegin(); it != undos_.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
                // Giving back never stops the others from being given back.
            }
        }
    }

    // Run after the last question of the way out, in the order added.
    void Add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Run only when the way out is given up: gives back what an answer
    // settled at once.
    void Undo(std::function<void()> undo) { undos_.push_back(std::move(undo)); }
    // Runs every step once; a step may close windows (and so add none).
    void Run() {
        ran_ = true;
        undos_.clear();
        std::vector<std::function<void()>> steps;
        steps.swap(steps_);
        for (const auto& step : steps) step();
    }

private:
    std::vector<std::function<void()>> steps_;
    std::vector<std::function<void()>> undos_;
    bool ran_ = false;
};
