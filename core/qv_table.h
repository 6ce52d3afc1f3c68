// qv_table.h — the table files of the data folder ("Charts.cds", "Swings.cds",
// ...), each a SQLite database holding one table named after the file.
//
// A `TTableDb` is one connection over one or more table files: the first is
// opened as the main database and the others are attached, so that one
// transaction spans every file an operation touches (a chart and everything
// hanging on it go in one commit or not at all). Files are opened read-write
// but never created: the installation makes them. File, table and column
// names match without regard to case. Every value goes into a statement as
// a bound parameter; names placed in statement text come from the table's
// own schema, quoted.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A failure of a table file: the text names the file and what is wrong.
class ETableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value bound to or read from a column; monostate is SQL NULL.
using TFieldValue = std::variant<std::monostate, int64_t, double, std::string>;

// Column/value pairs in column order, as a record writes them.
struct TFieldList {
    std::vector<std::pair<std::string, TFieldValue>> fields;
    TFieldList& Add(std::string column, TFieldValue value) {
        fields.emplace_back(std::move(column), std::move(value));
        return *this;
    }
};

// A column as the table file declares it.
struct TTableColumn {
    std::string name;       // as stored
    std::string type;       // declared type, e.g. "VARCHAR(60)"
    int size = 0;           // declared text size in characters, 0 when unsized
    bool notNull = false;
    bool primaryKey = false;
};

// One table of an open connection.
struct TTableRef {
    std::string schema;                 // "main" or the alias it is attached under
    std::string name;                   // the table's name as stored
    std::filesystem::path file;         // the file it lives in
    std::vector<TTableColumn> columns;

    // "schema"."table", quoted for statement text.
    std::string Q() const;
    // The column matching `column` without regard to case; throws ETableError
    // naming the file when the table has no such column.
    const TTableColumn& Column(std::string_view column) const;
    bool HasColumn(std::string_view column) const;
    // The quoted stored name of `column` (throws as Column does).
    std::string Col(std::string_view column) const;
    // A text cut to the column's declared size, as the table would keep it.
    std::string Fit(std::string_view column, std::string_view text) const;
    std::string FileName() const { return file.filename().string(); }
};

// A prepared statement; also the reader of the current row by column name.
class TStatement {
public:
    TStatement(sqlite3* db, std::string_view sql, std::string context);
    ~TStatement();
    TStatement(TStatement&& other) noexcept;
    TStatement& operator=(TStatement&&) = delete;
    TStatement(const TStatement&) = delete;

    TStatement& Bind(int index, int64_t value);
    TStatement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    TStatement& Bind(int index, double value);
    TStatement& Bind(int index, std::string_view text);
    TStatement& Bind(int index, const TFieldValue& value);

    // Steps once: true when a row is ready, false when done.
    bool Step();
    // Steps until done; the number of rows the statement changed.
    int Run();
    void Reset();

    // Readers of the current row; a column is found without regard to case.
    bool IsNull(std::string_view column) const;
    int64_t Int(std::string_view column) const;     // 0 for NULL
    double Float(std::string_view column) const;    // 0 for NULL
    std::string Text(std::string_view column) const;  // "" for NULL
    bool Bool(std::string_view column) const { return Int(column) != 0; }
    char Char(std::string_view column) const;       // first character, '\0' for none
    // A key column: a NULL or a value that is not a whole 32-bit number is a
    // damaged row and raises ETableError naming the file.
    int32_t Key(std::string_view column) const;
    // The first column of the current row as an integer (aggregates).
    int64_t First() const;
    bool FirstIsNull() const;

private:
    int Index(std::string_view column) const;
    [[noreturn]] void Fail(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string context_;
};

class TTableDb {
public:
    // Opens the tables (names without ".cds") of `folder`. Raises ETableError
    // naming the file when one is missing, is not a database, or does not hold
    // a table of its name. Keep one order of names across operations (charts,
    // swings, pivots, histograms) so concurrent writers never wait in a circle.
    TTableDb(const std::filesystem::path& folder, std::initializer_list<std::string_view> tables);
    ~TTableDb();
    TTableDb(const TTableDb&) = delete;
    TTableDb& operator=(const TTableDb&) = delete;

    const TTableRef& Table(std::string_view name) const;
    TStatement Prepare(const TTableRef& table, std::string_view sql) const;
    sqlite3* Handle() const { return db_; }

    // Write transaction taking the write locks of every file at once; waits
    // for other writers (up to the busy timeout).
    void BeginWrite();
    // Read transaction: one consistent view of every file.
    void BeginRead();
    void Commit();
    void Rollback() noexcept;

    // Generic row writers over a record's field list; column names are
    // checked against the table before anything is written.
    void InsertRow(const TTableRef& table, const TFieldList& fields) const;
    int UpdateRows(const TTableRef& table, const TFieldList& fields, std::string_view keyColumn,
                   int64_t key) const;
    int DeleteRows(const TTableRef& table, std::string_view column, int64_t value) const;
    // Raises ETableError when some row has a NULL in the key column.
    void CheckNoNullKey(const TTableRef& table, std::string_view keyColumn) const;

private:
    void Exec(const char* sql, const std::string& context);
    void LoadTable(const std::string& schema, const std::string& name, const std::filesystem::path& file);
    sqlite3* db_ = nullptr;
    std::vector<TTableRef> tables_;
    bool inTransaction_ = false;
};

// Commits on Commit(), rolls back when left without it (an exception).
class TTableTransaction {
public:
    enum Kind { Read, Write };
    TTableTransaction(TTableDb& db, Kind kind) : db_(db) {
        if (kind == Write) db_.BeginWrite();
        else db_.BeginRead();
    }
    ~TTableTransaction() {
        if (!done_) db_.Rollback();
    }
    void Commit() {
        db_.Commit();
        done_ = true;
    }
    TTableTransaction(const TTableTransaction&) = delete;
    TTableTransaction& operator=(const TTableTransaction&) = delete;

private:
    TTableDb& db_;
    bool done_ = false;
};

// The file of table `name` in `folder`: the existing file matched without
// regard to case, or the name as written with ".cds" appended.
std::filesystem::path TableFilePath(const std::filesystem::path& folder, std::string_view name);

// Writes the error line of an operation that logs rather than raises, at the
// log's error level.
void LogTableError(const std::string& text);

// How long a writer waits for another process's write to end.
inline constexpr int kTableBusyTimeoutMs = 10000;
