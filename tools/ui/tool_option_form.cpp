// tool_option_form.cpp — see tool_option_form.h.
#include "tools/ui/tool_option_form.h"

#include "core/counts_list.h"
#include "core/qv_desk_ini.h"
#include "core/ratio_list.h"
#include "core/ui/control_helpers.h"
#include "core/ui/help.h"
#include "core/ui/number_field.h"
#include "core/ui/tool_window_places.h"
#include "tools/ui/color_button.h"
#include "tools/ui/ratios_with_sets_setup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The static inside the function is built on first use, so a handler may be set before this file's
// own start-up would have run. One handler serves all the dialogs; while it is empty,
// ShowToolDialogHelp goes to ShowHelp.
std::function<void(int)>& HelpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

}  // namespace

void SetToolDialogHelpHandler(std::function<void(int context)> handler) { HelpHandler() = std::move(handler); }

void ShowToolDialogHelp(int context) {
    if (HelpHandler())
        HelpHandler()(context);
    else
        ShowHelp(context);
}

void TToolOptionForm::showEvent(QShowEvent* event) {
    FitWidthToTitle(this);
    QDialog::showEvent(event);
}

// The body layout is made without a parent and passes to the dialog when addLayout puts it in
// above the buttons. Derived forms fill Body() after this constructor has run, and their controls
// still land above the button row because the body was added first.
TToolOptionForm::TToolOptionForm(const QString& caption, int help_context, QWidget* parent)
    : QDialog(parent), help_context_(help_context), body_(new QVBoxLayout) {
    setWindowTitle(caption);
    ok_ = MakeDialogButton(this, "OK", "OKButton");
    cancel_ = MakeDialogButton(this, "Cancel", "CancelButton");
    help_ = MakeDialogButton(this, "Help", "HelpButton");
    connect(ok_, &QPushButton::clicked, this, &TToolOptionForm::OkClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The context is read at the click, so a form that changes it with SetHelpContext after
    // construction gets the new one. Zero or a negative context makes the button do nothing.
    connect(help_, &QPushButton::clicked, this, [this] {
        if (help_context_ > 0) ShowToolDialogHelp(help_context_);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_);
    layout->addLayout(buttons);
    // The layout holds the dialog at its size hint: it follows controls that are shown or hidden
    // later, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TToolOptionForm::CheckPanelEntries() {
    // A field on a tab page not showing is written all the same: only one
    // hidden itself is left out.
    return CheckNumberFields(this);
}

void TToolOptionForm::OkClick() {
    // Rows without a number are refused before anything is written.
    if (!CheckPanelEntries()) return;
    // An override can count on the number fields having passed their check. It is also the last
    // place to refuse: SaveControls returns nothing, and accept follows it at once.
    if (!Validate()) return;
    SaveControls();
    accept();
}

QCheckBox* TToolOptionForm::AddCheck(QBoxLayout* into, const char* caption, const char* name, bool checked) {
    auto* check = new QCheckBox(QString::fromUtf8(caption), this);
    check->setObjectName(name);
    check->setChecked(checked);
    into->addWidget(check);
    return check;
}

// Qt makes radio buttons exclusive among those with the same parent. Adding the button to a group
// box's layout moves it from the dialog to that box, so each group keeps its own choice, while
// buttons put straight into the body share one.
QRadioButton* TToolOptionForm::AddRadio(QBoxLayout* into, const char* caption, const char* name, bool checked) {
    auto* radio = new QRadioButton(QString::fromUtf8(caption), this);
    radio->setObjectName(name);
    radio->setChecked(checked);
    into->addWidget(radio);
    return radio;
}

QSpinBox* TToolOptionForm::AddSpin(QBoxLayout* into, const char* caption, const char* name, int minimum,
                                   int maximum, int value) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    auto* spin = new TIntSpinBox(this);
    spin->setObjectName(name);
    // The range goes before the value because a spin box clamps to the range it has. With Qt's
    // default 0 to 99, a value of 250 set first would become 99 and stay so after the maximum
    // rises to 500.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    label->setBuddy(spin);
    row->addWidget(label);
    row->addWidget(spin);
    row->addStretch();
    into->addLayout(row);
    return spin;
}

TWin95ColorButton* TToolOptionForm::AddColor(QBoxLayout* into, const char* caption, int32_t color) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    auto* button = new TWin95ColorButton(this);
    // The object name is the same for each button made here, so a form with two colours tells them
    // apart by the returned pointers.
    button->setObjectName("LineColor");
    button->setFixedSize(46, 24);
    button->SetColor(color);
    label->setBuddy(button);
    row->addWidget(label);
    row->addWidget(button);
    row->addStretch();
    into->addLayout(row);
    return button;
}

QGroupBox* TToolOptionForm::AddGroup(QBoxLayout* into, const char* caption, const char* name, bool horizontal) {
    auto* group = new QGroupBox(QString::fromUtf8(caption), this);
    group->setObjectName(name);
    if (horizontal)
        new QHBoxLayout(group);
    else
        new QVBoxLayout(group);
    into->addWidget(group);
    return group;
}

// The cast holds for groups made by AddGroup, which gives them a horizontal or a vertical box
// layout; a group with a grid layout must not be passed.
QBoxLayout* TToolOptionForm::GroupLayout(QGroupBox* group) const { return static_cast<QBoxLayout*>(group->layout()); }

void ShapeRatioPanel(TQVRatiosSetup& panel, const TPanelShape& shape) {
    panel.SetHasWidthControl(shape.width);
    panel.SetHasColorControl(shape.color);
    panel.SetHasAllNoneButtons(shape.all_none);
    panel.SetDecimalDigits(shape.decimals);
    panel.SetEditCount(shape.edits);
    panel.SetColumnCount(shape.columns);
    panel.SetRatioCount(shape.rows);
    // LoadFromIni takes no section, so the name has to be in place first, as do the counts and
    // digits that shape the rows it fills.
    panel.IniSection = shape.section;
    panel.LoadFromIni();
    if (!shape.defaults) return;
    // A row missing or damaged in the file shows what the tool reads there.
    for (int row = 0; row < panel.RatioCount(); ++row) {
        if (!panel.RowUnread(row)) continue;
        bool enabled = false;
        std::vector<std::string> values;
        if (!shape.defaults(row, enabled, values)) continue;
        panel.CheckBox(row)->setChecked(enabled);
        // Surplus texts are dropped and fields without a text keep what they show. RowsOf supplies
        // one text, so in a panel with two edits only field 0 is filled.
        for (size_t j = 0; j < values.size() && static_cast<int>(j) < panel.EditCount(); ++j)
            panel.Field(row, static_cast<int>(j))->setText(QString::fromStdString(values[j]));
    }
}

TRowDefaults RowsOf(const TRatioList& list, int decimals) {
    // A copy of the rows: the panel may outlive the list it was loaded from.
    std::vector<std::pair<bool, float>> rows;
    for (int i = 0; i < list.Count(); ++i) rows.emplace_back(list.Row(i).Enabled, list.Row(i).Ratio);
    return [rows, decimals](int row, bool& enabled, std::vector<std::string>& values) {
        // Rows past the end of the list are declined, so a panel of 20 rows over a list of 12
        // leaves rows 12 to 19 as the panel made them.
        if (row < 0 || row >= static_cast<int>(rows.size())) return false;
        enabled = rows[static_cast<size_t>(row)].first;
        // The fixed format rounds and never uses an exponent: 1.618 with two decimals becomes
        // "1.62".
        values = {QString::number(rows[static_cast<size_t>(row)].second, 'f', decimals).toStdString()};
        return true;
    };
}

TRowDefaults RowsOf(const TCountsList& list) {
    std::vector<std::pair<bool, int32_t>> rows;
    for (int i = 0; i < list.Count(); ++i) rows.emplace_back(list.Row(i).Enabled, list.Row(i).Count);
    return [rows](int row, bool& enabled, std::vector<std::string>& values) {
        if (row < 0 || row >= static_cast<int>(rows.size())) return false;
        enabled = rows[static_cast<size_t>(row)].first;
        values = {std::to_string(rows[static_cast<size_t>(row)].second)};
        return true;
    };
}

// The set name comes last, so whatever loading the rows does to the panel, it ends up with the
// name the caller gave.
void ShapeSetsPanel(TQVRatiosWithSetsSetup& panel, const TPanelShape& shape, const char* extension,
                    const std::string& current_set) {
    panel.FileExtension = extension;
    ShapeRatioPanel(panel, shape);
    panel.SetSetName(current_set);
}
