// portfolio_rec.h — portfolios: the rows of "Portfols.cds" and the charts of
// "Charts.cds" that carry their number.
//
// Deleting a portfolio takes every chart of it with everything that hangs on
// a chart (swing sets with their pivots, every histogram with its scores or
// price lines) and the portfolio's row, all in one transaction: a failure
// leaves the tables as they were.
#pragma once
#include "core/chart_rec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TChartRecList = std::vector<std::unique_ptr<TChartRec>>;

// A connection over every table a portfolio's deletion touches.
std::unique_ptr<TTableDb> OpenPortfolioTables(const std::filesystem::path& dbFolder);

class TPortfolioRec : public TQvTabRec {
public:
    TPortfolioRec() = default;
    TPortfolioRec(int32_t number, std::string_view name) {
        key_ = number;
        SetName(name);
    }
    // Raises "Unable to find record in Portfols.cds" when the number is absent.
    static TPortfolioRec CreateByKey(const std::filesystem::path& dbFolder, int32_t number);

    void ReadFields(const TStatement& row) override;
    void WriteFields(TFieldList& fields) const override;
    std::string GetKeyField() const override { return "PortfolioNo"; }
    // Appends the portfolio under the next number and takes that number.
    void Insert(const std::filesystem::path& dbFolder) override;
    // Deletes the portfolio with all its charts (see the top of this file).
    void Delete(const std::filesystem::path& dbFolder) override;
    void Update(const std::filesystem::path& dbFolder) override;

    // The charts of portfolio `number` in table order.
    static TChartRecList GetCharts(const std::filesystem::path& dbFolder, int32_t number);
};

// Inside a connection of OpenPortfolioTables, as part of the caller's
// transaction: every chart of the portfolio with its swing sets, pivots and
// histograms, then the portfolio's row. The number of charts deleted.
int DeletePortfolioRows(const TTableDb& db, int32_t number);

// A portfolio with its charts, each named by its chart's name.
class TPortFolio {
public:
    // An empty portfolio: number 0, no name, no charts.
    TPortFolio() = default;
    // The portfolio of that number with its charts; raises when it is absent.
    TPortFolio(const std::filesystem::path& dbFolder, int32_t number) { Load(dbFolder, number); }
    virtual ~TPortFolio() = default;

    // Reads the record and its charts again.
    void Load(const std::filesystem::path& dbFolder, int32_t number);
    void FreeCharts() { charts_.clear(); }

    int32_t GetNumber() const { return rec_.GetKey(); }
    const std::string& GetName() const { return rec_.GetName(); }
    void SetName(std::string_view name) { rec_.SetName(name); }
    int Count() const { return static_cast<int>(charts_.size()); }
    TChartRec* GetChart(int index) const { return charts_.at(static_cast<size_t>(index)).get(); }
    TChartRecList& Charts() { return charts_; }
    const TChartRecList& Charts() const { return charts_; }
    TPortfolioRec& Record() { return rec_; }

protected:
    TPortfolioRec rec_;
    TChartRecList charts_;
};

// Shown while a long table operation runs; the windows put up a box.
class IPleaseWait {
public:
    virtual ~IPleaseWait() = default;
    virtual void Show(const std::string& text) = 0;
    virtual void Close() = 0;
};

// A portfolio taken from a row of the portfolio list: number and name.
class TQVPortfolio : public TPortFolio {
public:
    TQVPortfolio(int32_t number, std::string_view name) { rec_ = TPortfolioRec(number, name); }

    // Asks before deleting the portfolio with all its charts (through the
    // program's prompt); true when it was deleted. Number 0 or less says
    // "No portfolio is selected". Table errors are raised.
    bool DeleteWithConfirmation(const std::filesystem::path& dbFolder, IPleaseWait* wait = nullptr);
};

// Frees every object a list holds, from the last to the first; the list
// keeps its length.
template <class List>
void FreeListObjects(List& list) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) it->reset();
}
