// chart_open_failure.h — the words the user is told a chart of the data
// folder did not open in. Every open of a chart from its record (a chart
// window's, an overlay's) tells a failure in these same words, so the user
// reads one message for one fault wherever it shows.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// "Unable to open file. It may be missing or corrupted", then ": " and the
// file when one is given.
std::string CannotOpenFileText(const std::string& file);

// Asked right after the load that failed: the reader's own words when it has
// them (a security another program holds, a file without bars), else the
// text above naming the file the reader could not open, or the data file the
// chart record `chart_no` of `db_folder` names.
std::string ChartOpenFailureText(int32_t chart_no, const std::filesystem::path& db_folder);
