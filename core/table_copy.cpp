// table_copy.cpp — the in-memory copy of a table file.
#include "core/table_copy.h"

#include "common/number_text.h"

#include "core/text_utils.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

// Loads a whole table into memory, lets callers read and change single cells, and writes all rows
// back. Load has to succeed before Save, which reopens the table and stores the cells under the
// column names Load recorded. Int, Float and Text convert what they return and leave the cell as
// it is. The searches, the next key and the sort are built on these readers, so they compare
// converted values. Row numbers are positions in the list, so a deletion shifts the rows after it.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void TTableCopy::Load(const std::filesystem::path& folder, std::string_view name) {
    TTableDb db(folder, {name});
    const TTableRef& t = db.Table(name);
    std::vector<std::string> columns;
    for (const auto& c : t.columns) columns.push_back(c.name);
    std::vector<std::vector<TFieldValue>> rows;
    {
        TTableTransaction tr(db, TTableTransaction::Read);
        // Values are read as stored, whatever the declared type, so writing
        // the copy back changes nothing the user did not change.
        const std::string sql = "SELECT * FROM " + t.Q() + " ORDER BY rowid";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            throw ETableError(t.FileName() + ": " + sqlite3_errmsg(db.Handle()));
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<TFieldValue> row(columns.size());
            // Cells are matched to columns by position, and the smaller count keeps both indexes
            // in range. A cell that is not filled stays a monostate, which stands for NULL.
            const int n = std::min<int>(sqlite3_column_count(st), static_cast<int>(columns.size()));
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row[i] = static_cast<int64_t>(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT: row[i] = sqlite3_column_double(st, i); break;
                case SQLITE_NULL: break;
                default: {
                    // The text has to be fetched before its byte count, since fetching may convert
                    // the value and change its length. The explicit length keeps zero bytes inside
                    // the text.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    row[i] = std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
                }
                }
            }
            rows.push_back(std::move(row));
        }
        // The message is copied before the statement is finalized, because later SQLite calls may
        // overwrite the buffer it lives in.
        const std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db.Handle());
        sqlite3_finalize(st);
        if (!error.empty()) throw ETableError(t.FileName() + ": " + error);
        tr.Commit();
    }
    // Up to here only locals were filled, so a throw above cannot leave a mixture of old and new
    // members.
    folder_ = folder;
    file_ = t.file;
    name_ = std::string(name);
    columns_ = std::move(columns);
    rows_ = std::move(rows);
}

void TTableCopy::Save() const {
    if (!Loaded()) throw ETableError(name_ + ": the table was not read");
    TTableDb db(folder_, {name_});
    const TTableRef& t = db.Table(name_);
    TTableTransaction tr(db, TTableTransaction::Write);
    db.Prepare(t, "DELETE FROM " + t.Q()).Run();
    for (const auto& row : rows_) {
        // NULL cells are left out of the insert; SQLite then applies the column's default, or
        // assigns a number if the column is an INTEGER PRIMARY KEY.
        TFieldList fields;
        for (size_t i = 0; i < columns_.size(); ++i)
            if (!std::holds_alternative<std::monostate>(row[i])) fields.Add(columns_[i], row[i]);
        // A row of nothing but NULLs, such as one fresh from Append, would give an empty field
        // list; naming one column explicitly keeps the row.
        if (fields.fields.empty()) fields.Add(columns_[0], std::monostate{});
        db.InsertRow(t, fields);
    }
    tr.Commit();
}

int TTableCopy::Col(std::string_view column) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (SameText(columns_[i], column)) return static_cast<int>(i);
    throw ETableError(file_.filename().string() + ": no field " + std::string(column));
}

// The reference points into the row list, so it must not be kept across Append, Delete or Load.
const TFieldValue& TTableCopy::At(int row, std::string_view column) const {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("row " + std::to_string(row) + " of " + name_);
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(Col(column))];
}

bool TTableCopy::IsNull(int row, std::string_view column) const {
    return std::holds_alternative<std::monostate>(At(row, column));
}

int64_t TTableCopy::Int(int row, std::string_view column) const {
    const TFieldValue& v = At(row, column);
    if (auto i = std::get_if<int64_t>(&v)) return *i;
    // Casting a double outside the int64_t range is undefined, hence the limit just below 2^63
    // (about 9.22e18); infinities and NaN give 0 as well. Fractions are cut toward zero: -2.7
    // reads as -2.
    if (auto d = std::get_if<double>(&v))
        return std::isfinite(*d) && std::fabs(*d) < 9e18 ? static_cast<int64_t>(*d) : 0;
    if (auto s = std::get_if<std::string>(&v)) {
        // The whole text must be an integer: "12" gives 12, but "12.5" stops after two characters
        // and gives 0. stoll throws on an empty text or an overflow, which also ends as 0.
        try {
            size_t used = 0;
            const long long n = std::stoll(*s, &used);
            return used == s->size() ? n : 0;
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

double TTableCopy::Float(int row, std::string_view column) const {
    const TFieldValue& v = At(row, column);
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&v)) {
        double d = 0;
        return numtext::Read(*s, d) ? d : 0;
    }
    return 0;
}

std::string TTableCopy::Text(int row, std::string_view column) const {
    const TFieldValue& v = At(row, column);
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return numtext::Fixed(*d, 6);
    return {};
}

// The value is stored in the type it is given, without conversion to the type the cell had.
void TTableCopy::Set(int row, std::string_view column, TFieldValue value) {
    At(row, column);  // checks the row and the column
    rows_[static_cast<size_t>(row)][static_cast<size_t>(Col(column))] = std::move(value);
}

int TTableCopy::Append() {
    // The count builds a row with one NULL per column; At relies on each row being that long.
    rows_.emplace_back(columns_.size());
    return RowCount() - 1;
}

void TTableCopy::Delete(int row) {
    if (row < 0 || row >= RowCount()) throw std::out_of_range("row " + std::to_string(row) + " of " + name_);
    rows_.erase(rows_.begin() + row);
}

int TTableCopy::DeleteWhere(std::string_view column, int64_t value) {
    int gone = 0;
    // Going from the end keeps the rows still to be checked in place. Going up, if rows 2 and 3
    // both matched, deleting 2 would move 3 into its place and the loop would step past it. A
    // `value` of 0 also matches NULLs and texts that are not numbers.
    for (int r = RowCount() - 1; r >= 0; --r)
        if (Int(r, column) == value) {
            Delete(r);
            ++gone;
        }
    return gone;
}

int64_t TTableCopy::NextKey(std::string_view column) const {
    // Starting at 0 means negative keys never count. Keys 3 and 7 give 8; once 7 is deleted the
    // answer is 4, so a number can come back.
    int64_t top = 0;
    for (int r = 0; r < RowCount(); ++r) top = std::max(top, Int(r, column));
    return top + 1;
}

int TTableCopy::Find(std::string_view column, int64_t value) const {
    for (int r = 0; r < RowCount(); ++r)
        if (Int(r, column) == value) return r;
    return -1;
}

int TTableCopy::FindText(std::string_view column, std::string_view text) const {
    for (int r = 0; r < RowCount(); ++r)
        if (SameText(Text(r, column), text)) return r;
    return -1;
}

std::vector<int> TTableCopy::SortedBy(std::string_view column) const {
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::string> keys;
    // The keys are made once and stay in row order while only the indexes are sorted. The texts
    // "b", "A", "a" give 1, 2, 0. Numbers sort as text too, so 10 comes before 9.
    for (int r = 0; r < RowCount(); ++r) keys.push_back(Lower(Text(r, column)));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    return order;
}
