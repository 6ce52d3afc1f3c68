// scanner.cpp — see scanner.h.
#include "portfolio/scanner.h"

#include "core/chart.h"
#include "core/date_locale.h"
#include "live/scan_tables.h"
#include "live/scan_utilities.h"
#include "live/scan_wave.h"
#include "swings/atr_swings.h"
#include "swings/swings_pane.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

// ---- the result grid ----

void TScanResultGrid::SetColumns(const std::vector<TScanColumn>& columns) {
    columns_ = columns;
    table_.Clear(1);
    // An empty column list still leaves one column, since AddRow writes the chart name to column 0
    // without a test.
    table_.SetColCount(std::max<int>(1, static_cast<int>(columns.size())));
    for (size_t c = 0; c < columns.size(); ++c) table_.SetCell(static_cast<int>(c), 0, columns[c].title);
    // Row 0 holds the titles and does not count as a result.
    has_rows_ = false;
}

int TScanResultGrid::AddRow(const std::string& chart_name, const std::string& date_text, const std::string& name) {
    has_rows_ = true;
    const int row = table_.AddRow();
    table_.SetCell(0, row, chart_name);
    if (table_.ColCount() > 1) table_.SetCell(1, row, date_text);
    if (table_.ColCount() > 2) table_.SetCell(2, row, name);
    return row;
}

int TScanResultGrid::AddResultRow(const std::string& chart_name, const std::string& name, double date_time,
                                  const std::string& category, const std::string& buy_ref,
                                  const std::string& sell_ref) {
    const int row = AddRow(chart_name, ScanDateTimeText(date_time), name);
    const std::string* rest[] = {&category, &buy_ref, &sell_ref};
    // Column 3 takes rest[0]. Four columns show only the category and six show all three texts;
    // the limit of 6 keeps the index inside the array.
    for (int c = 3; c < table_.ColCount() && c < 6; ++c) table_.SetCell(c, row, *rest[c - 3]);
    return row;
}

std::string ScanDateTimeText(double date_time) {
    std::string text = FormatDatePattern(CurrentDateLocale().ShortDateFormat, date_time);
    // The fraction of the value is the time of day: 45000.0 gives the date alone, 45000.5 gets the
    // time added.
    if (date_time != std::floor(date_time)) text += FormatDatePattern(" h:nn", date_time);
    return text;
}

// ---- the scanner ----

TScanner::TScanner(std::filesystem::path db_folder) : db_folder_(std::move(db_folder)) {}
TScanner::~TScanner() = default;

void TScanner::SetPortfolio(int32_t portfolio_no, const std::string& name) {
    portfolio_no_ = portfolio_no;
    portfolio_name_ = name;
    // Cleared before loading, so a number of 0 or less, or a load that throws, leaves no charts of
    // the previous portfolio.
    charts_.clear();
    if (portfolio_no > 0) charts_ = LoadScanCharts(db_folder_, portfolio_no, 0);
}

std::unique_ptr<TChart> TScanner::LoadChart(int32_t chart_no, int32_t bar_count, char interval) const {
    try {
        // The file chart's reader defaults: the day session, 60 bars, 99 percent.
        TBarListSettings s;
        s.TargetLetter = interval;
        s.DaySession = true;
        s.Bars = 60;
        s.ExtendPercent = 99;
        s.LoadMode = 1;
        s.BarCount = bar_count;
        bool loaded = false;
        std::unique_ptr<TChart> chart = TChart::CreateFromRecord(chart_no, s, loaded, db_folder_);
        // Bars count from 1, so a last index below 1 means a chart without bars. It gives null
        // like any other failed load, and the caller reports them all alike.
        if (!loaded || !chart || chart->LastBarIndex() < 1) return nullptr;
        return chart;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TScanner::AddFailureText(const std::string& text) {
    // The same text is kept once, in the order of first appearance, so a repeated failure does not
    // flood the final list.
    if (std::find(failures_.begin(), failures_.end(), text) == failures_.end()) failures_.push_back(text);
}

void TScanner::AddFailure(int chart_index) {
    if (chart_index < 0 || chart_index >= static_cast<int>(charts_.size())) return;
    AddFailureText("Unable to open chart: " + charts_[static_cast<size_t>(chart_index)].name);
}

void TScanner::EnsureSwings(TChart& chart) {
    if (!swings_) swings_ = std::make_unique<TATRSwings>(MakeScanSwingsPane(), nullptr);
    // Built once per chart: the next item that asks finds them attached.
    if (swings_->Chart() != &chart) swings_->AttachToChart(&chart);
}

void TScanner::EvaluateItems(TScanResultGrid& results, TChart& chart, TScanCheckList& list, int bar) {
    for (int i = 0; i < list.Count(); ++i) {
        TScanListEntry& entry = list.Entry(i);
        if (entry.heading || !entry.checked || !entry.item) continue;
        TChartScanner& item = *entry.item;
        // The try sits inside the loop, so an item that throws is noted and the remaining items
        // still run on this chart.
        try {
            // The swings must be attached before Evaluate, which receives only the chart and the
            // bar.
            if (item.NeedsSwings()) EnsureSwings(chart);
            if (item.Evaluate(chart, bar))
                results.AddResultRow(chart.GetName(), item.GetName(), chart.GetBar(bar).Date, item.GetCategory(),
                                     item.GetBuyRef(), item.GetSellRef());
        } catch (const std::exception& e) {
            // The item's message comes first with nothing put between; a formula item ends its
            // clause error with a space for this reason.
            AddFailureText(std::string(e.what()) + "Unable to compute indicator for " + chart.GetName());
        }
    }
}

namespace scanner_scan {

// The daily bar of exactly the scan date, or -1.
int DailyScanBar(const TChart& chart, double scan_date) {
    const int bar = chart.FindBarIndex(scan_date);
    // Rejects an index outside 1 to LastBarIndex before GetBar is asked for it.
    if (bar < 1 || bar > chart.LastBarIndex()) return -1;
    // The dates must be equal as numbers: a bar at 45000.0 does not match a scan date of 45001.0,
    // so a neighbouring bar is never tested instead.
    return chart.GetBar(bar).Date == scan_date ? bar : -1;
}

}  // namespace scanner_scan

// Takes each chart of type D through loading, finding the bar and testing the ticked items. False
// means only that the progress callback stopped the scan; charts that fail are collected and do
// not change the result. Rows are added to the grid without clearing it, and those added before a
// stop remain.
bool TScanner::ScanPortfolio(TScanResultGrid& results, TScanCheckList& daily, TScanCheckList& weekly,
                             const TScanRequest& request) {
    results.period_text = request.weekly ? "Weekly Scan" : "Daily Scan";
    bar_count_ = request.bar_count;
    failures_.clear();
    bool finished = true;
    const int total = static_cast<int>(charts_.size());
    for (int i = 0; i < total; ++i) {
        const TChartRow& row = charts_[static_cast<size_t>(i)];
        // Asked before the type test, so skipped charts count too: with three charts of which the
        // second is not type D, it still reports 2 of 3.
        if (progress_ && !progress_(i + 1, total, row.name)) {
            finished = false;
            break;
        }
        // toupper is undefined for negative values, hence the cast; a lower-case d is accepted as
        // well.
        if (std::toupper(static_cast<unsigned char>(row.type)) != 'D') continue;
        // Declared outside the try so that the chart is still alive when the swings are detached
        // from it below.
        std::unique_ptr<TChart> chart;
        try {
            chart = LoadChart(row.chart_no, bar_count_, request.weekly ? 'W' : 'D');
            if (!chart) {
                AddFailure(i);
                // Skipping the detach is fine here, as no chart was loaded that swings could be
                // attached to.
                continue;
            }
            TScanCheckList& list = request.weekly ? weekly : daily;
            const int bar = request.weekly
                                ? FindBarIndexForDate(*chart, request.assume_weekly_complete, request.scan_date)
                                : scanner_scan::DailyScanBar(*chart, request.scan_date);
            // A chart without a bar for the date is listed as "N/A" and is not counted as a
            // failure.
            if (bar < 0) results.AddRow(chart->GetName(), "N/A", "");
            else EvaluateItems(results, *chart, list, bar);
        } catch (const std::exception&) {
            AddFailure(i);
        }
        // The shared swings never outlive the chart they are attached to.
        if (swings_) swings_->AttachToChart(nullptr);
    }
    // Reached after a stopped scan too, so failures found up to that point are still shown.
    if (!failures_.empty() && show_failures_) show_failures_(failures_);
    swings_.reset();
    return finished;
}
