// analysis_alert_window.cpp — see analysis_alert_window.h.
#include "live/ui/analysis_alert_window.h"

#include "live/alerts.h"
#include "studies/analysis_alert_form.h"
#include "studies/qv_analysis.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <utility>

namespace {

// The analysis's window, or none when it makes none of the kind the setup
// road drives.
QDialog* MakeWindow(TIndicatorAlert& alert) {
    TQvAnalysis* analysis = alert.Analysis();
    QWidget* made = analysis ? analysis->CreateAlertForm(nullptr) : nullptr;
    auto* dialog = qobject_cast<QDialog*>(made);
    if (dialog && dynamic_cast<IAnalysisAlertForm*>(made)) return dialog;
    delete made;
    return nullptr;
}

class TAnalysisAlertWindow final : public IAlertSetupForm {
public:
    explicit TAnalysisAlertWindow(QDialog* dialog) : dialog_(dialog) {}
    ~TAnalysisAlertWindow() override {
        // The alert may go from inside its window (Remove frees the analysis
        // and with it the alert): the window goes once that is over.
        if (dialog_) dialog_->deleteLater();
    }

    void LoadSetupForm(TAlert& alert, bool triggered, bool, std::function<void(bool ok)> on_close) override {
        if (dialog_ && dialog_->isVisible()) return;
        // A window shown before is made again: it reads the analysis and the
        // alert's state as they are now, as a new one does.
        if (shown_ || !dialog_) {
            if (dialog_) dialog_->deleteLater();
            auto* owner = dynamic_cast<TIndicatorAlert*>(&alert);
            dialog_ = owner ? MakeWindow(*owner) : nullptr;
            shown_ = false;
        }
        auto* form = dynamic_cast<IAnalysisAlertForm*>(dialog_.data());
        if (!form) return;
        form->SetTriggerTime(triggered ? alert.TriggerTime : 0);
        form->SetCloseHandler(std::move(on_close));
        if (triggered) form->PrepareForAlert();
    }
    // The window wrote its choices into the analysis; the alert takes them
    // from there (TIndicatorAlert::ReadSetupForm).
    void ReadSetupForm(TAlert&) override {}
    bool ExecModal() override {
        if (!dialog_) return false;
        shown_ = true;
        return dialog_->exec() == QDialog::Accepted;
    }
    void ShowNonModal() override {
        if (!dialog_) return;
        shown_ = true;
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
    }
    bool IsShowing() const override { return dialog_ && dialog_->isVisible(); }

private:
    QPointer<QDialog> dialog_;
    bool shown_ = false;
};

}  // namespace

std::unique_ptr<IAlertSetupForm> CreateAnalysisAlertWindow(TIndicatorAlert& alert) {
    QDialog* dialog = MakeWindow(alert);
    if (!dialog) return nullptr;
    return std::make_unique<TAnalysisAlertWindow>(dialog);
}
