// startup_log.h — the log of a program while it starts. The settings are read
// before the log window exists, and what that reading logs (a damaged
// settings file) must still reach the user: this log writes each line to the
// error stream, as the console stand-in does, and keeps it until HandOver
// writes it into the window.
#pragma once
#include "core/log.h"

#include <string>
#include <string_view>
#include <vector>

class TStartupLog final : public TLog {
public:
    void AddLine(int level, std::string_view text, bool show) override;
    // Writes the kept lines into `log` in the order they came, and forgets them.
    void HandOver(TLog& log);

private:
    struct TKept {
        int level;
        std::string text;
        bool show;
    };
    std::vector<TKept> kept_;
};
