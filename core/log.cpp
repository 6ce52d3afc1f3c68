// log.cpp — see log.h.
#include "core/log.h"
#include "core/log_files.h"

#include "platform/file_lookup.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace {

class TConsoleLog final : public TLog {
public:
    void AddLine(int /*level*/, std::string_view text, bool /*show*/) override {
        const std::time_t now = std::time(nullptr);
        char stamp[32] = "";
        std::tm tm {};
        if (localtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%x %X", &tm);
        std::fprintf(stderr, "%s\t%.*s\n", stamp, static_cast<int>(text.size()), text.data());
    }
};

TConsoleLog console_log;
TLog* current = nullptr;

}  // namespace

TLog& Log() { return current ? *current : console_log; }

TLog* SetLog(TLog* log) {
    TLog* previous = current;
    current = log;
    return previous;
}

bool HasDebugArgument(int argc, const char* const* argv) {
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i] && platform::EqualsNoCase(argv[i], "DEBUG")) return true;
    return false;
}

constexpr const char* kCannotOpenFileText = "Unable to open file. It may be missing or corrupted";

void LogCannotOpenFile() { Log().LogError(kCannotOpenFileText); }

void LogCannotOpenFile(const std::string& file) {
    if (file.empty()) LogCannotOpenFile();
    else Log().LogError(std::string(kCannotOpenFileText) + ": " + file);
}

void LogCannotAccessDataFile() { Log().LogError("Cannot access data file. Check symbol and try again."); }
