// scanner.h — the trade scanner's scan: every daily chart of one portfolio
// loaded with its last 500 records as daily or weekly bars, the scan bar
// found for the scan date, and the ticked items of the period's check list
// tested there; hits become rows of the result grid, charts without a bar at
// the date an "N/A" row, and failures a list shown at the end. The shared ATR
// swings are made once per scan and attached to each chart that needs them.
// Between charts a progress step runs, which may stop the scan.
#pragma once
#include "chart/chart_catalog.h"
#include "portfolio/scan_lists.h"
#include "tools/string_table.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TChart;
class TATRSwings;

// The rows of a scan: the columns as the caller sets them, the period text.
class TScanResultGrid {
public:
    // The column count, headings and widths; one row and no fixed row yet.
    void SetColumns(const std::vector<TScanColumn>& columns);
    // A row of chart name, date text and name in columns 0 to 2; its index.
    int AddRow(const std::string& chart_name, const std::string& date_text, const std::string& name);
    // AddRow with the date-time as text, then category, buy and sell
    // references in columns 3 to 5 where the grid has them.
    int AddResultRow(const std::string& chart_name, const std::string& name, double date_time,
                     const std::string& category, const std::string& buy_ref, const std::string& sell_ref);

    const TStringTable& Table() const { return table_; }
    TStringTable& Table() { return table_; }
    const std::vector<TScanColumn>& Columns() const { return columns_; }
    // Data rows (the heading row not counted).
    int DataRows() const { return has_rows_ ? table_.RowCount() - 1 : 0; }
    std::string period_text;

private:
    TStringTable table_{1, 1, 0};
    std::vector<TScanColumn> columns_;
    bool has_rows_ = false;
};

// A date-time as the result grid writes it: the short date, with the time
// when it has one.
std::string ScanDateTimeText(double date_time);

// What a scan is asked for.
struct TScanRequest {
    bool weekly = false;
    bool assume_weekly_complete = false;
    int32_t bar_count = 500;
    double scan_date = 0;   // whole days since 30 December 1899
};

class TScanner {
public:
    // Called before each chart with its 1-based position, the count and its
    // name (the message loop runs there); false stops the scan before it.
    using TProgress = std::function<bool(int position, int total, const std::string& name)>;
    using TFailuresShower = std::function<void(const std::vector<std::string>& failures)>;

    explicit TScanner(std::filesystem::path db_folder);
    ~TScanner();

    // The portfolio of that number with its charts (read when above 0). A
    // table that does not load raises ETableError.
    void SetPortfolio(int32_t portfolio_no, const std::string& name);
    const std::vector<TChartRow>& Charts() const { return charts_; }
    const std::string& PortfolioName() const { return portfolio_name_; }

    // The chart by number with the last `bar_count` records as bars of the
    // interval ('D' or 'W'); none on any failure or without bars.
    std::unique_ptr<TChart> LoadChart(int32_t chart_no, int32_t bar_count, char interval) const;
    // Scans every daily chart; false when the progress step stopped it.
    bool ScanPortfolio(TScanResultGrid& results, TScanCheckList& daily, TScanCheckList& weekly,
                       const TScanRequest& request);
    // The ticked items of the list at the bar; failures are recorded and the next item runs.
    void EvaluateItems(TScanResultGrid& results, TChart& chart, TScanCheckList& list, int bar);
    // "Unable to open chart: " + the chart's name, once.
    void AddFailure(int chart_index);
    // The shared swings, made on first need, attached to the chart and built.
    void EnsureSwings(TChart& chart);

    void SetProgress(TProgress progress) { progress_ = std::move(progress); }
    void SetFailuresShower(TFailuresShower shower) { show_failures_ = std::move(shower); }
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    void AddFailureText(const std::string& text);

    std::filesystem::path db_folder_;
    int32_t portfolio_no_ = 0;
    std::string portfolio_name_;
    std::vector<TChartRow> charts_;
    std::vector<std::string> failures_;
    std::unique_ptr<TATRSwings> swings_;
    int32_t bar_count_ = 500;
    TProgress progress_;
    TFailuresShower show_failures_;
};
