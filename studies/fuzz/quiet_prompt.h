// quiet_prompt.h — the prompt of the fuzz targets: messages are dropped and
// every question gets one fixed answer, so nothing waits for a user.
#pragma once
#include "core/prompt.h"

#include <string>

class TQuietFuzzPrompt final : public TPrompt {
public:
    explicit TQuietFuzzPrompt(int answer) : answer_(answer) { SetPrompt(this); }
    void ShowMessage(const std::string&, const std::string&) override {}
    int AskButtons(const std::string&, uint16_t) override { return answer_; }

private:
    int answer_;
};
