// portfolio_charts.h — the charts a portfolio is made of: listing a vendor's
// folder or a chart list of the outside charting program as chart records,
// the interval letter a chart is stored with, and saving a portfolio's chart
// list into the tables.
//
// Chart numbers come from the chart table's own key inside the transaction
// that inserts the row, so a number is never given twice (not even that of a
// deleted highest chart, nor to two programs saving at once). A chart whose
// file cannot be opened, or whose row cannot be written, is not stored, uses
// no number and is reported once as "Unable to add chart: " + its name.
#pragma once
#include "portfolio/portfolio_rec.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the market-data library told of a folder it listed: why it could not
// read it (a folder its library refuses, naming the file at fault), and the
// damage it mended on the way. Both empty for a folder read whole.
struct TFolderListing {
    std::string refusal;
    std::string mended;
};

// Adds one chart record per item that the market-data library lists for the
// data type in the folder: named by the display text, Dir the folder, Vendor
// the code, File the item name, Type '?', numbers 0. No two of them share a
// name: where display texts repeat, the later ones by item name say what
// tells them apart ("AAA/BBB D (composite)"). The library's result is
// returned; a failed listing keeps what was delivered. `told`, when given,
// receives what the library said of the folder.
int32_t FillItemList(const std::string& code, const std::string& folder, TChartRecList& list,
                     TFolderListing* told = nullptr);

// The outside charting program's chart lists ("name - kind"), in its order.
// False when it cannot be reached.
bool GetTC2000ChartLists(std::vector<std::string>& lists);

// The letter a chart is stored with: 'D' for data type "TC4", 'I' for "XT",
// otherwise the interval the data file reports when opened ('T' stored as
// 'I'); '\0' when the file cannot be opened.
char ChartTypeFor(const TChartRec& chart);

// Failure texts, each kept once.
struct TFailureList {
    std::vector<std::string> items;
    void Add(const std::string& text);
    bool Empty() const { return items.empty(); }
};

// "&Save Portfolio": inside one transaction, deletes every stored chart of
// the portfolio whose name is no longer in `wanted` (with its swing sets,
// pivots and histograms) and appends every chart of `wanted` not yet stored
// under the portfolio's number. The portfolio is read back from the tables
// afterwards. When `iniPath` is given, [sequence] charts receives the last
// number given.
void SavePortfolioCharts(const std::filesystem::path& dbFolder, TPortFolio& portfolio, const TChartRecList& wanted,
                         TFailureList& failures, const std::string& iniPath = {});

// "Save Portfolio As...": inside one transaction, deletes a portfolio of the
// same name (without regard to case, as the name field keeps it) with all its
// charts, inserts a new portfolio row under the next number and appends a copy
// of every chart of `wanted` under it. A failure leaves every table as it was.
// Returns the new portfolio's number.
int32_t SavePortfolioAs(const std::filesystem::path& dbFolder, std::string_view name, const TChartRecList& wanted,
                        TFailureList& failures, const std::string& iniPath = {});

// Whether a portfolio of that name exists (compared as SavePortfolioAs does).
bool PortfolioNameExists(const std::filesystem::path& dbFolder, std::string_view name);
