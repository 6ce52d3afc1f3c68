// formula_study.cpp — the formula study.
#include "studies/formula_study.h"

#include "studies/formula_table.h"

namespace {

TFormulaChooser& InstalledFormulaChooser() {
    static TFormulaChooser chooser;
    return chooser;
}

}  // namespace

TFormulaChooser SetFormulaChooser(TFormulaChooser chooser) {
    TFormulaChooser previous = std::move(InstalledFormulaChooser());
    InstalledFormulaChooser() = std::move(chooser);
    return previous;
}

TFormulaStudy::TFormulaStudy() : TStudy("FRM", "Formula") {}

std::unique_ptr<TStudyResult> TFormulaStudy::Evaluate(const TChart&, int32_t, int32_t, int32_t) { return nullptr; }

bool TFormulaStudy::EditOptionsIfAny(QWidget* owner) {
    const TFormulaChooser& chooser = InstalledFormulaChooser();
    if (!chooser) return false;
    std::string clause = ClauseText, formula = FormulaText;
    if (!chooser(owner, clause, formula)) return false;
    ClauseText = std::move(clause);
    FormulaText = std::move(formula);
    return true;
}

int TFormulaStudy::Scan(const TChart& chart, int32_t, int32_t, THits& hits) {
    if (FormulaText.empty()) return 0;
    hits.Clear();
    std::vector<formula::TFormulaHit> found;
    formula::TVariables table;
    table.SetChart(&chart);
    try {
        formula::TFormula* f = table.AddFormula("ff = " + FormulaText);
        // One evaluation tells the formula's look-back; a bar before its data
        // is no reason to give up the scan.
        try {
            f->GetValue();
        } catch (const std::exception&) {
        }
        table.ScanFormula(*f, found);
    } catch (const std::exception&) {
        // A formula that does not compile marks nothing.
    }
    for (const formula::TFormulaHit& h : found) AddStudyHit(hits, h.bar, static_cast<uint8_t>(h.kind));
    return hits.Count();
}
