// tool_option_install.cpp — see tool_option_install.h.
#include "tools/ui/tool_option_install.h"

#include "chart/line.h"
#include "chart/ui/chart_box.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/ui/line_option_forms.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/price_and_time_setup_form.h"
#include "tools/ui/ratio_option_forms.h"
#include "tools/ui/select_set_buttons.h"
#include "tools/ui/square_options_form.h"
#include "tools/ui/tool_option_dialogs.h"

#include <functional>
#include <initializer_list>
#include <string>

namespace {

// The form lives on the stack, so each opening builds a new one and nothing typed into a cancelled
// form object carries over. The signature fits TToolOptionDialog, which lets &ExecForm<T> be
// installed as it is.
template <class TForm>
bool ExecForm(QWidget* owner) {
    TForm form(owner);
    return form.exec() == QDialog::Accepted;
}

using TButtonDialog = std::function<bool(IShellHost& host, QWidget* owner)>;

// The right mouse button of a tool button: its dialog, then on OK the
// button's own command, which starts the tool.
void InstallDialogOnRightButton(const std::string& control, TButtonDialog dialog) {
    InstallRightButtonEntry(control, [control, dialog](IShellHost& host) {
        if (dialog(host, DialogOwner())) {
            // The command is looked up after OK and not when the entry is installed, so a command
            // registered or replaced later is the one that runs.
            if (const auto* command = FindCommandEntry(control)) {
                const std::function<void(IShellHost&)> run = *command;  // a copy: the entry may change
                run(host);
                return;
            }
        }
        // Reached on any answer but OK, and also on OK when the control has no command; the return
        // above keeps a tool just started from being cancelled.
        LineToolSlot().CancelCurrentTool();
    });
}

template <class TForm>
void InstallFormOnRightButton(const char* control) {
    InstallDialogOnRightButton(control, [](IShellHost&, QWidget* owner) { return ExecForm<TForm>(owner); });
}

// The set buttons read their section's current set again: the ratio
// dialog may have changed it for both buttons of a pair.
void ReloadCurrentSets(std::initializer_list<const char*> buttons) {
    IMainToolHost* main = MainToolHost();
    if (!main) return;
    // A name that gives no button, or a button of another class, fails the cast and is skipped.
    for (const char* name : buttons)
        if (auto* b = qobject_cast<TSelectSetSpeedButton*>(main->ToolButton(name))) b->LoadCurrentSet();
}

// The up and down buttons of the Fib price panel share a dialog; after it,
// whatever its answer, the pressed button and its twin show the set it left.
template <class TForm>
void InstallPriceRatioForm(const char* control, const char* twin) {
    // The lambda keeps the two bare pointers, so control and twin must be string literals or
    // otherwise outlive the entry.
    InstallDialogOnRightButton(control, [control, twin](IShellHost& host, QWidget* owner) {
        bool ok = false;
        {
            TForm form(owner);
            // AutoMode has to be set before exec, since the form is gone when the inner block
            // ends.
            form.AutoMode = host.AutoFibPriceChecked();
            ok = form.exec() == QDialog::Accepted;
        }
        // Reloading comes before the return because on OK the caller runs the button's command
        // next, and the buttons should hold the new set by then.
        ReloadCurrentSets({control, twin});
        return ok;
    });
}

// The mode alone tells the dialog which pair opened it: both retrace buttons pass 0 and both App
// buttons pass 1, so up or down makes no difference to it.
void InstallCombinedButton(const char* control, int mode) {
    InstallDialogOnRightButton(control, [mode](IShellHost&, QWidget* owner) {
        TPriceAndTimeSetupForm form(owner);
        return form.Execute(mode) == QDialog::Accepted;
    });
}

}  // namespace

void InstallToolOptionForms() {
    InstallToolOptionDialog("Type of Trend Line", &ExecForm<TfrmTrendLineType>);
    InstallToolOptionDialog("Parallel line color", &ExecForm<TfrmPLMethod>);
    InstallToolOptionDialog("Andrews Line Options", &ExecForm<TfrmAndrewsOptions>);
    InstallToolOptionDialog("Babson Line Options", &ExecForm<TfrmBabsonOptions>);
    InstallToolOptionDialog("Gann Angles Options", &ExecForm<TfrmGannAngles>);
    // The two spaces belong to the key. The registry compares captions exactly, so a caller asking
    // with one space would find no dialog.
    InstallToolOptionDialog("Range  Angle Options", &ExecForm<TfrmRaoptions>);
    InstallToolOptionDialog("Regression Line Options", &ExecForm<TrlOptions>);
    InstallToolOptionDialog("Squaring Price and Time", &ExecForm<TfrmPTSqOptions>);

    InstallFormOnRightButton<TCycleAccordionForm>("CycleAccordionToolButton");
    InstallFormOnRightButton<TfrmTratio2dates>("xcmdFibTime2");
    InstallFormOnRightButton<TfrmTratio3dates>("xcmdFibTime3");
    InstallFormOnRightButton<TFastFibTProjectionsForm>("FastFibTButton");
    InstallFormOnRightButton<TfrmPctPrice>("xcmdPctPrice");
    InstallDialogOnRightButton("xcmdPriceCounts", [](IShellHost&, QWidget* owner) {
        TfrmPriceTimeCounts form(owner);
        // One form class serves price and time counts, so a Setup call must choose its kind before
        // exec.
        form.SetupPriceCounts();
        return form.exec() == QDialog::Accepted;
    });
    InstallDialogOnRightButton("xcmdTimeCounts", [](IShellHost& host, QWidget* owner) {
        TfrmPriceTimeCounts form(owner);
        // The chart is asked at each press, so the same button can open either setup. With no
        // active chart, or one not in calendar-day mode, the TD setup is used.
        TQvChartBox* box = host.ActiveChartBox();
        if (box && IsCalendarDayMode(box->View()))
            form.SetupCDTimeCounts();
        else
            form.SetupTDTimeCounts();
        return form.exec() == QDialog::Accepted;
    });
    // Each button is installed on its own with the other as its twin, so a press on either one
    // refreshes both.
    InstallPriceRatioForm<TfrmPriceRatioRet>("cmdRETup", "cmdRETdn");
    InstallPriceRatioForm<TfrmPriceRatioRet>("cmdRETdn", "cmdRETup");
    InstallPriceRatioForm<TfrmPriceRatioApp>("cmdAPPup", "cmdAPPdn");
    InstallPriceRatioForm<TfrmPriceRatioApp>("cmdAPPdn", "cmdAPPup");
    InstallPriceRatioForm<TfrmPriceRatioExp>("cmdEXPup", "cmdEXPdn");
    InstallPriceRatioForm<TfrmPriceRatioExp>("cmdEXPdn", "cmdEXPup");
    InstallCombinedButton("CombinedTime2RetraceUpButton", 0);
    InstallCombinedButton("CombinedTime2RetraceDownButton", 0);
    InstallCombinedButton("CombinedTime3AppUpButton", 1);
    InstallCombinedButton("CombinedTime3AppDownButton", 1);
}
