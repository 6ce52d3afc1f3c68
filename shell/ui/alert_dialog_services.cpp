// alert_dialog_services.cpp — see alert_dialog_services.h.
#include "shell/ui/alert_dialog_services.h"

#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "live/ui/backtest_pane.h"
#include "live/ui/configuration_form.h"
#include "shell/ui/main_form.h"

#include <QPointer>

#include <stdexcept>

// Installs the configuration form and fills the main form's add_pane_alert service. The installed
// callback turns its arguments into a TAlertRequest for the program's alert list, with the pane
// wrapped as its chart box. It holds the window through a QPointer, so it can outlive it.
void InstallAlertDialogServices(TQuovaneMainForm& main_form) {
    InstallConfigurationForm();
    MainFormServices().add_pane_alert = [form = QPointer<TQuovaneMainForm>(&main_form)](
                                            int kind, const std::string& symbol, TQvChartBox& pane,
                                            const std::string& scenario, const std::string& name,
                                            const std::string& caption, const std::string& comment, bool live,
                                            const std::string& interval) {
        TAlertList* list = ProgramAlertList();
        if (!list) throw std::runtime_error("The alert list is not running");
        TChartBoxBacktestPane backtest_pane(pane, [form] {
            if (form) form->RepaintActiveChart();
        });
        TAlertRequest r;
        r.kind = kind;
        r.symbol = symbol;
        r.interval = interval;
        r.live = live;
        r.scenario = scenario;
        // The request's naming differs from the arguments here: name fills formula and caption
        // fills user_formula.
        r.formula = name;
        r.user_formula = caption;
        r.comment = comment;
        r.chart_box = &backtest_pane;
        list->AddAlert(r);
    };
}
