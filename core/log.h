// log.h — the program's log: every part writes its errors, notices and debug
// traces here at five levels. The log window implements it and installs
// itself at start-up; until then (and in tools and tests) a console stand-in
// writes the lines to the error stream. There is no log file.
#pragma once
#include <string>
#include <string_view>

enum TLogLevel : int { kLogError = 0, kLogWarning = 1, kLogInfo = 2, kLogDebug = 3, kLogTrace = 4 };

class TLog {
public:
    virtual ~TLog() = default;

    // Levels 0 to 2 are always written and show the log; 3 and 4 are written
    // only in debug mode and show nothing.
    void LogError(std::string_view text) { AddLine(kLogError, text, true); }
    void LogWarning(std::string_view text) { AddLine(kLogWarning, text, true); }
    void LogInfo(std::string_view text) { AddLine(kLogInfo, text, true); }
    void LogDebug(std::string_view text) {
        if (debug_) AddLine(kLogDebug, text, false);
    }
    void LogTrace(std::string_view text) {
        if (debug_) AddLine(kLogTrace, text, false);
    }

    // The common step: appends one line of the level and, when `show` is set,
    // brings the log to the front.
    virtual void AddLine(int level, std::string_view text, bool show) = 0;

    bool DebugMode() const { return debug_; }
    void SetDebugMode(bool on) { debug_ = on; }

private:
    bool debug_ = false;
};

// The log in use.
TLog& Log();
// Installs a log (nullptr: the console stand-in) and returns the previous one.
// The caller keeps ownership.
TLog* SetLog(TLog* log);

// True when any argument after the program's name is "DEBUG" in any case.
bool HasDebugArgument(int argc, const char* const* argv);

// Ready-made error lines for a data file that fails.
void LogCannotOpenFile();        // "Unable to open file. It may be missing or corrupted"
void LogCannotOpenFile(const std::string& file);  // the same, then ": " and the file (none when empty)
void LogCannotAccessDataFile();  // "Cannot access data file. Check symbol and try again."
