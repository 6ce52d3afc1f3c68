/*
 * Shows a modal form for the day-level settings of one key set and stores them when it closes with
 * OK. The constructor reads the settings into the controls, Settings() turns the controls back
 * into a settings value, and done() writes that value. The two Run functions differ only in the
 * key set, title, captions and help context they give to RunForm. InstallDayLevelsForms ties each
 * of them to its action and has to run before those actions can open a form.
 */
#include "tools/ui/day_levels_forms.h"

#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/command_entries.h"
#include "tools/ui/color_button.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// `keys` is kept by reference and used again in done(), so it has to outlive the form. Caption i
// belongs to keys.levels[i]; captions in another order would label the wrong settings.
TDayLevelsForm::TDayLevelsForm(const TDayLevelKeys& keys, const QString& title, const char* const level_captions[4],
                               int help_context, QWidget* parent)
    : QDialog(parent), keys_(keys) {
    setObjectName("DayLevelsForm");
    setWindowTitle(title);
    const TDayLevelSettings s = ReadDayLevelSettings(keys);

    // Each control is named after its key, so the form reads like the section.
    auto* grid = new QGridLayout;
    // Fills two rows of two: i = 2 goes to row 1, column 0, so "Low" stands under "Open" and "R2"
    // under "R1".
    for (int i = 0; i < 4; ++i) {
        levels_[i] = new QCheckBox(level_captions[i], this);
        levels_[i]->setObjectName(keys.levels[i]);
        levels_[i]->setChecked(s.enabled[i]);
        grid->addWidget(levels_[i], i / 2, i % 2);
    }
    labels_ = new QCheckBox("Labels On", this);
    labels_->setObjectName("PrintLabels");
    labels_->setChecked(s.print_labels);
    grid->addWidget(labels_, 2, 0, 1, 2);
    // Without this key no box is made and thick_ stays null, which Settings() reads as false.
    if (keys.with_thick) {
        thick_ = new QCheckBox("Thick", this);
        thick_->setObjectName("Thick");
        thick_->setChecked(s.thick);
        grid->addWidget(thick_, 3, 0, 1, 2);
    }
    auto* color_label = new QLabel("Line color", this);
    color_ = new TWin95ColorButton(this);
    color_->setObjectName("LineColor");
    color_->setFixedSize(46, 24);
    color_->SetColor(s.color);
    // The level lines take a plain colour: the palette and the basic colours.
    color_->SetColorDlgFullOpen(false);
    color_label->setBuddy(color_);
    auto* color_row = new QHBoxLayout;
    color_row->addWidget(color_label);
    color_row->addWidget(color_);
    color_row->addStretch();

    QPushButton* ok = MakeDialogButton(this, "OK", "OKButton");
    QPushButton* cancel = MakeDialogButton(this, "Cancel", "CancelButton");
    QPushButton* help = MakeDialogButton(this, "Help", "HelpButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [help_context] { ShowHelp(help_context); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(color_row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TDayLevelSettings TDayLevelsForm::Settings() const {
    TDayLevelSettings s;
    s.print_labels = labels_->isChecked();
    for (int i = 0; i < 4; ++i) s.enabled[i] = levels_[i]->isChecked();
    s.color = color_->Color();
    s.thick = thick_ && thick_->isChecked();
    return s;
}

// accept() and reject() both end here, and the close box comes through reject(), so one test
// decides about writing. The write precedes the base call, so the settings are stored by the time
// exec() returns.
void TDayLevelsForm::done(int result) {
    if (result == QDialog::Accepted) WriteDayLevelSettings(keys_, Settings());
    QDialog::done(result);
}

namespace {

bool RunForm(const TDayLevelKeys& keys, const char* title, const char* const captions[4], int help_context,
             QWidget* owner) {
    TDayLevelsForm form(keys, title, captions, help_context, owner);
    return form.exec() == QDialog::Accepted;
}

}  // namespace

bool RunPreviousDayLevelsForm(QWidget* owner) {
    static const char* const captions[4] = {"Open", "Close", "Low", "High"};
    return RunForm(PreviousDayLineKeys(), "Previous Day Levels", captions, 5140, owner);
}

bool RunDailyPivotLevelsForm(QWidget* owner) {
    static const char* const captions[4] = {"R1", "S1", "R2", "S2"};
    return RunForm(DailyPivotKeys(), "Daily Pivot Levels", captions, 5145, owner);
}

// The owner is asked for when a form opens, not at installation.
void InstallDayLevelsForms() {
    InstallSwitchDialogEntry("PdlAction", [](IShellHost&) { return RunPreviousDayLevelsForm(DialogOwner()); });
    InstallSwitchDialogEntry("DplAction", [](IShellHost&) { return RunDailyPivotLevelsForm(DialogOwner()); });
}
