// global_options.cpp — see global_options.h.
#include "core/global_options.h"

#include "core/ini_access.h"

#include <variant>

namespace {

// Keeps the program's one set of options and moves it between memory and QV.INI. A table ties each
// stored key to a member of TGlobalOptions. ReadGlobalOptions walks it to fill the shared object,
// and DefaultMainIniText walks it to print the values of a freshly made one. The setters change
// the shared object and write their key at once, while the two Save functions write what the
// object already holds. Before the first read the object has the defaults of its declaration.
TGlobalOptions options;

// Every option with its place in QV.INI; one table serves reading and the
// default file, so the two cannot drift apart.
struct TOptionKey {
    const char* section;
    const char* key;
    // A member pointer rather than a value, so the same row works on the shared object and on a
    // local one holding the defaults. The alternative held, int or bool, picks the reader.
    std::variant<int TGlobalOptions::*, bool TGlobalOptions::*> field;
    // For a pace: what a stored value is held to.
    const TIntRange* range = nullptr;
};

// Rows of one section must stay next to each other: DefaultMainIniText writes a heading whenever
// the section differs from the row before, so a split section would get two.
const TOptionKey kOptionKeys[] = {
    {"Livedata", "BarCount", &TGlobalOptions::BarCount},
    {"Livedata", "LimitLiveBarsOnLoad", &TGlobalOptions::LimitLiveBarsOnLoad},
    {"Livedata", "MaxBars", &TGlobalOptions::MaxBars},
    {"Livedata", "MaxDays", &TGlobalOptions::MaxDays},
    {"Display", "LastPrice", &TGlobalOptions::LastPrice},
    {"Display", "LineValueHints", &TGlobalOptions::LineValueHints},
    {"Alerts", "popUp", &TGlobalOptions::AlertPopUp},
    {"options", "TimerVisible", &TGlobalOptions::TimerVisible},
    {"options", "UseSnap", &TGlobalOptions::UseSnap},
    {"options", "ShowIndicatorValues", &TGlobalOptions::ShowIndicatorValues},
    {"options", "ShowChartIndicatorValues", &TGlobalOptions::ShowChartIndicatorValues},
    {"options", "ComputationUpdateInterval", &TGlobalOptions::ComputationUpdateInterval, &kComputationUpdateMs},
    {"options", "AutoDeleteOutOfRangeLines", &TGlobalOptions::AutoDeleteOutOfRangeLines},
    {"eSignal", "CPUSharing", &TGlobalOptions::CPUSharing, &kCPUSharingSteps},
    {"eSignal", "CPUSleep", &TGlobalOptions::CPUSleep, &kCPUSleepMs},
    {"eSignal", "MessageQueueSize", &TGlobalOptions::MessageQueueSize},
    {"eSignal", "TickServerQueueSize", &TGlobalOptions::TickServerQueueSize},
};

}  // namespace

TGlobalOptions& GlobalOptions() { return options; }

void ReadGlobalOptions() {
    // Defaults come from a fresh object, not from `options`, so a key that is missing on a second
    // read goes back to its built-in value instead of keeping the last one.
    const TGlobalOptions defaults;
    for (const auto& k : kOptionKeys) {
        if (auto p = std::get_if<int TGlobalOptions::*>(&k.field))
            options.*(*p) = k.range ? ReadMainIniInteger(k.section, k.key, defaults.*(*p), *k.range)
                                    : ReadMainIniInteger(k.section, k.key, defaults.*(*p));
        else if (auto b = std::get_if<bool TGlobalOptions::*>(&k.field))
            options.*(*b) = ReadMainIniBool(k.section, k.key, defaults.*(*b));
    }
}

void SetLiveBarCount(int count) {
    options.BarCount = count;
    // Section and key must match the row in kOptionKeys, or the next start would not read this
    // value back.
    WriteMainIniInteger("Livedata", "BarCount", count);
}

void SetTimerVisible(bool flag) {
    options.TimerVisible = flag;
    WriteMainIniBool("options", "TimerVisible", flag);
}

// Takes no value: the caller sets GlobalOptions().AlertPopUp first, then calls this to store it.
void SaveAlertPopUp() { WriteMainIniBool("Alerts", "popUp", options.AlertPopUp); }

void SaveLineValueHints() { WriteMainIniBool("Display", "LineValueHints", options.LineValueHints); }

std::string DefaultMainIniText() {
    const TGlobalOptions defaults;
    std::string text, section;
    for (const auto& k : kOptionKeys) {
        // `section` starts empty, so the first row also gets its heading, but without a blank line
        // before it.
        if (section != k.section) {
            if (!text.empty()) text += "\n";
            section = k.section;
            text += "[" + section + "]\n";
        }
        // Flags are written as 1 or 0, so the text opens with "[Livedata]", "BarCount=100",
        // "LimitLiveBarsOnLoad=0".
        int value = 0;
        if (auto p = std::get_if<int TGlobalOptions::*>(&k.field)) value = defaults.*(*p);
        else if (auto b = std::get_if<bool TGlobalOptions::*>(&k.field)) value = (defaults.*(*b)) ? 1 : 0;
        text += std::string(k.key) + "=" + std::to_string(value) + "\n";
    }
    // This key has no member in TGlobalOptions, so the table cannot supply it and it is added by
    // hand.
    text += "\n[log]\nstayOnTop=1\n";
    return text;
}
