// setup_alert_form.h — the dialog in which a formula alert is set up, and in
// which a fired alert shows itself (its kept alert window), with the two
// descendants for the dual-time-frame momentum alert and the QV oscillator
// alert. The alert fills the dialog and reads it back through the
// IAlertSetupForm calls; the dialog keeps nothing of the alert but its id in
// the close handler the alert gave it.
//
// Modes: edit (the default), fired (ShowTriggered: "Edit" in place of "OK",
// "Cancel" reads "Close"), back to edit ("Edit" pressed) and read-only
// (MakeReadOnly). Each mode has its own help topic.
#pragma once
#include "chart/ui/chart_window_services.h"
#include "live/alerts.h"
#include "shell/base/pending_forms.h"
#include "core/ui/number_field.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TEditFormulaFrame;

// What the setup dialog asks of windows other than its own: the "My Alerts"
// dialog in save mode (the syntax formula, comment, completeBarOnly and
// hasBhlOption). Until it is filled, "Save to My Alerts..." logs that it is
// not built yet.
struct TSetupAlertFormServices {
    TPendingCall<void(QWidget* owner, const std::string& syntax_formula, const std::string& comment,
                      bool complete_bar_only, bool has_bhl_option)>
        SaveToMyAlerts{"My Alerts"};
};
TSetupAlertFormServices& SetupAlertFormServices();

// The dialog of each alert kind: the dual-time-frame and QV oscillator kinds
// their own, an analysis's alert its analysis's window (none when it makes
// none), every other kind the base dialog.
std::unique_ptr<IAlertSetupForm> CreateAlertSetupForm(TAlert& alert);
// A chart window's new alert, through its dialog, into the program's alert
// list; throws with the user's message when there is no list.
void AddChartAlert(const TNewAlert& alert);

class TSetupAlertForm : public QDialog, public IAlertSetupForm {
    Q_OBJECT
public:
    static constexpr int kEditHelp = 11005, kFiredHelp = 11006, kReadOnlyHelp = 11007, kSyntaxHelp = 11028;

    explicit TSetupAlertForm(QWidget* parent = nullptr);
    ~TSetupAlertForm() override;

    // ---- IAlertSetupForm ----
    void LoadSetupForm(TAlert& alert, bool triggered, bool read_only, std::function<void(bool ok)> on_close) override;
    void ReadSetupForm(TAlert& alert) override;
    bool ExecModal() override;
    void ShowNonModal() override;
    bool IsShowing() const override;

    // ---- accessors the alerts fill and read ----
    // A clause text the frame cannot read is kept as it came (see
    // TEditFormulaFrame::ShowCondition), so that OK never puts an empty
    // condition in its place.
    void SetSyntaxFormula(const std::string& text);
    std::string GetSyntaxFormula() const;
    std::string GetFormula() const;
    std::string GetUserFormula() const;
    void SetComment(const std::string& text);
    std::string GetComment() const;
    void SetCaption(const std::string& symbol, const std::string& interval);
    // Selects the name and ticks "Play Sound" when it is in the list; else
    // the first sound, unticked.
    void SetSound(const std::string& name);
    // The selected name while "Play Sound" is ticked, else empty.
    std::string GetSound() const;
    void SetSendEmail(bool value);
    bool GetSendEmail() const;
    void SetRequireBarHighLow(bool value);
    bool GetRequireBarHighLow() const;
    void SetCompleteBarOnly(bool value);
    void SetHasBhlOption(bool value);
    // The fired mode; `show_chart` shows the chart window of `chart_id`.
    void ShowTriggered(std::function<void(const std::string&)> show_chart, const std::string& chart_id,
                       double trigger_time);
    void MakeReadOnly();
    int HelpContext() const { return help_context_; }

    // Text put after the caption of a fired alert.
    virtual std::string GetTriggeredCaptionExtra() const { return {}; }

protected:
    // The check of the fields before OK: every number field holds a number
    // of its range (CheckNumberFields); a refusal has named the field, and
    // the dialog stays open with nothing written.
    virtual bool ValidateSettings() { return CheckNumberFields(this); }
    // The descendants' own settings section, written when OK closes.
    virtual void WriteSettings() {}
    // "Edit" in the fired mode.
    virtual void ReturnToEdit();
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    // The box under the formula frame where the descendants put their panels.
    QWidget* SettingsArea() const { return settings_area_; }
    void HideFormula();
    // The base fields of every kind, in and out.
    void LoadBase(TAlert& alert, bool triggered, bool read_only, std::function<void(bool ok)> on_close);
    void ReadBase(TAlert& alert);
    bool descendant_ = false;

private:
    void FillSounds();
    void UpdateSoundControls();
    void OkClick();
    void PlayClick();
    void SaveToMyAlertsClick();
    void ShowChartClick();
    void ConfigureEmailClick();
    // Builds the frame from a stored condition, or keeps it (see SetSyntaxFormula).
    void ShowCondition(const std::string& syntax_formula, const std::string& formula,
                       const std::string& user_formula);

    TEditFormulaFrame* frame_;
    QFrame* formula_panel_;
    QWidget* settings_area_;
    QLineEdit* comment_;
    QCheckBox* play_sound_;
    QComboBox* sounds_;
    QToolButton* play_;
    QCheckBox* email_;
    QLabel* email_text_;
    QPushButton* configure_email_;
    QLabel* completed_label_;
    QFrame* bhl_panel_;
    QCheckBox* bhl_check_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* help_;
    QPushButton* save_to_my_alerts_;
    QPushButton* syntax_;
    QPushButton* edit_;
    QPushButton* show_chart_;

    bool complete_bar_only_ = false;
    bool has_bhl_option_ = false;
    std::string chart_id_;
    std::function<void(const std::string&)> show_chart_call_;
    int help_context_ = kEditHelp;
    std::function<void(bool ok)> on_close_;
    std::string caption_;
    bool sounds_found_ = false;
    bool fired_ = false;
};

// The preset buttons and the four lengths and two bands of one oscillator.
struct TOscillatorFields {
    TNumberField* rsi = nullptr;
    TNumberField* stoch = nullptr;
    TNumberField* ma1 = nullptr;
    TNumberField* ma2 = nullptr;
    TNumberField* upper = nullptr;
    TNumberField* lower = nullptr;
};

class TSetupDualTimeFrameMomentumAlertForm : public TSetupAlertForm {
    Q_OBJECT
public:
    static constexpr int kPlainHeight = 389, kBacktestHeight = 491;
    // The longest intraday bar a slow chart is built of: a day.
    static constexpr int kMaxSlowMinutes = 1440;
    static constexpr const char* kSection = kDualTimeFrameAlertSection;

    explicit TSetupDualTimeFrameMomentumAlertForm(QWidget* parent = nullptr);

    void LoadSetupForm(TAlert& alert, bool triggered, bool read_only, std::function<void(bool ok)> on_close) override;
    void ReadSetupForm(TAlert& alert) override;

    // Enables the slow interval buttons for the chart's interval letter.
    void EnableSlowIntervals(char chart_letter);
    void SetSlowIntervalLetter(char letter);
    char GetSlowIntervalLetter() const;
    void SetSlowMinutes(int minutes);
    int GetSlowMinutes() const;   // -1 when not a number
    // "Backtest" runs `backtest` with the goal percent and bar count.
    void SetBacktestHandlers(std::function<TBacktestResult(double percent, int bars)> backtest,
                             std::function<void()> clear);
    void SetBacktestFields(double percent, int bars, int hit_count, int reached_count);
    void UpdateScore();
    QString ScoreText() const;

protected:
    // The number fields, then the long period's minutes as a multiple of
    // the chart's, as its note asks.
    bool ValidateSettings() override;
    void WriteSettings() override;
    void showEvent(QShowEvent* event) override;

private:
    void ReadSettings();
    void UpdateIntervalFields();
    void BacktestClick();
    // Why the minutes field's text is no long period for the chart: no
    // number of its range, or no multiple of the chart's minutes; empty
    // when it is one.
    QString MinutesProblem() const;

    TOscillatorFields slow_, fast_;
    QGroupBox* long_group_;
    QRadioButton* intraday_;
    QRadioButton* daily_;
    QRadioButton* weekly_;
    QRadioButton* monthly_;
    QRadioButton* quarterly_;
    TNumberField* minutes_;
    QLabel* minute_bars_;
    QLabel* multiple_note_;
    QGroupBox* backtest_panel_;
    TNumberField* goal_;
    TNumberField* bars_;
    QLabel* triggered_count_;
    QLabel* achieved_count_;
    QLabel* score_;
    std::function<TBacktestResult(double, int)> backtest_;
    std::function<void()> clear_;
    bool has_backtest_pane_ = false;
    int chart_minutes_ = 0;   // the minutes of the alert's intraday chart; 0 for any other
};

class TSetupQVOscOBorOSAlertForm : public TSetupAlertForm {
    Q_OBJECT
public:
    static constexpr const char* kSection = kQVOscillatorAlertSection;

    explicit TSetupQVOscOBorOSAlertForm(QWidget* parent = nullptr);

    void LoadSetupForm(TAlert& alert, bool triggered, bool read_only, std::function<void(bool ok)> on_close) override;
    void ReadSetupForm(TAlert& alert) override;
    std::string GetTriggeredCaptionExtra() const override;

    void SetObOsTrigger(int trigger);
    int GetObOsTrigger() const;
    void SetStateText(const std::string& text);

protected:
    void WriteSettings() override;

private:
    void ReadSettings();

    TOscillatorFields fields_;
    QRadioButton* ob_;
    QRadioButton* os_;
    QRadioButton* either_;
    QLabel* state_label_;
    std::string state_text_;
};
