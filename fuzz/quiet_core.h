// quiet_core.h — the prompt and the log of the fuzz targets: messages and
// log lines are dropped and every question gets one fixed answer, so nothing
// waits for a user and the fuzzer's output stays its own.
#pragma once
#include "core/log.h"
#include "core/prompt.h"

#include <string>
#include <string_view>

class TQuietFuzzPrompt final : public TPrompt {
public:
    explicit TQuietFuzzPrompt(int answer) : answer_(answer) { SetPrompt(this); }
    void ShowMessage(const std::string&, const std::string&) override {}
    int AskButtons(const std::string&, uint16_t) override { return answer_; }

private:
    int answer_;
};

class TQuietFuzzLog final : public TLog {
public:
    TQuietFuzzLog() { SetLog(this); }
    void AddLine(int, std::string_view, bool) override {}
};
