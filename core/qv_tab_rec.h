// qv_tab_rec.h — the base of the records over the tables of the data folder,
// and the free functions that find, count and delete rows by key.
//
// Every function takes the data folder; each call is one transaction over
// the table files it touches. Keys are signed 32-bit; 0 marks a record not
// yet inserted. Errors of the table files raise ETableError naming the file,
// except where a function says it logs instead.
#pragma once
#include "common/utf8_text.h"
#include "core/qv_table.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class TQvTabRec {
public:
    static constexpr size_t kNameLength = 60;

    virtual ~TQvTabRec() = default;

    const std::string& GetName() const { return name_; }
    // Name := the first 60 characters of the text.
    void SetName(std::string_view text) { name_ = Utf8Prefix(text, kNameLength); }
    int32_t GetKey() const { return key_; }

    // Fills the record from the current row of a statement over its table.
    virtual void ReadFields(const TStatement& row) = 0;
    // The record's columns and values, in column order (the key column only
    // where the table has no key of its own).
    virtual void WriteFields(TFieldList& fields) const = 0;
    // The key column's name; empty for a table without a key.
    virtual std::string GetKeyField() const { return {}; }
    virtual void Insert(const std::filesystem::path& dbFolder) = 0;
    virtual void Delete(const std::filesystem::path& dbFolder) = 0;
    virtual void Update(const std::filesystem::path& dbFolder) = 0;

    // Fills the record from the row of `tableFile` ("Charts.cds") whose key
    // column equals key; raises "Unable to find record in " + tableFile.
    void LoadByKey(const std::filesystem::path& dbFolder, int32_t key, std::string_view tableFile);
    // Deletes the row of `tableFile` with the key.
    void DeleteByKey(const std::filesystem::path& dbFolder, int32_t key, std::string_view tableFile) const;
    // Deletes the row with the key in an open table.
    void DeleteFromDataSet(int32_t key, const TTableDb& db, const TTableRef& table) const;

protected:
    // Appends the record under the next key of `table` and takes that key.
    void InsertKeyed(const std::filesystem::path& dbFolder, std::string_view table);
    // Rewrites the record's row of `table`; nothing when there is none.
    void UpdateKeyed(const std::filesystem::path& dbFolder, std::string_view table) const;
    // A one-letter column's text: empty for '\0', the way TStatement::Char reads it back.
    static std::string CharText(char c) { return c ? std::string(1, c) : std::string(); }

    std::string name_;
    int32_t key_ = 0;
};

std::filesystem::path GetPortfolsTablePath(const std::filesystem::path& dbFolder);
std::filesystem::path GetChartsTablePath(const std::filesystem::path& dbFolder);
std::filesystem::path GetSwingsTablePath(const std::filesystem::path& dbFolder);

// The largest key ever given in the table (name without ".cds"): the largest
// key of its rows, or the largest number the table has handed out when it
// keeps one; 0 for an empty table.
int32_t GetMaxKey(const std::filesystem::path& dbFolder, std::string_view table, std::string_view keyColumn);
// GetMaxKey + 1.
int32_t GetNextKey(const std::filesystem::path& dbFolder, std::string_view table, std::string_view keyColumn);
// The same inside an open connection (part of a caller's transaction).
int32_t GetMaxKey(const TTableDb& db, const TTableRef& table, std::string_view keyColumn);
int32_t GetNextKey(const TTableDb& db, const TTableRef& table, std::string_view keyColumn);

// Deletes every row of an open table whose column equals value; the count.
int DeleteMatchingRows(const TTableDb& db, const TTableRef& table, std::string_view column, int64_t value);
// Opens the table, deletes the matching rows and commits. Errors are not
// raised: they are logged as "Unable to delete from <table>. <message>" and
// the table is left as it was; false then.
bool DeleteTableRows(const std::filesystem::path& dbFolder, std::string_view table, std::string_view column,
                     int64_t value);
