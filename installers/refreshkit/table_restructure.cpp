// table_restructure.cpp — see table_restructure.h.
//
// SQLite keeps a text column's declared size only in the table's CREATE
// statement (the table layer cuts texts to it on write); widening is
// therefore a change of that statement, made through writable_schema as
// SQLite documents for declared types that keep their affinity. Adding a
// column is ALTER TABLE ADD COLUMN and one UPDATE. Both run in one
// transaction of the table's own connection.
#include "installers/refreshkit/table_restructure.h"

#include "core/qv_table.h"
#include "platform/file_lookup.h"
#include "platform/file_replace.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace fs = std::filesystem;

namespace table_restructure {

// Changes the declared shape of SQLite tables: it enlarges the size of text columns and adds
// columns that are absent. RestructureTables runs the list of changes through WidenTableField and
// AddTableField; these open the table, return kUnchanged when nothing is needed, and otherwise
// hand a lambda to Change. Change makes a backup, runs the lambda inside one write transaction and
// commits. A failed open, backup or change becomes a text in the caller's `messages` and kFailed.
// The hook kept here is one static object shared by the whole process; it is empty until set and
// is called just before the commit.
std::function<void(const std::string&)>& FaultHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// "charts.cds" gives "charts"; a name with another extension or none comes back whole.
std::string Stem(const std::string& table) {
    const fs::path p(table);
    return platform::EqualsNoCase(p.extension().string(), ".cds") ? p.stem().string() : table;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases it, because the exception still needs
        // it. SQLite may leave `err` null, hence the fallback.
        const std::string why = err ? err : "unknown error";
        sqlite3_free(err);
        throw ETableError(why);
    }
}

// The column name a column definition begins with, without its quotes.
std::string LeadingName(const std::string& def) {
    size_t i = def.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    const char open = def[i];
    const char close = open == '[' ? ']' : open;
    if (open == '"' || open == '`' || open == '[') {
        std::string name;
        for (size_t j = i + 1; j < def.size(); ++j) {
            if (def[j] == close) {
                // A doubled quote stands for one quote within the name: "A""B" is read as A"B.
                // Bracketed names have no such form, so the first "]" ends them.
                if (close != ']' && j + 1 < def.size() && def[j + 1] == close) {
                    name += close;
                    ++j;
                    continue;
                }
                return name;
            }
            name += def[j];
        }
        return name;
    }
    // An unquoted name ends at the first character that is not a letter, digit or underscore: Dir
    // VARCHAR(80) gives Dir. A table constraint yields its first keyword in the same way.
    size_t j = i;
    while (j < def.size() && (std::isalnum(static_cast<unsigned char>(def[j])) || def[j] == '_')) ++j;
    return def.substr(i, j - i);
}

// `ref` is obtained from `*db`, so the two are kept together. A null `db` marks a failed open, and
// callers test it before touching `ref`.
struct TOpenTable {
    std::unique_ptr<TTableDb> db;
    const TTableRef* ref = nullptr;
};

TOpenTable Open(const fs::path& db_folder, const std::string& table, std::vector<std::string>& messages) {
    TOpenTable t;
    try {
        t.db = std::make_unique<TTableDb>(db_folder, std::initializer_list<std::string_view>{Stem(table)});
        t.ref = &t.db->Table(Stem(table));
    } catch (const ETableError& e) {
        messages.push_back("Unable to open table \"" + table + "\": " + e.what());
        // The database may have opened before the table lookup threw; the reset keeps a non-null
        // `db` from appearing beside a null `ref`.
        t.db.reset();
    }
    return t;
}

// Runs `change` in one write transaction after the backup; the table as it
// was when anything fails.
TRestructureResult Change(TOpenTable& t, const std::string& table, std::vector<std::string>& messages,
                          const std::function<void(sqlite3*)>& change) {
    // The backup is made through connections of its own before the write transaction starts.
    // Without a backup the change is not attempted.
    if (!BackupTable(t.ref->file, table, messages)) return TRestructureResult::kFailed;
    try {
        TTableTransaction tx(*t.db, TTableTransaction::Write);
        change(t.db->Handle());
        // Called after the change and before the commit, so a hook that throws exercises the path
        // on which the change is given up.
        if (FaultHook()) FaultHook()(table);
        tx.Commit();
    } catch (const std::exception& e) {
        messages.push_back("Unable to save restructure table \"" + table + "\": " + e.what() +
                           ". The table is unchanged; its backup is in the ResturctureBackup folder.");
        return TRestructureResult::kFailed;
    }
    return TRestructureResult::kChanged;
}

}  // namespace table_restructure

void SetRestructureFaultHook(std::function<void(const std::string& table)> hook) {
    table_restructure::FaultHook() = std::move(hook);
}

// Replaces the number in one column's declaration: for Dir and 254, "Dir" VARCHAR(80) becomes
// "Dir" VARCHAR(254) and the rest of the statement is kept. When the column is not found or has no
// parentheses the text comes back unchanged, which WidenTableField takes as a failure.
std::string WithColumnSize(const std::string& create_sql, const std::string& column, int size) {
    const size_t open = create_sql.find('(');
    if (open == std::string::npos) return create_sql;
    // Column definitions are the parts between top-level commas.
    int depth = 0;
    char quote = 0;
    size_t start = open + 1;
    for (size_t i = open + 1; i <= create_sql.size(); ++i) {
        // The loop goes one step past the end and sees a made-up comma there, so the last
        // definition is examined even if no closing parenthesis came.
        const char c = i < create_sql.size() ? create_sql[i] : ',';
        // Inside quotes, commas and parentheses are plain text. A doubled quote closes and reopens
        // the state at once, so it needs no case of its own.
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        // Depth keeps the comma in DECIMAL(10,2) from splitting a definition; a ")" at depth 0 is
        // the one that closes the column list.
        if (c == '"' || c == '`' || c == '\'') quote = c;
        else if (c == '[') quote = ']';
        else if (c == '(') ++depth;
        else if (c == ')' && depth > 0) --depth;
        else if ((c == ',' && depth == 0) || (c == ')' && depth == 0) || i == create_sql.size()) {
            const std::string def = create_sql.substr(start, i - start);
            if (platform::EqualsNoCase(table_restructure::LeadingName(def), column)) {
                // For "Dir" VARCHAR(80) the name ends at offset 5, "(" is at 13 and ")" at 16. The
                // result keeps the text through 13, puts in the new number and goes on from 16.
                const size_t name_end = def.find_first_of("( \t", def.find_first_not_of(" \t\"`[") + 1);
                const size_t lp = def.find('(', name_end == std::string::npos ? 0 : name_end);
                const size_t rp = lp == std::string::npos ? lp : def.find(')', lp);
                if (rp == std::string::npos) return create_sql;
                return create_sql.substr(0, start + lp + 1) + std::to_string(size) + create_sql.substr(start + rp);
            }
            start = i + 1;
        }
    }
    return create_sql;
}

bool BackupTable(const fs::path& table_file, const std::string& table, std::vector<std::string>& messages) {
    // Change's message and the fuzz target use this same spelling, so the folder's name must be
    // changed in all of them or none.
    const fs::path folder = table_file.parent_path() / "ResturctureBackup";
    // A table has one backup, replaced at each change. When Dir, NAME and FILE are widened in
    // turn, the one left at the end already has the wider Dir and NAME.
    const fs::path target = folder / table_file.filename();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The copy goes to a file beside the backup that replaces it only when whole.
    platform::TFileReplacement copy(target);
    const std::string temp = copy.TempPath();
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    bool ok = copy.IsOpen() &&
              sqlite3_open_v2(table_file.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(temp.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // -1 asks for all pages in one step, and anything but SQLITE_DONE, such as a locked
        // source, is a failure without a retry.
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        // Finishing comes first in the expression so that the backup object is released even after
        // a failed step.
        if (b) ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
    }
    // SQLite can hand out a connection even when opening fails, so both are closed on all paths;
    // closing a null one does nothing. `dst` is closed before Commit so that the file is complete
    // when put in place.
    sqlite3_close(src);
    ok = sqlite3_close(dst) == SQLITE_OK && ok;
    if (!ok || !copy.Commit()) {
        messages.push_back("Unable to backup \"" + table + "\", restructure canceled. Contact QV Support.");
        return false;
    }
    return true;
}

TRestructureResult WidenTableField(const fs::path& db_folder, const std::string& table, const std::string& field,
                                   int size, std::vector<std::string>& messages) {
    using namespace table_restructure;
    TOpenTable t = Open(db_folder, table, messages);
    if (!t.db) return TRestructureResult::kFailed;
    if (!t.ref->HasColumn(field)) return TRestructureResult::kUnchanged;
    const TTableColumn& column = t.ref->Column(field);
    // A size of 0 is left alone, and a column is never narrowed: 80 is widened to 254, while 254
    // or 300 stays. This makes a second run find nothing to do and make no backup.
    if (column.size == 0 || column.size >= size) return TRestructureResult::kUnchanged;
    const std::string name = t.ref->name;
    return Change(t, table, messages, [&](sqlite3* db) {
        TStatement read = t.db->Prepare(*t.ref, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?");
        read.Bind(1, std::string_view(name));
        if (!read.Step()) throw ETableError("the table's declaration cannot be read");
        const std::string before = read.Text("sql");
        const std::string after = WithColumnSize(before, column.name, size);
        // Equal texts mean that no size was found to replace. Throwing makes Change report it and
        // leave the transaction uncommitted.
        if (after == before) throw ETableError("the field's declaration cannot be changed");
        int64_t version = 0;
        {
            // The inner block ends this statement before the schema is written.
            TStatement v = t.db->Prepare(*t.ref, "PRAGMA main.schema_version");
            if (v.Step()) version = v.First();
        }
        Exec(db, "PRAGMA writable_schema = ON");
        try {
            TStatement write = t.db->Prepare(*t.ref, "UPDATE main.sqlite_master SET sql = ? WHERE type = 'table' AND name = ?");
            write.Bind(1, std::string_view(after)).Bind(2, std::string_view(name)).Run();
            // Raising the schema version, say from 7 to 8, makes connections read the declarations
            // again instead of using the ones they have in memory.
            Exec(db, "PRAGMA main.schema_version = " + std::to_string(version + 1));
        } catch (...) {
            // writable_schema belongs to the connection, not to the transaction, so a rollback
            // would not switch it off.
            Exec(db, "PRAGMA writable_schema = OFF");
            throw;
        }
        Exec(db, "PRAGMA writable_schema = OFF");
    });
}

TRestructureResult AddTableField(const fs::path& db_folder, const std::string& table, const std::string& field,
                                 const std::string& type, int value, std::vector<std::string>& messages) {
    using namespace table_restructure;
    TOpenTable t = Open(db_folder, table, messages);
    if (!t.db) return TRestructureResult::kFailed;
    if (t.ref->HasColumn(field)) return TRestructureResult::kUnchanged;
    std::string upper = field;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string quoted = "\"";
    // A quote inside the name is doubled, so the name stays one identifier. `type` is put into the
    // statement as it stands and must therefore be valid SQL.
    for (char c : upper) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    const std::string target = t.ref->Q();
    return Change(t, table, messages, [&](sqlite3* db) {
        Exec(db, "ALTER TABLE " + target + " ADD COLUMN " + quoted + " " + type);
        // Rows that existed before the column was added need the start value too; with no WHERE
        // clause the update reaches all of them.
        Exec(db, "UPDATE " + target + " SET " + quoted + " = " + std::to_string(value));
    });
}

void RestructureTables(const fs::path& db_folder, std::vector<std::string>& messages) {
    // A table that cannot be opened is told once; its other changes are skipped.
    std::vector<std::string> unopened;
    auto run = [&](const std::string& table, const std::function<TRestructureResult()>& change) {
        if (std::find(unopened.begin(), unopened.end(), table) != unopened.end()) return;
        const size_t told = messages.size();
        // The size test makes sure that the last message came from this change. The prefix must
        // match the text Open writes; a failed backup or change does not match it, so later
        // changes to that table are still tried.
        if (change() == TRestructureResult::kFailed && messages.size() > told &&
            messages.back().rfind("Unable to open table", 0) == 0)
            unopened.push_back(table);
    };
    run("charts.cds", [&] { return WidenTableField(db_folder, "charts.cds", "Dir", 254, messages); });
    run("charts.cds", [&] { return WidenTableField(db_folder, "charts.cds", "NAME", 60, messages); });
    run("charts.cds", [&] { return WidenTableField(db_folder, "charts.cds", "FILE", 60, messages); });
    run("Symbols.cds", [&] { return WidenTableField(db_folder, "Symbols.cds", "Symbol", 33, messages); });
    for (const TAddedTableField& f : kAddedTableFields) {
        // The extension is added so that the name equals the form used above; `unopened` is
        // searched by exact text.
        const std::string table = std::string(f.table) + ".cds";
        run(table, [&] { return AddTableField(db_folder, table, f.field, f.type, f.value, messages); });
    }
}
