// log_sink.h — where model code writes its log lines. The log window installs
// itself as the sink at start-up; until then (and in tests that install
// nothing) lines are dropped. Model code never reaches for a window.
#pragma once
#include <string>

class TLogSink {
public:
    virtual ~TLogSink() = default;
    virtual void LogError(const std::string& text) = 0;   // level 0
    virtual void LogDebug(const std::string& text) = 0;   // debug level, shown only in debug mode
};

// The installed sink, or none. The caller keeps ownership.
void SetLogSink(TLogSink* sink);
TLogSink* GetLogSink();

void ModelLogError(const std::string& text);
void ModelLogDebug(const std::string& text);
