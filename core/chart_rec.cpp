// chart_rec.cpp — chart records, their cascade and the chart lookups.
#include "core/chart_rec.h"

#include "common/item_name.h"
#include "core/histogram_tables.h"

namespace fs = std::filesystem;

// Moves chart records between memory and the Charts table, and removes or looks up charts together
// with what hangs on them. ReadFields and WriteFields are the two halves of the column mapping,
// and the static creators and the keyed insert and update build on them. The queries open just the
// tables they need, bind their values as parameters and read rows in rowid order where order
// matters.
TChartRec TChartRec::Create(std::string_view name, char type, std::string_view symbol, std::string_view interval,
                            bool allSessions, std::string_view vendor) {
    TChartRec r;
    r.SetName(name);
    r.Type = type;
    r.Symbol = symbol;
    r.Interval = interval;
    r.AllSessions = allSessions;
    r.Vendor = vendor;
    r.Dir = "X";
    r.File = "X";
    return r;
}

TChartRec TChartRec::CreateByKey(const fs::path& dbFolder, int32_t chartNo) {
    TChartRec r;
    r.LoadByKey(dbFolder, chartNo, "Charts.cds");
    return r;
}

TChartRec TChartRec::CreateFromDataSet(const TStatement& row) {
    TChartRec r;
    r.ReadFields(row);
    return r;
}

void TChartRec::ReadFields(const TStatement& row) {
    // The key is read here but WriteFields leaves it out. The other columns must stay paired in
    // both methods, or a value is lost when a record is read and written back.
    key_ = row.Key("ChartNo");
    SetName(row.Text("Name"));
    Type = row.Char("Type");
    PortfolioNo = static_cast<int32_t>(row.Int("PortfolioNo"));
    Vendor = row.Text("Vendor");
    Dir = row.Text("Dir");
    File = row.Text("File");
    Symbol = row.Text("Symbol");
    Interval = row.Text("Interval");
    AllSessions = row.Bool("AllSessions");
}

void TChartRec::WriteFields(TFieldList& f) const {
    f.Add("Name", name_)
        .Add("Type", CharText(Type))
        .Add("PortfolioNo", int64_t{PortfolioNo})
        .Add("Vendor", Vendor)
        .Add("Dir", Dir)
        .Add("File", File)
        .Add("Symbol", Symbol)
        .Add("Interval", Interval)
        .Add("AllSessions", int64_t{AllSessions});
}

void TChartRec::Insert(const fs::path& dbFolder) { InsertKeyed(dbFolder, "Charts"); }

void TChartRec::Update(const fs::path& dbFolder) { UpdateKeyed(dbFolder, "Charts"); }

void TChartRec::Delete(const fs::path& dbFolder) {
    // Every table the cascade touches is opened in one database object, because a single write
    // transaction has to span them all.
    TTableDb db(dbFolder, {"Charts", "Swings", "Pivots", "HISTGRMS", "HSTSCORS", "CPPLines"});
    TTableTransaction tx(db, TTableTransaction::Write);
    db.CheckNoNullKey(db.Table("Charts"), "ChartNo");
    // The dependent rows are found through key_, so they go before the chart row; Commit comes
    // last so that the whole cascade takes effect together.
    DeleteChartSwingSets(db, key_);
    DeleteChartHistograms(db, key_);
    DeleteFromDataSet(key_, db, db.Table("Charts"));
    tx.Commit();
}

TSwingSetList TChartRec::GetSwingSets(const fs::path& dbFolder, int32_t chartNo) {
    TTableDb db(dbFolder, {"Swings"});
    const TTableRef& t = db.Table("Swings");
    TStatement st = db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col("ChartNo") + " = ?1 ORDER BY rowid");
    st.Bind(1, chartNo);
    TSwingSetList sets;
    while (st.Step()) sets.push_back(std::make_unique<TSwingsRec>(TSwingsRec::CreateFromDataSet(st)));
    return sets;
}

void TChartRec::DeleteSwingSets(const fs::path& dbFolder) const {
    TTableDb db(dbFolder, {"Swings", "Pivots"});
    TTableTransaction tx(db, TTableTransaction::Write);
    DeleteChartSwingSets(db, key_);
    tx.Commit();
}

bool ChartExists(const fs::path& dbFolder, int32_t chartNo) {
    TTableDb db(dbFolder, {"Charts"});
    const TTableRef& t = db.Table("Charts");
    TStatement st = db.Prepare(t, "SELECT 1 FROM " + t.Q() + " WHERE " + t.Col("ChartNo") + " = ?1 LIMIT 1");
    st.Bind(1, chartNo);
    // Step gives true when a row was found, so the constant 1 and LIMIT 1 are enough and no column
    // is read.
    return st.Step();
}

int32_t FindChart(const fs::path& dbFolder, std::string_view name, std::string_view vendor, std::string_view file) {
    TTableDb db(dbFolder, {"Charts"});
    const TTableRef& t = db.Table("Charts");
    // The aliases fix the names that Text and Key ask for below. COLLATE BINARY makes the match
    // exact in case whatever collation the columns declare. File is not part of the condition
    // because the looser comparison runs in code.
    TStatement st = db.Prepare(t, "SELECT " + t.Col("ChartNo") + " AS ChartNo, " + t.Col("File") + " AS File FROM " +
                                      t.Q() + " WHERE " + t.Col("Name") + " = ?1 COLLATE BINARY AND " +
                                      t.Col("Vendor") + " = ?2 COLLATE BINARY ORDER BY rowid");
    st.Bind(1, name).Bind(2, vendor);
    // A file of the same text is the chart; failing that, the composite whose
    // name is shown as the text, which is how it was named before composites
    // were named apart from plain symbols.
    int32_t stored_before = -1;
    while (st.Step()) {
        const std::string stored = st.Text("File");
        // An exact match ends the search even when a looser one came earlier: if chart 4 is a
        // composite merely shown as the text and chart 9 stores that very text, the result is 9.
        if (stored == file) return st.Key("ChartNo");
        // The test for a negative value keeps the first looser match in rowid order; later ones do
        // not replace it.
        if (stored_before < 0 && SameShownItem(stored, file)) stored_before = st.Key("ChartNo");
    }
    return stored_before;
}
