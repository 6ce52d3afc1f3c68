// shell_start.cpp — see shell_start.h.
#include "shell/ui/shell_start.h"

#include "core/file_safety.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/holidays.h"
#include "core/log.h"
#include "core/startup_log.h"
#include "core/table_schema.h"
#include "core/ui/log_form.h"
#include "core/ui/message_forms.h"
#include "shell/base/program_host.h"
#include "shell/base/startup_forms.h"
#include "shell/ui/backup_form.h"
#include "shell/ui/main_form.h"
#include "shell/ui/live_services.h"
#include "shell/ui/matrix_cycles_services.h"
#include "shell/ui/screen_manager.h"

#include <QCoreApplication>
#include <QStringList>
#include <QToolButton>

#include <memory>

namespace {
std::unique_ptr<TQtPrompt> g_prompt;
std::unique_ptr<TStartupLog> g_startup_log;
std::unique_ptr<TLogForm> g_log_form;

// What the start-up windows of the subsystems ask of the main window.
class TMainStartupHost final : public IStartupHost {
public:
    explicit TMainStartupHost(TQuovaneMainForm& form) : form_(form) {}
    QWidget* MainWindow() override { return &form_; }
    void SwitchToCalendarDays() override {
        if (auto* button = qobject_cast<QToolButton*>(form_.CommandWidget(TCommandId::cmdCD)))
            button->setChecked(true);
        form_.cmdCDClick();
    }

private:
    TQuovaneMainForm& form_;
};
std::unique_ptr<TMainStartupHost> g_startup_host;

}  // namespace

void StartProgramServices(int argc, char** argv) {
    if (!g_prompt) g_prompt = std::make_unique<TQtPrompt>();
    // What is logged before the log window exists shows in it once it does.
    if (!g_log_form) {
        if (!g_startup_log) g_startup_log = std::make_unique<TStartupLog>();
        SetLog(g_startup_log.get());
    }
    StartFileSafety();
    Log().SetDebugMode(HasDebugArgument(argc, argv));
    ReadGlobalOptions();
    LoadHolidays();
    // Without its tables every portfolio and chart list stays empty: the
    // user learns why once, at the start.
    if (const std::string missing = MissingTablesText(GetDbFolder()); !missing.empty()) Log().LogError(missing);
}

void CreateStartupForms(TQuovaneMainForm& main_form) {
    // The start-up windows find the active chart through the program's host.
    SetProgramHost(main_form.ScreenManager());
    if (!g_log_form) {
        g_log_form = std::make_unique<TLogForm>();
        SetLog(g_log_form.get());
        if (g_startup_log) {
            g_startup_log->HandOver(*g_log_form);
            g_startup_log.reset();
        }
        // A window may not outlive the application object: when the program
        // (or a test) ends without StopProgramServices, free it while the
        // application still exists instead of at static destruction.
        qAddPostRoutine([] {
            SetLog(nullptr);
            g_log_form.reset();
        });
    }
    InstallMatrixCycleMainServices();
    InstallBackupCommand();
    InstallLiveMainServices(main_form);
    InstallScanHost(main_form);
    // The subsystems' windows, in the order their makers were registered;
    // each is the main window's, which frees it.
    g_startup_host = std::make_unique<TMainStartupHost>(main_form);
    MakeStartupForms(*g_startup_host);
}

void ShowLogWindow() {
    if (!g_log_form) return;
    g_log_form->show();
    g_log_form->raise();
}

void StopProgramServices() {
    g_startup_host.reset();
    SetProgramHost(nullptr);
    SetLog(nullptr);
    g_log_form.reset();
    g_startup_log.reset();
    g_prompt.reset();
}
