// histogram_store.cpp — HISTGRMS and HSTSCORS read and written in one connection.
#include "tools/histogram_store.h"

#include "core/histogram_tables.h"
#include "core/qv_tab_rec.h"
#include "core/qv_table.h"

namespace fs = std::filesystem;

namespace {

TSavedHistogram ReadRow(const TStatement& st) {
    TSavedHistogram h;
    h.Number = st.Key("HistogramNumber");
    h.Name = st.Text("Name");
    h.ChartNo = static_cast<int32_t>(st.Int("ChartNo"));
    h.ReportType = static_cast<int>(st.Int("ReportType"));
    return h;
}

std::string SelectRows(const TTableRef& t) {
    return "SELECT " + t.Col("HistogramNumber") + " AS HistogramNumber, " + t.Col("Name") + " AS Name, " +
           t.Col("ChartNo") + " AS ChartNo, " + t.Col("ReportType") + " AS ReportType FROM " + t.Q();
}

}  // namespace

std::vector<TSavedHistogram> ListHistograms(const fs::path& db_folder, int32_t chart_no, int report_type) {
    TTableDb db(db_folder, {"HISTGRMS"});
    const TTableRef& t = db.Table("HISTGRMS");
    TTableTransaction tx(db, TTableTransaction::Read);
    std::vector<TSavedHistogram> list;
    {
        TStatement st = db.Prepare(t, SelectRows(t) + " WHERE " + t.Col("ChartNo") + " = ?1 AND " +
                                          t.Col("ReportType") + " = ?2 ORDER BY rowid");
        st.Bind(1, chart_no);
        st.Bind(2, report_type);
        while (st.Step()) list.push_back(ReadRow(st));
    }
    tx.Commit();
    return list;
}

TSavedHistogram FindHistogram(const fs::path& db_folder, int32_t number) {
    TTableDb db(db_folder, {"HISTGRMS"});
    const TTableRef& t = db.Table("HISTGRMS");
    TStatement st =
        db.Prepare(t, SelectRows(t) + " WHERE " + t.Col("HistogramNumber") + " = ?1 ORDER BY rowid LIMIT 1");
    st.Bind(1, number);
    return st.Step() ? ReadRow(st) : TSavedHistogram{};
}

std::vector<THistogramScore> LoadHistogramScores(const fs::path& db_folder, int32_t number) {
    TTableDb db(db_folder, {"HSTSCORS"});
    const TTableRef& t = db.Table("HSTSCORS");
    TStatement st = db.Prepare(t, "SELECT " + t.Col("Date") + " AS Date, " + t.Col("Score") + " AS Score FROM " +
                                      t.Q() + " WHERE " + t.Col("HistogramNumber") + " = ?1 ORDER BY " +
                                      t.Col("Date") + ", rowid");
    st.Bind(1, number);
    std::vector<THistogramScore> scores;
    while (st.Step()) scores.push_back({st.Float("Date"), static_cast<int>(st.Int("Score"))});
    return scores;
}

int32_t SaveHistogramTables(const fs::path& db_folder, const std::string& name, int32_t chart_no, int report_type,
                            const std::vector<THistogramScore>& scores) {
    TTableDb db(db_folder, {"HISTGRMS", "HSTSCORS", "CPPLines"});
    const TTableRef& h = db.Table("HISTGRMS");
    const TTableRef& s = db.Table("HSTSCORS");
    TTableTransaction tx(db, TTableTransaction::Write);
    // The stored name is what a later save of the same name must find.
    const std::string stored = h.Fit("Name", name);
    // An empty name would match any name: it never replaces anything.
    if (!stored.empty()) DeleteHistogramOfChart(db, stored, chart_no, report_type);
    const int32_t number = GetNextKey(db, h, "HistogramNumber");
    db.InsertRow(h, TFieldList()
                        .Add("HistogramNumber", int64_t{number})
                        .Add("Name", stored)
                        .Add("ChartNo", int64_t{chart_no})
                        .Add("ReportType", int64_t{report_type}));
    TStatement ins = db.Prepare(s, "INSERT INTO " + s.Q() + " (" + s.Col("HistogramNumber") + ", " + s.Col("Date") +
                                       ", " + s.Col("Score") + ") VALUES (?1, ?2, ?3)");
    for (const THistogramScore& sc : scores) {
        ins.Bind(1, number).Bind(2, sc.Date).Bind(3, sc.Score);
        ins.Run();
        ins.Reset();
    }
    tx.Commit();
    return number;
}
