// histogram_store.cpp — HISTGRMS with HSTSCORS or CPPLines, read and written
// in one connection.
#include "tools/histogram_store.h"

#include "core/histogram_tables.h"
#include "core/qv_tab_rec.h"
#include "core/qv_table.h"
#include "core/text_utils.h"
#include "tools/cpp_projection.h"

#include <cstddef>

namespace fs = std::filesystem;

namespace {

// Reads the columns by the aliases that SelectRows gives them, so it fits only a statement built
// from SelectRows, and only after Step has returned true.
TSavedHistogram ReadRow(const TStatement& st) {
    TSavedHistogram h;
    h.Number = st.Key("HistogramNumber");
    h.Name = st.Text("Name");
    h.ChartNo = static_cast<int32_t>(st.Int("ChartNo"));
    h.ReportType = static_cast<int>(st.Int("ReportType"));
    return h;
}

// The text stops after the table name, so each caller adds its own WHERE and ORDER BY.
std::string SelectRows(const TTableRef& t) {
    return "SELECT " + t.Col("HistogramNumber") + " AS HistogramNumber, " + t.Col("Name") + " AS Name, " +
           t.Col("ChartNo") + " AS ChartNo, " + t.Col("ReportType") + " AS ReportType FROM " + t.Q();
}

// The CPPLines columns and the grid cells they hold, in the table's order.
struct TCppColumn {
    // Serves as the field name for Col and, unquoted, as the result alias in LoadCppProjection, so
    // it must be a plain SQL identifier.
    const char* name;
    // Index into TProjectionRow::Cells. Saving and loading share this mapping, so changing an
    // index makes projections already stored load into other cells.
    int cell;
};
// Both the INSERT and the SELECT are built from this array. Its order decides the placeholders:
// RAW_PRICE binds to ?2 and SECOND_HL to ?14, after the histogram number at ?1. Cells 0 to 12 each
// appear once, so a loaded row has every one of them filled.
constexpr TCppColumn kCppColumns[] = {
    {"RAW_PRICE", 12},   {"PRICE", 0},         {"TYPE", 2},        {"RATIO", 1},        {"PROJECT_DATE", 3},
    {"PROJECT_PRICE", 4}, {"PROJECT_HL", 5},    {"FIRST_DATE", 6},  {"FIRST_PRICE", 7},  {"FIRST_HL", 8},
    {"SECOND_DATE", 9},  {"SECOND_PRICE", 10}, {"SECOND_HL", 11},
};

// Replaces a histogram of the name, chart and type and writes its row under
// the next number; part of the caller's transaction.
int32_t WriteHistogramRow(const TTableDb& db, const std::string& name, int32_t chart_no, int report_type,
                          const TFieldValue& bin_width) {
    const TTableRef& h = db.Table("HISTGRMS");
    // The stored name is what a later save of the same name must find.
    const std::string stored = h.Fit("Name", name);
    // An empty name would match any name: it never replaces anything.
    if (!stored.empty()) DeleteHistogramOfChart(db, stored, chart_no, report_type);
    // Taken after the deletion, so a replaced histogram no longer counts towards the highest
    // number. With 1 to 5 stored, replacing 5 gives 5 again, while replacing 2 gives 6.
    const int32_t number = GetNextKey(db, h, "HistogramNumber");
    TFieldList row;
    row.Add("HistogramNumber", int64_t{number})
        .Add("Name", stored)
        .Add("ChartNo", int64_t{chart_no})
        .Add("ReportType", int64_t{report_type});
    // SaveHistogramTables passes monostate, and its row then leaves CPPBinWidth out of the insert.
    // A bin size of 0 is still a value and is written.
    if (!std::holds_alternative<std::monostate>(bin_width)) row.Add("CPPBinWidth", bin_width);
    db.InsertRow(h, row);
    return number;
}

}  // namespace

std::vector<TSavedHistogram> ListHistograms(const fs::path& db_folder, int32_t chart_no, int report_type) {
    TTableDb db(db_folder, {"HISTGRMS"});
    const TTableRef& t = db.Table("HISTGRMS");
    TTableTransaction tx(db, TTableTransaction::Read);
    std::vector<TSavedHistogram> list;
    {
        // The inner block destroys the statement before the transaction is committed. Ordering by
        // rowid is what gives the list its saving order.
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
    // One statement does all the reading here, so no transaction is opened around it.
    TStatement st =
        db.Prepare(t, SelectRows(t) + " WHERE " + t.Col("HistogramNumber") + " = ?1 ORDER BY rowid LIMIT 1");
    st.Bind(1, number);
    return st.Step() ? ReadRow(st) : TSavedHistogram{};
}

std::vector<THistogramScore> LoadHistogramScores(const fs::path& db_folder, int32_t number) {
    TTableDb db(db_folder, {"HSTSCORS"});
    const TTableRef& t = db.Table("HSTSCORS");
    // Scores that share a date come back in the order they were inserted, because rowid breaks the
    // tie.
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
    const TTableRef& s = db.Table("HSTSCORS");
    TTableTransaction tx(db, TTableTransaction::Write);
    // Must run inside the write transaction and before the scores, which need the number it
    // returns as their link to the histogram row.
    const int32_t number = WriteHistogramRow(db, name, chart_no, report_type, std::monostate{});
    TStatement ins = db.Prepare(s, "INSERT INTO " + s.Q() + " (" + s.Col("HistogramNumber") + ", " + s.Col("Date") +
                                       ", " + s.Col("Score") + ") VALUES (?1, ?2, ?3)");
    for (const THistogramScore& sc : scores) {
        ins.Bind(1, number).Bind(2, sc.Date).Bind(3, sc.Score);
        ins.Run();
        // The statement is prepared once and run for each score; it has to be reset before new
        // values can be bound.
        ins.Reset();
    }
    tx.Commit();
    return number;
}

int32_t SaveCppProjection(const fs::path& db_folder, const std::string& name, int32_t chart_no, double bin_size,
                          const std::vector<TProjectionRow>& rows) {
    TTableDb db(db_folder, {"HISTGRMS", "HSTSCORS", "CPPLines"});
    const TTableRef& c = db.Table("CPPLines");
    TTableTransaction tx(db, TTableTransaction::Write);
    // The bin size travels as a double, never as monostate, so CPPBinWidth is written for every
    // projection.
    const int32_t number = WriteHistogramRow(db, name, chart_no, kCustomPriceReport, bin_size);
    // Columns and placeholders grow in step, starting with the number at ?1; the 13 entries of
    // kCppColumns then take ?2 to ?14.
    std::string columns = c.Col("HistogramNumber"), values = "?1";
    int index = 2;
    for (const TCppColumn& col : kCppColumns) {
        columns += ", " + c.Col(col.name);
        values += ", ?" + std::to_string(index++);
    }
    TStatement ins = db.Prepare(c, "INSERT INTO " + c.Q() + " (" + columns + ") VALUES (" + values + ")");
    // LoadCppProjection reads by rowid and does not turn the rows round again: levels passed as A,
    // B, C are loaded as C, B, A.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        ins.Bind(1, number);
        // The previous loop over the columns left the index at 15, so each row starts again at ?2.
        index = 2;
        for (const TCppColumn& col : kCppColumns) {
            const std::string& cell = it->Cells[static_cast<size_t>(col.cell)];
            // Cell 12, the raw price, is stored exactly as it stands; the other cells go through
            // Trim first.
            ins.Bind(index++, std::string_view(col.cell == 12 ? cell : Trim(cell)));
        }
        ins.Run();
        ins.Reset();
    }
    tx.Commit();
    return number;
}

std::optional<TSavedCppProjection> LoadCppProjection(const fs::path& db_folder, int32_t number) {
    TTableDb db(db_folder, {"HISTGRMS", "CPPLines"});
    const TTableRef& h = db.Table("HISTGRMS");
    const TTableRef& c = db.Table("CPPLines");
    // One read transaction spans both queries, so the histogram row and its levels come from the
    // same state of the tables even if a save happens in between.
    TTableTransaction tx(db, TTableTransaction::Read);
    TSavedCppProjection saved;
    {
        // ReportType is not tested, so the caller must pass the number of a custom price
        // projection.
        TStatement st = db.Prepare(h, "SELECT " + h.Col("Name") + " AS Name, " + h.Col("CPPBinWidth") +
                                          " AS CPPBinWidth FROM " + h.Q() + " WHERE " + h.Col("HistogramNumber") +
                                          " = ?1 ORDER BY rowid LIMIT 1");
        st.Bind(1, number);
        // Only a missing histogram row gives no result; a projection without levels comes back
        // with empty Rows.
        if (!st.Step()) return std::nullopt;
        saved.Name = st.Text("Name");
        saved.BinSize = st.Float("CPPBinWidth");
    }
    std::string columns;
    for (const TCppColumn& col : kCppColumns) {
        if (!columns.empty()) columns += ", ";
        // The alias is the bare column name, which lets the loop below fetch each cell by
        // col.name.
        columns += c.Col(col.name) + " AS " + col.name;
    }
    TStatement st = db.Prepare(c, "SELECT " + columns + " FROM " + c.Q() + " WHERE " + c.Col("HistogramNumber") +
                                      " = ?1 ORDER BY rowid");
    st.Bind(1, number);
    while (st.Step()) {
        TProjectionRow row;
        for (const TCppColumn& col : kCppColumns) row.Cells[static_cast<size_t>(col.cell)] = st.Text(col.name);
        // The numeric price has no column of its own and is worked out again from the text in cell
        // 12.
        row.RawPrice = ParseRawPrice(row.Cells[12]);
        saved.Rows.push_back(std::move(row));
    }
    tx.Commit();
    return saved;
}
