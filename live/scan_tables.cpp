// scan_tables.cpp — see scan_tables.h.
#include "live/scan_tables.h"

#include "core/chart.h"
#include "core/ini_access.h"
#include "core/qv_table.h"

#include <cctype>

// Scans get their input here: the catalog is read anew from the data folder on each call for
// portfolios and charts, the swing files come from a query, and a chart is built from its record
// number. A scan would take a portfolio's number to list its charts, then a chart's number to load
// its bars or find its swings.
std::vector<TPortfolioRow> LoadScanPortfolios(const std::filesystem::path& db_folder) {
    return TChartCatalog::Read(db_folder).Portfolios();
}

std::vector<TChartRow> LoadScanCharts(const std::filesystem::path& db_folder, int32_t portfolio_no, char type) {
    std::vector<TChartRow> charts = TChartCatalog::Read(db_folder).ChartsOf(portfolio_no);
    if (type) {
        // toupper is defined only for unsigned char values and EOF, hence the casts. Both sides
        // are upper-cased, so 'd' also keeps charts of type 'D'.
        const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(type)));
        std::erase_if(charts, [wanted](const TChartRow& c) {
            return static_cast<char>(std::toupper(static_cast<unsigned char>(c.type))) != wanted;
        });
    }
    return charts;
}

std::vector<std::pair<std::string, int32_t>> LoadScanManualSwings(const std::filesystem::path& db_folder,
                                                                  int32_t chart_no) {
    TTableDb db(db_folder, {"Swings"});
    const TTableRef& t = db.Table("Swings");
    // The name is upper-cased in the filter and in the result, so "Ed1" is found and comes back as
    // "ED1". Rows keep the table's order.
    TStatement st = db.Prepare(t, "SELECT " + t.Col("SwingsNo") + " AS SwingsNo, upper(" + t.Col("Name") +
                                      ") AS Name FROM " + t.Q() + " WHERE " + t.Col("ChartNo") + " = ?1 AND upper(" +
                                      t.Col("Name") + ") IN ('ED1', 'ED2', 'ED3') ORDER BY rowid");
    st.Bind(1, chart_no);
    std::vector<std::pair<std::string, int32_t>> out;
    while (st.Step()) out.emplace_back(st.Text("Name"), st.Key("SwingsNo"));
    return out;
}

std::unique_ptr<TChart> LoadScanChart(int32_t chart_no, char interval, const std::filesystem::path& db_folder) {
    TBarListSettings s;
    s.TargetLetter = interval;
    s.LoadMode = 1;
    // The bar limit is the INI's Auto value in [Cutoff], or 15700 when that is not set.
    s.BarCount = ReadMainIniInteger("Cutoff", "Auto", 15700);
    bool loaded = false;
    std::unique_ptr<TChart> chart = TChart::CreateFromRecord(chart_no, s, loaded, db_folder);
    // The flag decides, not the pointer: a chart object that comes back without being loaded is
    // destroyed here.
    if (!loaded) return nullptr;
    return chart;
}
