// log_sink.cpp — the one installed log sink.
#include "core/log_sink.h"

namespace {
TLogSink* g_sink = nullptr;
}

// Only the pointer is kept, so a sink must be replaced or removed with nullptr before it is
// destroyed.
void SetLogSink(TLogSink* sink) { g_sink = sink; }
TLogSink* GetLogSink() { return g_sink; }

void ModelLogError(const std::string& text) {
    if (g_sink) g_sink->LogError(text);
}

void ModelLogDebug(const std::string& text) {
    if (g_sink) g_sink->LogDebug(text);
}
