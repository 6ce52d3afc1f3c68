// contract_table.cpp — see contract_table.h.
#include "libs/tickfile/contract_table.h"

#include "common/utf8_text.h"
#include "libs/tickfile/tick_file.h"
#include "libs/tickfile/tick_file_name.h"
#include "platform/file_lookup.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>

namespace tmtick {
namespace {

// The cast matters: isspace is undefined for a negative char, which bytes above 0x7F can be.
bool IsSpace(char c) noexcept { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A small scanner over one line with the conversions the table uses.
struct TScanner {
    std::string_view s;
    size_t pos = 0;

    void SkipSpace() noexcept {
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
    }
    // A word of at most `width` characters; false when absent or wider.
    bool Word(size_t width, std::string& out) {
        SkipSpace();
        const size_t start = pos;
        while (pos < s.size() && !IsSpace(s[pos])) ++pos;
        // A word that is too wide has already been passed over by now, so the caller must give up
        // on the line, as ParseContractLine does.
        if (pos == start || pos - start > width) return false;
        out.assign(s.substr(start, pos - start));
        return true;
    }
    bool Char(char& out) noexcept {
        SkipSpace();
        if (pos >= s.size()) return false;
        out = s[pos++];
        return true;
    }
    // Moves past the number only when at least one digit was found; a lone sign is left unread.
    bool Number(int16_t& out) noexcept {
        SkipSpace();
        size_t p = pos;
        bool negative = false;
        if (p < s.size() && (s[p] == '-' || s[p] == '+')) negative = s[p++] == '-';
        const size_t digits = p;
        int64_t v = 0;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            // The cap keeps a long run of digits from overflowing, yet lies beyond the int16_t
            // range, so the clamp below still sees it as too large: "99999" gives 32767 and
            // "-99999" gives -32768.
            v = std::min<int64_t>(v * 10 + (s[p] - '0'), 1000000);
            ++p;
        }
        if (p == digits) return false;
        pos = p;
        out = static_cast<int16_t>(std::clamp<int64_t>(negative ? -v : v, INT16_MIN, INT16_MAX));
        return true;
    }
};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Guards g_tables, including the time a table is being read from disk.
std::mutex g_mutex;
// Keyed by the caller's path text as given, so two spellings of one folder are read and kept
// separately.
std::map<std::string, std::vector<TContractRecord>> g_tables;

}  // namespace

bool ParseContractLine(std::string_view line, TContractRecord& out) {
    out = TContractRecord{};
    if (line.empty() || static_cast<unsigned char>(line[0]) < 0x20 || line[0] == 0x7F || line[0] == '*') return false;
    TScanner sc{line};
    constexpr size_t kWidths[4] = {8, 4, 2, 8};
    for (int i = 0; i < 4; ++i)
        if (!sc.Word(kWidths[i], out.names[i])) return false;
    if (!sc.Word(13, out.months)) return false;
    // LookupContract searches these letters with an upper-case month.
    out.months = Upper(out.months);
    // The remaining columns are optional; the library does not use them.
    if (!sc.Char(out.flag)) return true;
    // A line that stops early still counts as a record; the columns not reached keep their zeros.
    for (auto& n : out.numbers)
        if (!sc.Number(n)) return true;
    if (!sc.Char(out.kind)) return true;
    for (auto& n : out.more)
        if (!sc.Number(n)) return true;
    return true;
}

bool ReadContractTable(const std::string& native_path, std::vector<TContractRecord>& out) {
    out.clear();
    const auto found = platform::FindPathNoCase(native_path);
    if (!found) return false;
    std::ifstream in(*found);
    if (!SkipUtf8ByteOrderMark(in)) return false;
    std::string line;
    // The limit counts records kept, so comments and rejected lines do not use it up.
    while (out.size() < kMaxContractRecords && std::getline(in, line)) {
        if (line.size() > 149) line.resize(149);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TContractRecord rec;
        if (ParseContractLine(line, rec)) out.push_back(std::move(rec));
    }
    return true;
}

int LookupContract(const std::string& table_path, std::string_view symbol, char month, TContractRecord& out) {
    std::string sym(symbol);
    if (sym.size() > 5) {
        // A tick-file name; a longer name that is none is looked up as it is.
        const TTickName name = ParseTickName(sym);
        if (name.valid) {
            sym = name.symbol;
            // The month in the name replaces the caller's; a name of another kind gives 0, which
            // matches any record's months.
            month = name.kind == 'C' ? name.month : 0;
        }
    }
    sym = Upper(sym);
    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(month)));

    // Held to the end because the iterator and the records refer into the map, which
    // ForgetContractTables may clear.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_tables.find(table_path);
    if (it == g_tables.end()) {
        std::vector<TContractRecord> records;
        // Returning before the emplace means a table that could not be opened is not remembered,
        // and the next lookup tries again.
        if (!ReadContractTable(NativePath(table_path + kContractTableName), records)) return 0;
        it = g_tables.emplace(table_path, std::move(records)).first;
    }
    const auto& records = it->second;
    for (size_t i = 0; i < records.size(); ++i) {
        const TContractRecord& r = records[i];
        const bool name_matches = std::any_of(std::begin(r.names), std::end(r.names),
                                              [&](const std::string& n) { return !n.empty() && Upper(n) == sym; });
        if (!name_matches) continue;
        // When the month does not match, the search goes on, as a later record may carry the same
        // name with other months.
        if (m == '?' || m == 'Y' || m == 0 || r.months.find(m) != std::string::npos) {
            out = r;
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

void ForgetContractTables() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tables.clear();
}

}  // namespace tmtick
