// chart_catalog.h — the portfolios and charts of the data folder as the
// open-chart dialog lists them: "Portfols.cds" and "Charts.cds" read once,
// each ordered by name, the charts of one portfolio on demand. Reading never
// changes the tables; AddPortfolio is for tools that lay out a data folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TPortfolioRow {
    int32_t number = 0;
    std::string name;
};

struct TChartRow {
    int32_t chart_no = 0;
    std::string name;
    char type = 'D';
    int32_t portfolio = 0;
    std::string vendor;
    std::string dir;
    std::string file;
};

class TChartCatalog {
public:
    // Reads both tables of `db_folder`; raises ETableError naming the file
    // when one is missing or damaged.
    static TChartCatalog Read(const std::filesystem::path& db_folder);

    const std::vector<TPortfolioRow>& Portfolios() const { return portfolios_; }
    // The charts of a portfolio, ordered by name (then number).
    std::vector<TChartRow> ChartsOf(int32_t portfolio) const;
    const TChartRow* FindChart(int32_t chart_no) const;
    const TPortfolioRow* FindPortfolio(int32_t number) const;

private:
    std::vector<TPortfolioRow> portfolios_;
    std::vector<TChartRow> charts_;
};

// Appends a portfolio under the next number and returns that number.
int32_t AddPortfolio(const std::filesystem::path& db_folder, const std::string& name);
