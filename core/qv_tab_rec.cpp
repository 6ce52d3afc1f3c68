// qv_tab_rec.cpp — record base and key functions over the table files.
#include "core/qv_tab_rec.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::string TableOf(std::string_view tableFile) {
    std::string name(tableFile);
    // "Charts.cds" and "Charts.CDS" both give "Charts"; a name without the ending passes
    // unchanged, and a bare ".cds" is kept because cutting it would leave no name.
    if (name.size() > 4) {
        std::string ext = name.substr(name.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".cds") name.resize(name.size() - 4);
    }
    return name;
}

}  // namespace

void TQvTabRec::LoadByKey(const fs::path& dbFolder, int32_t key, std::string_view tableFile) {
    // TTableDb appends ".cds" itself, so the ending has to come off first.
    TTableDb db(dbFolder, {TableOf(tableFile)});
    const TTableRef& t = db.Table(TableOf(tableFile));
    TStatement st = db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col(GetKeyField()) + " = ?1");
    st.Bind(1, key);
    // Only the first matching row is read. ReadFields must run while st still stands on it.
    if (!st.Step()) throw ETableError("Unable to find record in " + std::string(tableFile));
    ReadFields(st);
}

void TQvTabRec::DeleteByKey(const fs::path& dbFolder, int32_t key, std::string_view tableFile) const {
    TTableDb db(dbFolder, {TableOf(tableFile)});
    TTableTransaction tx(db, TTableTransaction::Write);
    // The count of deleted rows is not looked at, so a key without a row is no error here.
    DeleteFromDataSet(key, db, db.Table(TableOf(tableFile)));
    tx.Commit();
}

void TQvTabRec::DeleteFromDataSet(int32_t key, const TTableDb& db, const TTableRef& table) const {
    db.DeleteRows(table, GetKeyField(), key);
}

void TQvTabRec::InsertKeyed(const fs::path& dbFolder, std::string_view table) {
    TTableDb db(dbFolder, {table});
    const TTableRef& t = db.Table(table);
    // The write transaction starts before the key is chosen, so no other connection can add a row
    // between finding the largest key and inserting the next one.
    TTableTransaction tx(db, TTableTransaction::Write);
    // MAX skips NULL, so a row without a key would otherwise go unnoticed when the next key is
    // computed.
    db.CheckNoNullKey(t, GetKeyField());
    const int32_t next = GetNextKey(db, t, GetKeyField());
    TFieldList fields;
    fields.Add(GetKeyField(), int64_t{next});
    WriteFields(fields);
    db.InsertRow(t, fields);
    tx.Commit();
    // Taken only after the commit, so a failed insert leaves the record with its earlier key.
    key_ = next;
}

void TQvTabRec::UpdateKeyed(const fs::path& dbFolder, std::string_view table) const {
    TTableDb db(dbFolder, {table});
    const TTableRef& t = db.Table(table);
    TTableTransaction tx(db, TTableTransaction::Write);
    TFieldList fields;
    WriteFields(fields);
    // The row is found by key_, so the record must have been loaded or inserted before; the number
    // of changed rows is ignored.
    db.UpdateRows(t, fields, GetKeyField(), key_);
    tx.Commit();
}

fs::path GetPortfolsTablePath(const fs::path& dbFolder) { return TableFilePath(dbFolder, "Portfols"); }
fs::path GetChartsTablePath(const fs::path& dbFolder) { return TableFilePath(dbFolder, "Charts"); }
fs::path GetSwingsTablePath(const fs::path& dbFolder) { return TableFilePath(dbFolder, "Swings"); }

int32_t GetMaxKey(const TTableDb& db, const TTableRef& table, std::string_view keyColumn) {
    // Held in 64 bits so that a stored number beyond the 32-bit range is still seen by the check
    // at the end instead of wrapping.
    int64_t top = 0;
    {
        TStatement st = db.Prepare(table, "SELECT MAX(" + table.Col(keyColumn) + ") FROM " + table.Q());
        // MAX over an empty table still yields one row, holding NULL; top then stays 0.
        if (st.Step() && !st.FirstIsNull()) top = st.First();
    }
    // A table whose key counts up on its own remembers the highest number it
    // ever gave, also after that row is deleted.
    TStatement has = db.Prepare(table, "SELECT 1 FROM \"" + table.schema +
                                           "\".sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'");
    // SQLite creates sqlite_sequence only in a file that has had an AUTOINCREMENT table; without
    // this test, preparing the next query would fail on other files.
    if (has.Step()) {
        TStatement seq = db.Prepare(table, "SELECT seq FROM \"" + table.schema +
                                               "\".sqlite_sequence WHERE name = ?1 COLLATE NOCASE");
        seq.Bind(1, std::string_view(table.name));
        // With rows up to 7 and a remembered 9, the result is 9 and the next key 10, so keys of
        // deleted rows are not given again.
        if (seq.Step() && !seq.FirstIsNull()) top = std::max(top, seq.First());
    }
    // Negative keys alone count as 0, so the next key is at least 1 and never the 0 of a record
    // not yet inserted.
    if (top < 0) top = 0;
    // Refusing INT32_MAX here keeps the + 1 in both GetNextKey overloads from overflowing.
    if (top >= INT32_MAX) throw ETableError(table.file.string() + ": no key is left for a new row");
    return static_cast<int32_t>(top);
}

int32_t GetNextKey(const TTableDb& db, const TTableRef& table, std::string_view keyColumn) {
    return GetMaxKey(db, table, keyColumn) + 1;
}

int32_t GetMaxKey(const fs::path& dbFolder, std::string_view table, std::string_view keyColumn) {
    TTableDb db(dbFolder, {table});
    // One read transaction makes the row query and the sequence query see the same state of the
    // file.
    TTableTransaction tx(db, TTableTransaction::Read);
    int32_t key = GetMaxKey(db, db.Table(table), keyColumn);
    tx.Commit();
    return key;
}

int32_t GetNextKey(const fs::path& dbFolder, std::string_view table, std::string_view keyColumn) {
    // The number is not reserved, as the transaction has already ended; InsertKeyed asks inside
    // its own write transaction instead.
    return GetMaxKey(dbFolder, table, keyColumn) + 1;
}

int DeleteMatchingRows(const TTableDb& db, const TTableRef& table, std::string_view column, int64_t value) {
    return db.DeleteRows(table, column, value);
}

bool DeleteTableRows(const fs::path& dbFolder, std::string_view table, std::string_view column, int64_t value) {
    // Opening is inside the try too, so a missing file is logged like a failed delete. True does
    // not mean that a row matched.
    try {
        TTableDb db(dbFolder, {table});
        TTableTransaction tx(db, TTableTransaction::Write);
        DeleteMatchingRows(db, db.Table(table), column, value);
        tx.Commit();
        return true;
    } catch (const std::exception& e) {
        LogTableError("Unable to delete from " + std::string(table) + ". " + e.what());
        return false;
    }
}
