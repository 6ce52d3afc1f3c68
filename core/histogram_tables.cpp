// histogram_tables.cpp — reading a histogram's type and deleting histograms.
#include "core/histogram_tables.h"

namespace fs = std::filesystem;

namespace {

// Deletes one histogram's rows and its row; `step` names the table being
// changed, for the log line of a failure.
void DeleteHistogramIn(const TTableDb& db, int32_t number, int reportType, std::string& step) {
    // `step` is set before each delete, so that when one throws it still names the table being
    // worked on. Type 3 selects CPPLines; any other value, including the 0 of a histogram that was
    // not found, selects HSTSCORS.
    step = reportType == kCustomPriceReport ? "CPPLines" : "HstScors";
    db.DeleteRows(db.Table(reportType == kCustomPriceReport ? "CPPLines" : "HSTSCORS"), "HistogramNumber", number);
    step = "HISTGRMS";
    db.DeleteRows(db.Table("HISTGRMS"), "HistogramNumber", number);
}

// Takes the first matching row in rowid order and keeps the low eight bits of its type, so a
// stored 259 would count as 3. A result of 0 can mean either no row or a stored 0.
uint8_t ReportTypeIn(const TTableDb& db, int32_t number) {
    const TTableRef& t = db.Table("HISTGRMS");
    TStatement st = db.Prepare(t, "SELECT " + t.Col("ReportType") + " FROM " + t.Q() + " WHERE " +
                                      t.Col("HistogramNumber") + " = ?1 ORDER BY rowid LIMIT 1");
    st.Bind(1, number);
    return st.Step() ? static_cast<uint8_t>(st.First()) : 0;
}

}  // namespace

uint8_t GetHistogramReportType(const fs::path& dbFolder, int32_t histogramNumber) {
    TTableDb db(dbFolder, {"HISTGRMS"});
    return ReportTypeIn(db, histogramNumber);
}

void DeleteHistogram(const fs::path& dbFolder, int32_t histogramNumber) {
    // Preset because opening the tables or reading the type can throw before DeleteHistogramIn
    // names a step.
    std::string step = "HISTGRMS";
    try {
        TTableDb db(dbFolder, {"HISTGRMS", "HSTSCORS", "CPPLines"});
        TTableTransaction tx(db, TTableTransaction::Write);
        // The type has to be read before the delete, since it is held in the HISTGRMS row that
        // goes away and decides which table holds the other rows.
        DeleteHistogramIn(db, histogramNumber, ReportTypeIn(db, histogramNumber), step);
        // Reached only when both deletes went through; an exception jumps past it to the log line.
        tx.Commit();
    } catch (const std::exception& e) {
        LogTableError("Unable to delete from " + step + ". " + e.what());
    }
}

void DeleteHistogramOfChart(const TTableDb& db, std::string_view name, int32_t chartNo, int reportType) {
    const TTableRef& t = db.Table("HISTGRMS");
    // The AS names are what st.Key and st.Int look the columns up by below.
    std::string sql = "SELECT " + t.Col("HistogramNumber") + " AS HistogramNumber, " + t.Col("ReportType") +
                      " AS ReportType FROM " + t.Q() + " WHERE " + t.Col("ChartNo") + " = ?1";
    // The placeholders are numbered, so the type stays ?3 even when the name test is left out. The
    // Bind calls below must repeat these two conditions exactly. COLLATE BINARY makes the name
    // match by exact case.
    if (!name.empty()) sql += " AND " + t.Col("Name") + " = ?2 COLLATE BINARY";
    if (reportType != kAnyReportType) sql += " AND " + t.Col("ReportType") + " = ?3";
    sql += " ORDER BY rowid LIMIT 1";
    int32_t number = 0;
    int type = 0;
    bool found = false;
    {
        // The inner block ends the query before the deletes start, so no read of HISTGRMS is still
        // open while its rows are removed; the number and type are copied out first.
        TStatement st = db.Prepare(t, sql);
        st.Bind(1, chartNo);
        if (!name.empty()) st.Bind(2, name);
        if (reportType != kAnyReportType) st.Bind(3, reportType);
        if (st.Step()) {
            number = st.Key("HistogramNumber");
            type = static_cast<uint8_t>(st.Int("ReportType"));
            found = true;
        }
    }
    if (found) {
        // Needed only as an argument here: a table error goes to the caller as an exception and
        // nothing is logged.
        std::string step;
        DeleteHistogramIn(db, number, type, step);
    }
}

void DeleteHistogramOfChart(const fs::path& dbFolder, std::string_view name, int32_t chartNo, int reportType) {
    // All three tables are opened because the type, and so the table holding the rows, is known
    // only once the histogram is found.
    TTableDb db(dbFolder, {"HISTGRMS", "HSTSCORS", "CPPLines"});
    TTableTransaction tx(db, TTableTransaction::Write);
    DeleteHistogramOfChart(db, name, chartNo, reportType);
    tx.Commit();
}

void DeleteChartHistograms(const TTableDb& db, int32_t chartNo) {
    const TTableRef& t = db.Table("HISTGRMS");
    // The histograms are collected first and deleted afterwards, because removing rows from a
    // table that a SELECT is still stepping through can change which rows the SELECT returns.
    std::vector<std::pair<int32_t, int>> found;
    {
        TStatement st = db.Prepare(t, "SELECT " + t.Col("HistogramNumber") + " AS HistogramNumber, " +
                                          t.Col("ReportType") + " AS ReportType FROM " + t.Q() + " WHERE " +
                                          t.Col("ChartNo") + " = ?1 ORDER BY rowid");
        st.Bind(1, chartNo);
        while (st.Step())
            found.emplace_back(st.Key("HistogramNumber"), static_cast<uint8_t>(st.Int("ReportType")));
    }
    std::string step;
    for (const auto& [number, type] : found) DeleteHistogramIn(db, number, type, step);
}

void DeleteChartHistograms(const fs::path& dbFolder, int32_t chartNo) {
    TTableDb db(dbFolder, {"HISTGRMS", "HSTSCORS", "CPPLines"});
    TTableTransaction tx(db, TTableTransaction::Write);
    // One commit covers all the chart's histograms. Unlike DeleteHistogram, an error on the way
    // leaves through the exception and is not logged here.
    DeleteChartHistograms(db, chartNo);
    tx.Commit();
}
