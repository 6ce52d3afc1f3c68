// prompt.cpp — see prompt.h.
#include "core/prompt.h"

#include <cstdio>

namespace {

// Keeps one replaceable prompt pointer; while it is null, questions go to a console object that
// prints to stderr and answers at once, reading no input.
class TConsolePrompt final : public TPrompt {
public:
    void ShowMessage(const std::string& text, const std::string& link) override {
        std::fprintf(stderr, "%s%s%s\n", text.c_str(), link.empty() ? "" : " ", link.c_str());
    }
    int AskButtons(const std::string& text, uint16_t buttons) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        // The test order decides: Yes, No and Cancel together give kMrCancel, Yes and No give
        // kMrNo.
        if (buttons & kBtnCancel) return kMrCancel;
        if (buttons & kBtnNo) return kMrNo;
        return kMrOk;
    }
};

TConsolePrompt console_prompt;
TPrompt* current = nullptr;

}  // namespace

TPrompt& CurrentPrompt() { return current ? *current : console_prompt; }

// Passing the returned pointer back later restores the earlier prompt.
TPrompt* SetPrompt(TPrompt* prompt) {
    TPrompt* previous = current;
    current = prompt;
    return previous;
}
