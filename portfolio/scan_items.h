// scan_items.h — what the trade scanner runs on a chart's bar: a scan item
// wraps either one trade-setup study (owned) or one formula of an alert
// formula file (not owned), and answers its name, category, buy and sell
// references, whether it reads the chart's swings, its edit dialog and the
// one-bar test. Plain C++: the formula edit dialog is reached through a
// runner the windows install.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;
class TChart;
class TFormulaList;
class TStudy;

namespace formula {
class TVariables;
}

// "STB", "TR", "TC", and "None" for any other category.
const char* StudyCategoryText(uint8_t category);

class TChartScanner {
public:
    virtual ~TChartScanner() = default;
    virtual std::string GetName() const = 0;
    virtual std::string GetCategory() const = 0;
    virtual std::string GetBuyRef() const = 0;
    virtual std::string GetSellRef() const = 0;
    virtual bool NeedsSwings() const = 0;
    // The item's dialog over `owner`; true when it was confirmed.
    virtual bool Edit(QWidget* owner) = 0;
    // The test at the chart's 1-based bar.
    virtual bool Evaluate(const TChart& chart, int bar) = 0;
};

class TStudyChartScanner : public TChartScanner {
public:
    explicit TStudyChartScanner(std::unique_ptr<TStudy> study);
    ~TStudyChartScanner() override;

    std::string GetName() const override;
    std::string GetCategory() const override;
    std::string GetBuyRef() const override { return buy_ref_; }
    std::string GetSellRef() const override { return sell_ref_; }
    bool NeedsSwings() const override;
    // The study's option dialog, when it has one.
    bool Edit(QWidget* owner) override;
    // The study's one-bar test; a result gives its reference texts.
    bool Evaluate(const TChart& chart, int bar) override;

    TStudy& Study() const { return *study_; }

private:
    std::unique_ptr<TStudy> study_;
    std::string buy_ref_, sell_ref_;
};

// The formula edit dialog: shows the clause text, and on OK gives the new
// clause text and formula text. Installed by the windows; without one Edit
// does nothing.
using TFormulaEditRunner =
    std::function<bool(QWidget* owner, std::string& clause_text, std::string& formula_text)>;
TFormulaEditRunner SetFormulaEditRunner(TFormulaEditRunner runner);

// The program's one formula table of the scanner: made on first use, lives
// until the program ends.
formula::TVariables& ScannerFormulas();

class TFormulaChartScanner : public TChartScanner {
public:
    // Formula `index` of `list`, which outlives the item; its formula text
    // is decoded from its clause text now. Clauses that cannot be read (a
    // price that is no price) make every Evaluate throw their message.
    TFormulaChartScanner(TFormulaList& list, int index);

    std::string GetName() const override;
    std::string GetCategory() const override;
    std::string GetBuyRef() const override { return "by"; }
    std::string GetSellRef() const override { return "sl"; }
    bool NeedsSwings() const override { return false; }
    // The formula edit dialog; OK stores the clause text in the list and
    // the formula text here.
    bool Edit(QWidget* owner) override;
    // False below bar 2; else "formulaX = " + the formula text at bar - 1 on
    // the scanner's table, a hit when above 0.
    bool Evaluate(const TChart& chart, int bar) override;

    const std::string& FormulaText() const { return formula_text_; }

private:
    TFormulaList& list_;
    int index_;
    std::string formula_text_;
    std::string clause_error_;  // why the clause text gave no formula
};
