// histogram_store.h — the saved histograms of the time projection reports:
// their rows in "HISTGRMS.cds" and their scores per date in "HSTSCORS.cds".
//
// Saving under a name that the chart already has for that report type
// replaces the old histogram in the same transaction as the new one is
// written, so a failure half-way leaves the old histogram whole.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One row of HISTGRMS.cds.
struct TSavedHistogram {
    int32_t Number = 0;
    std::string Name;
    int32_t ChartNo = 0;
    int ReportType = 0;
};

// One row of HSTSCORS.cds.
struct THistogramScore {
    double Date = 0;
    int Score = 0;
};

// The histograms of a chart and report type, in the order they were saved.
std::vector<TSavedHistogram> ListHistograms(const std::filesystem::path& db_folder, int32_t chart_no,
                                            int report_type);
// One histogram's row; Number 0 when there is none.
TSavedHistogram FindHistogram(const std::filesystem::path& db_folder, int32_t number);
// The scores of a histogram in date order.
std::vector<THistogramScore> LoadHistogramScores(const std::filesystem::path& db_folder, int32_t number);
// Writes a histogram under the next number (the highest in HISTGRMS + 1,
// whatever the type), replacing one of the same name (cut to 24 characters),
// chart and type with its scores. Raises ETableError; then nothing changed.
int32_t SaveHistogramTables(const std::filesystem::path& db_folder, const std::string& name, int32_t chart_no,
                            int report_type, const std::vector<THistogramScore>& scores);
