/*
 * Asks the user how ticks are to be built into bars and hands the choice back as a
 * TTickSetupAnswer. The constructor fills the controls from the desk ini, and done() writes them
 * back under the same keys when the dialog is accepted, so the next opening starts from the last
 * accepted values. Answer() turns the controls into the result without touching the ini.
 * InstallTamtickForm ties this together by registering a prompt that runs the dialog and reads the
 * answer only after acceptance.
 */
#include "tools/ui/tamtick_form.h"

#include "core/qv_desk_ini.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "core/ui/number_field.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kTamtickFormHelpContext = 10009;
constexpr const char* kSection = "Tamtick";

// A two-digit field named in a refusal by `caption`, what the user reads beside it.
QSpinBox* TwoDigitField(QWidget* parent, const char* name, int minimum, const char* caption) {
    // The maximum of 99 keeps the value to two digits; the minimum is the caller's, 1 for bar
    // sizes and 0 for the percentage.
    auto* field = new TIntSpinBox(parent);
    field->setObjectName(name);
    field->setRange(minimum, 99);
    SetNumberFieldCaption(field, caption);
    return field;
}

}  // namespace

TfrmTamtick::TfrmTamtick(QWidget* parent) : QDialog(parent) {
    setObjectName("frmTamtick");
    setWindowTitle("Tamtick Setup");
    const TQvDeskIni ini;

    auto* convert = new QGroupBox("Convert ticks to bars using", this);
    bars_per_day_ = new QRadioButton(" Bars per day", convert);
    bars_per_day_->setObjectName("BarsPerDayRadio");
    minutes_per_bar_ = new QRadioButton(" Minutes per bar", convert);
    minutes_per_bar_->setObjectName("MinutesPerBarRadio");
    // A bar size of 0 cannot build bars: the sizes start at 1.
    bars_ = TwoDigitField(convert, "BarsPerDayEdit", 1, "Bars per day");
    minutes_ = TwoDigitField(convert, "MinutesPerBarEdit", 1, "Minutes per bar");
    SetNumberFieldEnabledBy(bars_, bars_per_day_);
    auto* convert_grid = new QGridLayout(convert);
    convert_grid->addWidget(bars_per_day_, 0, 0);
    convert_grid->addWidget(bars_, 0, 1);
    convert_grid->addWidget(minutes_per_bar_, 1, 0);
    convert_grid->addWidget(minutes_, 1, 1);
    convert_grid->addWidget(new QLabel("(min = 5)", convert), 1, 2);

    auto* last = new QGroupBox("What to do with last bar", this);
    merge_ = new QCheckBox("Merge last bar into previous", last);
    merge_->setObjectName("MergeLastBarCheckBox");
    percent_before_ = new QLabel("bar if last bar is LESS than", last);
    percent_ = TwoDigitField(last, "ExtendPercentEdit", 0, "bar if last bar is LESS than");
    percent_->setSuffix(" %");
    percent_after_ = new QLabel("of the previous bar.", last);
    auto* percent_row = new QHBoxLayout;
    percent_row->addWidget(percent_before_);
    percent_row->addWidget(percent_);
    percent_row->addWidget(percent_after_);
    auto* last_layout = new QVBoxLayout(last);
    last_layout->addWidget(merge_);
    last_layout->addLayout(percent_row);

    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    connect(ok, &QPushButton::clicked, this, [this] { AcceptWhenNumbersRead(this); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(kTamtickFormHelpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(convert);
    layout->addWidget(last);
    layout->addLayout(buttons);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Values are set after the ranges, so a stored number outside them is clamped: a bar size of 0
    // shows as 1, and 150 as 99.
    bars_->setValue(ini.ReadInteger(kSection, "Bars per day", 10));
    minutes_->setValue(ini.ReadInteger(kSection, "Minutes per bar", 10));
    merge_->setChecked(ini.ReadBool(kSection, "Extend last bar", true));
    percent_->setValue(ini.ReadInteger(kSection, "Extend Percent", 10));
    (ini.ReadBool(kSection, "Is Bars per day", true) ? bars_per_day_ : minutes_per_bar_)->setChecked(true);
    // Called by hand because the signal is connected only on the next line, so the radio button
    // set above has not triggered it. Listening to one button is enough: the two share a parent
    // and exclude each other, so either choice toggles this one.
    ModeChanged();
    connect(bars_per_day_, &QRadioButton::toggled, this, &TfrmTamtick::ModeChanged);
}

// Only the bars field changes state between the modes: it is on for bars per day and off for
// minutes per bar.
void TfrmTamtick::ModeChanged() {
    if (bars_per_day_->isChecked()) {
        bars_->setEnabled(true);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{merge_, percent_, percent_before_, percent_after_, minutes_})
        w->setEnabled(true);
    bars_->setEnabled(false);
}

// Only the size of the chosen mode is returned. Bars per day with 10 gives size 10 and
// merge_percent 99, whatever the merge controls show. Minutes per bar with 30 and 25 % gives size
// 30 and merge_percent 25, or 0 when merging is unticked.
TTickSetupAnswer TfrmTamtick::Answer() const {
    TTickSetupAnswer a;
    a.bars_per_day = bars_per_day_->isChecked();
    a.size = a.bars_per_day ? bars_->value() : minutes_->value();
    a.merge_percent = a.bars_per_day ? 99 : (merge_->isChecked() ? percent_->value() : 0);
    return a;
}

// Accepting and cancelling both end here, which makes it the one place to save. Cancelling skips
// the block and writes nothing.
void TfrmTamtick::done(int result) {
    if (result == QDialog::Accepted) {
        // Returning without calling QDialog::done keeps the dialog open with the ini untouched, so
        // the user can correct the number.
        if (!CheckNumberFields(this)) return;
        const TQvDeskIni ini;
        ini.WriteBool(kSection, "Is Bars per day", bars_per_day_->isChecked());
        // Both sizes are saved whichever mode is chosen, so the one not in use is still there when
        // the user switches back.
        ini.WriteInteger(kSection, "Bars per day", bars_->value());
        ini.WriteInteger(kSection, "Minutes per bar", minutes_->value());
        ini.WriteBool(kSection, "Extend last bar", merge_->isChecked());
        ini.WriteInteger(kSection, "Extend Percent", percent_->value());
    }
    QDialog::done(result);
}

void InstallTamtickForm() {
    TickSetupPrompt().Fill([](QWidget* owner) -> std::optional<TTickSetupAnswer> {
        TfrmTamtick form(owner);
        // An empty optional tells the caller that the user cancelled, as distinct from any answer.
        // The form lives on the stack, so the answer is returned by value before its controls are
        // destroyed.
        if (form.exec() != QDialog::Accepted) return std::nullopt;
        return form.Answer();
    });
}
