// recording_log.h — a log for tests: installed for its lifetime in place of
// the program's log, it keeps every line with its level.
#pragma once
#include "core/log.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TRecordingLog final : public TLog {
public:
    TRecordingLog() : previous_(SetLog(this)) {}
    ~TRecordingLog() override { SetLog(previous_); }
    TRecordingLog(const TRecordingLog&) = delete;
    TRecordingLog& operator=(const TRecordingLog&) = delete;
    void AddLine(int level, std::string_view text, bool) override { lines.push_back({level, std::string(text)}); }
    std::vector<std::pair<int, std::string>> lines;

private:
    TLog* previous_;
};
