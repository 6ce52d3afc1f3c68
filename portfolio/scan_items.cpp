// scan_items.cpp — see scan_items.h.
#include "portfolio/scan_items.h"

#include "live/scan_qv_osc.h"
#include "studies/formula_clauses.h"
#include "studies/formula_list.h"
#include "studies/formula_table.h"
#include "studies/study.h"
#include "studies/study_table.h"

#include <utility>

namespace scan_items {

// Puts two kinds of scan item behind one interface: a study item forwards to the study it owns,
// and a formula item tests text decoded from its clause in a list it only refers to. A study's
// Evaluate also refreshes the texts GetBuyRef and GetSellRef return, so they are read right after
// a hit. Formula items share one variable table and the one dialog runner kept here. Clauses are
// decoded on construction and their error is kept, so that Evaluate can throw it later.
TFormulaEditRunner& EditRunner() {
    static TFormulaEditRunner runner;
    return runner;
}

}  // namespace scan_items

const char* StudyCategoryText(uint8_t category) {
    switch (category) {
    case 0: return "STB";
    case 1: return "TR";
    case 2: return "TC";
    default: return "None";
    }
}

// ---- the study item ----

TStudyChartScanner::TStudyChartScanner(std::unique_ptr<TStudy> study) : study_(std::move(study)) {}
// Defined here because the header only forward-declares TStudy, and unique_ptr needs the full type
// to delete it.
TStudyChartScanner::~TStudyChartScanner() = default;

std::string TStudyChartScanner::GetName() const { return study_->Name(); }
std::string TStudyChartScanner::GetCategory() const { return StudyCategoryText(study_->Category); }
bool TStudyChartScanner::NeedsSwings() const { return study_->NeedsSwings; }
bool TStudyChartScanner::Edit(QWidget* owner) { return EditOptionsIfAny(*study_, owner); }

bool TStudyChartScanner::Evaluate(const TChart& chart, int bar) {
    std::unique_ptr<TStudyResult> result = study_->Evaluate(chart, bar, 0, 0);
    // No result means no hit; the texts are cleared so that those of an earlier bar or chart do
    // not linger.
    if (!result) {
        buy_ref_.clear();
        sell_ref_.clear();
        return false;
    }
    buy_ref_ = result->BuyRefText;
    sell_ref_ = result->SellRefText;
    return true;
}

// ---- the formula item ----

TFormulaEditRunner SetFormulaEditRunner(TFormulaEditRunner runner) {
    // Hands back the runner that was installed before, so a caller can restore it.
    return std::exchange(scan_items::EditRunner(), std::move(runner));
}

formula::TVariables& ScannerFormulas() {
    static formula::TVariables table;
    return table;
}

TFormulaChartScanner::TFormulaChartScanner(TFormulaList& list, int index)
    : list_(list), index_(index) {
    clauses::TDecodedClauses decoded = clauses::DecodeClauseText(list.GetSyntaxFormula(index));
    formula_text_ = std::move(decoded.formula);
    // The error counts only when no formula text came out; with any text the item stays testable.
    if (formula_text_.empty()) clause_error_ = std::move(decoded.error);
}

std::string TFormulaChartScanner::GetName() const { return list_.GetCaption(index_); }
std::string TFormulaChartScanner::GetCategory() const { return list_.GetMenuGroup(index_); }

bool TFormulaChartScanner::Edit(QWidget* owner) {
    const TFormulaEditRunner& runner = scan_items::EditRunner();
    if (!runner) return false;
    // The dialog works on copies, so a cancelled edit leaves the list and this item unchanged.
    std::string clause_text = list_.GetSyntaxFormula(index_);
    std::string formula_text = formula_text_;
    if (!runner(owner, clause_text, formula_text)) return false;
    // A condition the editor could not read comes back as it was stored, and
    // stays a formula the scan reports rather than tests.
    if (formula_text.empty()) clause_error_ = clauses::DecodeClauseText(clause_text).error;
    else clause_error_.clear();
    // This changes the list in memory; the file is written when TScanLists::Free calls the
    // builder's SaveChanges.
    list_.SetSyntaxFormula(index_, std::move(clause_text));
    formula_text_ = std::move(formula_text);
    return true;
}

bool TFormulaChartScanner::Evaluate(const TChart& chart, int bar) {
    // A formula whose clauses could not be read is no formula to test: the
    // scan reports it rather than testing what is left of it.
    if (!clause_error_.empty()) throw std::runtime_error(GetName() + ": " + clause_error_ + " ");
    if (bar < 2) return false;
    return EvaluateFormulaAt(ScannerFormulas(), chart, formula_text_, bar) > 0;
}
