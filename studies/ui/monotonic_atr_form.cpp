// monotonic_atr_form.cpp — see monotonic_atr_form.h.
#include "studies/ui/monotonic_atr_form.h"

#include "common/number_text.h"

#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "core/ui/serial_time_text.h"
#include "platform/file_lookup.h"
#include "shell/base/pending_forms.h"
#include "studies/ui/price_band_forms.h"
#include "studies/ui/price_band_slots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace monotonic_atr_form {

// Edits the ATR trailing stop that sits in one slot of a chart pane, and registers how such stops
// and this window are made. Changes go into the stop as they are given, through
// ApplyAndShowFormula and ApplySettings, which makes a stop when the slot is empty; Cancel
// therefore has to put the old settings back. The stop is looked up in the slot at each use
// because it can vanish while the window is open. Its alert test is suspended on binding and
// resumed in done(), so every way of closing must end there.
constexpr TPriceSlot kSlot = TPriceSlot::kTrailingATRStop;
constexpr const char* kNotTested = "Alert is not tested while this window is open.";
// The stop's distance in average true ranges: above nothing, and with the
// decimals a stored factor is shown with.
constexpr double kMinFactor = 0.001;
constexpr double kMaxFactor = 99;
constexpr int kFactorDecimals = 3;

// Holds the one player shared by all windows. As a static inside a function it exists from the
// first call, whatever the start-up order, and it is empty until SetAtrAlertSoundPlayer fills it.
std::function<void(const std::string&)>& SoundPlayer() {
    static std::function<void(const std::string&)> play;
    return play;
}

// The pane whose view the stop was made on; none for a view of another kind.
TQvChartBox* PaneOfView(TChartView* view) { return view ? dynamic_cast<TQvChartBox*>(&view->Host()) : nullptr; }

// The stop leaves the pane's slot when it is freed, and is freed from the
// slot when its alert is deleted; neither reaches a pane being destroyed.
void LinkToPane(TQvChartBox& pane, TTIMonotonicATRAnalysis& stop) {
    // The handlers keep a bare pointer to the pane, and a stop may be freed while the pane itself
    // is going. The token has expired by then, so it must be tested before `box` is touched.
    std::weak_ptr<void> alive = PanePriceAnalysesToken(pane);
    TQvChartBox* box = &pane;
    stop.SetDestroyHandler([alive, box](TQvAnalysis& gone) {
        if (alive.expired()) return;
        TPriceAnalysisSlots& held = PanePriceAnalyses(*box);
        // The stop is already being destroyed here, so the slot must let go of it without deleting
        // it; dropping the unique_ptr instead of releasing it would destroy the object twice. The
        // comparison leaves a newer stop in the slot alone.
        if (held.Get(kSlot) == &gone) (void)held.Take(kSlot).release();
        box->Invalidate();
    });
    stop.SetReleaseHandler([alive, box](TQvAnalysis& a) {
        if (alive.expired()) return;
        TPriceAnalysisSlots& held = PanePriceAnalyses(*box);
        // The slot owns the stop, so this deletes `a`. Nothing after this line may use it.
        if (held.Get(kSlot) == &a) held.Set(kSlot, nullptr);
        box->Invalidate();
    });
}

// The *.wav files of the sounds folder, whatever the case of their names;
// a folder that cannot be read or holds none is logged.
QStringList SoundFiles() {
    QStringList names;
    std::error_code ec;
    // Trailing slashes are cut before the lookup, so "/data/sounds/" becomes "/data/sounds", while
    // a lone "/" is kept.
    std::string stored = platform::NativeSeparators(GetSoundsFolder());
    while (stored.size() > 1 && stored.back() == '/') stored.pop_back();
    const auto folder = platform::FindPathNoCase(stored);
    if (!folder || !std::filesystem::is_directory(*folder, ec)) {
        Log().LogWarning("Cannot find sounds directory");
        return names;
    }
    // The forms taking an error code do not throw. A failure in the middle ends the loop, and the
    // test after it drops the names read so far, so the list is either complete or empty.
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test keeps substr within the name and asks for something before the
        // extension: "a.WAV" is taken, a file called just ".wav" is not.
        if (name.size() > 4 && platform::EqualsNoCase(name.substr(name.size() - 4), ".wav"))
            names << QString::fromStdString(name);
    }
    if (ec) {
        Log().LogWarning("Cannot find sounds directory");
        return {};
    }
    if (names.isEmpty()) Log().LogWarning("No files in sounds directory");
    // A directory is read in no particular order. Sorting gives a steady list, and with it a
    // steady first entry, which is the one preselected.
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Auto-repeat lets a held button keep stepping. Auto-default is turned off because a dialog's push
// buttons have it by default, and Enter in a field could then press a step button.
QPushButton* StepButton(QWidget* parent, const char* text, const char* hint, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoRepeat(true);
    b->setAutoDefault(false);
    return b;
}

}  // namespace monotonic_atr_form

namespace maf = monotonic_atr_form;

// ---- the pane's slot ----

TTIMonotonicATRAnalysis* PaneMonotonicATR(const TQvChartBox& pane) {
    // The answer is null both for an empty slot and for one holding another kind of analysis.
    return dynamic_cast<TTIMonotonicATRAnalysis*>(PanePriceAnalysis(pane, maf::kSlot));
}

void SetPaneMonotonicATR(TQvChartBox& pane, std::unique_ptr<TTIMonotonicATRAnalysis> stop) {
    // The handlers are attached while `stop` still owns the object; after the move below it is
    // null. Passing a null stop simply empties the slot.
    if (stop) maf::LinkToPane(pane, *stop);
    SetPanePriceAnalysis(pane, maf::kSlot, std::move(stop));
}

void SetAtrAlertSoundPlayer(std::function<void(const std::string& path)> play) {
    maf::SoundPlayer() = std::move(play);
}

// ---- the window ----

TfrmTIMonotonicATR::TfrmTIMonotonicATR(QWidget* owner) : QDialog(owner) {
    setObjectName("frmTIMonotonicATR");
    setWindowTitle("ATR Alert");
    // Always on top, and no title-bar buttons: Cancel or Esc closes it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    BuildControls();
    // FormCreate: the sound list and its controls.
    FillSoundList();
    UpdateSoundControls();
}

TfrmTIMonotonicATR::~TfrmTIMonotonicATR() = default;

// Signals are connected last, so giving the controls their first values applies nothing.
// FillSoundList runs afterwards and does raise a signal, but no pane is bound yet and
// ApplySettings returns at once.
void TfrmTIMonotonicATR::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;

    grid->addWidget(new QLabel("Length", this), row, 0);
    length_ = new TBandEntryField(1, 999, 0, this);
    length_->setObjectName("edLength");
    SetNumberFieldCaption(length_, "Length");
    length_->SetValue(10);   // a new stop starts with the length a workspace element defaults to
    grid->addWidget(length_, row, 1);
    grid->addWidget(new QLabel("Factor", this), row, 2);
    // A factor as typed: what is no factor of the stop is refused by OK,
    // never taken as some other number.
    factor_ = new TNumberField(this, {maf::kMinFactor, maf::kMaxFactor, maf::kFactorDecimals, std::nullopt, std::nullopt});
    factor_->setText("1.0");
    factor_->setObjectName("edFactor");
    SetNumberFieldCaption(factor_, "Factor");
    grid->addWidget(factor_, row++, 3);

    bull_ = new QRadioButton("Bull", this);
    bull_->setObjectName("rbBull");
    bull_->setChecked(true);
    bear_ = new QRadioButton("Bear", this);
    bear_->setObjectName("rbBear");
    grid->addWidget(bull_, row, 0);
    grid->addWidget(bear_, row++, 1);

    grid->addWidget(new QLabel("Begin alert from:", this), row, 0);
    begin_date_ = new QLineEdit(this);
    begin_date_->setObjectName("edBeginDate");
    begin_date_->setReadOnly(true);
    grid->addWidget(begin_date_, row++, 1, 1, 3);

    auto* steps = new QHBoxLayout;
    prev_pivot_ = maf::StepButton(this, "<<", "Previous Primary Pivot", "btnPrevPivot");
    prev_bar_ = maf::StepButton(this, "<", "Previous Bar", "btnPrevBar");
    next_bar_ = maf::StepButton(this, ">", "Next Bar", "btnNextBar");
    next_pivot_ = maf::StepButton(this, ">>", "Next Primary Pivot", "btnNextPivot");
    for (QPushButton* b : {prev_pivot_, prev_bar_, next_bar_, next_pivot_}) steps->addWidget(b);
    swings_ = MakeDialogButton(this, "Show Swings", "btnSwings");
    steps->addWidget(swings_);
    grid->addLayout(steps, row++, 0, 1, 4);

    grid->addWidget(new QLabel("Comment", this), row, 0);
    comment_ = new QLineEdit(this);
    comment_->setObjectName("edComment");
    grid->addWidget(comment_, row++, 1, 1, 3);

    email_ = new QCheckBox("Send EMail Notification", this);
    email_->setObjectName("cbEmail");
    grid->addWidget(email_, row, 0, 1, 2);
    grid->addWidget(new QLabel("Click \"Configure Email\" to assign or change address", this), row, 2);
    QPushButton* configure = MakeDialogButton(this, "Configure EMail", "btnConfigureEmail");
    grid->addWidget(configure, row++, 3);

    play_sound_ = new QCheckBox("Play Sound", this);
    play_sound_->setObjectName("cbPlaySound");
    sounds_ = new QComboBox(this);
    sounds_->setObjectName("cbSounds");
    play_ = MakeDialogButton(this, "Play", "btnPlay");
    grid->addWidget(play_sound_, row, 0);
    grid->addWidget(sounds_, row, 1, 1, 2);
    grid->addWidget(play_, row++, 3);

    formula_ = new QLabel(this);
    formula_->setObjectName("lblFormula");
    outer->addWidget(formula_);
    not_tested_ = new QLabel(maf::kNotTested, this);
    not_tested_->setObjectName("lblNotTested");
    outer->addWidget(not_tested_);

    auto* buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    QPushButton* ok = MakeDialogButton(this, "OK", "btnOK");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "btnCancel");
    QPushButton* help = MakeDialogButton(this, "Help", "btnHelp");
    QPushButton* remove = MakeDialogButton(this, "Remove", "btnRemove");
    reset_ = MakeDialogButton(this, "Reset", "btnReset");
    reset_->setToolTip("Turn Alert On");
    QPushButton* show_chart = MakeDialogButton(this, "Show Chart", "btnShowChart");
    for (QPushButton* b : {ok, cancel, help, remove, reset_, show_chart}) buttons->addWidget(b);

    // The stop takes a length or a factor the user has given (Enter, leaving
    // the field, OK), never "100" on the way to a "1000" or "1" on the way
    // to a "1e3" that OK then refuses.
    connect(length_, &QLineEdit::editingFinished, this, &TfrmTIMonotonicATR::ApplyAndShowFormula);
    connect(factor_, &QLineEdit::editingFinished, this, &TfrmTIMonotonicATR::ApplyAndShowFormula);
    // Switching from Bull to Bear toggles both buttons. Acting only on the one that goes on
    // applies the change once, when the new choice is in place.
    connect(bull_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ApplyAndShowFormula();
    });
    connect(bear_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ApplyAndShowFormula();
    });
    connect(sounds_, &QComboBox::currentIndexChanged, this, &TfrmTIMonotonicATR::ApplyAndShowFormula);
    connect(email_, &QCheckBox::toggled, this, &TfrmTIMonotonicATR::ApplyAndShowFormula);
    // The comment is taken on each keystroke, unlike the two numbers, because half a comment is
    // still a valid one.
    connect(comment_, &QLineEdit::textChanged, this, &TfrmTIMonotonicATR::ApplyAndShowFormula);
    connect(play_sound_, &QCheckBox::toggled, this, &TfrmTIMonotonicATR::UpdateSoundControls);
    connect(prev_bar_, &QPushButton::clicked, this, [this] { StepBar(-1); });
    connect(next_bar_, &QPushButton::clicked, this, [this] { StepBar(1); });
    connect(prev_pivot_, &QPushButton::clicked, this, [this] { StepPivot(-1); });
    connect(next_pivot_, &QPushButton::clicked, this, [this] { StepPivot(1); });
    connect(swings_, &QPushButton::clicked, this, &TfrmTIMonotonicATR::ToggleSwings);
    connect(configure, &QPushButton::clicked, this, [this] { RunPendingDialog(PendingForms().Configuration, this); });
    connect(play_, &QPushButton::clicked, this, &TfrmTIMonotonicATR::PlayClick);
    connect(ok, &QPushButton::clicked, this, &TfrmTIMonotonicATR::OkClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmTIMonotonicATR::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    connect(remove, &QPushButton::clicked, this, &TfrmTIMonotonicATR::RemoveClick);
    connect(reset_, &QPushButton::clicked, this, &TfrmTIMonotonicATR::ResetClick);
    connect(show_chart, &QPushButton::clicked, this, &TfrmTIMonotonicATR::ShowChartClick);
}

void TfrmTIMonotonicATR::FillSoundList() {
    const QStringList names = maf::SoundFiles();
    sounds_->addItems(names);
    if (!names.isEmpty()) sounds_->setCurrentIndex(0);
    // Without sound files the box cannot be ticked, which also keeps the list and the Play button
    // disabled.
    play_sound_->setEnabled(!names.isEmpty());
}

void TfrmTIMonotonicATR::UpdateSoundControls() {
    // The list is set first because the next line reads its enabled state.
    sounds_->setEnabled(play_sound_->isChecked());
    play_->setEnabled(sounds_->isEnabled() && sounds_->count() > 0);
}

TTIMonotonicATRAnalysis* TfrmTIMonotonicATR::Stop() const { return pane_ ? PaneMonotonicATR(*pane_) : nullptr; }

// An empty name means that no sound is to be played: the box is off or nothing is selected.
// ApplySettings stores it in the alert as it is, and PlayClick does nothing with it.
std::string TfrmTIMonotonicATR::ChosenSound() const {
    return play_sound_->isChecked() && sounds_->currentIndex() >= 0 ? sounds_->currentText().toStdString()
                                                                    : std::string();
}

std::string TfrmTIMonotonicATR::BaseCaption() const {
    TChart* chart = pane_ ? pane_->GetChart() : nullptr;
    if (!chart) return {};
    return "ATR Alert : " + chart->GetSymbol() + "  " + chart->GetInterval();
}

// Must run before the window is shown, since everything else depends on pane_. The begin bar
// starts at the last bar of the chart; bars count from 1, so 0 stands for no bar and leaves the
// date blank.
void TfrmTIMonotonicATR::BindToChartBox(TQvChartBox& pane) {
    pane_ = &pane;
    if (TTIMonotonicATRAnalysis* stop = Stop()) stop->SuspendAlertTest();
    TChart* chart = pane.GetChart();
    begin_bar_ = chart ? chart->LastBarIndex() : 0;
    UpdatePivotStepping();
    ShowBeginDate();
    setWindowTitle(QString::fromStdString(BaseCaption()));
}

int TfrmTIMonotonicATR::ShowForChartBox(TQvChartBox& pane) {
    BindToChartBox(pane);
    return exec();
}

// Decides whether the pane's marker takes part in stepping. It does so only when primary swings
// exist and are shown; otherwise marker_ is null, the pivot buttons are disabled and StepBar
// counts bars itself. Call it again after each change of the swings.
void TfrmTIMonotonicATR::UpdatePivotStepping() {
    marker_ = nullptr;
    if (pane_ && pane_->HasPrimarySwings() && pane_->GetState().SwingsShown()) {
        marker_ = &pane_->Marker();
        marker_->ShowMarker();
    }
    prev_pivot_->setEnabled(marker_ != nullptr);
    next_pivot_->setEnabled(marker_ != nullptr);
    swings_->setText(pane_ && pane_->GetState().SwingsShown() ? "Hide Swings" : "Show Swings");
    UpdateStepButtons();
}

void TfrmTIMonotonicATR::UpdateStepButtons() {
    TChart* chart = pane_ ? pane_->GetChart() : nullptr;
    // Bar 1 is the lowest begin bar, so stepping back needs an index of at least 2.
    prev_bar_->setEnabled(begin_bar_ > 1);
    next_bar_->setEnabled(chart && begin_bar_ < chart->LastBarIndex());
}

void TfrmTIMonotonicATR::ShowBeginDate() {
    TChart* chart = pane_ ? pane_->GetChart() : nullptr;
    begin_date_->setText(chart && begin_bar_ > 0 ? QString::fromStdString(chart->FormatBarLongDate(begin_bar_))
                                                 : QString());
    UpdateStepButtons();
}

void TfrmTIMonotonicATR::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can receive more than one show event. Loading the settings again would discard what
    // the user has changed and replace the state that Cancel returns to.
    if (shown_) return;
    shown_ = true;
    if (TTIMonotonicATRAnalysis* stop = Stop()) {
        stop->SuspendAlertTest();
        // The controls take over the stop's settings before ApplyAndShowFormula runs below. The
        // other way round, the defaults of the controls would overwrite the stop.
        ShowAnalysisSettings(*stop);
        trigger_time_ = stop->GetAlertTriggerTime();
    }
    // With an empty slot this makes the stop from the controls as they stand: length 10, factor
    // 1.0, Bull, starting at the last bar.
    ApplyAndShowFormula();
    // Read after the call above so that a stop made just now also has settings for reject() to go
    // back to.
    if (TTIMonotonicATRAnalysis* stop = Stop()) shown_settings_ = stop->Settings();
    if (marker_ && pane_ && pane_->GetChart()) {
        try {
            marker_->MoveTo(&pane_->GetChart()->GetBar(begin_bar_));
        } catch (const std::exception&) {
            // The marker stays where it was.
        }
    }
    UpdateCaption();
}

void TfrmTIMonotonicATR::UpdateCaption() {
    QString caption = QString::fromStdString(BaseCaption());
    // A trigger time of 0 means the alert has not fired. Only a fired alert can be reset, and only
    // for one that has not fired is the "not tested" note shown.
    const bool fired = trigger_time_ > 0;
    if (fired) caption += " - Triggered " + QLocale().toString(SerialToDateTime(trigger_time_), QLocale::ShortFormat);
    setWindowTitle(caption);
    not_tested_->setVisible(!fired);
    reset_->setEnabled(fired);
}

void TfrmTIMonotonicATR::ShowAnalysisSettings(const TTIMonotonicATRAnalysis& stop) {
    // Each control set below sends its signal, and that would run ApplySettings with some controls
    // still holding old values, overwriting the very stop being read. busy_ makes
    // ApplyAndShowFormula return until all of them are filled.
    busy_ = true;
    // MatchFixedString ignores case, so a stored "Ding.WAV" finds "ding.wav". A name not in the
    // list gives -1, which clears "Play Sound" and selects the first file.
    const int found = sounds_->findText(QString::fromStdString(stop.AlertSettings.Sound), Qt::MatchFixedString);
    play_sound_->setChecked(found >= 0 && !stop.AlertSettings.Sound.empty());
    if (found >= 0)
        sounds_->setCurrentIndex(found);
    else if (sounds_->count() > 0)
        sounds_->setCurrentIndex(0);
    email_->setChecked(stop.AlertSettings.Email);
    comment_->setText(QString::fromStdString(stop.AlertSettings.Comment));
    const TMonotonicATRSettings& s = stop.Settings();
    length_->SetValue(s.Length);
    // Plain decimals: the field reads an exponent as no number.
    factor_->setText(QString::fromStdString(numtext::ShortestFixed(s.Factor)));
    (s.IsBull ? bull_ : bear_)->setChecked(true);
    // The stop keeps its start as a date, the window as a bar index. This turns the date into an
    // index, and ControlSettings does the reverse.
    if (TChart* chart = pane_ ? pane_->GetChart() : nullptr) begin_bar_ = chart->FindBarIndex(s.StartBar);
    ShowBeginDate();
    UpdateSoundControls();
    busy_ = false;
}

// Call it only when both number fields hold valid entries, as ApplySettings checks first. Without
// a chart or a begin bar the start date is 0.
TMonotonicATRSettings TfrmTIMonotonicATR::ControlSettings() const {
    TMonotonicATRSettings s;
    s.Length = static_cast<int32_t>(length_->Value());
    s.Factor = factor_->Number();
    TChart* chart = pane_ ? pane_->GetChart() : nullptr;
    s.StartBar = chart && begin_bar_ > 0 ? chart->GetBar(begin_bar_).Date : 0;
    s.IsBull = bull_->isChecked();
    return s;
}

void TfrmTIMonotonicATR::ApplySettings() {
    if (!pane_) return;
    // Settings the user did not give build nothing: OK tells what is wrong.
    // The alert's own choices are taken all the same.
    const bool given = length_->Valid() && factor_->IsNumber();
    // An existing stop is changed in place, which keeps its handlers and its alert state object; a
    // new one is made only for an empty slot.
    if (TTIMonotonicATRAnalysis* stop = Stop()) {
        stop->AlertSettings.Sound = ChosenSound();
        stop->AlertSettings.Email = email_->isChecked();
        stop->AlertSettings.Comment = comment_->text().toStdString();
        if (given) stop->SetParameters(ControlSettings());
    } else if (given) {
        TAlertParameters alert;
        alert.Active = true;
        alert.Sound = ChosenSound();
        alert.Comment = comment_->text().toStdString();
        alert.Email = email_->isChecked();
        // Storing through SetPaneMonotonicATR also links the stop to the pane. Put straight into
        // the slot, it would not clear the slot when freed.
        SetPaneMonotonicATR(*pane_,
                            std::make_unique<TTIMonotonicATRAnalysis>(&pane_->View(), ControlSettings(), alert, true));
    }
    pane_->Invalidate();
}

// After an entry that ApplySettings did not take, the formula shown is still that of the settings
// last applied. Without a stop the label keeps its text.
void TfrmTIMonotonicATR::ApplyAndShowFormula() {
    if (busy_) return;
    ApplySettings();
    if (TTIMonotonicATRAnalysis* stop = Stop()) formula_->setText(QString::fromStdString(stop->GetAlertFormulaText()));
}

void TfrmTIMonotonicATR::StepBar(int direction) {
    TChart* chart = pane_ ? pane_->GetChart() : nullptr;
    if (!chart) return;
    if (marker_) {
        // The marker moves by one bar with Ctrl and an arrow key, and by one pivot with the arrow
        // key alone, as in StepPivot. The index is then read back from the marker, so the two stay
        // together.
        marker_->HandleKey(direction < 0 ? kKeyLeft : kKeyRight, Qt::ControlModifier);
        begin_bar_ = marker_->BarIndex();
    } else {
        begin_bar_ += direction;
    }
    // With 250 bars, 251 becomes 250 and 0 becomes 1. The inner max keeps the upper bound from
    // falling below 1 on a chart without bars, where std::clamp would have no defined result.
    begin_bar_ = std::clamp(begin_bar_, 1, std::max(chart->LastBarIndex(), 1));
    AfterStep();
}

void TfrmTIMonotonicATR::StepPivot(int direction) {
    if (!marker_ || !pane_ || !pane_->GetChart()) return;
    marker_->HandleKey(direction < 0 ? kKeyLeft : kKeyRight, Qt::NoModifier);
    begin_bar_ = std::clamp(marker_->BarIndex(), 1, std::max(pane_->GetChart()->LastBarIndex(), 1));
    AfterStep();
}

void TfrmTIMonotonicATR::AfterStep() {
    ShowBeginDate();
    ApplyAndShowFormula();
}

void TfrmTIMonotonicATR::ToggleSwings() {
    if (!pane_) return;
    TQvState& state = pane_->GetState();
    if (state.SwingsShown())
        state.HideSwings();
    else
        state.ShowSwings();
    // This has to follow the change of state, because it picks marker_ from what is shown now.
    // Only then can the marker be moved to the begin bar, so that the next step starts from there.
    UpdatePivotStepping();
    if (state.SwingsShown() && marker_ && pane_->GetChart()) marker_->MoveTo(&pane_->GetChart()->GetBar(begin_bar_));
    pane_->Invalidate();
}

void TfrmTIMonotonicATR::OkClick() {
    // An invalid length built nothing: OK says so and the form stays, rather
    // than closing on settings the user did not give.
    if (!CheckNumberFields(this)) return;
    ApplyAndShowFormula();  // the length as given, when the field was not left
    if (TTIMonotonicATRAnalysis* stop = Stop()) stop->ApplyAlertSettings();
    accept();
}

void TfrmTIMonotonicATR::reject() {
    // Cancel and Esc: the stop's four settings as they were when shown; the
    // sound, comment and e-mail choices made here stay.
    if (TTIMonotonicATRAnalysis* stop = Stop(); stop && shown_) {
        // The order matters. The old settings go into the stop, then from the stop into the
        // controls, and only then are the controls applied again to refresh the formula and the
        // pane. Applying before the controls are refilled would bring the cancelled values back.
        stop->SetParameters(shown_settings_);
        ShowAnalysisSettings(*stop);
        ApplyAndShowFormula();
    }
    QDialog::reject();
}

void TfrmTIMonotonicATR::RemoveClick() {
    // Emptying the slot frees the stop. QDialog::reject() still ends in done(), but Stop() is null
    // by then, so there is no alert test to resume.
    if (pane_) SetPanePriceAnalysis(*pane_, maf::kSlot, nullptr);
    QDialog::reject();
}

// Arms a fired alert again and closes with the accepted result, without the check of the number
// fields that OK makes.
void TfrmTIMonotonicATR::ResetClick() {
    if (TTIMonotonicATRAnalysis* stop = Stop()) {
        stop->RearmAlert();
        stop->ApplyAlertSettings();
    }
    accept();
}

// OK, Cancel, Remove and Reset all come through here. The handler is told whether the window was
// accepted, and it runs before the alert test is resumed.
void TfrmTIMonotonicATR::done(int result) {
    // The handler goes first: nothing may call it twice.
    if (const std::function<void(bool)> handler = std::exchange(close_handler_, {})) handler(result == QDialog::Accepted);
    // Ends the suspension begun in BindToChartBox. Without it the alert would stay untested after
    // the window has closed.
    if (TTIMonotonicATRAnalysis* stop = Stop()) {
        stop->ApplyAlertSettings();
        stop->ResumeAlertTest();
    }
    QDialog::done(result);
}

void TfrmTIMonotonicATR::ShowChartClick() {
    // The chart window that holds the pane comes to the front of its workspace.
    for (QWidget* w = pane_; w; w = w->parentWidget()) {
        // The search climbs from the pane through its parents and stops at the first MDI
        // sub-window. If there is none, the click has no effect.
        auto* window = qobject_cast<QMdiSubWindow*>(w);
        if (!window) continue;
        if (window->isMinimized()) window->showNormal();
        if (QMdiArea* area = window->mdiArea()) area->setActiveSubWindow(window);
        window->raise();
        return;
    }
}

void TfrmTIMonotonicATR::PlayClick() {
    const std::string name = ChosenSound();
    if (name.empty() || !maf::SoundPlayer()) return;
    const std::string folder = platform::NativeSeparators(GetSoundsFolder());
    // The folder comes from the settings and may differ in case from the one on disk, so the
    // joined path is resolved without regard to case, as SoundFiles does for the folder.
    maf::SoundPlayer()(platform::ResolvePathNoCase(std::filesystem::path(folder) / name).string());
}

// ---- start-up ----

void InstallMonotonicATR() {
    // This maker only returns the stop and does not go through SetPaneMonotonicATR, so it has to
    // link the handlers itself. For a view that belongs to no chart pane the stop is returned
    // without them.
    SetPriceAnalysisMaker(maf::kSlot, [](TChartView* view, const pugi::xml_node& e) -> std::unique_ptr<TQvAnalysis> {
        auto stop = TTIMonotonicATRAnalysis::CreateForXml(view, e);
        if (TQvChartBox* pane = maf::PaneOfView(view)) maf::LinkToPane(*pane, *stop);
        return stop;
    });
    // Gives back a window that is bound but not yet shown, or null when the stop's view has no
    // chart pane. Showing it is left to the caller, and showEvent then loads the settings.
    SetMonotonicATRFormMaker([](TTIMonotonicATRAnalysis& stop, QWidget* owner) -> QWidget* {
        TQvChartBox* pane = maf::PaneOfView(stop.View());
        if (!pane) return nullptr;
        auto* form = new TfrmTIMonotonicATR(owner);
        form->BindToChartBox(*pane);
        return form;
    });
    TChartWindowServices& services = ChartWindowServices();
    // The form lives on the stack, which works because ShowForChartBox returns only after the
    // window has closed. A window without a chart is left alone.
    services.TrailingATRAlert.Fill([](TChartChildWindow& window) {
        if (!window.ChartBox() || !window.ChartBox()->GetChart()) return;
        TfrmTIMonotonicATR form;
        form.ShowForChartBox(*window.ChartBox());
    });
    // Tells whether the pane has a stop at the moment of asking, with a missing pane counting as
    // none.
    services.TrailingATROn = [](TChartChildWindow& window) {
        return window.ChartBox() && PaneMonotonicATR(*window.ChartBox()) != nullptr;
    };
}
