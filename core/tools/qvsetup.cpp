// qvsetup — lays out the base folder of an installation (folders, empty db,
// default QV.INI and Holidays.Qv), never overwriting what is there, then reads
// the global options from its QV.INI as the programs do at start and lists them.
#include "core/base_layout.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/holidays.h"
#include "platform/file_lookup.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: qvsetup <base folder>\n");
        return 2;
    }
    const TLayoutResult r = LayOutBaseFolder(argv[1]);
    for (const auto& c : r.created) std::printf("created %s\n", c.c_str());
    if (!r.ok) {
        std::fprintf(stderr, "qvsetup: %s\n", r.error.c_str());
        return 1;
    }

    const auto base = platform::ResolvePathNoCase(platform::NativeSeparators(argv[1]));
    UseExeFolder(platform::ResolvePathNoCase(base / "bin").string());
    ReadGlobalOptions();
    const TGlobalOptions& o = GlobalOptions();
    std::printf("Global options read from %s:\n", GetMainIniPath().c_str());
    std::printf("  [Livedata] BarCount=%d LimitLiveBarsOnLoad=%d MaxBars=%d MaxDays=%d\n", o.BarCount,
                o.LimitLiveBarsOnLoad, o.MaxBars, o.MaxDays);
    std::printf("  [Display] LastPrice=%d LineValueHints=%d  [Alerts] popUp=%d\n", o.LastPrice, o.LineValueHints,
                o.AlertPopUp);
    std::printf("  [options] TimerVisible=%d UseSnap=%d ShowIndicatorValues=%d ShowChartIndicatorValues=%d "
                "ComputationUpdateInterval=%d AutoDeleteOutOfRangeLines=%d\n",
                o.TimerVisible, o.UseSnap, o.ShowIndicatorValues, o.ShowChartIndicatorValues,
                o.ComputationUpdateInterval, o.AutoDeleteOutOfRangeLines);
    std::printf("  [eSignal] CPUSharing=%d CPUSleep=%d MessageQueueSize=%d TickServerQueueSize=%d\n", o.CPUSharing,
                o.CPUSleep, o.MessageQueueSize, o.TickServerQueueSize);
    LoadHolidays();
    std::printf("Holidays: %zu listed in %s\n", Holidays().Lines().size(), GetHolidaysPath().c_str());
    return 0;
}
