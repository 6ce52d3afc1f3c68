// table_copy.h — an in-memory copy of one table file of the data folder, for
// the dialogs that let the user edit a table and write it back whole.
//
// The copy keeps every row in the file's order with the values as stored;
// Save replaces the file's rows with the copy's in one transaction, so the
// file holds either the old rows or the new ones, never a mixture. Column
// names match without regard to case; a column the table lacks raises
// ETableError naming the file.
#pragma once
#include "core/qv_table.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TTableCopy {
public:
    // Reads every row of table `name` (without ".cds") of `folder`. Raises
    // ETableError when the file is missing or damaged; the copy is then left
    // as it was.
    void Load(const std::filesystem::path& folder, std::string_view name);
    // Writes the copy over the file it was loaded from.
    void Save() const;
    bool Loaded() const { return !file_.empty(); }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Readers of one value; a NULL reads as 0 or an empty text, a text that
    // is not a number as 0.
    int64_t Int(int row, std::string_view column) const;
    double Float(int row, std::string_view column) const;
    std::string Text(int row, std::string_view column) const;
    bool Bool(int row, std::string_view column) const { return Int(row, column) != 0; }
    bool IsNull(int row, std::string_view column) const;
    void Set(int row, std::string_view column, TFieldValue value);

    // A new row of NULLs at the end; its index.
    int Append();
    void Delete(int row);
    // Deletes every row whose integer column holds `value`; how many went.
    int DeleteWhere(std::string_view column, int64_t value);

    // One more than the largest value of the integer column; 1 for an empty table.
    int64_t NextKey(std::string_view column) const;
    // The first row whose integer column holds `value`, or -1.
    int Find(std::string_view column, int64_t value) const;
    // The first row whose text column equals `text` without regard to ASCII case, or -1.
    int FindText(std::string_view column, std::string_view text) const;
    // Row indexes in the order of a text column (without regard to case;
    // equal texts keep the file's order).
    std::vector<int> SortedBy(std::string_view column) const;

private:
    int Col(std::string_view column) const;
    const TFieldValue& At(int row, std::string_view column) const;

    std::filesystem::path folder_, file_;
    std::string name_;
    std::vector<std::string> columns_;  // as stored
    std::vector<std::vector<TFieldValue>> rows_;
};
