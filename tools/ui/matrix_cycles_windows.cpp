// matrix_cycles_windows.cpp — see matrix_cycles_windows.h.
#include "tools/ui/matrix_cycles_windows.h"

#include "chart/ui/canvas_surface.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/command_entries.h"
#include "shell/base/main_tool_host.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_host.h"
#include "shell/base/startup_forms.h"
#include "tools/ui/label_windows.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/matrix_cycles_forms.h"
#include "tools/ui/matrix_cycles_pane.h"
#include "tools/ui/text_label_forms.h"

#include <QApplication>
#include <QPointer>

namespace {

// Holds the single shared instance of four tool windows and connects them to the shell.
// Registration installs a start-up maker that creates the windows, plus hooks that reach them
// later through the accessor functions. The windows live in QPointers, which turn null when Qt
// destroys the object, so every accessor can return null before start-up or after a window is
// gone. Binding a pane hands its cycle manager and a repaint callback to the matrix form.
QPointer<TMatrixCyclesForm> g_matrix_form;
QPointer<TfrmAddText> g_add_text;
QPointer<TfrmPivotLabels> g_pivot_labels;
QPointer<TMatrixCyclesLabelForm> g_matrix_labels;
QPointer<QWidget> g_owner;

// Qt rejects point sizes of zero or less, so a size of -12 becomes 12 and 0 becomes 10, while a
// positive size passes unchanged.
QFont QFontOfText(const TTextFont& f) {
    QFont font(QString::fromStdString(f.Name));
    font.setPointSize(f.Size < 0 ? -f.Size : (f.Size == 0 ? 10 : f.Size));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

// Each window is made only while its pointer is null, so a repeated call keeps the existing ones.
void MakeMatrixStartupWindows(IStartupHost& host) {
    QWidget* main = host.MainWindow();
    g_owner = main;
    if (!g_pivot_labels) g_pivot_labels = new TfrmPivotLabels(main);
    if (!g_matrix_labels) g_matrix_labels = new TMatrixCyclesLabelForm(main);
    if (!g_add_text) g_add_text = new TfrmAddText(main);
    if (!g_matrix_form) g_matrix_form = new TMatrixCyclesForm(main);
}

// The add-text window filled and its tool armed through the main window's
// button; `done` hears whether the text was placed.
void StartAddTextFor(TQvChartBox&, const std::string& text, const TTextFont& font, std::function<void(bool)> done) {
    TfrmAddText* form = AddTextWindow();
    if (!form) {
        // Without a window nothing can be placed, so the caller is told at once instead of waiting
        // for an answer.
        if (done) done(false);
        return;
    }
    form->SetText(text, QFontOfText(font));
    form->SetFontColor(ColorFromBgr(font.Color));
    if (IMainToolHost* main = MainToolHost()) {
        main->RunControlCommand("xcmdAddText");
    } else {
        form->show();
        form->raise();
    }
    // Set after the command, whose set-up hides the window once.
    form->SetDone(std::move(done));
}

}  // namespace

TMatrixCyclesForm* MatrixCyclesWindow() { return g_matrix_form.data(); }
TfrmAddText* AddTextWindow() { return g_add_text.data(); }
TfrmPivotLabels* PivotLabelsWindow() { return g_pivot_labels.data(); }
TMatrixCyclesLabelForm* MatrixCyclesLabelWindow() { return g_matrix_labels.data(); }

bool MatrixCyclesWindowVisible() { return g_matrix_form && g_matrix_form->isVisible(); }

// A hidden or destroyed window is skipped and the state is not kept for it.
void TellPivotLabelsHotPivots(bool down) {
    if (g_pivot_labels && g_pivot_labels->isVisible()) g_pivot_labels->SetHotPivotsDown(down);
}

void BindMatrixCyclesWindow(TQvChartBox* pane, char interval) {
    // The form is made here if start-up has not done so or it was destroyed since; with no
    // remembered owner the active window becomes its parent, which may be null.
    if (!g_matrix_form) g_matrix_form = new TMatrixCyclesForm(g_owner ? g_owner.data() : QApplication::activeWindow());
    if (!pane) {
        g_matrix_form->SetManager(nullptr, interval, {});
        return;
    }
    // The form can outlive the pane, so the callback holds a guarded pointer and does nothing once
    // the pane is destroyed.
    QPointer<TQvChartBox> box(pane);
    // Called after every change the window applies (cycles, colours, inversions cleared).
    g_matrix_form->SetManager(PaneMatrixCycleManager(*pane), interval, [box] {
        if (!box) return;
        if (auto* window = qobject_cast<TChartChildWindow*>(box->window())) window->RepaintChart();
        else box->Invalidate();
    });
}

void RunEditMatrixCycles(QWidget* owner) {
    // A fresh dialog on the stack for each run, so no edits carry over from an earlier one; exec
    // returns when it closes.
    TEditMatrixCyclesForm form(owner);
    form.exec();
}

void RegisterMatrixCycleWindows() {
    RegisterMatrixCycles();
    AddStartupFormMaker(MakeMatrixStartupWindows);
    // These lambdas read the pointers when called, not now, so they can be installed before the
    // windows exist and also follow a replaced window.
    PivotLabelsToolWindow().Fill([]() -> QWidget* { return g_pivot_labels.data(); });
    MatrixCycleLabelsToolWindow().Fill([]() -> QWidget* { return g_matrix_labels.data(); });
    PendingForms().AddText.Fill([]() -> QWidget* { return g_add_text.data(); });
    InstallAddTextFiller([](const std::string& text, const QFont& font) {
        if (TfrmAddText* form = AddTextWindow()) form->SetText(text, font);
    });
    TChartWindowServices& services = ChartWindowServices();
    services.StartAddText.Fill(StartAddTextFor);
    services.MatrixCycleSetup.Fill([](TChartChildWindow& window) {
        // A form already on screen stays bound to its present pane; only a hidden one is bound to
        // this window's pane, which also shows it.
        if (MatrixCyclesWindowVisible()) return;
        if (TQvChartBox* box = window.ChartBox()) BindMatrixCyclesWindow(box, box->GetIntervalCode());
    });
    InstallRightButtonEntry("xcmdDates", [](IShellHost& host) {
        RunBarLabelOptions(host.ActiveChartBox(), DialogOwner());
    });
}
