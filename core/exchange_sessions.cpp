// exchange_sessions.cpp — exchange sessions from the session tables.
#include "core/exchange_sessions.h"

#include "common/civil_date.h"
#include "core/qv_table.h"
#include "core/time_converter.h"

#include <map>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Exchange_Code of the symbol, or nothing when the table does not hold it.
std::optional<int64_t> FindSymbol(const fs::path& dbFolder, const std::string& symbol) {
    TTableDb db(dbFolder, {"Symbols"});
    const TTableRef& t = db.Table("Symbols");
    // When a symbol is listed twice, the row with the lowest rowid decides.
    TStatement st = db.Prepare(t, "SELECT " + t.Col("Exchange_Code") + " FROM " + t.Q() + " WHERE " +
                                      t.Col("Symbol") + " = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1");
    st.Bind(1, std::string_view(symbol));
    if (!st.Step()) return std::nullopt;
    return st.First();
}

std::string NotAvailable(const std::string& symbol) { return "Exchange data for \"" + symbol + "\" not available"; }

// The cast to unsigned char is needed because toupper is undefined for negative char values other
// than EOF.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Fills the periods of a group that keeps daylight time from its rule's rows.
void FillPeriods(const TTableDb& db, int64_t rule, const std::string& symbol, double now, TExchangeSession& s) {
    const TTableRef& t = db.Table("Crossovers");
    std::map<int64_t, std::pair<double, double>> years;  // first row of each year
    {
        // Rowid order and try_emplace work together: when a year has several rows, the first one
        // stays and later ones are ignored.
        TStatement st = db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col("daylightSavings_Number") +
                                          " = ?1 ORDER BY rowid");
        st.Bind(1, rule);
        while (st.Step())
            years.try_emplace(st.Int("Year"), st.Float("Daylight_DateTime"), st.Float("Standard_DateTime"));
    }
    // A missing year is appended to Message and gives null, so the caller's fields stay 0 or are
    // set to 0; Found is not touched.
    auto row = [&](int64_t year) -> const std::pair<double, double>* {
        auto it = years.find(year);
        if (it != years.end()) return &it->second;
        s.Message += "Cannot find DST dates for \"" + symbol + "\" for " + std::to_string(year);
        return nullptr;
    };
    const int64_t y = civil::YmdFromSerial(now).year;
    if (auto r = row(y)) {
        s.CurrentDstStart = r->first;
        s.CurrentDstEnd = r->second;
    }
    if (auto r = row(y - 1)) {
        s.PreviousDstStart = r->first;
        s.PreviousDstEnd = r->second;
    }
    // A start after the end marks a southern rule. Say the 2024 row starts on 6 October and ends
    // on 7 April. In November 2024 the current period runs from October 2024 to the end in the
    // 2025 row, and the previous one from the 2023 start to April 2024. In February 2024 the
    // current period is October 2023 to April 2024, and the previous one starts in the 2022 row.
    if (s.CurrentDstStart > s.CurrentDstEnd) {
        // Daylight time of a southern rule runs from one year's row into the next.
        if (now >= s.CurrentDstStart) {
            // This year's end closes the previous period, so it must be copied before the next
            // year's end overwrites it.
            s.PreviousDstEnd = s.CurrentDstEnd;
            auto r = row(y + 1);
            s.CurrentDstEnd = r ? r->second : 0;
        } else {
            // Last year's start opens the period now running and must be moved here before the
            // start from two years back replaces it. PreviousDstEnd already holds the right value,
            // from last year's row.
            s.CurrentDstStart = s.PreviousDstStart;
            auto r = row(y - 2);
            s.PreviousDstStart = r ? r->first : 0;
        }
    }
}

TExchangeSession Lookup(const fs::path& dbFolder, const std::string& symbol, ISymbolSettingsDialog* dialog,
                        double now) {
    TExchangeSession s;
    // FindSymbol opens the table anew on each call, so the second lookup after the dialog reads
    // what is stored by then. Without a dialog, or if the symbol is still absent, the result
    // carries only a Message.
    std::optional<int64_t> code = FindSymbol(dbFolder, symbol);
    if (!code) {
        if (dialog) {
            dialog->ShowSymbolSettings(symbol);
            code = FindSymbol(dbFolder, symbol);
        }
        if (!code) {
            s.Message = NotAvailable(symbol);
            return s;
        }
    }
    int64_t rule = 0;
    bool observeDst = false;
    {
        TTableDb db(dbFolder, {"SymbolGroups"});
        const TTableRef& t = db.Table("SymbolGroups");
        TStatement st = db.Prepare(t, "SELECT * FROM " + t.Q() + " WHERE " + t.Col("Exchange_Code") +
                                          " = ?1 ORDER BY rowid LIMIT 1");
        st.Bind(1, *code);
        if (!st.Step()) {
            s.Message = NotAvailable(symbol);
            return s;
        }
        s.AllDay = st.Bool("ALL_DAY");
        const char base = st.Char("Base_Code");
        s.BaseCode = base ? base : 'O';  // an empty code counts as O
        s.OpenTime = st.Float("OpenTime");
        s.CloseTime = st.Float("CloseTime");
        s.TimeZoneOffset = static_cast<int16_t>(st.Int("TimeZoneOffset"));
        s.NseOffset = Upper(st.Text("Name")) == "NSE" ? 30 : 0;
        observeDst = st.Bool("ObserveDST");
        // The stored offset counts only when the group observes daylight time; otherwise it is 0
        // and the four period fields stay 0 too.
        s.DstOffset = observeDst ? static_cast<int>(st.Int("DSTOffset")) : 0;
        rule = st.Int("DaylightSavings_Number");
        s.Found = true;
    }
    if (observeDst) {
        TTableDb db(dbFolder, {"Crossovers"});
        FillPeriods(db, rule, symbol, now, s);
    }
    return s;
}

}  // namespace

TExchangeSession GetExchangeSession(const fs::path& dbFolder, const std::string& symbol,
                                    ISymbolSettingsDialog* dialog, double now) {
    try {
        return Lookup(dbFolder, symbol, dialog, now);
    } catch (...) {
        // Starts from a fresh result, so fields filled before the exception are dropped and Found
        // is false.
        TExchangeSession failed;
        failed.Message = "Unexpected error";
        return failed;
    }
}

TExchangeSession GetExchangeSession(const fs::path& dbFolder, const std::string& symbol,
                                    ISymbolSettingsDialog* dialog) {
    return GetExchangeSession(dbFolder, symbol, dialog, NowSerial());
}
