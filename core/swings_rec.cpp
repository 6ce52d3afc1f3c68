// swings_rec.cpp — swing-set records and their lookups.
#include "core/swings_rec.h"

namespace fs = std::filesystem;

// Turns swing-set rows into records and back, and finds, counts and deletes the sets. ReadFields
// and WriteFields map the same columns in opposite directions, so a column added to one belongs in
// the other too; only the key is read without being written. Deleting a set, alone or with its
// whole chart, ends in DeleteSwingSetRow, which removes the pivots before the row they refer to.
// Functions that take a TTableDb need it opened with the tables they look up.
TSwingsRec TSwingsRec::Create(int32_t chartNo, char type, const TSwingParams& p) {
    TSwingsRec r;
    r.ChartNo = chartNo;
    r.Type = type;
    r.TriggerBars = p.TriggerBars;
    r.MinBars = p.MinBars;
    r.SwingPct = p.SwingPct;
    r.UpdatePct = p.UpdatePct;
    r.UpdateMinBars = p.UpdateMinBars;
    r.UseCloses = p.UseCloses;
    r.isATR = p.ATRSwings;
    r.ATRLength = p.ATRLength;
    r.ATRFactor = p.ATRFactor;
    return r;
}

TSwingsRec TSwingsRec::CreateByKey(const fs::path& dbFolder, int32_t swingsNo) {
    TSwingsRec r;
    r.LoadByKey(dbFolder, swingsNo, "Swings.cds");
    return r;
}

TSwingsRec TSwingsRec::CreateFromDataSet(const TStatement& row) {
    TSwingsRec r;
    r.ReadFields(row);
    return r;
}

void TSwingsRec::ReadFields(const TStatement& row) {
    key_ = row.Key("SwingsNo");
    SetName(row.Text("Name"));
    ChartNo = static_cast<int32_t>(row.Int("ChartNo"));
    Type = row.Char("Type");
    TriggerBars = static_cast<int32_t>(row.Int("TriggerBars"));
    MinBars = static_cast<int32_t>(row.Int("MinBars"));
    // The record keeps this as a float, so a stored 0.1 is written back as the double nearest to
    // that float, about 0.1000000015. ATRFactor stays a double and is not rounded this way.
    SwingPct = static_cast<float>(row.Float("SwingPct"));
    UpdatePct = static_cast<float>(row.Float("UpdatePct"));
    UpdateMinBars = static_cast<int32_t>(row.Int("UpdateMinBars"));
    UseCloses = row.Bool("UseCloses");
    isATR = row.Bool("isATR");
    ATRLength = static_cast<int32_t>(row.Int("ATRLength"));
    ATRFactor = row.Float("ATRFactor");
}

// SwingsNo is not in the list, because a key is not an ordinary field of the record. The braces
// around the numbers allow widening only, so a member changed to a type that does not fit stops
// the build.
void TSwingsRec::WriteFields(TFieldList& f) const {
    f.Add("Name", name_)
        .Add("ChartNo", int64_t{ChartNo})
        .Add("Type", CharText(Type))
        .Add("TriggerBars", int64_t{TriggerBars})
        .Add("MinBars", int64_t{MinBars})
        .Add("SwingPct", double{SwingPct})
        .Add("UpdatePct", double{UpdatePct})
        .Add("UpdateMinBars", int64_t{UpdateMinBars})
        .Add("UseCloses", int64_t{UseCloses})
        .Add("isATR", int64_t{isATR})
        .Add("ATRLength", int64_t{ATRLength})
        .Add("ATRFactor", ATRFactor);
}

void TSwingsRec::Insert(const fs::path& dbFolder) { InsertKeyed(dbFolder, "Swings"); }

void TSwingsRec::Update(const fs::path& dbFolder) { UpdateKeyed(dbFolder, "Swings"); }

void TSwingsRec::Delete(const fs::path& dbFolder) {
    // One connection holds both tables because a transaction cannot span two connections.
    TTableDb db(dbFolder, {"Swings", "Pivots"});
    TTableTransaction tx(db, TTableTransaction::Write);
    DeleteSwingSetRow(*this, db);
    tx.Commit();
}

// The row in "Swings" stays. Given a folder and not a connection, this cannot join a transaction
// the caller has open.
void DeleteSwingPivots(const fs::path& dbFolder, int32_t swingsNo) {
    DeleteTableRows(dbFolder, "Pivots", "SwingsNo", swingsNo);
}

void DeleteSwingSetRow(const TSwingsRec& set, const TTableDb& db) {
    DeleteMatchingRows(db, db.Table("Pivots"), "SwingsNo", set.GetKey());
    set.DeleteFromDataSet(set.GetKey(), db, db.Table("Swings"));
}

void DeleteChartSwingSets(const TTableDb& db, int32_t chartNo) {
    const TTableRef& swings = db.Table("Swings");
    TSwingSetList sets;
    {
        // The rows are copied into the list first and the statement ends with this block, so no
        // SELECT is still walking the table while its rows are deleted. Sets 3, 7 and 9 are then
        // deleted as 9, 7, 3.
        TStatement st = db.Prepare(swings, "SELECT * FROM " + swings.Q() + " WHERE " + swings.Col("ChartNo") +
                                               " = ?1 ORDER BY rowid");
        st.Bind(1, chartNo);
        while (st.Step()) sets.push_back(std::make_unique<TSwingsRec>(TSwingsRec::CreateFromDataSet(st)));
    }
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) DeleteSwingSetRow(**it, db);
}

int32_t FindSwingSet(const fs::path& dbFolder, int32_t chartNo, std::string_view name) {
    TTableDb db(dbFolder, {"Swings"});
    return FindSwingSet(db, chartNo, name);
}

int32_t FindSwingSet(const TTableDb& db, int32_t chartNo, std::string_view name) {
    const TTableRef& t = db.Table("Swings");
    // The alias gives the result column a fixed name for Key, however the file spells it. Should
    // two sets share the name, the one with the lowest rowid is returned.
    TStatement st = db.Prepare(t, "SELECT " + t.Col("SwingsNo") + " AS SwingsNo FROM " + t.Q() + " WHERE " +
                                      t.Col("ChartNo") + " = ?1 AND " + t.Col("Name") +
                                      " = ?2 COLLATE BINARY ORDER BY rowid LIMIT 1");
    st.Bind(1, chartNo).Bind(2, name);
    return st.Step() ? st.Key("SwingsNo") : 0;
}

int CountSwingSets(const fs::path& dbFolder, int32_t chartNo) {
    TTableDb db(dbFolder, {"Swings"});
    const TTableRef& t = db.Table("Swings");
    TStatement st = db.Prepare(t, "SELECT COUNT(*) FROM " + t.Q() + " WHERE " + t.Col("ChartNo") + " = ?1");
    st.Bind(1, chartNo);
    // COUNT without GROUP BY yields one row even when nothing matches, so a chart without sets
    // gets its 0 from the query itself.
    return st.Step() ? static_cast<int>(st.First()) : 0;
}
