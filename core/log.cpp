// log.cpp — see log.h and startup_log.h.
#include "core/log.h"
#include "core/chart_open_failure.h"
#include "core/startup_log.h"

#include "platform/file_lookup.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// As many lines as the log window holds before it starts afresh.
constexpr size_t kMaxStartupLines = 500;

void WriteToConsole(std::string_view text) {
    const std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    std::tm tm {};
    // If the local time cannot be had, the stamp stays empty and the line is still written.
    if (localtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%x %X", &tm);
    // The view need not end in a zero byte, so its length is passed along.
    std::fprintf(stderr, "%s\t%.*s\n", stamp, static_cast<int>(text.size()), text.data());
}

class TConsoleLog final : public TLog {
public:
    void AddLine(int /*level*/, std::string_view text, bool /*show*/) override { WriteToConsole(text); }
};

TConsoleLog console_log;
// Not owned: a log set here must outlive its use or be replaced through SetLog first.
TLog* current = nullptr;

}  // namespace

TLog& Log() { return current ? *current : console_log; }

void TStartupLog::AddLine(int level, std::string_view text, bool show) {
    WriteToConsole(text);
    // The 501st line discards the 500 before it and becomes the first of a new batch.
    if (kept_.size() >= kMaxStartupLines) kept_.clear();
    kept_.push_back({level, std::string(text), show});
}

// Replays the lines in order with their level and show flag, then forgets them, so a second call
// adds nothing twice. `log` must be another object, since AddLine here would change the list being
// walked.
void TStartupLog::HandOver(TLog& log) {
    for (const TKept& k : kept_) log.AddLine(k.level, k.text, k.show);
    kept_.clear();
}

// Returns the log replaced, so a caller can put it back; nullptr returns to the console.
TLog* SetLog(TLog* log) {
    TLog* previous = current;
    current = log;
    return previous;
}

bool HasDebugArgument(int argc, const char* const* argv) {
    // Starts at 1 because the first entry is by convention the program's name.
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i] && platform::EqualsNoCase(argv[i], "DEBUG")) return true;
    return false;
}

constexpr const char* kCannotOpenFileText = "Unable to open file. It may be missing or corrupted";

void LogCannotOpenFile() { Log().LogError(kCannotOpenFileText); }

std::string CannotOpenFileText(const std::string& file) {
    return file.empty() ? std::string(kCannotOpenFileText) : std::string(kCannotOpenFileText) + ": " + file;
}

void LogCannotOpenFile(const std::string& file) { Log().LogError(CannotOpenFileText(file)); }

void LogCannotAccessDataFile() { Log().LogError("Cannot access data file. Check symbol and try again."); }
