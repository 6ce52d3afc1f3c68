// histogram_store.h — the saved histograms of the projection reports: their
// rows in "HISTGRMS.cds", the scores per date of the time reports in
// "HSTSCORS.cds" and the price levels of a custom price projection in
// "CPPLines.cds".
//
// Saving under a name that the chart already has for that report type
// replaces the old histogram in the same transaction as the new one is
// written, so a failure half-way leaves the old histogram whole.
#pragma once
#include "tools/projection_grid.h"

#include <cstdint>
#include <filesystem>
#include <optional>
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

// A saved custom price projection.
struct TSavedCppProjection {
    std::string Name;
    double BinSize = 0;
    std::vector<TProjectionRow> Rows;   // in the order stored
};
// Writes a custom price projection (report type 3) under the next number,
// replacing one of the same name, chart and type with its levels, all in one
// transaction: the histogram row with its bin size, then one CPPLines row per
// level from the last up to the first. Raises ETableError; then nothing changed.
int32_t SaveCppProjection(const std::filesystem::path& db_folder, const std::string& name, int32_t chart_no,
                          double bin_size, const std::vector<TProjectionRow>& rows);
// A saved projection's rows, bin size and name; none when the histogram row
// is missing. A RAW_PRICE that is not a number reads as NaN.
std::optional<TSavedCppProjection> LoadCppProjection(const std::filesystem::path& db_folder, int32_t number);
