// formula_lists.cpp — see formula_lists.h.
#include "studies/ui/formula_lists.h"

#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "studies/formula_clauses.h"
#include "studies/formula_edit.h"
#include "studies/formula_list.h"
#include "studies/formula_study.h"
#include "studies/ui/study_formula_form.h"

#include <QApplication>

#include <memory>
#include <string>

namespace {

// Connects the formula libraries to the chart windows by filling service slots with functions that
// run on request. Both alert lists pass through one conversion that keeps the library's order, and
// the chooser runs a modal form and reports whether it was accepted.
std::vector<TAlertFormulaItem> AlertItemsOf(const TFormulaList& list) {
    std::vector<TAlertFormulaItem> items;
    for (int i = 0; i < list.Count(); ++i) {
        const TFormulaItem& f = list.Item(i);
        items.push_back({f.caption, f.syntaxFormula, f.comment, f.completeBarOnly, f.hasBHLOption, f.menuGroup, f.hint});
    }
    return items;
}

}  // namespace

void InstallFormulaServices() {
    formula::InstallFormulaFileEditor();
    clauses::InstallFormulaClauseEncoders();
    TChartWindowServices& services = ChartWindowServices();
    services.AlertFormulas.Fill([] {
        // Read once for the base folder in use; another base folder (a
        // second test's) reads its own.
        static std::unique_ptr<TFormulaList> formulas;
        const std::string path = GetFormulasFolder() + kDefaultFormulasFile;
        // Path() has to give back the string the list was made with, or the file would be read at
        // every request.
        if (!formulas || formulas->Path() != path) formulas = std::make_unique<TFormulaList>(path);
        return AlertItemsOf(*formulas);
    });
    services.PersonalAlertFormulas.Fill([] { return AlertItemsOf(*TFormulaList::Create(kMyAlertsFile)); });
    SetFormulaChooser([](QWidget* owner, std::string& clause_text, std::string& formula_text) {
        bool ok = false;
        {
            // The inner block destroys the form before processEvents runs, so its window is gone
            // when the waiting paint events are handled.
            TGetStudyFormulaForm form(clause_text, formula_text, owner);
            ok = form.exec() == QDialog::Accepted;
            // On a cancel both of the caller's strings stay as they were.
            if (ok) {
                clause_text = form.ClauseText();
                formula_text = form.FormulaText();
            }
        }
        QApplication::processEvents();  // the chart repaints under the closed dialog
        return ok;
    });
}
