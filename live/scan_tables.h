// scan_tables.h — the portfolios and their charts as the scans list them
// (the data folder's catalog), the manual swing files "Ed1" to "Ed3" of a
// chart from Swings.cds, and a chart loaded for a scan. The tables are never
// written; values go into the queries as bound parameters.
#pragma once
#include "chart/chart_catalog.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Every portfolio by name. Raises ETableError when a table does not load.
std::vector<TPortfolioRow> LoadScanPortfolios(const std::filesystem::path& db_folder);
// The charts of a portfolio by name; with `type` not 0 only charts of that
// type letter. Raises ETableError when the table does not load.
std::vector<TChartRow> LoadScanCharts(const std::filesystem::path& db_folder, int32_t portfolio_no, char type);

// The manual swing files of a chart named "Ed1", "Ed2" or "Ed3" (any case):
// (upper-cased name, SwingsNo). Raises ETableError when Swings.cds does not load.
std::vector<std::pair<std::string, int32_t>> LoadScanManualSwings(const std::filesystem::path& db_folder,
                                                                  int32_t chart_no);

class TChart;
// The chart of a record in `interval` ('D', 'W' or 'M') with as many bars as
// a chart window loads; none when the record or its bars could not be had.
std::unique_ptr<TChart> LoadScanChart(int32_t chart_no, char interval, const std::filesystem::path& db_folder);
