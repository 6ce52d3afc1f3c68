// qv_table.cpp — connections over the table files of the data folder.
#include "core/qv_table.h"

#include "common/utf8_text.h"
#include "core/log.h"
#include "platform/file_lookup.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>

namespace fs = std::filesystem;

namespace {

bool SameNoCase(std::string_view a, std::string_view b) { return platform::EqualsNoCase(a, b); }

// "file:" URI of a path with every byte outside the unreserved set escaped, so
// that '?', '#' or '%' in a folder name cannot change the open mode.
std::string FileUri(const fs::path& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Read as unsigned so that bytes from 0x80 up give a valid index into kHex; a blank (0x20)
    // becomes "%20", while '/' stays to separate the folders.
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    // mode=rw opens an existing file for reading and writing and does not create a missing one.
    return uri + "?mode=rw";
}

std::string QuoteIdent(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        // A quote inside a name is doubled, as SQL requires, so that it does not end the
        // identifier early.
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

int DeclaredSize(const std::string& type) {
    std::string upper;
    for (char c : type) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only text types carry a limit: "VARCHAR(60)" gives 60, "DECIMAL(10)" gives 0. Fit takes 0 as
    // no limit.
    if (upper.find("CHAR") == std::string::npos && upper.find("TEXT") == std::string::npos &&
        upper.find("STRING") == std::string::npos)
        return 0;
    size_t open = upper.find('(');
    if (open == std::string::npos) return 0;
    int size = 0;
    for (size_t i = open + 1; i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])); ++i) {
        size = size * 10 + (upper[i] - '0');
        if (size > 1000000000) return 0;
    }
    return size;
}

// Binds the values of the fields to ?1, ?2, ... in order, texts cut to
// their column's declared size.
void BindFields(TStatement& st, const TTableRef& table, const TFieldList& fields) {
    // Values are numbered in list order, the same order in which InsertRow and UpdateRows write
    // their placeholders; changing one side alone would put values into the wrong columns. The
    // text from Fit is a temporary, which works because Bind has SQLite copy it.
    int i = 1;
    for (const auto& [column, value] : fields.fields) {
        if (std::holds_alternative<std::string>(value))
            st.Bind(i, std::string_view(table.Fit(column, std::get<std::string>(value))));
        else
            st.Bind(i, value);
        ++i;
    }
}

}  // namespace

// ---- TTableRef ------------------------------------------------------------

std::string TTableRef::Q() const { return QuoteIdent(schema) + "." + QuoteIdent(name); }

bool TTableRef::HasColumn(std::string_view column) const {
    for (const auto& c : columns)
        if (SameNoCase(c.name, column)) return true;
    return false;
}

const TTableColumn& TTableRef::Column(std::string_view column) const {
    for (const auto& c : columns)
        if (SameNoCase(c.name, column)) return c;
    // Raising here stops a misspelt column before any SQL is built from it.
    throw ETableError(file.string() + ": the table " + name + " has no column " + std::string(column));
}

// The lookup matters beyond spelling: SQLite may take a double-quoted name that matches no column
// as a string literal, and the statement would then run with a wrong meaning instead of failing.
std::string TTableRef::Col(std::string_view column) const { return QuoteIdent(Column(column).name); }

std::string TTableRef::Fit(std::string_view column, std::string_view text) const {
    const int size = Column(column).size;
    return size > 0 ? Utf8Prefix(text, static_cast<size_t>(size)) : std::string(text);
}

// ---- TStatement -----------------------------------------------------------

TStatement::TStatement(sqlite3* db, std::string_view sql, std::string context)
    : db_(db), context_(std::move(context)) {
    // The length is passed because a string_view need not end in a zero byte. On failure SQLite
    // leaves stmt_ null, so nothing is lost although the destructor does not run after a throwing
    // constructor.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
}

TStatement::~TStatement() { sqlite3_finalize(stmt_); }

TStatement::TStatement(TStatement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), context_(std::move(other.context_)) {
    // Leaves one owner of the statement; the moved-from object then finalizes null, which SQLite
    // ignores.
    other.stmt_ = nullptr;
}

void TStatement::Fail(int rc) const {
    // sqlite3_errmsg describes the latest call on the connection, so Fail has to follow the
    // failing call directly, with no other SQLite call between them.
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (rc == SQLITE_NOTADB) why = "the file is not a table file (" + why + ")";
    throw ETableError(context_ + ": " + why);
}

TStatement& TStatement::Bind(int index, int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

TStatement& TStatement::Bind(int index, double value) {
    int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

TStatement& TStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away
    // before Step.
    int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

TStatement& TStatement::Bind(int index, const TFieldValue& value) {
    if (std::holds_alternative<int64_t>(value)) return Bind(index, std::get<int64_t>(value));
    if (std::holds_alternative<double>(value)) return Bind(index, std::get<double>(value));
    if (std::holds_alternative<std::string>(value)) return Bind(index, std::string_view(std::get<std::string>(value)));
    // A value that is none of the three types is bound as NULL.
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) Fail(rc);
    return *this;
}

bool TStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Fail always throws, so no path runs off the end without a result.
    Fail(rc);
}

int TStatement::Run() {
    // Steps to the end because a statement's work is finished only when SQLite reports it done.
    while (Step()) {
    }
    // This is the row count of the connection's latest INSERT, UPDATE or DELETE, so it means
    // nothing after another kind of statement such as ATTACH.
    return sqlite3_changes(db_);
}

void TStatement::Reset() {
    // The result is ignored because it only repeats an error that Step has already raised.
    // Resetting alone keeps the bound values, hence the second call.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int TStatement::Index(std::string_view column) const {
    const int n = sqlite3_column_count(stmt_);
    // Searched on each access by name; when two result columns share a name, the first one wins.
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        if (name && SameNoCase(name, column)) return i;
    }
    throw ETableError(context_ + ": no column " + std::string(column));
}

bool TStatement::IsNull(std::string_view column) const {
    return sqlite3_column_type(stmt_, Index(column)) == SQLITE_NULL;
}

int64_t TStatement::Int(std::string_view column) const {
    const int i = Index(column);
    // SQLite would cut off the fraction of a real; here it is rounded, halves away from zero: 2.5
    // gives 3 and -2.5 gives -3. NULL reads as 0.
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt_, i);
        // Beyond this bound the number may not fit 64 bits and llround would have no defined
        // result, so it reads as 0.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18) return 0;
        return static_cast<int64_t>(std::llround(d));
    }
    return sqlite3_column_int64(stmt_, i);
}

double TStatement::Float(std::string_view column) const { return sqlite3_column_double(stmt_, Index(column)); }

std::string TStatement::Text(std::string_view column) const {
    const int i = Index(column);
    // The text has to be fetched before its length: fetching may convert the value, and
    // sqlite3_column_bytes then gives the size of the converted text.
    const unsigned char* text = sqlite3_column_text(stmt_, i);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
}

char TStatement::Char(std::string_view column) const {
    std::string t = Text(column);
    // This is the first byte, so a character that takes several bytes in UTF-8 does not come back
    // whole.
    return t.empty() ? '\0' : t[0];
}

int32_t TStatement::Key(std::string_view column) const {
    const int i = Index(column);
    // Stricter than Int, because a rounded or defaulted key would point to another record: 7 and
    // 7.0 give 7, while 7.5, the text "7" and 2147483648 raise.
    const int type = sqlite3_column_type(stmt_, i);
    if (type == SQLITE_INTEGER) {
        int64_t v = sqlite3_column_int64(stmt_, i);
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
    } else if (type == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt_, i);
        // Both 32-bit limits are exact as doubles, so the comparison holds at the edges and the
        // cast cannot overflow.
        if (std::isfinite(d) && d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX) return static_cast<int32_t>(d);
    }
    if (type == SQLITE_NULL) throw ETableError(context_ + ": a row has no " + std::string(column));
    throw ETableError(context_ + ": a row's " + std::string(column) + " is not a whole number");
}

// Reads by position, for results such as MAX(...) that have no handy name. NULL comes back as 0,
// so ask FirstIsNull where the difference matters.
int64_t TStatement::First() const { return sqlite3_column_int64(stmt_, 0); }

bool TStatement::FirstIsNull() const { return sqlite3_column_type(stmt_, 0) == SQLITE_NULL; }

// ---- TTableDb -------------------------------------------------------------

fs::path TableFilePath(const fs::path& folder, std::string_view name) {
    return platform::ResolvePathNoCase(folder / (std::string(name) + ".cds"));
}

TTableDb::TTableDb(const fs::path& folder, std::initializer_list<std::string_view> tables) {
    int index = 0;
    // The first table's file is opened as "main" and each further one is attached to the same
    // connection as "t1", "t2" and so on; one transaction can therefore span them all.
    for (std::string_view name : tables) {
        auto found = platform::FindPathNoCase(folder / (std::string(name) + ".cds"));
        const fs::path shown = found ? *found : folder / (std::string(name) + ".cds");
        if (!found || !fs::is_regular_file(*found)) {
            // A constructor that throws gets no destructor call, so the connection opened for
            // earlier tables is closed by hand. Closing null, when the first file is missing, does
            // nothing.
            sqlite3_close(db_);
            db_ = nullptr;
            throw ETableError("Table file not found: " + shown.string());
        }
        // An absolute path cannot begin with "file:", so opening with URI handling on still takes
        // it as a plain path.
        const fs::path file = fs::absolute(*found);
        try {
            std::string schema;
            if (index == 0) {
                // Without SQLITE_OPEN_CREATE a missing file is not created; SQLITE_OPEN_URI is
                // what lets the later ATTACH understand the text from FileUri.
                int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
                if (rc != SQLITE_OK) {
                    // A failed open can still hand back a connection; it supplies the message, and
                    // the catch below closes it.
                    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
                    throw ETableError(file.string() + ": " + why);
                }
                // A lock held by another connection is waited for up to this time before a
                // statement fails as busy.
                sqlite3_busy_timeout(db_, kTableBusyTimeoutMs);
                sqlite3_extended_result_codes(db_, 0);
                schema = "main";
            } else {
                // Made from the counter alone, so it can go into the SQL without quoting.
                schema = "t" + std::to_string(index);
                TStatement attach(db_, "ATTACH DATABASE ?1 AS " + schema, file.string());
                attach.Bind(1, std::string_view(FileUri(file)));
                attach.Run();
            }
            LoadTable(schema, std::string(name), file);
        } catch (...) {
            // The statements made in the try block are already finalized by unwinding;
            // sqlite3_close would refuse while one was still alive.
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
        ++index;
    }
}

TTableDb::~TTableDb() {
    // A transaction left open by an exception is undone here. Statements must be gone before the
    // connection, so callers declare them after it.
    if (inTransaction_) Rollback();
    sqlite3_close(db_);
}

void TTableDb::LoadTable(const std::string& schema, const std::string& name, const fs::path& file) {
    TTableRef ref;
    ref.schema = schema;
    ref.file = file;
    {
        // Opening does not yet read the file, so one that is no SQLite database is first noticed
        // on "main" by this query.
        TStatement find(db_,
                        "SELECT name FROM " + QuoteIdent(schema) +
                            ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                        file.string());
        find.Bind(1, std::string_view(name));
        if (!find.Step()) throw ETableError(file.string() + ": the file holds no table " + name);
        // Keeps the spelling stored in the file, whatever case the caller used.
        ref.name = find.Text("name");
    }
    TStatement info(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1, ?2)", file.string());
    info.Bind(1, std::string_view(ref.name)).Bind(2, std::string_view(schema));
    while (info.Step()) {
        TTableColumn c;
        c.name = info.Text("name");
        c.type = info.Text("type");
        c.size = DeclaredSize(c.type);
        c.notNull = info.Int("notnull") != 0;
        // pk is the column's place in the primary key counted from 1, and 0 outside it, so the
        // second column of a joint key counts too.
        c.primaryKey = info.Int("pk") != 0;
        ref.columns.push_back(std::move(c));
    }
    tables_.push_back(std::move(ref));
}

const TTableRef& TTableDb::Table(std::string_view name) const {
    for (const auto& t : tables_)
        if (SameNoCase(t.name, name) || SameNoCase(t.file.stem().string(), name)) return t;
    throw ETableError("No table " + std::string(name) + " is open");
}

TStatement TTableDb::Prepare(const TTableRef& table, std::string_view sql) const {
    return TStatement(db_, sql, table.file.string());
}

void TTableDb::Exec(const char* sql, const std::string& context) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it, and the release comes before the
        // throw so that it is not skipped.
        std::string why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw ETableError(context + ": " + why);
    }
}

static std::string AllFiles(const std::vector<TTableRef>& tables) {
    std::string s;
    for (const auto& t : tables) s += (s.empty() ? "" : ", ") + t.file.string();
    return s;
}

void TTableDb::BeginWrite() {
    // IMMEDIATE takes the write lock at once rather than at the first change, so what is read
    // inside the transaction cannot be altered by another writer before the update.
    Exec("BEGIN IMMEDIATE", AllFiles(tables_));
    inTransaction_ = true;
}

void TTableDb::BeginRead() {
    // A plain BEGIN takes no lock yet; the first query fixes the state that later queries in the
    // transaction see.
    Exec("BEGIN", AllFiles(tables_));
    inTransaction_ = true;
}

void TTableDb::Commit() {
    Exec("COMMIT", AllFiles(tables_));
    // When COMMIT fails, Exec throws first and the flag stays set, so a rollback still follows.
    inTransaction_ = false;
}

void TTableDb::Rollback() noexcept {
    if (!inTransaction_) return;
    // The result is ignored: SQLite may have rolled back by itself after a serious error, and then
    // there is nothing left to undo.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTransaction_ = false;
}

void TTableDb::InsertRow(const TTableRef& table, const TFieldList& fields) const {
    std::string cols, marks;
    int i = 0;
    // Fields a and b give ("a", "b") VALUES (?1, ?2). The list must not be empty, as SQLite
    // rejects empty parentheses.
    for (const auto& [column, value] : fields.fields) {
        cols += (i ? ", " : "") + table.Col(column);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        ++i;
    }
    TStatement st = Prepare(table, "INSERT INTO " + table.Q() + " (" + cols + ") VALUES (" + marks + ")");
    BindFields(st, table, fields);
    st.Run();
}

int TTableDb::UpdateRows(const TTableRef& table, const TFieldList& fields, std::string_view keyColumn,
                         int64_t key) const {
    std::string sets;
    int i = 0;
    for (const auto& [column, value] : fields.fields) {
        sets += (i ? ", " : "") + table.Col(column) + " = ?" + std::to_string(i + 1);
        ++i;
    }
    // The key takes the number after the last field: three fields use ?1 to ?3 and the key ?4. At
    // least one field is needed for a valid SET.
    const int keyIndex = i + 1;
    TStatement st = Prepare(table, "UPDATE " + table.Q() + " SET " + sets + " WHERE " + table.Col(keyColumn) +
                                       " = ?" + std::to_string(keyIndex));
    BindFields(st, table, fields);
    st.Bind(keyIndex, key);
    return st.Run();
}

int TTableDb::DeleteRows(const TTableRef& table, std::string_view column, int64_t value) const {
    // NULL equals nothing in SQL, so rows without a value in the column stay.
    TStatement st = Prepare(table, "DELETE FROM " + table.Q() + " WHERE " + table.Col(column) + " = ?1");
    st.Bind(1, value);
    return st.Run();
}

void TTableDb::CheckNoNullKey(const TTableRef& table, std::string_view keyColumn) const {
    // One row is enough to decide, so LIMIT 1 ends the search at the first hit.
    TStatement st = Prepare(table, "SELECT 1 FROM " + table.Q() + " WHERE " + table.Col(keyColumn) + " IS NULL LIMIT 1");
    if (st.Step()) throw ETableError(table.file.string() + ": a row has no " + table.Column(keyColumn).name);
}

// ---- error log ------------------------------------------------------------

void LogTableError(const std::string& text) { Log().LogError(text); }
