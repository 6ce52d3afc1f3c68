// chart_catalog.cpp — see chart_catalog.h.
#include "chart/chart_catalog.h"

#include "core/qv_tab_rec.h"
#include "core/qv_table.h"

#include <algorithm>

namespace fs = std::filesystem;

// One read transaction spans both queries, so the chart rows and the portfolio rows their numbers
// refer to are taken together.
TChartCatalog TChartCatalog::Read(const fs::path& db_folder) {
    TChartCatalog c;
    TTableDb db(db_folder, {"Charts", "Portfols"});
    TTableTransaction tx(db, TTableTransaction::Read);
    const TTableRef& p = db.Table("Portfols");
    // The number as second sort key gives portfolios of the same name a fixed order.
    TStatement ps = db.Prepare(p, "SELECT * FROM " + p.Q() + " ORDER BY " + p.Col("Name") + ", " +
                                      p.Col("PortfolioNo"));
    while (ps.Step()) c.portfolios_.push_back({ps.Key("PortfolioNo"), ps.Text("Name")});
    const TTableRef& t = db.Table("Charts");
    TStatement cs = db.Prepare(t, "SELECT * FROM " + t.Q() + " ORDER BY " + t.Col("Name") + ", " + t.Col("ChartNo"));
    while (cs.Step()) {
        TChartRow r;
        r.chart_no = cs.Key("ChartNo");
        r.name = cs.Text("Name");
        const char type = cs.Char("Type");
        // A row whose type reads as 0 counts as 'D', the default TChartRow starts with.
        r.type = type ? type : 'D';
        r.portfolio = static_cast<int32_t>(cs.Int("PortfolioNo"));
        r.vendor = cs.Text("Vendor");
        r.dir = cs.Text("Dir");
        r.file = cs.Text("File");
        c.charts_.push_back(std::move(r));
    }
    tx.Commit();
    return c;
}

// Filters without sorting: the rows come out by name, then number, because Read stored them that
// way. They are copies, and an unknown portfolio gives an empty list.
std::vector<TChartRow> TChartCatalog::ChartsOf(int32_t portfolio) const {
    std::vector<TChartRow> out;
    for (const TChartRow& r : charts_)
        if (r.portfolio == portfolio) out.push_back(r);
    return out;
}

// The pointer leads into charts_, so it must not be used once the catalog is gone or assigned
// anew. Null when no chart has the number.
const TChartRow* TChartCatalog::FindChart(int32_t chart_no) const {
    auto it = std::find_if(charts_.begin(), charts_.end(), [&](const TChartRow& r) { return r.chart_no == chart_no; });
    return it == charts_.end() ? nullptr : &*it;
}

const TPortfolioRow* TChartCatalog::FindPortfolio(int32_t number) const {
    auto it = std::find_if(portfolios_.begin(), portfolios_.end(),
                           [&](const TPortfolioRow& r) { return r.number == number; });
    return it == portfolios_.end() ? nullptr : &*it;
}

int32_t AddPortfolio(const fs::path& db_folder, const std::string& name) {
    TTableDb db(db_folder, {"Portfols"});
    const TTableRef& t = db.Table("Portfols");
    // The transaction starts before the next number is asked for, so choosing the number and
    // inserting its row belong to one write. Split apart, two callers could choose the same
    // number.
    TTableTransaction tx(db, TTableTransaction::Write);
    const int32_t next = GetNextKey(db, t, "PortfolioNo");
    TFieldList fields;
    fields.Add("PortfolioNo", int64_t{next}).Add("Name", t.Fit("Name", name));
    db.InsertRow(t, fields);
    tx.Commit();
    return next;
}
