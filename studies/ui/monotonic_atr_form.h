// monotonic_atr_form.h — the "ATR Alert" window (TfrmTIMonotonicATR) that
// creates and edits a chart pane's trailing ATR stop with its alert's
// sound, comment and e-mail choice, and what ties the stop to the pane's
// trailing-stop slot.
//
// The window shows every change on the chart at once. The begin bar steps
// bar by bar, or from primary pivot to primary pivot through the pane's
// keyboard marker while swings are shown. While it is open the stop's alert
// is not tested; closing applies the alert settings and resumes the test.
// Cancel puts back the four settings the stop had when the window was
// shown (the sound, comment and e-mail choice stay); Remove takes the stop
// and its alert away; Reset re-arms a fired alert.
#pragma once
#include "studies/analysis_alert_form.h"
#include "studies/monotonic_atr_analysis.h"

#include "core/ui/number_field.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBandEntryField;
class TMarkee;
class TQvChartBox;

// ---- the pane's slot ----

// The pane's trailing stop; none when it has none.
TTIMonotonicATRAnalysis* PaneMonotonicATR(const TQvChartBox& pane);
// Puts the stop into the pane's slot (the old one goes) and repaints. From
// then on the stop leaves the slot when it is freed, and is freed when its
// alert is deleted in the alert list.
void SetPaneMonotonicATR(TQvChartBox& pane, std::unique_ptr<TTIMonotonicATRAnalysis> stop);

// Plays a sound file to its end; the program installs its player.
void SetAtrAlertSoundPlayer(std::function<void(const std::string& path)> play);

class TfrmTIMonotonicATR : public QDialog, public IAnalysisAlertForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1155;

    explicit TfrmTIMonotonicATR(QWidget* owner = nullptr);
    ~TfrmTIMonotonicATR() override;

    // Keeps the pane, its chart and swings; the begin bar becomes the last
    // real bar; a stop already there stops being tested.
    void BindToChartBox(TQvChartBox& pane);
    // Binds, then shows the window modally.
    int ShowForChartBox(TQvChartBox& pane);
    // The alert's setup road: its trigger time and what it wants to hear
    // when the window closes (whether with OK: OK or Reset).
    void SetTriggerTime(double trigger_time) override { trigger_time_ = trigger_time; }
    void SetCloseHandler(std::function<void(bool ok)> handler) override { close_handler_ = std::move(handler); }
    void PrepareForAlert() override {}

    // The controls from the pane's stop (with the busy flag set).
    void ShowAnalysisSettings(const TTIMonotonicATRAnalysis& stop);
    // The controls into the stop, made (suspended, armed) when the pane has none.
    void ApplySettings();
    void ApplyAndShowFormula();

    int BeginBar() const { return begin_bar_; }
    bool HasMarker() const { return marker_ != nullptr; }

    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FillSoundList();
    void UpdateSoundControls();
    void UpdatePivotStepping();
    void UpdateStepButtons();
    void ShowBeginDate();
    void UpdateCaption();
    // A step of the begin bar: by the marker's key when there is a marker.
    void StepBar(int direction);
    void StepPivot(int direction);
    void AfterStep();
    void ToggleSwings();
    void OkClick();
    void RemoveClick();
    void ResetClick();
    void ShowChartClick();
    void PlayClick();
    TTIMonotonicATRAnalysis* Stop() const;
    std::string ChosenSound() const;
    TMonotonicATRSettings ControlSettings() const;
    std::string BaseCaption() const;

    QPointer<TQvChartBox> pane_;
    int begin_bar_ = 0;
    TMarkee* marker_ = nullptr;
    double trigger_time_ = 0;
    TMonotonicATRSettings shown_settings_;
    std::function<void(bool)> close_handler_;
    bool busy_ = false;
    bool shown_ = false;

    TBandEntryField* length_ = nullptr;
    TNumberField* factor_ = nullptr;
    QRadioButton* bull_ = nullptr;
    QRadioButton* bear_ = nullptr;
    QLineEdit* begin_date_ = nullptr;
    QPushButton* prev_bar_ = nullptr;
    QPushButton* next_bar_ = nullptr;
    QPushButton* prev_pivot_ = nullptr;
    QPushButton* next_pivot_ = nullptr;
    QPushButton* swings_ = nullptr;
    QLineEdit* comment_ = nullptr;
    QCheckBox* email_ = nullptr;
    QCheckBox* play_sound_ = nullptr;
    QComboBox* sounds_ = nullptr;
    QPushButton* play_ = nullptr;
    QLabel* formula_ = nullptr;
    QLabel* not_tested_ = nullptr;
    QPushButton* reset_ = nullptr;
};

// Fills the pane's trailing-stop slot maker, the stop's alert window maker
// and the chart window popup's "Trailing ATR Alert".
void InstallMonotonicATR();
