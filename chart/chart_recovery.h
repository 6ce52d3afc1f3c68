// chart_recovery.h — a chart saved in a workspace found again after the
// portfolio lost it under its number. The chart is looked up by name, vendor
// and data file; when found, the workspace is corrected and the log says to
// save it; when not, the user is told what the chart was and how to restore it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

struct TSavedChart {
    int32_t number = 0;
    char type = ' ';   // the interval letter, shown in the message
    std::string name, vendor, dir, file;
};

// The number to load: the saved one while the chart table holds it (or when
// the saved record names no chart), else the number of the chart with the
// same name, vendor and file. When none is found the message box tells the
// user and the saved number comes back, so the load fails as for any missing
// chart. A chart table that cannot be read is logged and changes nothing.
int32_t RecoverChartNumber(const std::filesystem::path& db_folder, const TSavedChart& saved);
