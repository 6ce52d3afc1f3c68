// trade_scanner.cpp — see trade_scanner.h.
#include "portfolio/ui/trade_scanner.h"

#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/scan_formula_edit_form.h"
#include "portfolio/ui/set_studies_form.h"
#include "studies/formula_clauses.h"
#include "studies/formula_edit.h"
#include "studies/ui/opt_form.h"
#include "studies/ui/setup_studies_plugin.h"
#include "studies/ui/setup_form_support.h"

#include <QString>

// The comparison is exact and case-sensitive: "ALERTSCAN" gives 3, while "SCAN", "alertscan" or an
// empty text all give 2.
int TradeScannerMode(const QString& mode) { return mode == "ALERTSCAN" ? 3 : 2; }

// Assigning the slot replaces an entry set earlier. The form lives on the stack and exec() blocks,
// so the caller waits until the window closes and the form is destroyed on return.
void InstallTradeScanner() {
    // The studies' option dialogs and the formula language's files, as the
    // charting program has them.
    InstallOptFormRunner();
    RegisterSetupStudies();
    RegisterExpansionAndTrendStudyForms();
    formula::InstallFormulaFileEditor();
    clauses::InstallFormulaClauseEncoders();
    InstallScanFormulaEditor();
    TradeScannerEntry() = [](const QString& mode, QWidget* parent) {
        TfrmSetStudies form(TradeScannerMode(mode), parent);
        form.exec();
    };
}
