// main.cpp — the charting program: splash, main window, event loop. This is
// the one place that names the subsystems' windows: each registers its window
// kinds with the shell here, and the shell knows them only through that
// registry.
#include "chart/ui/chart_window_kind.h"
#include "core/ui/application.h"
#include "core/ui/system_date_locale.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_start.h"
#include "studies/ui/studies_plugin.h"
#include "live/ui/scan_forms.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/tools_windows.h"

#include <QCursor>

int main(int argc, char** argv) {
    TQvApplication app(argc, argv);
    InstallSystemDateLocale();

    // The about box serves as the splash while the windows are made.
    auto splash = std::make_unique<TAboutQV>();
    splash->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    StartProgramServices(argc, argv);
    RegisterChartWindowKind();
    RegisterToolsWindows();
    RegisterSwings();
    RegisterStudies();
    RegisterScanForms();
    TQuovaneMainForm main_form;
    CreateStartupForms(main_form);

    splash.reset();
    QApplication::restoreOverrideCursor();
    main_form.show();
    const int result = app.exec();
    StopProgramServices();
    return result;
}
