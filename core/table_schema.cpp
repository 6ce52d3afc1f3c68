// table_schema.cpp — declarations of the installation's tables and their maker.
#include "core/table_schema.h"

#include "core/qv_table.h"
#include "platform/file_lookup.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace fs = std::filesystem;

namespace {

// Degrees of automatic swings a stored scenario can hold.
constexpr int kAutoSwingDegrees = 8;

// Each entry gives a table's name, its columns with their SQL types, and the columns that get an
// index. CreateSql turns an entry into statements, and CreateInstallationTables makes the files in
// this order. As that function skips files that exist, a column added here reaches newly made
// tables only.
std::vector<TTableDef> MakeTables() {
    std::vector<TTableDef> t;
    // Chart and swing-set numbers are never given twice, even after the row
    // with the highest number is deleted: saved workspaces refer to them.
    t.push_back({"Charts",
                 {{"ChartNo", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                  {"Name", "VARCHAR(60)"},
                  {"Type", "VARCHAR(1)"},
                  {"PortfolioNo", "INTEGER"},
                  {"Vendor", "VARCHAR(16)"},
                  {"Dir", "VARCHAR(254)"},
                  {"File", "VARCHAR(60)"},
                  {"Symbol", "TEXT"},
                  {"Interval", "TEXT"},
                  {"AllSessions", "BOOLEAN"}},
                 {"PortfolioNo"}});
    // Without AUTOINCREMENT, SQLite may give the number of a deleted last portfolio to the next
    // one.
    t.push_back({"Portfols", {{"PortfolioNo", "INTEGER PRIMARY KEY"}, {"Name", "VARCHAR(24) NOT NULL"}}, {}});
    t.push_back({"Swings",
                 {{"SwingsNo", "INTEGER PRIMARY KEY AUTOINCREMENT"},
                  {"Name", "VARCHAR(60)"},
                  {"ChartNo", "INTEGER"},
                  {"Type", "VARCHAR(1)"},
                  {"TriggerBars", "INTEGER"},
                  {"MinBars", "INTEGER"},
                  {"SwingPct", "FLOAT"},
                  {"UpdatePct", "FLOAT"},
                  {"UpdateMinBars", "INTEGER"},
                  {"UseCloses", "BOOLEAN"},
                  {"isATR", "BOOLEAN"},
                  {"ATRLength", "INTEGER"},
                  {"ATRFactor", "DOUBLE"}},
                 {"ChartNo"}});
    // A set has many pivots, so SwingsNo is indexed but not unique, and the table has no key of
    // its own. No foreign key is declared either: deleting a row of "Swings" leaves its pivots
    // unless the code deletes them.
    t.push_back({"Pivots",
                 {{"SwingsNo", "INTEGER"},
                  {"Date", "DATETIME"},
                  {"Price", "FLOAT"},
                  {"Type", "VARCHAR(1)"},
                  {"PriceType", "VARCHAR(1)"},
                  {"High", "FLOAT"},
                  {"Low", "FLOAT"},
                  {"Open", "FLOAT"},
                  {"Close", "FLOAT"}},
                 {"SwingsNo"}});
    t.push_back({"HISTGRMS",
                 {{"HistogramNumber", "INTEGER PRIMARY KEY"},
                  {"Name", "VARCHAR(24)"},
                  {"ChartNo", "INTEGER"},
                  {"ReportType", "INTEGER"},
                  {"CPPBinWidth", "DOUBLE"}},
                 {"ChartNo"}});
    // HistogramNumber repeats here, one row per score, while in HISTGRMS it is the primary key.
    t.push_back({"HSTSCORS",
                 {{"HistogramNumber", "INTEGER"}, {"Date", "DOUBLE"}, {"Score", "INTEGER"}},
                 {"HistogramNumber"}});
    TTableDef cpp{"CPPLines", {{"HistogramNumber", "INTEGER"}}, {"HistogramNumber"}};
    // These 13 names are all TEXT columns and follow HistogramNumber, which makes 14 columns.
    for (const char* c : {"RAW_PRICE", "PRICE", "TYPE", "RATIO", "PROJECT_DATE", "PROJECT_PRICE", "PROJECT_HL",
                          "FIRST_DATE", "FIRST_PRICE", "FIRST_HL", "SECOND_DATE", "SECOND_PRICE", "SECOND_HL"})
        cpp.columns.push_back({c, "TEXT"});
    t.push_back(std::move(cpp));
    TTableDef autoSwings{"AutoSwings",
                         {{"scenarioNo", "INTEGER"}, {"DegreeCount", "INTEGER"}, {"ATRLength", "INTEGER"}},
                         {"scenarioNo"}};
    // Numbering starts at 1, giving MinBars1, Factor1, Visible1 up to MinBars8, Factor8, Visible8.
    // With the three columns before and the two after, the table has 29. The constant therefore
    // fixes the layout of the file, not just a limit in memory.
    for (int n = 1; n <= kAutoSwingDegrees; ++n) {
        autoSwings.columns.push_back({"MinBars" + std::to_string(n), "INTEGER"});
        autoSwings.columns.push_back({"Factor" + std::to_string(n), "DOUBLE"});
        autoSwings.columns.push_back({"Visible" + std::to_string(n), "BOOLEAN"});
    }
    autoSwings.columns.push_back({"PrimaryDegree", "INTEGER"});
    autoSwings.columns.push_back({"ReferenceDegree", "INTEGER"});
    t.push_back(std::move(autoSwings));
    t.push_back({"Symbols", {{"Symbol", "VARCHAR(33)"}, {"Exchange_Code", "INTEGER"}}, {}});
    t.push_back({"SymbolGroups",
                 {{"Exchange_Code", "INTEGER PRIMARY KEY"},
                  {"Name", "VARCHAR(30)"},
                  {"Base_Code", "VARCHAR(1)"},
                  {"OpenTime", "TIME"},
                  {"CloseTime", "TIME"},
                  {"TimeZoneOffset", "SMALLINT"},
                  {"ObserveDST", "BOOLEAN"},
                  {"DSTOffset", "INTEGER"},
                  {"DaylightSavings_Number", "INTEGER"},
                  {"ALL_DAY", "BOOLEAN"}},
                 {}});
    t.push_back({"DayLightSavings", {{"Record_Number", "INTEGER PRIMARY KEY"}, {"Name", "VARCHAR(40)"}}, {}});
    t.push_back({"Crossovers",
                 {{"daylightSavings_Number", "INTEGER"},
                  {"Year", "INTEGER"},
                  {"Daylight_DateTime", "DATETIME"},
                  {"Standard_DateTime", "DATETIME"}},
                 {"daylightSavings_Number"}});
    return t;
}

// Makes an SQL identifier, so that a name that is also a keyword can be used. A quote inside the
// name is doubled: a"b becomes "a""b".
std::string Quote(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// Returns several statements in one string, which sqlite3_exec runs in turn. An index is named
// after table and column: Charts with PortfolioNo indexed ends in CREATE INDEX
// "Charts_PortfolioNo" ON "Charts" ("PortfolioNo");
std::string CreateSql(const TTableDef& def) {
    std::string sql = "CREATE TABLE " + Quote(def.name) + " (";
    for (size_t i = 0; i < def.columns.size(); ++i)
        sql += (i ? ", " : "") + Quote(def.columns[i].name) + " " + def.columns[i].type;
    sql += ");";
    for (const auto& col : def.indexed)
        sql += "CREATE INDEX " + Quote(def.name + "_" + col) + " ON " + Quote(def.name) + " (" + Quote(col) + ");";
    return sql;
}

// Builds the table in a file of its own, so that a half-made table never
// stands under the real name.
void WriteTableFile(const fs::path& file, const TTableDef& def) {
    // SQLite normally hands out a handle even when opening fails, so both outcomes go on to the
    // close below; closing a null handle does nothing. The first error found is the one reported,
    // and it is thrown only after the close, so the caller can remove the file.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string why;
    if (rc == SQLITE_OK) {
        char* err = nullptr;
        rc = sqlite3_exec(db, CreateSql(def).c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) why = err ? err : sqlite3_errstr(rc);
        // The message was allocated by SQLite and has to be freed by it; null is allowed when
        // there was none.
        sqlite3_free(err);
    } else {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    if (sqlite3_close(db) != SQLITE_OK && why.empty()) why = "cannot close the file";
    if (!why.empty()) throw ETableError(file.string() + ": " + why);
}

}  // namespace

const std::vector<TTableDef>& InstallationTables() {
    // Built on the first call and kept until the program ends, so the pointers FindTableDef
    // returns into this list stay valid.
    static const std::vector<TTableDef> tables = MakeTables();
    return tables;
}

const TTableDef* FindTableDef(const std::string& name) {
    for (const auto& t : InstallationTables())
        if (platform::EqualsNoCase(t.name, name)) return &t;
    return nullptr;
}

// Makes only the tables the folder lacks and returns their file names, so a second run returns an
// empty list. If one table fails, those made before it stay.
std::vector<std::string> CreateInstallationTables(const fs::path& dbFolder) {
    std::error_code ec;
    fs::path folder = platform::ResolvePathNoCase(dbFolder);
    // The error code is not looked at, because the directory test that follows decides; it also
    // catches a plain file standing under that name.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) throw ETableError("Cannot make the data folder " + folder.string());

    std::vector<std::string> made;
    std::random_device rd;
    for (const auto& def : InstallationTables()) {
        const std::string fileName = def.name + ".cds";
        // The search ignores case, so an existing "charts.CDS" counts as "Charts.cds" and no
        // second file is made beside it.
        if (platform::FindInFolderNoCase(folder, fileName)) continue;
        const fs::path target = folder / fileName;
        // The temporary file lies in the same folder because neither link nor rename works across
        // file systems. Process id and random number keep programs running at the same time from
        // sharing a name.
        const fs::path temp = folder / ("." + fileName + "." + std::to_string(::getpid()) + "." +
                                        std::to_string(rd()) + ".new");
        try {
            WriteTableFile(temp, def);
        } catch (...) {
            // The form with an error code does not throw, so the original error is the one passed
            // on.
            fs::remove(temp, ec);
            throw;
        }
        // link() fails when the name exists, so a table made meanwhile by
        // someone else is kept and ours dropped.
        int linked = ::link(temp.c_str(), target.c_str());
        // errno is saved at once, before another call can overwrite it. It means something only
        // when link failed, and below it is used only then.
        int err = errno;
        if (linked != 0 && (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS)) {
            // A file system without hard links: move it in unless the name
            // appeared meanwhile.
            err = EEXIST;
            // rename would replace an existing file where link refuses, hence this look first. If
            // the name is found, EEXIST stays set and the other table is kept, just as after a
            // refused link.
            if (!platform::FindInFolderNoCase(folder, fileName)) {
                fs::rename(temp, target, ec);
                linked = ec ? -1 : 0;
                err = ec ? ec.value() : 0;
            }
        }
        // After a link the file has two names, and this drops the temporary one while the table
        // stays. After a rename there is nothing left to remove.
        fs::remove(temp, ec);
        if (linked == 0) made.push_back(fileName);
        else if (err != EEXIST) throw ETableError(target.string() + ": cannot make the table file");
    }
    return made;
}

// Returns an empty text when the folder and the four tables are there. Only their presence is
// tested; the files are not opened.
std::string MissingTablesText(const fs::path& dbFolder) {
    // The message shows the path as the caller gave it, less trailing slashes: "/data/db//"
    // becomes "/data/db", while "/" alone is kept. The tests use the path resolved without regard
    // to case.
    std::string shown = dbFolder.string();
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    const fs::path folder = platform::ResolvePathNoCase(dbFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return "The data folder is missing: " + shown + " (the portfolios, charts and swing files are kept in its tables)";
    std::string lacking;
    for (const char* table : {"Portfols", "Charts", "Swings", "Pivots"}) {
        const std::string file = std::string(table) + ".cds";
        if (platform::FindInFolderNoCase(folder, file)) continue;
        // The separator goes before each name but the first, giving for example "Swings.cds,
        // Pivots.cds".
        lacking += (lacking.empty() ? "" : ", ") + file;
    }
    if (lacking.empty()) return {};
    return "The data folder " + shown + " lacks the tables " + lacking +
           " (the portfolios, charts and swing files are kept in them)";
}
