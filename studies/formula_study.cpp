// formula_study.cpp — the formula study's run over a chart.
#include "studies/formula_study.h"

int ScanFormulaStudy(const TChart* chart, const std::string& formula_text, std::vector<formula::TFormulaHit>& hits) {
    if (formula_text.empty()) return 0;
    hits.clear();
    formula::TVariables table;
    table.SetChart(chart);
    try {
        formula::TFormula* f = table.AddFormula("ff = " + formula_text);
        // One evaluation tells the formula's look-back; a bar before its data
        // is no reason to give up the scan.
        try {
            f->GetValue();
        } catch (const std::exception&) {
        }
        table.ScanFormula(*f, hits);
    } catch (const std::exception&) {
        // A formula that does not compile marks nothing.
    }
    return static_cast<int>(hits.size());
}
