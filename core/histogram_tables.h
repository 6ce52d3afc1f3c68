// histogram_tables.h — the stored histograms of the projection reports:
// "HISTGRMS.cds" (one row per histogram), with its rows in "CPPLines.cds"
// (report type 3) or "HSTSCORS.cds" (every other type). The core only reads
// a histogram's type and deletes histograms; the reports write them.
#pragma once
#include "core/qv_table.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

inline constexpr int kCustomPriceReport = 3;  // its rows are in CPPLines
inline constexpr int kAnyReportType = 4;      // DeleteHistogramOfChart: any type

// ReportType of the histogram (0 when there is none), as an 8-bit value.
uint8_t GetHistogramReportType(const std::filesystem::path& dbFolder, int32_t histogramNumber);
// Deletes the histogram's rows and its row in one transaction. Errors are
// logged ("Unable to delete from <table>. <message>"), not raised.
void DeleteHistogram(const std::filesystem::path& dbFolder, int32_t histogramNumber);
// Deletes the first histogram of the chart with that name (any name when
// empty) and report type (any type when kAnyReportType); at most one.
void DeleteHistogramOfChart(const std::filesystem::path& dbFolder, std::string_view name, int32_t chartNo,
                            int reportType);
// The same inside a connection holding HISTGRMS, HSTSCORS and CPPLines (part
// of the caller's transaction); raises on a table error.
void DeleteHistogramOfChart(const TTableDb& db, std::string_view name, int32_t chartNo, int reportType);
// Deletes every histogram of the chart with its rows.
void DeleteChartHistograms(const std::filesystem::path& dbFolder, int32_t chartNo);
// The same inside a connection holding HISTGRMS, HSTSCORS and CPPLines.
void DeleteChartHistograms(const TTableDb& db, int32_t chartNo);
