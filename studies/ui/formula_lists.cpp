// formula_lists.cpp — see formula_lists.h.
#include "studies/ui/formula_lists.h"

#include "chart/ui/chart_window_services.h"
#include "studies/formula_clauses.h"
#include "studies/formula_edit.h"
#include "studies/formula_list.h"

#include <memory>

namespace {

std::vector<TAlertFormulaItem> AlertItemsOf(const TFormulaList& list) {
    std::vector<TAlertFormulaItem> items;
    for (int i = 0; i < list.Count(); ++i) {
        const TFormulaItem& f = list.Item(i);
        items.push_back({f.caption, f.syntaxFormula, f.comment, f.completeBarOnly, f.hasBHLOption});
    }
    return items;
}

}  // namespace

void InstallFormulaServices() {
    formula::InstallFormulaFileEditor();
    clauses::InstallFormulaClauseEncoders();
    TChartWindowServices& services = ChartWindowServices();
    services.AlertFormulas.Fill([] {
        static const std::unique_ptr<TFormulaList> formulas = TFormulaList::CreateDefault();
        return AlertItemsOf(*formulas);
    });
    services.PersonalAlertFormulas.Fill([] { return AlertItemsOf(*TFormulaList::Create(kMyAlertsFile)); });
}
