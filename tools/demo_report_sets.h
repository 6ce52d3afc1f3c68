// demo_report_sets.h — the report sets a new installation starts with: a
// "default" set of every kind, and the "End Of Wave 1" to "End Of Wave 5" and
// "End Of Wave C" groups of the dynamic time projection (TCR, TD and CD sets;
// the "Default" group is the default sets). Their ratios, counts and weights
// are a starting point the user edits, not rules of the program.
#pragma once
#include <string>
#include <vector>

// Writes the sets that are not in `sets_folder` yet (a file there in any case
// is kept as it is) and returns the paths written. Throws std::runtime_error
// "Cannot Create file " + path when one cannot be written.
std::vector<std::string> WriteDemoReportSets(const std::string& sets_folder);
