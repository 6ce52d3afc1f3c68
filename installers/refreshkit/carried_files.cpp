// carried_files.cpp — see carried_files.h.
#include "installers/refreshkit/carried_files.h"

#include "core/file_names.h"
#include "core/table_schema.h"
#include "installers/refreshkit/table_restructure.h"
#include "platform/file_lookup.h"
#include "platform/private_profile.h"

#include <pugixml.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace carried_files {

// Larger XML files are no workspace, template or set of ours.
constexpr std::uintmax_t kMaxXmlBytes = 64u << 20;

// Stream operations need not set errno, so a zero is reported as a general input/output error
// instead of "Success". Callers clear errno before opening the file, or an older failure would be
// named.
std::string SystemReason() { return std::strerror(errno ? errno : EIO); }

// The whole file, or nothing (with the reason) when it cannot be read or is
// larger than `limit`.
bool ReadWhole(const fs::path& file, std::uintmax_t limit, std::string& data, std::string& why) {
    std::error_code ec;
    // The size is checked before anything is allocated, so a huge file costs no memory. `data` is
    // to be used only when the result is true.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        why = "it cannot be read: " + ec.message();
        return false;
    }
    if (size > limit) {
        why = "it is larger than such a file may be";
        return false;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "it cannot be read: " + SystemReason();
        return false;
    }
    data.assign(static_cast<size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // A file that became shorter after its size was taken yields fewer bytes and is turned down;
    // an empty file passes.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        why = "it cannot be read whole";
        return false;
    }
    return true;
}

// As in the other WhyNot functions, an empty result means the file is acceptable. The file is read
// in pieces of 65536 bytes, so no size limit is needed, and a NUL byte is the one content that
// rules it out.
std::string WhyNotText(const fs::path& file) {
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return "it cannot be read: " + SystemReason();
    std::array<char, 1 << 16> buffer{};
    while (in) {
        in.read(buffer.data(), buffer.size());
        // The last piece is usually short, so the search covers just the bytes read; the rest of
        // the buffer holds zeros or older data.
        const auto got = static_cast<size_t>(in.gcount());
        if (std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got), '\0') !=
            buffer.begin() + static_cast<std::ptrdiff_t>(got))
            return "it is not text (it holds a NUL byte)";
    }
    if (in.bad()) return "it cannot be read: " + SystemReason();
    return {};
}

std::string WhyNotSettings(const fs::path& file) {
    std::string data, why;
    // The limit is 16 * 1048576 = 16777216 bytes.
    if (!ReadWhole(file, std::uintmax_t{16} << 20, data, why)) return why;
    why = platform::WhyNotProfileText(data);
    return why.empty() ? why : "it is not a settings file (" + why + ")";
}

std::string WhyNotXml(const fs::path& file) {
    std::string data, why;
    if (!ReadWhole(file, kMaxXmlBytes, data, why)) return why;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) return std::string("it is not an XML document (") + parsed.description() + ")";
    if (!doc.document_element()) return "it is not an XML document (it has no root element)";
    return {};
}

// A "file:" name for SQLite, so the file is opened read-only and as it is,
// leaving no journal or lock file beside the previous installation's table.
std::string ImmutableUri(const fs::path& file) {
    // In a URI "?" would begin the parameters, "#" a fragment and "%" an escape, so these three
    // are written as hexadecimal: "a#1.cds" becomes "a%231.cds". Left alone, they would make
    // SQLite open another name.
    std::string uri = "file:";
    for (const char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

struct TDbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct TStatementCloser {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using TStatementPtr = std::unique_ptr<sqlite3_stmt, TStatementCloser>;

// Gives null when the SQL cannot be prepared; the reason stays with the connection for
// sqlite3_errmsg.
TStatementPtr Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return nullptr;
    return TStatementPtr(st);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Goes from cheap to costly: the file header, SQLite's own check, a table named after the file,
// then that table's fields. Each step relies on the one before it.
std::string WhyNotTable(const fs::path& file) {
    {
        errno = 0;
        std::ifstream in(file, std::ios::binary);
        if (!in) return "it cannot be read: " + SystemReason();
        char header[16] = {};
        in.read(header, sizeof header);
        // The signature is 15 characters and a closing NUL, 16 bytes in all. The check is needed
        // because SQLite accepts an empty file as an empty database.
        if (in.gcount() != static_cast<std::streamsize>(sizeof header) ||
            std::memcmp(header, "SQLite format 3", sizeof header) != 0)
            return "it is not a table file";
    }
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(ImmutableUri(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // sqlite3_open_v2 usually returns a handle even when it fails, and that handle must be closed
    // too. It is declared before the statements so that they are finalized first; sqlite3_close
    // refuses while one is open.
    std::unique_ptr<sqlite3, TDbCloser> db(raw);
    if (opened != SQLITE_OK) return std::string("it cannot be opened as a table file: ") + sqlite3_errmsg(raw);
    auto failed = [&db] { return std::string("it is damaged: ") + sqlite3_errmsg(db.get()); };

    // The 1 ends the check at the first problem found. A sound file gives a single row with "ok";
    // otherwise the row describes the damage.
    TStatementPtr check = Prepare(db.get(), "PRAGMA quick_check(1)");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW) return failed();
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::strcmp(verdict, "ok") != 0) return std::string("it is damaged: ") + (verdict ? verdict : "");
    check.reset();

    // One table of the file's name, as every table file of the data folder holds.
    const std::string stem = file.stem().string();
    TStatementPtr find =
        Prepare(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!find) return failed();
    sqlite3_bind_text(find.get(), 1, stem.c_str(), -1, SQLITE_TRANSIENT);
    const int found = sqlite3_step(find.get());
    if (found == SQLITE_DONE) return "it holds no table named \"" + stem + "\"";
    if (found != SQLITE_ROW) return failed();
    // The comparison ignores case, so the name as stored may differ from the file's; the stored
    // spelling is used from here on.
    const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0));
    std::string name = stored ? stored : "";
    find.reset();

    // The fields this version reads from such a table, but for those the
    // restructuring adds to older tables.
    const TTableDef* def = FindTableDef(stem);
    // A table without a definition has no known fields to compare and is accepted as it is.
    if (!def) return {};
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    TStatementPtr info = Prepare(db.get(), "PRAGMA table_info(" + quoted + ")");
    if (!info) return failed();
    std::set<std::string> have;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        // Column 1 of table_info is the field's name.
        const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
        if (column) have.insert(Lower(column));
    }
    for (const TColumnDef& c : def->columns) {
        if (have.count(Lower(c.name))) continue;
        // A missing field is excused when kAddedTableFields lists it for this table. Fields in the
        // file that the definition lacks are not looked at.
        const bool added = std::any_of(std::begin(kAddedTableFields), std::end(kAddedTableFields),
                                       [&](const TAddedTableField& f) {
                                           return platform::EqualsNoCase(f.table, def->name) &&
                                                  platform::EqualsNoCase(f.field, c.name);
                                       });
        if (!added) return "its table \"" + name + "\" has no field \"" + c.name + "\"";
    }
    return {};
}

}  // namespace carried_files

// The extension decides before the folder does: an ini file in a kText folder is checked as
// settings. Other files follow the folder's kind, and under kAny they are accepted without being
// opened.
std::string WhyNotCarried(const fs::path& file, TCarriedKind folder_kind) {
    using namespace carried_files;
    const std::string path = file.string();
    if (HasOwnExtension(path, "cds")) return WhyNotTable(file);
    if (HasOwnExtension(path, "ini")) return WhyNotSettings(file);
    for (const char* xml : {"qvw", "tpl", "xml"})
        if (HasOwnExtension(path, xml)) return WhyNotXml(file);
    switch (folder_kind) {
    case TCarriedKind::kText: return WhyNotText(file);
    case TCarriedKind::kXml: return WhyNotXml(file);
    case TCarriedKind::kAny: break;
    }
    return {};
}
