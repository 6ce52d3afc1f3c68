// tool_option_install.cpp — see tool_option_install.h.
#include "tools/ui/tool_option_install.h"

#include "chart/line.h"
#include "chart/ui/chart_box.h"
#include "shell/base/command_entries.h"
#include "shell/base/shell_host.h"
#include "tools/ui/line_option_forms.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/price_and_time_setup_form.h"
#include "tools/ui/ratio_option_forms.h"
#include "tools/ui/square_options_form.h"
#include "tools/ui/tool_option_dialogs.h"

#include <QApplication>

#include <functional>
#include <string>

namespace {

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
        if (dialog(host, QApplication::activeWindow())) {
            if (const auto* command = FindCommandEntry(control)) {
                const std::function<void(IShellHost&)> run = *command;  // a copy: the entry may change
                run(host);
                return;
            }
        }
        LineToolSlot().CancelCurrentTool();
    });
}

template <class TForm>
void InstallFormOnRightButton(const char* control) {
    InstallDialogOnRightButton(control, [](IShellHost&, QWidget* owner) { return ExecForm<TForm>(owner); });
}

template <class TForm>
void InstallPriceRatioForm(const char* control) {
    InstallDialogOnRightButton(control, [](IShellHost& host, QWidget* owner) {
        TForm form(owner);
        form.AutoMode = host.AutoFibPriceChecked();
        return form.exec() == QDialog::Accepted;
    });
}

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
        form.SetupPriceCounts();
        return form.exec() == QDialog::Accepted;
    });
    InstallDialogOnRightButton("xcmdTimeCounts", [](IShellHost& host, QWidget* owner) {
        TfrmPriceTimeCounts form(owner);
        TQvChartBox* box = host.ActiveChartBox();
        if (box && IsCalendarDayMode(box->View()))
            form.SetupCDTimeCounts();
        else
            form.SetupTDTimeCounts();
        return form.exec() == QDialog::Accepted;
    });
    InstallPriceRatioForm<TfrmPriceRatioRet>("cmdRETup");
    InstallPriceRatioForm<TfrmPriceRatioRet>("cmdRETdn");
    InstallPriceRatioForm<TfrmPriceRatioApp>("cmdAPPup");
    InstallPriceRatioForm<TfrmPriceRatioApp>("cmdAPPdn");
    InstallPriceRatioForm<TfrmPriceRatioExp>("cmdEXPup");
    InstallPriceRatioForm<TfrmPriceRatioExp>("cmdEXPdn");
    InstallCombinedButton("CombinedTime2RetraceUpButton", 0);
    InstallCombinedButton("CombinedTime2RetraceDownButton", 0);
    InstallCombinedButton("CombinedTime3AppUpButton", 1);
    InstallCombinedButton("CombinedTime3AppDownButton", 1);
}
