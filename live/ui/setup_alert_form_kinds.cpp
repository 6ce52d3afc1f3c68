// setup_alert_form_kinds.cpp — the dual-time-frame and QV oscillator setup
// dialogs: their oscillator settings (kept in QV.INI as the defaults of a
// new alert), the slow interval, and the dual-time-frame backtest panel.
#include "common/number_text.h"
#include "core/alert_interval.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/prompt.h"
#include "live/ui/setup_alert_form.h"
#include "studies/study.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>

namespace setup_alert_kinds {

// Each string is both the caption of a preset button and its data. The click handler in
// OscillatorBox reads the four numbers in the order RSI, Stoch, MA 1, MA 2, so "21 13  8  8" sets
// 21, 13, 8 and 8. The wider gaps only line up the captions, but the order of the numbers matters.
// The two bands are not part of a preset.
const char* const kPresets[] = {"34 21 13  13", "21 13  8  8", "13  8  5  5", "8  5  3  3"};

// Made without a parent. The layout the field is put into hands it to a widget of the dialog, and
// TellFieldsWhenLeft later finds it there through findChildren.
TNumberField* LengthField(const char* name, int minimum, int maximum) {
    auto* e = new TNumberField(nullptr, {double(minimum), double(maximum), 0, std::nullopt, std::nullopt});
    e->setObjectName(name);
    e->setFixedWidth(44);
    return e;
}

// One number of an oscillator as the dialogs show it, in the order laid out.
struct TOscillatorField {
    // A pointer to member rather than to a field, so that one table serves the slow, the fast and
    // the single oscillator alike.
    TNumberField* TOscillatorFields::*field;
    const char* label;
    const char* name;
    int minimum, maximum;
};
// The order here is the screen order: even entries go to the left pair of columns, odd ones to the
// right, so RSI stands beside Upper Band. It differs on purpose from kOscillatorFieldOrder, which
// follows the settings keys. Mixing up the two would store numbers under the wrong keys.
const TOscillatorField kOscillatorFieldsShown[] = {
    {&TOscillatorFields::rsi, "RSI Length", "RSIEdit", 1, 999},
    {&TOscillatorFields::upper, "Upper Band", "UpperEdit", 1, 99},
    {&TOscillatorFields::stoch, "Stoch Length", "StochEdit", 1, 999},
    {&TOscillatorFields::lower, "Lower Band", "LowerEdit", 1, 99},
    {&TOscillatorFields::ma1, "MA 1 Length", "MA1Edit", 1, 999},
    {&TOscillatorFields::ma2, "MA 2 Length", "MA2Edit", 1, 999}};

// The four lengths, the two bands and the preset buttons of one oscillator,
// named with `prefix` ("Slow", "Fast" or ""): three rows of two fields, the
// presets beside them, so both oscillators fit the dialog's fixed height.
// A refused field is reported by `group` ("Long Period", say) and its label.
QWidget* OscillatorBox(TOscillatorFields& f, const std::string& prefix, const std::string& group, QWidget* parent) {
    // The preset buttons keep a reference to `f`, so the struct must live as long as the buttons
    // can be clicked. The callers pass members of the dialog that owns the box.
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    const auto name = [&](const char* what) { return QString::fromStdString(prefix + what); };
    int i = 0;
    for (const TOscillatorField& row : kOscillatorFieldsShown) {
        // A reference to the pointer inside `f`: the assignment below is what fills the caller's
        // struct, which holds null pointers until then.
        TNumberField*& field = f.*row.field;
        // A whole number of the range: a length or band of 0 or none would arm the alert with it.
        field = LengthField("", row.minimum, row.maximum);
        // Replaces the empty name given to LengthField. With the prefix "Slow" the RSI field
        // becomes "SlowRSIEdit", which keeps the two oscillators of one dialog apart.
        field->setObjectName(name(row.name));
        SetNumberFieldCaption(field, QString::fromStdString(group.empty() ? row.label : group + " " + row.label));
        // Label and field take two neighbouring columns. Entry 3 (Lower Band), for example, goes
        // to row 3 / 2 = 1, with its label in column 2 and its field in column 3.
        grid->addWidget(new QLabel(row.label), i / 2, (i % 2) * 2);
        grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto* presets = new QVBoxLayout;
    presets->setSpacing(1);
    int p = 0;
    for (const char* preset : kPresets) {
        auto* b = new QPushButton(preset);
        b->setObjectName(name("Preset") + QString::number(p));
        // A push button in a QDialog is an auto-default button unless told otherwise, and Enter
        // could then press a preset and overwrite the lengths instead of confirming the dialog.
        b->setAutoDefault(false);
        b->setMaximumHeight(18);
        QFont small = b->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        b->setFont(small);
        presets->addWidget(b);
        // `preset` is copied as a pointer, which stays valid because it points to a string
        // literal. `box` is the context object, so the connection ends with the box.
        QObject::connect(b, &QPushButton::clicked, box, [&f, preset] {
            std::istringstream in(preset);
            int values[4] = {0, 0, 0, 0};
            // Extraction skips any run of blanks, so the double spaces in the captions do no harm.
            for (int& v : values) in >> v;
            f.rsi->setText(QString::number(values[0]));
            f.stoch->setText(QString::number(values[1]));
            f.ma1->setText(QString::number(values[2]));
            f.ma2->setText(QString::number(values[3]));
        });
        ++p;
    }
    // Column 4 lies to the right of the two label and field pairs, and the presets span the three
    // field rows.
    grid->addLayout(presets, 0, 4, 3, 1);
    return box;
}

// A setter ignores 0 or less, so the QV.INI default stays.
void SetNumber(TNumberField* field, int value) {
    if (value > 0) field->SetNumber(value);
}

// Read after CheckNumberFields passed.
int GetNumber(const TNumberField* field) { return field->IsNumber() ? field->IntNumber() : 0; }

// The dialogs' fields of one oscillator in the order of kOscillatorSettingKeys.
using TFieldOf = TNumberField* TOscillatorFields::*;
// LoadNumbers, ReadNumbers and the two settings functions pair this table by index with the
// alert's numbers or the setting keys. Reordering it alone would put, say, a band where a length
// belongs, with no error from the compiler.
const TFieldOf kOscillatorFieldOrder[] = {&TOscillatorFields::rsi, &TOscillatorFields::stoch, &TOscillatorFields::ma1,
                                         &TOscillatorFields::ma2, &TOscillatorFields::upper, &TOscillatorFields::lower};

// Reads (or writes) the six numbers of one oscillator, the keys prefixed.
void ReadOscillatorSettings(TOscillatorFields& f, const char* section, const std::string& prefix) {
    // The leading :: is needed: this function has the same name as the global one and hides it
    // inside the namespace.
    const TOscillatorSettings values = ::ReadOscillatorSettings(section, prefix);
    // The text is set directly, not through SetNumber, so a stored value is shown as it is, 0
    // included.
    for (std::size_t i = 0; i < values.size(); ++i) (f.*kOscillatorFieldOrder[i])->setText(QString::number(values[i]));
}

// Meant for fields that have passed CheckNumberFields, since GetNumber turns a field that holds no
// number into 0, and that 0 would become the stored default.
void WriteOscillatorSettings(const TOscillatorFields& f, const char* section, const std::string& prefix) {
    const TIniFile ini(GetMainIniPath());
    for (std::size_t i = 0; i < std::size(kOscillatorFieldOrder); ++i)
        ini.WriteInteger(section, prefix + kOscillatorSettingKeys[i].key, GetNumber(f.*kOscillatorFieldOrder[i]));
}

// Goes through SetNumber, so a number the alert has not set (0) leaves what the constructor's
// ReadSettings put in the field. An alert with an RSI length of 0 and a Stoch length of 13 thus
// shows the stored RSI default beside 13.
void LoadNumbers(TOscillatorFields& f, const TOscillatorNumbers& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) SetNumber(f.*kOscillatorFieldOrder[i], *numbers[i]);
}

// `numbers` holds pointers to the alert's own numbers, so the values are written straight into the
// alert although the parameter is const.
void ReadNumbers(const TOscillatorFields& f, const TOscillatorNumbers& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) *numbers[i] = GetNumber(f.*kOscillatorFieldOrder[i]);
}

// The number of a field an action needs; else the field is refused and false.
bool ReadActionNumber(TNumberField* field, double& value) {
    // StrictProblem both judges the text and fills `value`. The caller may use the value only when
    // this function returns true.
    const QString problem = field->StrictProblem(value);
    if (problem.isEmpty()) return true;
    RefuseNumberField(field, problem);
    return false;
}

// Every number field of `form` tells its refusal when the user leaves it for
// another field of its dialog, as OK would tell it then, each by the reading
// OK gives it; `minutes` (when given) by its own. The field keeps its text
// and takes the keyboard back.
void TellFieldsWhenLeft(QWidget* form, TNumberField* minutes = nullptr,
                        std::function<QString()> minutes_problem = {}) {
    // Covers just the fields that exist and have a parent within the form at the time of the call,
    // which is why the constructors call it as their last step.
    for (TNumberField* field : form->findChildren<TNumberField*>()) {
        // Moving out of `minutes_problem` inside the loop is sound because at most one field
        // equals `minutes`. With the default null no field does, and each gets the ordinary check.
        std::function<QString()> problem = field == minutes ? std::move(minutes_problem)
                                                            : std::function<QString()>([field] {
                                                                  return NumberFieldProblem(field);
                                                              });
        // The problem is worked out anew whenever the field is left, so it follows values that
        // change after construction, such as chart_minutes_.
        CheckWhenLeft(field, [field, problem = std::move(problem)] {
            if (const QString why = problem(); !why.isEmpty()) RefuseNumberField(field, why);
        });
    }
}

}  // namespace setup_alert_kinds

namespace sak = setup_alert_kinds;

// ---- the dual-time-frame dialog ----

TSetupDualTimeFrameMomentumAlertForm::TSetupDualTimeFrameMomentumAlertForm(QWidget* parent) : TSetupAlertForm(parent) {
    setObjectName("SetupDualTimeFrameMomentumAlertForm");
    setWindowTitle("Dual Time Frame Momentum Alert");
    // This kind has no formula to edit. ReadSetupForm gives the alert a fixed name in its place.
    HideFormula();
    auto* area = SettingsArea()->layout();

    auto* periods = new QHBoxLayout;
    auto* long_box = new QGroupBox;
    long_box->setObjectName("LongPeriodBox");
    auto* long_layout = new QVBoxLayout(long_box);
    auto* long_caption = new QLabel("Long Period");
    // EnableSlowIntervals looks the label up by this name and uses the result unchecked, so the
    // two must change together.
    long_caption->setObjectName("LongPeriodLabel");
    long_layout->setContentsMargins(6, 2, 6, 4);
    long_layout->setSpacing(2);
    long_layout->addWidget(long_caption);
    long_layout->addWidget(sak::OscillatorBox(slow_, "Slow", "Long Period", long_box));
    long_group_ = long_box;
    auto* short_box = new QGroupBox;
    short_box->setObjectName("ShortPeriodBox");
    auto* short_layout = new QVBoxLayout(short_box);
    short_layout->setContentsMargins(6, 2, 6, 4);
    short_layout->setSpacing(2);
    auto* short_caption = new QHBoxLayout;
    short_caption->addWidget(new QLabel("Short Period"));
    short_caption->addWidget(new QLabel("(Chart Period)"));
    short_caption->addStretch();
    short_layout->addLayout(short_caption);
    short_layout->addWidget(sak::OscillatorBox(fast_, "Fast", "Short Period", short_box));
    periods->addWidget(long_box);
    periods->addWidget(short_box);
    // QLayout itself has no addLayout, hence the cast. It is not checked and relies on the base
    // dialog giving the settings area a QVBoxLayout.
    static_cast<QVBoxLayout*>(area)->addLayout(periods);

    auto* intervals = new QHBoxLayout;
    intraday_ = new QRadioButton("Intraday");
    intraday_->setObjectName("IntradayButton");
    daily_ = new QRadioButton("Daily");
    daily_->setObjectName("DailyButton");
    weekly_ = new QRadioButton("Weekly");
    weekly_->setObjectName("WeeklyButton");
    monthly_ = new QRadioButton(" Monthly");
    monthly_->setObjectName("MonthlyButton");
    quarterly_ = new QRadioButton("Quarterly");
    quarterly_->setObjectName("QuarterlyButton");
    // Whole minutes of an intraday bar: a slow chart of 0, negative or no
    // minutes could not be built, so OK refuses them by the field's name.
    minutes_ = new TNumberField(nullptr, {1.0, double(kMaxSlowMinutes), 0, std::nullopt, std::nullopt});
    // The caption is the name a refusal gives the field; MinutesProblem puts it into its own
    // message too.
    SetNumberFieldCaption(minutes_, "Long Period minute bars");
    // Read only while "Intraday" is checked: a text left in it otherwise is
    // never stored, so it holds up no OK.
    SetNumberFieldUnreadWhileDisabled(minutes_);
    minutes_->setObjectName("MinutesEdit");
    minutes_->setFixedWidth(50);
    minute_bars_ = new QLabel("minute bars");
    minute_bars_->setObjectName("MinuteBarsLabel");
    multiple_note_ = new QLabel("Long period must be a multiple of the chart period.");
    multiple_note_->setObjectName("MultipleNoteLabel");
    // The five buttons end up under one parent, where Qt makes radio buttons exclude each other.
    // Checking one in SetSlowIntervalLetter therefore unchecks the rest.
    for (QRadioButton* b : {intraday_, daily_, weekly_, monthly_, quarterly_}) {
        intervals->addWidget(b);
        // clicked comes from the user's press and not from setChecked, so SetSlowIntervalLetter
        // has to call UpdateIntervalFields itself.
        connect(b, &QRadioButton::clicked, this, [this] { UpdateIntervalFields(); });
    }
    intervals->addWidget(minutes_);
    intervals->addWidget(minute_bars_);
    intervals->addStretch();
    static_cast<QVBoxLayout*>(area)->addLayout(intervals);
    area->addWidget(multiple_note_);

    backtest_panel_ = new QGroupBox("Backtest");
    backtest_panel_->setObjectName("BacktestPanel");
    auto* bt = new QGridLayout(backtest_panel_);
    bt->setVerticalSpacing(2);
    // Read into the alert a goal that is no number is 0; the backtest refuses
    // it, and a goal below 0 or a count of no bars.
    goal_ = new TNumberField(nullptr, {0.0, 1e6, 3, std::nullopt, 0.0});
    // This goal and the 5 bars below are starting values, replaced by SetBacktestFields when the
    // alert has a backtest pane.
    goal_->setText("3");
    SetNumberFieldCaption(goal_, "Goal");
    goal_->setObjectName("GoalEdit");
    goal_->setFixedWidth(50);
    bars_ = new TNumberField(nullptr, {1.0, 1e6, 0, std::nullopt, 0.0});
    bars_->setText("5");
    SetNumberFieldCaption(bars_, "% move in next (bars)");
    bars_->setObjectName("BarsEdit");
    bars_->setFixedWidth(50);
    triggered_count_ = new QLabel;
    triggered_count_->setObjectName("TriggeredCountLabel");
    achieved_count_ = new QLabel;
    achieved_count_->setObjectName("AchievedCountLabel");
    score_ = new QLabel;
    score_->setObjectName("ScoreLabel");
    // These labels are also the storage of the results: UpdateScore reads both counts back from
    // their texts, so the texts must stay plain whole numbers or empty.
    for (QLabel* l : {triggered_count_, achieved_count_, score_}) {
        l->setMinimumWidth(36);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* goal_row = new QHBoxLayout;
    goal_row->addWidget(new QLabel("Goal"));
    goal_row->addWidget(goal_);
    goal_row->addWidget(new QLabel("% move in next "));
    goal_row->addWidget(bars_);
    goal_row->addWidget(new QLabel("bars."));
    goal_row->addStretch();
    goal_row->addWidget(new QLabel("Score"));
    goal_row->addWidget(score_);
    goal_row->addWidget(new QLabel("%"));
    bt->addLayout(goal_row, 0, 0, 1, 5);
    bt->addWidget(new QLabel("Test Results"), 1, 0);
    bt->addWidget(new QLabel("Alert would have been triggered"), 1, 1);
    bt->addWidget(triggered_count_, 1, 2);
    bt->addWidget(new QLabel("times."), 1, 3);
    bt->addWidget(new QLabel("Goal would have been acheived"), 2, 1);
    bt->addWidget(achieved_count_, 2, 2);
    bt->addWidget(new QLabel("times."), 2, 3);
    bt->setColumnStretch(3, 1);
    auto* run = new QPushButton("Backtest");
    run->setObjectName("BacktestButton");
    run->setAutoDefault(false);
    auto* clear = new QPushButton("Clear");
    clear->setObjectName("ClearButton");
    clear->setAutoDefault(false);
    bt->addWidget(run, 1, 4);
    bt->addWidget(clear, 2, 4);
    // Stays hidden until showEvent, when LoadSetupForm has found out whether the alert has a
    // backtest pane.
    backtest_panel_->setVisible(false);
    area->addWidget(backtest_panel_);
    connect(run, &QPushButton::clicked, this, [this] { BacktestClick(); });
    // The handler is looked up at the click, not at connection, because LoadSetupForm sets or
    // empties it later.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (clear_) clear_();
    });

    resize(720, kPlainHeight);
    // From here on the order counts: the settings need the oscillator fields, the interval letter
    // needs the buttons and the labels it shows or hides, and the leave checks need every field in
    // place. Weekly is just the start; LoadSetupForm sets the alert's own interval.
    ReadSettings();
    SetSlowIntervalLetter('W');
    sak::TellFieldsWhenLeft(this, minutes_, [this] { return MinutesProblem(); });
}

QString TSetupDualTimeFrameMomentumAlertForm::MinutesProblem() const {
    // The range comes first, so that the division below works on a proper number.
    if (const QString problem = NumberFieldProblem(minutes_); !problem.isEmpty()) return problem;
    const int minutes = minutes_->IntNumber();
    // With chart_minutes_ at 0 the chart is not intraday and there is nothing to be a multiple of;
    // the test also keeps the remainder from dividing by zero. On a 15 minute chart 60 passes
    // (remainder 0), while 50 leaves 5 and is refused.
    if (chart_minutes_ <= 0 || minutes % chart_minutes_ == 0) return {};
    return QStringLiteral("\"%1\": %2 minute bars are no multiple of the chart's %3 minute bars.  "
                          "Long period must be a multiple of the chart period.")
        .arg(NumberFieldCaption(minutes_))
        .arg(minutes)
        .arg(chart_minutes_);
}

bool TSetupDualTimeFrameMomentumAlertForm::ValidateSettings() {
    if (!CheckNumberFields(this)) return false;
    // The minutes count only while the user can reach them: "Intraday" checked.
    if (!intraday_->isChecked() || !minutes_->isEnabled()) return true;
    // CheckNumberFields knows the range of the field but not the chart, so the multiple is checked
    // separately here.
    if (const QString problem = MinutesProblem(); !problem.isEmpty()) {
        RefuseNumberField(minutes_, problem);
        return false;
    }
    return true;
}

void TSetupDualTimeFrameMomentumAlertForm::ReadSettings() {
    // Both oscillators share one section, and only the prefix "Crossover" separates the short
    // period's keys from the long period's. WriteSettings must use the same prefixes or the
    // defaults would change places.
    sak::ReadOscillatorSettings(slow_, kSection, "");
    sak::ReadOscillatorSettings(fast_, kSection, "Crossover");
}

// Only the lengths and bands become defaults for new alerts. The slow interval, its minutes and
// the backtest fields are not stored here.
void TSetupDualTimeFrameMomentumAlertForm::WriteSettings() {
    sak::WriteOscillatorSettings(slow_, kSection, "");
    sak::WriteOscillatorSettings(fast_, kSection, "Crossover");
}

// Changes only what can be chosen, not what is checked. SetSlowIntervalLetter does the latter, and
// LoadSetupForm calls it afterwards. The minutes field follows the "Intraday" button, since its
// number has a meaning only there.
void TSetupDualTimeFrameMomentumAlertForm::EnableSlowIntervals(char c) {
    const std::string interval(1, c);
    const bool intraday = SlowIntervalOffered(interval, 'I');
    intraday_->setEnabled(intraday);
    minutes_->setEnabled(intraday);
    long_group_->findChild<QLabel*>("LongPeriodLabel")->setEnabled(intraday);
    daily_->setEnabled(SlowIntervalOffered(interval, 'D'));
    weekly_->setEnabled(SlowIntervalOffered(interval, 'W'));
    monthly_->setEnabled(SlowIntervalOffered(interval, 'M'));
    quarterly_->setEnabled(SlowIntervalOffered(interval, 'Q'));
}

void TSetupDualTimeFrameMomentumAlertForm::SetSlowIntervalLetter(char letter) {
    // The cast matters because toupper is undefined for negative char values. Lower case is
    // accepted, and any letter not listed, 'Q' among them, selects Quarterly.
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'D': daily_->setChecked(true); break;
        case 'I': intraday_->setChecked(true); break;
        case 'M': monthly_->setChecked(true); break;
        case 'W': weekly_->setChecked(true); break;
        default: quarterly_->setChecked(true); break;
    }
    UpdateIntervalFields();
}

char TSetupDualTimeFrameMomentumAlertForm::GetSlowIntervalLetter() const {
    // The counterpart of SetSlowIntervalLetter: the last return covers Quarterly and also the case
    // that no button is checked.
    if (intraday_->isChecked()) return 'I';
    if (daily_->isChecked()) return 'D';
    if (weekly_->isChecked()) return 'W';
    if (monthly_->isChecked()) return 'M';
    return 'Q';
}

void TSetupDualTimeFrameMomentumAlertForm::UpdateIntervalFields() {
    // Hides the fields without clearing them, so a number typed for "Intraday" is still there when
    // the user comes back to it.
    const bool intraday = intraday_->isChecked();
    minutes_->setVisible(intraday);
    minute_bars_->setVisible(intraday);
    multiple_note_->setVisible(intraday);
}

// Unlike SetNumber, this shows 0 or a negative number too and does not keep the earlier text.
void TSetupDualTimeFrameMomentumAlertForm::SetSlowMinutes(int minutes) { minutes_->setText(QString::number(minutes)); }

int TSetupDualTimeFrameMomentumAlertForm::GetSlowMinutes() const {
    // A field the user could not reach (another slow interval) was not
    // checked: what it holds then is no answer.
    return minutes_->IsNumber() ? minutes_->IntNumber() : -1;
}

void TSetupDualTimeFrameMomentumAlertForm::SetBacktestHandlers(
    std::function<TBacktestResult(double percent, int bars)> backtest, std::function<void()> clear) {
    // Empty functions are allowed and switch the panel's actions off: both click handlers test for
    // them before calling.
    backtest_ = std::move(backtest);
    clear_ = std::move(clear);
}

void TSetupDualTimeFrameMomentumAlertForm::SetBacktestFields(double percent, int bars, int hit_count,
                                                             int reached_count) {
    // Leaves the score alone. It is brought up to date by UpdateScore, which showEvent calls.
    goal_->setText(QString::fromStdString(numtext::Shortest(percent)));
    bars_->setText(QString::number(bars));
    triggered_count_->setText(QString::number(hit_count));
    achieved_count_->setText(QString::number(reached_count));
}

void TSetupDualTimeFrameMomentumAlertForm::UpdateScore() {
    // An empty label reads as 0, so before any backtest the score stays blank, and there is no
    // division by zero. With 8 hits and 3 reached, 100.0 * 3 / 8 is 37.5, which lround shows as
    // 38; the 100.0 keeps the division from dropping the fraction.
    const int hits = triggered_count_->text().toInt();
    const int reached = achieved_count_->text().toInt();
    score_->setText(hits <= 0 ? QString() : QString::number(std::lround(100.0 * reached / hits)));
}

QString TSetupDualTimeFrameMomentumAlertForm::ScoreText() const { return score_->text(); }

void TSetupDualTimeFrameMomentumAlertForm::BacktestClick() {
    if (!backtest_) return;
    double percent = 0;
    int bars = 0;
    double bar_count = 0;
    // The test stops at the first bad field, so the user gets one refusal at a time and the
    // backtest does not start.
    if (!sak::ReadActionNumber(goal_, percent) || !sak::ReadActionNumber(bars_, bar_count)) return;
    // ReadActionNumber delivers a double, while the backtest takes a whole count of bars.
    bars = static_cast<int>(bar_count);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TBacktestResult result;
    // The override cursor is a stack for the whole application, so it must be taken off on the
    // failing path as well, or the wait cursor would stay. The exception goes on to the caller,
    // and the earlier counts stay on show.
    try {
        result = backtest_(percent, bars);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Both labels must be set before UpdateScore, which takes its numbers from them.
    triggered_count_->setText(QString::number(result.hits));
    achieved_count_->setText(QString::number(result.reached));
    UpdateScore();
}

// Fits the dialog to the alert each time it is shown. It relies on has_backtest_pane_, so
// LoadSetupForm must have run for the panel to appear.
void TSetupDualTimeFrameMomentumAlertForm::showEvent(QShowEvent* event) {
    backtest_panel_->setVisible(has_backtest_pane_);
    setFixedHeight(has_backtest_pane_ ? kBacktestHeight : kPlainHeight);
    // With a backtest pane the dialog is a test panel with nothing to confirm, so only "Close"
    // remains. The two buttons are found by the names the base dialog gives them, and the results
    // are not tested for null.
    if (has_backtest_pane_) {
        findChild<QPushButton*>("OKButton")->setVisible(false);
        findChild<QPushButton*>("CancelButton")->setText("Close");
    }
    UpdateScore();
    TSetupAlertForm::showEvent(event);
}

void TSetupDualTimeFrameMomentumAlertForm::LoadSetupForm(TAlert& alert, bool triggered, bool read_only,
                                                         std::function<void(bool ok)> on_close) {
    LoadBase(alert, triggered, read_only, std::move(on_close));
    // An alert without an interval is treated as one on a daily chart.
    EnableSlowIntervals(alert.Interval.empty() ? 'D' : alert.Interval[0]);
    // Must be set before the minutes are judged, since MinutesProblem measures them against it.
    chart_minutes_ = AlertIntervalMinutes(alert.Interval);
    has_backtest_pane_ = alert.BacktestPane != nullptr;
    if (has_backtest_pane_) {
        // The alert lives while its modal dialog shows: the handlers may
        // keep it.
        TAlert* subject = &alert;
        // The order of the arguments changes on the way: the handler takes percent and bars,
        // Backtest takes the dialog, bars and then percent.
        SetBacktestHandlers([this, subject](double percent, int bars) { return subject->Backtest(*this, bars, percent); },
                            [subject] { subject->ClearBacktest(); });
    } else {
        // Drops handlers of an earlier load, which would still point to that load's alert.
        SetBacktestHandlers({}, {});
    }
    // An alert of another class leaves the stored defaults and the Weekly choice as the
    // constructor set them.
    if (auto* dual = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(&alert)) {
        sak::LoadNumbers(slow_, dual->SlowNumbers());
        sak::LoadNumbers(fast_, dual->FastNumbers());
        SetSlowIntervalLetter(dual->SlowChartType);
        SetSlowMinutes(dual->SlowChartInterval);
    }
    // Added to the title as it stands after LoadBase, so this must not move ahead of that call.
    if (triggered) setWindowTitle(windowTitle() + QString::fromStdString("  -  " + alert.CrossoverType));
    if (alert.BacktestPane) {
        const TBacktestHitList& hits = alert.BacktestPane->Hits();
        SetBacktestFields(hits.Percent, hits.Bars, hits.HitCount(), hits.ReachedCount);
    }
}

void TSetupDualTimeFrameMomentumAlertForm::ReadSetupForm(TAlert& alert) {
    // The base fields are read first, so that the cleared syntax formula and the fixed name set
    // below are what the alert keeps.
    ReadBase(alert);
    alert.SyntaxFormula.clear();
    alert.Formula = alert.UserFormula = "QV Dual Time Frame Momentum Alert";
    if (auto* dual = dynamic_cast<TQVDualTimeFrameMomentumAlert*>(&alert)) {
        sak::ReadNumbers(slow_, dual->SlowNumbers());
        sak::ReadNumbers(fast_, dual->FastNumbers());
        // The letter is always taken over, but the minutes only when they are above 0 and
        // MinutesProblem accepts them; otherwise the alert keeps its former SlowChartInterval.
        dual->SlowChartType = GetSlowIntervalLetter();
        // Only a long period the chart's can build (OK has refused any other).
        if (const int minutes = GetSlowMinutes(); minutes > 0 && MinutesProblem().isEmpty())
            dual->SlowChartInterval = minutes;
    }
    // Only the goal goes back into the hit list here; the bar count is not written.
    if (alert.BacktestPane) {
        alert.BacktestPane->Hits().Percent = goal_->Number();
    }
}

// ---- the QV oscillator dialog ----

TSetupQVOscOBorOSAlertForm::TSetupQVOscOBorOSAlertForm(QWidget* parent) : TSetupAlertForm(parent) {
    setObjectName("SetupQVOscOBorOSAlertForm");
    setWindowTitle("QVOscillator Alert");
    HideFormula();
    // As in the dual-time-frame dialog, the unchecked cast relies on the base dialog's vertical
    // layout.
    auto* area = static_cast<QVBoxLayout*>(SettingsArea()->layout());
    auto* heading = new QLabel("QV Oscillator OB or OS Alert");
    heading->setObjectName("HeadingLabel");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    area->addWidget(heading);
    auto* row = new QHBoxLayout;
    // With no prefix and no group the names and captions stay bare: "RSIEdit", refused as "RSI
    // Length".
    row->addWidget(sak::OscillatorBox(fields_, "", "", this));
    auto* choice = new QGroupBox;
    choice->setObjectName("ObOsChoice");
    auto* choice_layout = new QVBoxLayout(choice);
    ob_ = new QRadioButton("OB");
    ob_->setObjectName("OBButton");
    os_ = new QRadioButton("OS");
    os_->setObjectName("OSButton");
    either_ = new QRadioButton("Either");
    either_->setObjectName("EitherButton");
    // "Either" is the choice until LoadSetupForm brings the alert's own trigger.
    either_->setChecked(true);
    for (QRadioButton* b : {ob_, os_, either_}) choice_layout->addWidget(b);
    row->addWidget(choice);
    area->addLayout(row);
    state_label_ = new QLabel;
    state_label_->setObjectName("StateLabel");
    area->addWidget(state_label_);
    ReadSettings();
    // There is no minutes field here, so each number field gets the ordinary check. It comes last
    // because it covers only fields already built.
    sak::TellFieldsWhenLeft(this);
}

void TSetupQVOscOBorOSAlertForm::ReadSettings() { sak::ReadOscillatorSettings(fields_, kSection, ""); }
void TSetupQVOscOBorOSAlertForm::WriteSettings() { sak::WriteOscillatorSettings(fields_, kSection, ""); }

// 0 selects OB, 1 OS and any other number Either. GetObOsTrigger returns 2 for Either, so a
// trigger of 5 would come back as 2.
void TSetupQVOscOBorOSAlertForm::SetObOsTrigger(int trigger) {
    (trigger == 0 ? ob_ : trigger == 1 ? os_ : either_)->setChecked(true);
}

int TSetupQVOscOBorOSAlertForm::GetObOsTrigger() const { return ob_->isChecked() ? 0 : os_->isChecked() ? 1 : 2; }

void TSetupQVOscOBorOSAlertForm::SetStateText(const std::string& text) {
    // Kept beside the label because GetTriggeredCaptionExtra builds the caption text from it.
    state_text_ = text;
    state_label_->setText(QString::fromStdString(text));
}

std::string TSetupQVOscOBorOSAlertForm::GetTriggeredCaptionExtra() const {
    // Without a state the result is empty, so no lone dash is left in the caption.
    return state_text_.empty() ? std::string() : "- " + state_text_;
}

void TSetupQVOscOBorOSAlertForm::LoadSetupForm(TAlert& alert, bool triggered, bool read_only,
                                               std::function<void(bool ok)> on_close) {
    // Done before LoadBase, unlike in the dual-time-frame dialog: the caption of a fired alert
    // takes its extra text from state_text_, which must be set by the time the caption is made.
    if (auto* obos = dynamic_cast<TQVOscOBorOSAlert*>(&alert)) {
        sak::LoadNumbers(fields_, obos->Numbers());
        SetObOsTrigger(obos->OBOSTrigger);
        // The state belongs to a fired alert. In edit mode an empty text is set, which also
        // removes one left from an earlier load.
        SetStateText(triggered ? obos->StateText : std::string());
    }
    LoadBase(alert, triggered, read_only, std::move(on_close));
}

void TSetupQVOscOBorOSAlertForm::ReadSetupForm(TAlert& alert) {
    // The base fields come first here too, so the fixed name and the empty syntax formula are the
    // values that stand.
    ReadBase(alert);
    alert.SyntaxFormula.clear();
    alert.Formula = alert.UserFormula = "QVOscillator OB or OS";
    if (auto* obos = dynamic_cast<TQVOscOBorOSAlert*>(&alert)) {
        sak::ReadNumbers(fields_, obos->Numbers());
        obos->OBOSTrigger = GetObOsTrigger();
    }
}
