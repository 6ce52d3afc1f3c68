// pivots_rec.cpp — pivot records and a swing set's pivots as a whole.
#include "core/pivots_rec.h"

namespace fs = std::filesystem;

TPivotsRec TPivotsRec::CreateFromDataSet(const TStatement& row) {
    TPivotsRec r;
    r.ReadFields(row);
    return r;
}

void TPivotsRec::ReadFields(const TStatement& row) {
    // The column names here must stay the same as those in WriteFields, since rows are matched to
    // members by name.
    SwingsNo = row.Key("SwingsNo");
    Date = row.Float("Date");
    Price = static_cast<float>(row.Float("Price"));
    Type = row.Char("Type");
    PriceType = row.Char("PriceType");
    High = static_cast<float>(row.Float("High"));
    Low = static_cast<float>(row.Float("Low"));
    Open = static_cast<float>(row.Float("Open"));
    Close = static_cast<float>(row.Float("Close"));
}

void TPivotsRec::WriteFields(TFieldList& f) const {
    f.Add("SwingsNo", int64_t{SwingsNo})
        .Add("Date", Date)
        .Add("Price", double{Price})
        .Add("Type", CharText(Type))
        .Add("PriceType", CharText(PriceType))
        .Add("High", double{High})
        .Add("Low", double{Low})
        .Add("Open", double{Open})
        .Add("Close", double{Close});
}

// Always adds a row and never looks for an existing one, so writing a record twice leaves two
// rows; StoreSwingPivots therefore deletes the old rows first.
void TPivotsRec::WriteTo(const TTableDb& db) const {
    TFieldList fields;
    WriteFields(fields);
    db.InsertRow(db.Table("Pivots"), fields);
}

std::vector<TPivotsRec> LoadSwingPivots(const fs::path& dbFolder, int32_t swingsNo) {
    TTableDb db(dbFolder, {"Pivots"});
    const TTableRef& t = db.Table("Pivots");
    // Ordering by rowid returns the rows in table order; nothing is sorted by date.
    TStatement st = db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col("SwingsNo") + " = ?1 ORDER BY rowid");
    st.Bind(1, swingsNo);
    std::vector<TPivotsRec> pivots;
    while (st.Step()) pivots.push_back(TPivotsRec::CreateFromDataSet(st));
    return pivots;
}

void StoreSwingPivots(const fs::path& dbFolder, int32_t swingsNo, const std::vector<TPivotsRec>& pivots) {
    TTableDb db(dbFolder, {"Pivots"});
    // The delete and the inserts share one transaction, and Commit is reached only after the last
    // insert has returned. An empty vector just clears the set.
    TTableTransaction tx(db, TTableTransaction::Write);
    DeleteMatchingRows(db, db.Table("Pivots"), "SwingsNo", swingsNo);
    // Each pivot is a copy, so setting its SwingsNo leaves the caller's records alone: pivots
    // loaded from set 3 can be stored under set 7.
    for (TPivotsRec p : pivots) {
        p.SwingsNo = swingsNo;
        p.WriteTo(db);
    }
    tx.Commit();
}
