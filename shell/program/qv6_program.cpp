// qv6_program.cpp — see qv6_program.h. This is the one place that names the
// subsystems' windows: each registers its window kinds with the shell here,
// and the shell knows them only through that registry.
#include "shell/program/qv6_program.h"

#include "chart/ui/chart_window_kind.h"
#include "core/ui/application.h"
#include "core/ui/system_date_locale.h"
#include "live/ui/scan_forms.h"
#include "shell/ui/about_box.h"
#include "shell/ui/main_form.h"
#include "shell/ui/shell_start.h"
#include "studies/ui/studies_plugin.h"
#include "swings/ui/swings_plugin.h"
#include "tools/ui/tools_windows.h"

#include <QCursor>

#include <memory>

int RunQV6(int argc, char** argv) {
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
    // The log window may be showing when the main window closes (a failed
    // settings write at close brings it up); the program ends all the same.
    app.EndWith(&main_form);

    splash.reset();
    QApplication::restoreOverrideCursor();
    main_form.show();
    const int result = app.exec();
    StopProgramServices();
    return result;
}
