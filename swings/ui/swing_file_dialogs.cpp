// swing_file_dialogs.cpp — see swing_file_dialogs.h.
#include "swings/ui/swing_file_dialogs.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/log.h"
#include "shell/base/mdi_base_form.h"
#include "shell/base/pending_forms.h"
#include "swings/manual_swings.h"
#include "swings/ui/chart_box_swings_pane.h"
#include "swings/ui/delete_swings_form.h"
#include "swings/ui/new_name_form.h"
#include "swings/ui/new_swings_form.h"
#include "swings/ui/open_swings_form.h"
#include "swings/ui/swing_update_form.h"
#include "swings/ui/swings_plugin.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// Puts the swing file dialogs behind the slots and prompts through which other code asks for them.
// RegisterSwingFileDialogs fills the slots with the functions here, installs the two global prompt
// objects and wraps the picked-bar service. The functions that run a dialog give an empty result
// on Cancel, while TUpdateFormWait shows the update form and keeps a local event loop going until
// it is answered.
QWidget* ActiveOwner() { return QApplication::activeWindow(); }

class TNameDialogPrompt : public TSwingNamePrompt {
public:
    bool AskName(int32_t chart_no, std::string& name) override {
        return AskSwingFileName(ActiveOwner(), chart_no, name);
    }
};

// Waits in a local event loop until the update form is answered. The wait
// also ends, as Cancel, when the pane or the manager that asked goes away
// underneath it (its chart window closed, its swings replaced).
class TUpdateFormWait : public TSwingUpdatePrompt {
public:
    // The two numbers come in as the form's starting values and are assigned only on the accepted
    // path at the end.
    bool AskUpdateParams(TManualSwings& asker, int32_t& min_bars, double& percent) override {
        QPointer<TfrmSwingUpdate> form = SwingUpdateForm();
        auto* pane = dynamic_cast<TChartBoxSwingsPane*>(asker.Pane());
        // One question at a time: a second asker (say, a save while closing)
        // is answered Cancel.
        if (!form || !pane || waiting_) return false;
        // Code run by the nested loop can destroy the form, the box or the asker, so these are
        // watched through guarded pointers and a weak token. Neither `asker` nor `pane` is touched
        // once the loop has started.
        QPointer<TQvChartBox> box = &pane->Box();
        QPointer<TQVMDIBaseForm> window = WindowOf(box);
        const std::weak_ptr<const void> life = asker.LifeToken();
        bool done = false, accepted = false;
        QEventLoop loop;
        // A closed window is freed later; it counts as gone at once.
        auto gone = [&] { return !form || !box || life.expired() || (window && window->IsClosed()); };
        form->SetValues(min_bars, percent);
        form->SetChartBox(box);
        // Both callbacks write to locals of this call, which stay alive while loop.exec() runs.
        form->SetCallbacks(
            [&] {
                done = accepted = true;
                loop.quit();
            },
            [&] {
                done = true;
                loop.quit();
            });
        form->SetSelectSwing(true);
        form->show();
        form->raise();
        form->activateWindow();
        QTimer watch;
        // A closed window and an expired token send the loop no signal, so they are looked for
        // every 50 ms; the destruction of the box ends the loop at once through the connection
        // below.
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (gone()) loop.quit();
        });
        QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
        watch.start();
        waiting_ = true;
        loop.exec();
        waiting_ = false;
        if (!done) {
            // The loop was left without an answer: the caller went, or the
            // program is quitting.
            if (form) form->Abandon();
            return false;
        }
        // The chart can go between the answer and this line, so even an accepted answer counts as
        // Cancel then. The test also covers the form, which is read next.
        if (!accepted || gone()) return false;
        min_bars = form->GetMinBars();
        percent = form->GetPercent();
        return true;
    }

private:
    bool waiting_ = false;
};

// The prompt setters are given the addresses of these two objects, so they are globals and not
// locals of the registering function.
TNameDialogPrompt g_name_prompt;
TUpdateFormWait g_update_wait;

std::unique_ptr<QDialog> MakeNewSwings(QWidget* owner, TQvChartBox& box) {
    // The form builds manual sets: the pane switches to manual swings.
    if (!box.HasManualSwings()) box.UseManualSwings();
    // The switch above does not settle what the manager is, so its type is checked; null tells the
    // caller that there is no dialog to show.
    if (!dynamic_cast<TManualSwings*>(PaneSwingsManager(box))) return nullptr;
    return std::make_unique<TNewSwingsForm>(owner, box);
}

std::optional<int> OpenSwings(QWidget* owner, int chart_no, bool primary) {
    TfrmOpenSwings dialog(owner);
    if (primary) dialog.SetupForPrimary(chart_no);
    else dialog.SetupForReference(chart_no);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.GetSwingsNo();
}

std::unique_ptr<QDialog> MakeDeleteSwings(QWidget* owner) {
    auto dialog = std::make_unique<TDeleteSwingsForm>(owner);
    dialog->SetupForDelete();
    return dialog;
}

std::optional<std::string> HistogramName(QWidget* owner, int chart_no, int report_type) {
    TfrmNewName dialog(owner);
    dialog.SetupForHistogram(chart_no, report_type);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.NewName();
}

std::optional<std::string> CppHistogramName(QWidget* owner, int chart_no, int report_type,
                                            const std::string& proposed) {
    TfrmNewName dialog(owner);
    dialog.SetupForCppHistogram(chart_no, report_type, proposed);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.NewName();
}

}  // namespace

bool AskSwingFileName(QWidget* owner, int32_t chart_no, std::string& name) {
    TfrmNewName dialog(owner);
    dialog.SetupForSwingFile(chart_no);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reached only after OK, so on Cancel the caller's name stays as it was.
    name = dialog.NewName();
    return true;
}

void RegisterSwingFileDialogs() {
    TPendingForms& forms = PendingForms();
    forms.NewSwings.Fill(MakeNewSwings);
    forms.OpenSwings.Fill(OpenSwings);
    forms.DeleteSwings.Fill(MakeDeleteSwings);
    forms.NewHistogramName.Fill(HistogramName);
    forms.NewCppHistogramName.Fill(CppHistogramName);
    SetSwingNamePrompt(&g_name_prompt);
    SetSwingUpdatePrompt(&g_update_wait);
    // Mode 8 is ours; the other picking modes go on to whoever served them.
    auto& services = ChartMouseServices();
    // The earlier handler is captured before the assignment replaces it, so it stays reachable. A
    // swing pick ends here even when there is no update form to take it; it is not passed on.
    services.bar_picked = [previous = services.bar_picked](int mode, int bar) {
        if (mode == kMousePickSwing) {
            if (TfrmSwingUpdate* form = SwingUpdateForm()) form->TakeSwingPercent(bar);
            return;
        }
        if (previous) previous(mode, bar);
    };
}

void UnregisterSwingFileDialogs() {
    TPendingForms& forms = PendingForms();
    forms.NewSwings.Clear();
    forms.OpenSwings.Clear();
    forms.DeleteSwings.Clear();
    forms.NewHistogramName.Clear();
    forms.NewCppHistogramName.Clear();
    // Each prompt is cleared only while it is still the one from here; a prompt that someone else
    // set later is left in place.
    if (SwingNamePrompt() == &g_name_prompt) SetSwingNamePrompt(nullptr);
    if (SwingUpdatePrompt() == &g_update_wait) SetSwingUpdatePrompt(nullptr);
}
