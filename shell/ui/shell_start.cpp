// shell_start.cpp — see shell_start.h.
#include "shell/ui/shell_start.h"

#include "core/global_options.h"
#include "core/holidays.h"
#include "core/log.h"
#include "core/ui/log_form.h"
#include "core/ui/message_forms.h"
#include "shell/base/pending_forms.h"
#include "shell/ui/main_form.h"

#include <QStringList>

#include <memory>

namespace {
std::unique_ptr<TQtPrompt> g_prompt;
std::unique_ptr<TLogForm> g_log_form;
}  // namespace

void StartProgramServices(int argc, char** argv) {
    if (!g_prompt) g_prompt = std::make_unique<TQtPrompt>();
    Log().SetDebugMode(HasDebugArgument(argc, argv));
    ReadGlobalOptions();
    LoadHolidays();
}

void CreateStartupForms(TQuovaneMainForm& main_form) {
    if (PendingForms().SwingUpdate.Filled()) PendingForms().SwingUpdate(&main_form);
    if (!g_log_form) {
        g_log_form = std::make_unique<TLogForm>();
        SetLog(g_log_form.get());
    }
}

void ShowLogWindow() {
    if (!g_log_form) return;
    g_log_form->show();
    g_log_form->raise();
}

void StopProgramServices() {
    SetLog(nullptr);
    g_log_form.reset();
    g_prompt.reset();
}
