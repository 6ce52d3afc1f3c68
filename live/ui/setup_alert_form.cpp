// setup_alert_form.cpp — the base alert setup dialog; see setup_alert_form.h.
// The two descendants are in setup_alert_form_kinds.cpp.
#include "live/ui/setup_alert_form.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/prompt.h"
#include "core/text_utils.h"
#include "core/ui/help.h"
#include "live/alert_email.h"
#include "live/ui/alert_service.h"
#include "live/ui/analysis_alert_window.h"
#include "live/ui/configuration_form.h"
#include "live/ui/sound_player.h"
#include "platform/file_lookup.h"
#include "studies/ui/edit_formula_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

// Builds the alert setup dialog in code and moves values between a TAlert and its widgets.
// LoadBase fills the controls and stores the close handler; OkClick checks the input and accepts;
// done() then runs the handler, and ReadSetupForm copies the controls back into an alert. The
// window has an edit mode and a fired mode, and ShowTriggered and ReturnToEdit switch the same set
// of widgets, so a change to one list belongs in both. `descendant_` marks a window with its
// formula part hidden, for which the condition checks are skipped. AddChartAlert goes past the
// dialog and hands a request straight to the alert list.
TSetupAlertFormServices& SetupAlertFormServices() {
    static TSetupAlertFormServices services;
    return services;
}

namespace {

QString QStr(const std::string& text) { return QString::fromStdString(text); }

// Compares the last four characters without regard to case, so "Ding.WAV" passes and "wav" is too
// short. The lambda takes an unsigned char because std::tolower is undefined for negative values,
// which a plain char above 127 can be.
bool IsWavName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".wav";
}

}  // namespace

TSetupAlertForm::TSetupAlertForm(QWidget* parent) : QDialog(parent) {
    setObjectName("SetupAlertForm");
    // No title-bar buttons: the dialog closes through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    // Widgets made here without a parent get one when they join a layout of the dialog, and are
    // deleted with it.
    formula_panel_ = new QFrame;
    formula_panel_->setObjectName("FormulaPanel");
    formula_panel_->setFrameShape(QFrame::StyledPanel);
    auto* formula_layout = new QVBoxLayout(formula_panel_);
    formula_layout->setContentsMargins(2, 2, 2, 2);
    frame_ = new TEditFormulaFrame(formula_panel_);
    frame_->setObjectName("EditFormulaFrame");
    formula_layout->addWidget(frame_);
    formula_panel_->setMinimumHeight(48);
    layout->addWidget(formula_panel_);

    completed_label_ = new QLabel("Alert conditions for completed bars.");
    completed_label_->setObjectName("CompletedBarLabel");
    // Hidden until SetCompleteBarOnly turns it on for an alert; bhl_panel_ below waits for
    // SetHasBhlOption in the same way.
    completed_label_->setVisible(false);
    layout->addWidget(completed_label_);

    settings_area_ = new QWidget;
    settings_area_->setObjectName("SettingsArea");
    auto* settings_layout = new QVBoxLayout(settings_area_);
    settings_layout->setContentsMargins(0, 0, 0, 0);
    settings_layout->setSpacing(2);
    layout->addWidget(settings_area_);

    bhl_panel_ = new QFrame;
    bhl_panel_->setObjectName("BhlPanel");
    bhl_panel_->setFrameShape(QFrame::StyledPanel);
    auto* bhl_layout = new QGridLayout(bhl_panel_);
    bhl_layout->setContentsMargins(6, 2, 6, 2);
    bhl_layout->setVerticalSpacing(0);
    auto* bull = new QLabel("If Bullish Reversal is  made, trailing Bar High must be exceeded for alert to be triggered");
    auto* bear = new QLabel("If Bearish Reversal is  made, trailing Bar Low must be exceeded for alert to be triggered");
    bull->setWordWrap(true);
    bear->setWordWrap(true);
    bhl_check_ = new QCheckBox("Previous Bar H/L");
    bhl_check_->setObjectName("BhlCheckBox");
    // The box spans both rows, beside the bullish and the bearish sentence.
    bhl_layout->addWidget(bhl_check_, 0, 0, 2, 1);
    bhl_layout->addWidget(bull, 0, 1);
    bhl_layout->addWidget(bear, 1, 1);
    bhl_layout->setColumnStretch(1, 1);
    bhl_panel_->setVisible(false);
    layout->addWidget(bhl_panel_);

    auto* comment_row = new QHBoxLayout;
    comment_row->addWidget(new QLabel("Comment"));
    comment_ = new QLineEdit;
    comment_->setObjectName("CommentEdit");
    comment_row->addWidget(comment_, 1);
    layout->addLayout(comment_row);

    auto* sound_row = new QHBoxLayout;
    play_sound_ = new QCheckBox("Play Sound");
    play_sound_->setObjectName("PlaySoundCheckBox");
    sounds_ = new QComboBox;
    sounds_->setObjectName("SoundComboBox");
    sounds_->setMinimumWidth(160);
    play_ = new QToolButton;
    play_->setObjectName("PlayButton");
    play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    play_->setToolTip("Play");
    sound_row->addWidget(play_sound_);
    sound_row->addWidget(sounds_);
    sound_row->addWidget(play_);
    sound_row->addStretch();
    layout->addLayout(sound_row);

    auto* email_row = new QHBoxLayout;
    email_ = new QCheckBox("Send EMail Notification");
    email_->setObjectName("EmailCheckBox");
    email_text_ = new QLabel("Click \"Configure Email\" to assign or change address");
    email_text_->setObjectName("EmailText");
    configure_email_ = new QPushButton("Configure EMail");
    configure_email_->setObjectName("ConfigureEmailButton");
    email_row->addWidget(email_);
    email_row->addWidget(email_text_, 1);
    email_row->addWidget(configure_email_);
    layout->addLayout(email_row);

    auto* buttons = new QHBoxLayout;
    save_to_my_alerts_ = new QPushButton("Save to My Alerts...");
    save_to_my_alerts_->setObjectName("SaveToMyAlertsButton");
    syntax_ = new QPushButton("Syntax");
    syntax_->setObjectName("SyntaxButton");
    show_chart_ = new QPushButton("Show Chart");
    show_chart_->setObjectName("ShowChartButton");
    // ShowTriggered shows this button only when it is given a chart id, and Edit only appears with
    // the fired mode too.
    show_chart_->setVisible(false);
    edit_ = new QPushButton("Edit");
    edit_->setObjectName("EditButton");
    edit_->setVisible(false);
    ok_ = new QPushButton("OK");
    ok_->setObjectName("OKButton");
    cancel_ = new QPushButton("Cancel");
    cancel_->setObjectName("CancelButton");
    help_ = new QPushButton("Help");
    help_->setObjectName("HelpButton");
    buttons->addWidget(save_to_my_alerts_);
    buttons->addWidget(syntax_);
    buttons->addWidget(show_chart_);
    buttons->addStretch();
    buttons->addWidget(edit_);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    // Push buttons in a QDialog are auto-default from the start, so a focused one would take
    // Return away from OK. Switching that off for the others leaves Return with OK.
    for (QPushButton* b : {cancel_, help_, save_to_my_alerts_, syntax_, edit_, show_chart_, configure_email_})
        b->setAutoDefault(false);

    connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
    // reject() ends in done() just as accept() does, so Cancel and Escape run the close handler
    // too, with false.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda reads help_context_ at the time of the click, so the button follows a change of
    // mode without being connected again.
    connect(help_, &QPushButton::clicked, this, [this] { ShowHelp(help_context_); });
    connect(syntax_, &QPushButton::clicked, this, [] { ShowHelp(kSyntaxHelp); });
    connect(play_, &QToolButton::clicked, this, [this] { PlayClick(); });
    connect(play_sound_, &QCheckBox::toggled, this, [this] { UpdateSoundControls(); });
    connect(configure_email_, &QPushButton::clicked, this, [this] { ConfigureEmailClick(); });
    connect(save_to_my_alerts_, &QPushButton::clicked, this, [this] { SaveToMyAlertsClick(); });
    connect(show_chart_, &QPushButton::clicked, this, [this] { ShowChartClick(); });
    connect(edit_, &QPushButton::clicked, this, [this] { ReturnToEdit(); });

    resize(600, 300);
    // Has to come after the sound widgets exist, as it fills and enables them. It can show a
    // message while the dialog is still being constructed.
    FillSounds();
}

// The frame is a child widget and is still alive here; Qt deletes it later, in the base class
// destructor.
TSetupAlertForm::~TSetupAlertForm() { frame_->ClearClauses(); }

// ---- creation ----

void TSetupAlertForm::FillSounds() {
    sounds_->clear();
    const fs::path folder = platform::ResolvePathNoCase(fs::path(GetSoundsFolder()));
    std::error_code ec;
    std::vector<std::string> names;
    // The error_code overload does not throw: a missing or unreadable folder just gives false and
    // leads to the message.
    if (!fs::is_directory(folder, ec)) {
        CurrentPrompt().ShowMessage("Cannot find sounds directory", "");
    } else {
        // A failed step sets `ec` and ends the loop. An error from is_regular_file only leaves
        // that one entry out, because increment() writes `ec` anew before the loop tests it.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (IsWavName(name) && it->is_regular_file(ec)) names.push_back(name);
        }
        // An error halfway drops the names read so far, so the box never offers part of a folder
        // as if it were the whole.
        if (ec) {
            CurrentPrompt().ShowMessage("Cannot find sounds directory", "");
            names.clear();
        } else if (names.empty()) {
            CurrentPrompt().ShowMessage("No files in sounds directory", "");
        }
    }
    // Directory order is unspecified. The sort compares bytes, so "Zoom.wav" comes before
    // "alarm.wav".
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) sounds_->addItem(QStr(n));
    sounds_found_ = !names.empty();
    // Without any sound file the check box is disabled, and GetSound then answers with an empty
    // name even if the box is checked.
    play_sound_->setEnabled(sounds_found_);
    if (sounds_found_) sounds_->setCurrentIndex(0);
    UpdateSoundControls();
}

// The file list and the play button work only while the box is checked and there is a file to
// pick. Setters call this directly as well, because setChecked sends no toggled signal when the
// value stays the same.
void TSetupAlertForm::UpdateSoundControls() {
    const bool on = play_sound_->isChecked() && sounds_->count() > 0;
    sounds_->setEnabled(on);
    play_->setEnabled(on);
}

// ---- IAlertSetupForm ----

void TSetupAlertForm::LoadBase(TAlert& alert, bool triggered, bool read_only, std::function<void(bool ok)> on_close) {
    // A kept alert window shown again starts from the edit mode.
    if (fired_) {
        ReturnToEdit();
        // ReturnToEdit makes the My Alerts and Syntax buttons visible again, so a window without a
        // formula part has to hide them once more.
        if (descendant_) HideFormula();
    }
    // Replaces the handler of an earlier load, so a window used again reports to its latest caller
    // only.
    on_close_ = std::move(on_close);
    ShowCondition(alert.SyntaxFormula, alert.Formula, alert.UserFormula);
    SetComment(alert.Comment);
    // Must come before ShowTriggered, which builds its longer title from the stored caption.
    SetCaption(alert.Symbol, alert.Interval);
    SetSound(alert.Sound);
    SetCompleteBarOnly(alert.CompleteBarOnly);
    SetHasBhlOption(alert.HasBhlOption);
    SetSendEmail(alert.SendEmail);
    SetRequireBarHighLow(alert.RequireBarHighLow);
    if (triggered) {
        // When the alert's chart is not open the id passed on is empty, and ShowTriggered then
        // leaves out the Show Chart button.
        const TAlertHost& host = alert.Owner().Host();
        ShowTriggered(host.show_chart_window_with_id, alert.ScenarioChartOpen() ? alert.Scenario : std::string(),
                      alert.TriggerTime);
    }
    // Comes last so that its help page and disabled panels win over those set by the steps above.
    if (read_only) MakeReadOnly();
}

void TSetupAlertForm::LoadSetupForm(TAlert& alert, bool triggered, bool read_only,
                                    std::function<void(bool ok)> on_close) {
    LoadBase(alert, triggered, read_only, std::move(on_close));
}

// Writes back only what the dialog lets the user edit. Symbol, interval, CompleteBarOnly and
// HasBhlOption were loaded for display, have no control of their own here and stay as they are in
// the alert.
void TSetupAlertForm::ReadBase(TAlert& alert) {
    alert.SyntaxFormula = GetSyntaxFormula();
    alert.Formula = GetFormula();
    alert.UserFormula = GetUserFormula();
    alert.Comment = GetComment();
    alert.Sound = GetSound();
    alert.RequireBarHighLow = GetRequireBarHighLow();
    alert.SendEmail = GetSendEmail();
}

void TSetupAlertForm::ReadSetupForm(TAlert& alert) { ReadBase(alert); }

// The close handler has already run, from done(), by the time this returns.
bool TSetupAlertForm::ExecModal() { return exec() == QDialog::Accepted; }

// show() alone would do nothing for a window that is already open behind others, so it is also
// raised and activated.
void TSetupAlertForm::ShowNonModal() {
    show();
    raise();
    activateWindow();
}

bool TSetupAlertForm::IsShowing() const { return isVisible(); }

// ---- accessors ----

void TSetupAlertForm::SetSyntaxFormula(const std::string& text) { ShowCondition(text, {}, {}); }

// The frame is emptied first so that clauses of an earlier alert cannot remain. A condition that
// the frame cannot show is only logged, with the frame's reason; the user gets no message at this
// point.
void TSetupAlertForm::ShowCondition(const std::string& syntax_formula, const std::string& formula,
                                    const std::string& user_formula) {
    frame_->ClearClauses();
    frame_->SetClauseText(syntax_formula);
    // A window with a hidden formula part still gets the syntax text, but its condition is not
    // laid out and no error is logged for it.
    if (descendant_) return;
    const std::string reason = frame_->ShowCondition({syntax_formula, formula, user_formula});
    if (!reason.empty()) Log().LogError("The alert's formula could not be shown: " + reason);
}

std::string TSetupAlertForm::GetSyntaxFormula() const { return frame_->GetClauseText(); }
std::string TSetupAlertForm::GetFormula() const { return frame_->GetFormulaText(); }
std::string TSetupAlertForm::GetUserFormula() const { return frame_->GetDisplayText(); }
void TSetupAlertForm::SetComment(const std::string& text) { comment_->setText(QStr(text)); }
std::string TSetupAlertForm::GetComment() const { return comment_->text().toStdString(); }

// The caption is stored as well as shown, since ShowTriggered later appends the trigger time to
// it.
void TSetupAlertForm::SetCaption(const std::string& symbol, const std::string& interval) {
    caption_ = "Alert: " + symbol + " - " + interval;
    setWindowTitle(QStr(caption_));
}

void TSetupAlertForm::SetSound(const std::string& name) {
    // MatchFixedString ignores case, so a stored "ding.wav" finds "Ding.wav". An empty name skips
    // the search and counts as no sound.
    const int i = name.empty() ? -1 : sounds_->findText(QStr(name), Qt::MatchFixedString);
    if (i >= 0) {
        sounds_->setCurrentIndex(i);
        play_sound_->setChecked(true);
    } else {
        // A file that is no longer in the folder ends up here as well: the first name is
        // preselected but the box is unchecked, so a later ReadBase stores an empty sound.
        if (sounds_->count() > 0) sounds_->setCurrentIndex(0);
        play_sound_->setChecked(false);
    }
    UpdateSoundControls();
}

// An empty result means no sound; a name picked in the list counts only while the box is checked
// and enabled.
std::string TSetupAlertForm::GetSound() const {
    return play_sound_->isChecked() && play_sound_->isEnabled() ? sounds_->currentText().toStdString() : std::string();
}

void TSetupAlertForm::SetSendEmail(bool value) { email_->setChecked(value); }
bool TSetupAlertForm::GetSendEmail() const { return email_->isChecked(); }
void TSetupAlertForm::SetRequireBarHighLow(bool value) { bhl_check_->setChecked(value); }
bool TSetupAlertForm::GetRequireBarHighLow() const { return bhl_check_->isChecked(); }

// The value is kept in a member because no control edits it, and SaveToMyAlertsClick needs it
// later. SetHasBhlOption does the same for its option.
void TSetupAlertForm::SetCompleteBarOnly(bool value) {
    complete_bar_only_ = value;
    completed_label_->setVisible(value);
}

void TSetupAlertForm::SetHasBhlOption(bool value) {
    has_bhl_option_ = value;
    bhl_panel_->setVisible(value);
}

// More than hiding: `descendant_` also makes ShowCondition stop early and OkClick skip its check
// of the condition. Nothing in this class sets the flag back, and calling this again does no harm.
void TSetupAlertForm::HideFormula() {
    descendant_ = true;
    formula_panel_->setVisible(false);
    save_to_my_alerts_->setVisible(false);
    syntax_->setVisible(false);
}

// ---- modes ----

void TSetupAlertForm::ShowTriggered(std::function<void(const std::string&)> show_chart, const std::string& chart_id,
                                    double trigger_time) {
    // Remembered so that LoadBase can bring a reused window back to edit mode before it loads
    // another alert.
    fired_ = true;
    show_chart_call_ = std::move(show_chart);
    chart_id_ = chart_id;
    show_chart_->setVisible(!chart_id.empty());
    edit_->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{save_to_my_alerts_, syntax_, ok_, play_sound_, sounds_, play_,
                                                      email_, email_text_, configure_email_})
        w->setVisible(false);
    // The comment stays readable but cannot be edited; the button colour shows that it is locked.
    comment_->setEnabled(false);
    comment_->setStyleSheet("QLineEdit { background: palette(button); }");
    frame_->setEnabled(false);
    bhl_panel_->setEnabled(false);
    cancel_->setText("Close");
    // OK is hidden in this mode, so Return is moved to the button that now reads Close.
    ok_->setDefault(false);
    cancel_->setDefault(true);
    cancel_->setAutoDefault(true);
    // A time of 0 or less leaves the plain caption set by SetCaption in the title.
    if (trigger_time > 0)
        setWindowTitle(QStr(caption_ + " Alert Triggerd - " + AlertTimeText(trigger_time) + " " +
                            GetTriggeredCaptionExtra()));
    help_context_ = kFiredHelp;
}

// Undoes the widget changes of ShowTriggered: the same nine widgets come back, the locked panels
// open and Return goes back to OK.
void TSetupAlertForm::ReturnToEdit() {
    fired_ = false;
    edit_->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{save_to_my_alerts_, syntax_, ok_, play_sound_, sounds_, play_,
                                                      email_, email_text_, configure_email_})
        w->setVisible(true);
    bhl_panel_->setEnabled(true);
    cancel_->setText("Cancel");
    cancel_->setDefault(false);
    cancel_->setAutoDefault(false);
    ok_->setDefault(true);
    comment_->setEnabled(true);
    comment_->setStyleSheet("QLineEdit { background: white; }");
    frame_->setEnabled(true);
    // The three getters return copies, made before ShowCondition clears the frame, so the current
    // condition survives being cleared and is laid out afresh.
    ShowCondition(GetSyntaxFormula(), GetFormula(), GetUserFormula());
    UpdateSoundControls();
    help_context_ = kEditHelp;
}

// Locks the condition and the bar high/low option only. Comment, sound, email and OK stay usable,
// so those values can still be changed on an alert opened this way.
void TSetupAlertForm::MakeReadOnly() {
    save_to_my_alerts_->setVisible(false);
    syntax_->setVisible(false);
    frame_->setEnabled(false);
    bhl_panel_->setEnabled(false);
    help_context_ = kReadOnlyHelp;
}

// ---- buttons ----

void TSetupAlertForm::OkClick() {
    // A false answer leaves the dialog open with nothing written.
    if (!ValidateSettings()) return;
    // A condition the frame cannot read is kept as stored; without a formula
    // stored beside it the alert could never fire, so it is not saved as if
    // it could.
    if (!descendant_ && frame_->ConditionKept() && Trim(frame_->GetFormulaText()).empty()) {
        CurrentPrompt().ShowMessage("This alert's condition cannot be read: " + frame_->KeptReason() +
                                        "\nWithout a formula the alert could never fire, so it is not saved. "
                                        "Choose Cancel, or make the alert again.",
                                    "");
        return;
    }
    // Runs before accept(), so it is done by the time the close handler is called.
    WriteSettings();
    // A missing recipient does not hold the alert back: whatever the answer, and whether or not an
    // address is then entered, the dialog goes on to accept().
    if (email_->isChecked() && TEmailSettings::Read().alert_recipients.empty()) {
        const int answer = CurrentPrompt().AskButtons(
            "An email address is required for alert notification.\n\rDo you want to configure this now?",
            kBtnYes | kBtnNo);
        if (answer == kMrYes) ShowConfigurationDialog(this);
    }
    accept();
}

void TSetupAlertForm::PlayClick() {
    const std::string name = sounds_->currentText().toStdString();
    // Only a file of the sounds folder.
    if (name.empty() || fs::path(name).filename().string() != name) return;
    PlaySoundFile(platform::ResolvePathNoCase(fs::path(GetSoundsFolder()) / name).string());
}

void TSetupAlertForm::ConfigureEmailClick() { ShowConfigurationDialog(this); }

void TSetupAlertForm::SaveToMyAlertsClick() {
    // Takes the formula and comment as they stand in the controls, so edits not yet confirmed with
    // OK are included.
    SetupAlertFormServices().SaveToMyAlerts(this, GetSyntaxFormula(), GetComment(), complete_bar_only_,
                                            has_bhl_option_);
}

void TSetupAlertForm::ShowChartClick() {
    // Both checks matter: calling an empty std::function throws, and the id is empty when the
    // chart was not open at load time.
    if (show_chart_call_ && !chart_id_.empty()) show_chart_call_(chart_id_);
}

void TSetupAlertForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    UpdateSoundControls();
}

void TSetupAlertForm::done(int result) {
    // The base class goes first, so the dialog is hidden and its result is set before the handler
    // runs.
    QDialog::done(result);
    // The handler may free this window (its alert was deleted): nothing
    // after it touches the dialog.
    if (on_close_) {
        // The call goes through a local copy because a handler that frees the window destroys
        // on_close_ while it is still running.
        const std::function<void(bool)> handler = on_close_;
        // A formula that does not compile is told here: the window closed
        // from a button, and nobody above it waits for an answer.
        try {
            handler(result == QDialog::Accepted);
        } catch (const std::exception& e) {
            // No member is used here, as the window may be gone by now.
            Log().LogError(std::string("The alert was not changed: ") + e.what());
            CurrentPrompt().ShowMessage(e.what(), "");
        }
    }
}

// ---- which dialog ----

std::unique_ptr<IAlertSetupForm> CreateAlertSetupForm(TAlert& alert) {
    // The kind alone picks the window, and any kind not listed gets the base dialog. The caller
    // owns the result and has to allow for null.
    switch (alert.GetKind()) {
        case kAlertDualTimeFrame: return std::make_unique<TSetupDualTimeFrameMomentumAlertForm>();
        case kAlertQVOscObOs: return std::make_unique<TSetupQVOscOBorOSAlertForm>();
        // The analysis's own window: the alert holds no clause of its own.
        case kAlertIndicator:
            // The cast checks that the object really is an indicator alert; a mismatch gives null
            // instead of a wrong window.
            if (auto* indicator = dynamic_cast<TIndicatorAlert*>(&alert)) return CreateAnalysisAlertWindow(*indicator);
            return nullptr;
        default: return std::make_unique<TSetupAlertForm>();
    }
}

// ---- alerts made in chart windows ----

void AddChartAlert(const TNewAlert& a) {
    TAlertList* list = ProgramAlertList();
    // Raised before anything is built, so the caller has to be ready for the exception.
    if (!list) throw std::runtime_error("The alert list is not running");
    TAlertRequest r;
    r.kind = a.kind;
    r.symbol = a.symbol;
    r.interval = a.interval;
    r.live = a.live;
    // The chart window's id travels as the scenario; LoadBase hands an alert's Scenario to Show
    // Chart as the id of the window to show.
    r.scenario = a.window_id;
    if (a.kind == kAlertDualTimeFrame || a.kind == kAlertQVOscObOs) {
        // For these two kinds `name` carries the formula text, and all three formula fields get
        // the same string. The comment, options and read-only mark stay at their defaults.
        r.syntax_formula = r.formula = r.user_formula = a.name;
    } else {
        // A drawn object brings its clauses as its formula and a readable
        // condition; the formula menus and the cross-hair bring clauses only.
        r.syntax_formula = a.formula.empty() ? a.condition : a.formula;
        // With formula "C > O" and condition "Close above open", the syntax is "C > O" and the
        // readable text is the condition. With an empty formula the condition itself becomes the
        // syntax, and user_formula is left unset.
        if (!a.formula.empty()) r.user_formula = a.condition;
        r.complete_bar_only = a.option1;
        r.has_bhl_option = a.option2;
        r.comment = a.name;
        // A formula of the user's own list is shown as it was saved.
        r.read_only = a.personal;
    }
    // The request is complete only here; an exception from the list passes on to the caller.
    list->AddAlert(r);
}
