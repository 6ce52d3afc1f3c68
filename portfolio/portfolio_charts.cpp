// portfolio_charts.cpp — see portfolio_charts.h.
#include "portfolio/portfolio_charts.h"

#include "common/item_name.h"
#include "common/utf8_text.h"
#include "core/histogram_tables.h"
#include "core/swings_rec.h"
#include "libs/marketdata/quotelink4.h"
#include "libs/marketdata/quotelink4_text.h"
#include "portfolio/portfolio_program.h"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace {

// The listing in progress: the library's callbacks carry no context of their own.
struct TPortfolioListing {
    const std::string* code = nullptr;
    const std::string* folder = nullptr;
    TChartRecList* charts = nullptr;
    std::vector<std::string>* lists = nullptr;
};
thread_local TPortfolioListing g_portfolio_listing;

uint8_t PortfolioItemFound(const char* display, const char* item) {
    const TPortfolioListing& l = g_portfolio_listing;
    if (!l.charts) return 0;
    auto chart = std::make_unique<TChartRec>();
    chart->SetName(display ? display : "");
    chart->Dir = *l.folder;
    chart->Vendor = *l.code;
    chart->File = item ? item : "";
    chart->Type = '?';
    l.charts->push_back(std::move(chart));
    return 1;
}

int32_t PortfolioChartListFound(const char* text) {
    if (g_portfolio_listing.lists) g_portfolio_listing.lists->push_back(text ? text : "");
    return 1;
}

// Appends one chart under the portfolio's number; false (with the failure
// noted) when it is not stored. A failed insert leaves the transaction open:
// the statement alone is undone, number and all.
bool PortfolioAppendChart(const TTableDb& db, const TChartRec& source, int32_t portfolioNo, TFailureList& failures) {
    TChartRec chart = source;
    chart.PortfolioNo = portfolioNo;
    chart.Type = ChartTypeFor(chart);
    try {
        if (chart.Type != '\0') {
            const TTableRef& t = db.Table("Charts");
            TFieldList fields;
            fields.Add("ChartNo", int64_t{GetNextKey(db, t, "ChartNo")});
            chart.WriteFields(fields);
            db.InsertRow(t, fields);
            return true;
        }
    } catch (const ETableError&) {
        // Told below like a file that cannot be opened.
    }
    failures.Add("Unable to add chart: " + chart.GetName());
    return false;
}

void PortfolioWriteSequence(const TTableDb& db, const std::string& iniPath) {
    if (iniPath.empty()) return;
    SaveChartSequence(iniPath, GetMaxKey(db, db.Table("Charts"), "ChartNo"));
}

// Names the charts of one listing apart. A vendor's display texts may
// repeat within a folder: a plain symbol that spells a composite's two
// symbols around its operator shows as the composite does, and securities
// of one name differ only by symbol. A portfolio keeps its charts by name,
// so two of one name could not both be chosen. Of the charts that share a
// text, the first by item name keeps it (so a listing names them alike
// each time, whatever order the folder gives them); each other one adds
// what tells it apart: its item as the user reads it, "composite" for a
// composite, else a number. Names stay within what a chart record keeps.
void NameChartsApart(TChartRecList& list) {
    std::vector<TChartRec*> order;
    for (const auto& c : list) order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](const TChartRec* a, const TChartRec* b) {
        return a->GetName() != b->GetName() ? a->GetName() < b->GetName() : a->File < b->File;
    });
    std::set<std::string> given, texts;
    for (const TChartRec* c : order) texts.insert(c->GetName());
    auto with = [](const std::string& text, const std::string& tag) {
        const std::string suffix = " (" + tag + ")";
        const size_t room = TChartRec::kNameLength > suffix.size() ? TChartRec::kNameLength - suffix.size() : 0;
        return Utf8Prefix(Utf8Prefix(text, room) + suffix, TChartRec::kNameLength);
    };
    for (TChartRec* c : order) {
        const std::string text = c->GetName();
        if (given.insert(text).second) continue;
        std::vector<std::string> tries;
        if (const std::string shown = ShownItemName(c->File); !shown.empty() && shown != text)
            tries.push_back(with(text, shown));
        if (SplitCompositeItemName(c->File)) tries.push_back(with(text, "composite"));
        std::string name;
        for (const std::string& t : tries)
            if (!given.count(t) && !texts.count(t)) {
                name = t;
                break;
            }
        for (int n = 2; name.empty(); ++n)
            if (const std::string t = with(text, std::to_string(n)); !given.count(t) && !texts.count(t)) name = t;
        c->SetName(name);
        given.insert(c->GetName());
    }
}

}  // namespace

int32_t FillItemList(const std::string& code, const std::string& folder, TChartRecList& list,
                     TFolderListing* told) {
    g_portfolio_listing = {&code, &folder, &list, nullptr};
    const int32_t result = MktGetItemList(code.c_str(), folder.c_str(), &PortfolioItemFound);
    g_portfolio_listing = {};
    NameChartsApart(list);
    if (told) {
        told->refusal = mkt::LibraryText(MktOpenFailureText);
        told->mended = mkt::LibraryText(MktOpenNotice);
    }
    return result;
}

bool GetTC2000ChartLists(std::vector<std::string>& lists) {
    if (!MktTC2000Open()) return false;
    g_portfolio_listing = {nullptr, nullptr, nullptr, &lists};
    const bool ok = MktTC2000GetChartLists(&PortfolioChartListFound) != 0;
    g_portfolio_listing = {};
    return ok;
}

char ChartTypeFor(const TChartRec& chart) {
    if (chart.Vendor == "TC4") return 'D';
    if (chart.Vendor == "XT") return 'I';
    MktFileInfo info{};
    const int32_t result = MktFileOpen(chart.Vendor.c_str(), chart.Dir.c_str(), chart.File.c_str(), &info);
    if (result < 0) return '\0';
    MktFileClose();
    const char letter = static_cast<char>(info.Periodicity);
    if (letter == 'T') return 'I';
    return letter;
}

void TFailureList::Add(const std::string& text) {
    if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
}

void SavePortfolioCharts(const fs::path& dbFolder, TPortFolio& portfolio, const TChartRecList& wanted,
                         TFailureList& failures, const std::string& iniPath) {
    std::set<std::string> wantedNames;
    for (const auto& c : wanted) wantedNames.insert(c->GetName());
    {
        TTableDb db(dbFolder, {"Charts", "Swings", "Pivots", "HISTGRMS", "HSTSCORS", "CPPLines"});
        TTableTransaction tx(db, TTableTransaction::Write);
        const TTableRef& charts = db.Table("Charts");
        db.CheckNoNullKey(charts, "ChartNo");
        std::set<std::string> stored;
        TChartRecList& own = portfolio.Charts();
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            const TChartRec& c = **it;
            if (wantedNames.count(c.GetName())) {
                stored.insert(c.GetName());
            } else if (c.GetKey() != 0) {
                DeleteChartSwingSets(db, c.GetKey());
                DeleteChartHistograms(db, c.GetKey());
                db.DeleteRows(charts, "ChartNo", c.GetKey());
            }
        }
        for (const auto& c : wanted)
            if (!stored.count(c->GetName())) PortfolioAppendChart(db, *c, portfolio.GetNumber(), failures);
        tx.Commit();
        PortfolioWriteSequence(db, iniPath);
    }
    portfolio.Load(dbFolder, portfolio.GetNumber());
}

int32_t SavePortfolioAs(const fs::path& dbFolder, std::string_view name, const TChartRecList& wanted,
                        TFailureList& failures, const std::string& iniPath) {
    const auto connection = OpenPortfolioTables(dbFolder);
    TTableDb& db = *connection;
    TTableTransaction tx(db, TTableTransaction::Write);
    const TTableRef& portfols = db.Table("Portfols");
    db.CheckNoNullKey(portfols, "PortfolioNo");
    const std::string fitted = portfols.Fit("Name", name);
    std::vector<int32_t> existing;
    {
        TStatement st = db.Prepare(portfols, "SELECT " + portfols.Col("PortfolioNo") + " AS PortfolioNo FROM " +
                                                 portfols.Q() + " WHERE " + portfols.Col("Name") +
                                                 " = ?1 COLLATE NOCASE");
        st.Bind(1, std::string_view(fitted));
        while (st.Step()) existing.push_back(st.Key("PortfolioNo"));
    }
    for (int32_t number : existing) DeletePortfolioRows(db, number);
    const int32_t number = GetNextKey(db, portfols, "PortfolioNo");
    TPortfolioRec rec(number, fitted);
    TFieldList fields;
    fields.Add("PortfolioNo", int64_t{number});
    rec.WriteFields(fields);
    db.InsertRow(portfols, fields);
    for (const auto& c : wanted) PortfolioAppendChart(db, *c, number, failures);
    tx.Commit();
    PortfolioWriteSequence(db, iniPath);
    return number;
}

bool PortfolioNameExists(const fs::path& dbFolder, std::string_view name) {
    TTableDb db(dbFolder, {"Portfols"});
    const TTableRef& t = db.Table("Portfols");
    TStatement st = db.Prepare(t, "SELECT 1 FROM " + t.Q() + " WHERE " + t.Col("Name") + " = ?1 COLLATE NOCASE LIMIT 1");
    const std::string fitted = t.Fit("Name", name);
    st.Bind(1, std::string_view(fitted));
    return st.Step();
}
