/*
 * Fills the program's registries with the tools' windows and prompts, so that the shell and the
 * chart window can open them without naming their classes. RegisterToolsWindows calls the
 * installers one after another, and RegisterSmallPrompts fills the slots for the small dialogs
 * itself. The slots filled here hold lambdas, which build a form or reach a chart window only when
 * the slot is used. The order of the calls counts, because some installers build on commands that
 * earlier ones registered.
 */
#include "tools/ui/tools_windows.h"

#include "chart/ui/chart_child_window.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_prompts.h"
#include "tools/ui/chart_colors_form.h"
#include "tools/ui/ctp_build_form.h"
#include "tools/ui/day_levels_forms.h"
#include "tools/ui/cpp_grid_form.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/get_color_form.h"
#include "tools/ui/interval_high_low_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/matrix_cycles_windows.h"
#include "tools/ui/price_tool_buttons.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/select_set_buttons.h"
#include "tools/ui/set_bar_prices_form.h"
#include "tools/ui/small_prompts.h"
#include "tools/ui/study_histogram_panes.h"
#include "tools/ui/tamtick_form.h"
#include "tools/ui/time_bands_form.h"
#include "tools/ui/tool_option_install.h"
#include "tools/ui/wave_band_options_form.h"

namespace {

// The chart window's commands reach only chart windows.
void OnChartWindow(TQVMDIBaseForm& form, void (*command)(TChartChildWindow&)) {
    // A window of another kind fails the cast and the command is quietly dropped.
    if (auto* window = dynamic_cast<TChartChildWindow*>(&form)) command(*window);
}

void RegisterSmallPrompts() {
    TPendingForms& forms = PendingForms();
    forms.EditNotes.Fill([](TQVMDIBaseForm& w) { OnChartWindow(w, &EditChartNotes); });
    forms.ShowWhatIfDialog.Fill([](TQVMDIBaseForm& w) { OnChartWindow(w, &ShowWhatIfDialog); });
    forms.KeyShortcuts.Fill([](QWidget* owner) { return std::make_unique<TfrmKeyShortcuts>(owner); });
    TShellPrompts& prompts = ShellPrompts();
    prompts.Progress.Fill([](QWidget* owner) { return std::make_unique<TprogressForm>(owner); });
    prompts.GetInteger.Fill([](QWidget* owner, const std::string& caption, const std::string& prompt, int maximum,
                               int minimum, int& value) {
        TGetIntegerForm form(owner);
        // The maximum comes before the minimum, here as in the slot's own signature; swapped
        // integers would still compile. On any answer but OK the caller's value is not assigned
        // here.
        if (form.Execute(caption, prompt, maximum, minimum, value) != QDialog::Accepted) return false;
        value = form.GetValue();
        return true;
    });
}

}  // namespace

// Each tool window that serves a registry slot installs itself below, so the
// program's start names this one function only.
void RegisterToolsWindows() {
    InstallObjectColorPrompt();
    RegisterSmallPrompts();
    InstallLineToolSlot();
    InstallFibPriceWindow();
    InstallCppGridForm();
    InstallPriceToolButtons();
    InstallDayLevelsForms();
    InstallReportWindows();
    InstallCtpBuilderWindow();
    // Comes after InstallPriceToolButtons, as the right-button dialogs go on to run the buttons'
    // own commands.
    InstallToolOptionForms();
    InstallChartColorsForm();
    InstallIntervalHighLowForm();
    InstallWaveBandOptions();
    InstallTamtickForm();
    InstallTimeBandsWindow();
    RegisterMatrixCycleWindows();
    InstallStudyHistogramPanes();
    // Last: it puts the release steps before the tool buttons' commands installed above.
    InstallSetButtons();
}
