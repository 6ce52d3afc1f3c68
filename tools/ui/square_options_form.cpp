// square_options_form.cpp — see square_options_form.h.
#include "tools/ui/square_options_form.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "tools/set_files.h"
#include "core/ui/color_combo.h"
#include "core/ui/number_field.h"
#include "tools/ui/ratios_setup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr const char* kSquareFilter = "Price Time Square Options | *.pth";

}  // namespace

// list_ is filled before the body runs because the controls take their starting values from it.
// From then on the user edits only the controls; list_ stays as loaded until SaveControls copies
// them back.
TfrmPTSqOptions::TfrmPTSqOptions(QWidget* parent)
    : TToolOptionForm("Squaring Price and Time", 6050, parent), list_(TRatioList::CreateSquareOptions()) {
    setObjectName("frmPTSqOptions");
    auto* top = new QHBoxLayout;
    Body()->addLayout(top);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    QGroupBox* define = AddGroup(left, "Box determination:", "Define1x1Group");
    user_defined_ = AddRadio(GroupLayout(define), "User defined", "rbUserDefined", list_.DefineByPriceTime);
    // Two flags stand for three choices. DefineByPriceTime wins whatever the other flag says; with
    // it off, DefineByPricePerBar selects "Price Per Bar", and both off mean "Draw the box". So
    // exactly one radio button starts checked, even if both flags were stored as true.
    draw_ = AddRadio(GroupLayout(define), "Draw the box", "rbDraw",
                     !list_.DefineByPriceTime && !list_.DefineByPricePerBar);
    per_bar_ = AddRadio(GroupLayout(define), "Price Per Bar", "rbPricePerBar",
                        !list_.DefineByPriceTime && list_.DefineByPricePerBar);
    price_ = AddSpin(left, "Price:", "Price", kSquareSizeRange.lo, kSquareSizeRange.hi, list_.Price);
    time_ = AddSpin(left, "Time:", "Time", kSquareSizeRange.lo, kSquareSizeRange.hi, list_.Time);
    per_tick_ = AddSpin(left, "Price per bar:", "PricePerTick", kSquareSizeRange.lo, kSquareSizeRange.hi,
                        list_.PricePerTick);
    SetNumberFieldEnabledBy(price_, user_defined_);
    SetNumberFieldEnabledBy(time_, user_defined_);
    SetNumberFieldEnabledBy(per_tick_, per_bar_);
    units_ = AddGroup(left, "Price by:", "UnitsGroup", true);
    tics_ = AddRadio(GroupLayout(units_), "Ticks", "rbTics", list_.UseTics);
    whole_ = AddRadio(GroupLayout(units_), "Whole", "rbWhole", !list_.UseTics);
    direction_ = AddGroup(left, "Draw direction:", "DirectionGroup", true);
    up_ = AddRadio(GroupLayout(direction_), "Up", "rbUp", list_.DirectionUp);
    down_ = AddRadio(GroupLayout(direction_), "Down", "rbDown", !list_.DirectionUp);
    reflect_ = AddCheck(left, "Reflect", "cbReflect", list_.Reflect);
    repeat_ = AddCheck(left, "Repeat", "cbRepeat", list_.Repeat);
    snap_ = AddCheck(left, "Snap to bars", "cbSnap", list_.Snap);
    border_ = AddCheck(left, "Show border", "cbDrawBorder", list_.DrawBorder);
    labels_ = AddCheck(left, "Labels on", "cbLabels", list_.ShowLabels);
    box_color_ = new TColorCombo(this);
    box_color_->setObjectName("BoxColor");
    box_color_->SetSelectedColor(list_.BoxColor);
    left->addWidget(box_color_);
    left->addStretch();

    const char* titles[3] = {"Horizontal", "Vertical", "Angles"};
    // The order of the panels is fixed: horizontal, vertical, angles. SaveSetTo and LoadSetFrom
    // pair panels_[i] with the i-th file path, so reordering these arrays alone would put ratios
    // into the wrong files.
    const char* sections[3] = {"PTSquareHorizontalRatios", "PTSquareVerticalRatios", "PTSquareAngleRatios"};
    for (size_t i = 0; i < 3; ++i) {
        QGroupBox* group = AddGroup(top, titles[i], titles[i]);
        auto* panel = new TQVRatiosSetup(group);
        panel->setObjectName(QString("%1Panel").arg(titles[i]));
        ShapeRatioPanel(*panel, {sections[i], 12, 1, 3, 1, true, i < 2, false});
        GroupLayout(group)->addWidget(panel);
        // An edited panel no longer matches the set file, so the name is cleared. The handler uses
        // name_, which is made only after this loop; connecting after ShapeRatioPanel keeps any
        // signal sent during the shaping away from it.
        connect(panel, &TQVRatiosSetup::Changed, this, [this] { name_->clear(); });
        panels_[i] = panel;
    }

    auto* sets = new QHBoxLayout;
    QPushButton* all = MakeDialogButton(this, "All", "AllButton");
    QPushButton* none = MakeDialogButton(this, "None", "NoneButton");
    QPushButton* save = MakeDialogButton(this, "&Save Set", "SaveSetButton");
    QPushButton* load = MakeDialogButton(this, "&Load Set", "LoadSetButton");
    name_ = new QLabel(QString::fromStdString(list_.CurrentSet), this);
    name_->setObjectName("SetName");
    name_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    name_->setMinimumWidth(100);
    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(all), static_cast<QWidget*>(none), static_cast<QWidget*>(save),
                       static_cast<QWidget*>(load), static_cast<QWidget*>(name_)})
        sets->addWidget(w);
    sets->addStretch();
    Body()->addLayout(sets);
    connect(all, &QPushButton::clicked, this, [this] {
        for (TQVRatiosSetup* p : panels_) p->SelectAll();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (TQVRatiosSetup* p : panels_) p->SelectNone();
    });
    connect(save, &QPushButton::clicked, this, &TfrmPTSqOptions::SaveSetClick);
    connect(load, &QPushButton::clicked, this, &TfrmPTSqOptions::LoadSetClick);
    // One change of choice toggles two buttons, so UpdateEnabling runs twice. It depends only on
    // which buttons are checked, so the repeat does no harm.
    for (QRadioButton* r : {user_defined_, draw_, per_bar_}) connect(r, &QRadioButton::toggled, this, &TfrmPTSqOptions::UpdateEnabling);
    // The radio buttons were set before they were connected, so the first state has to be applied
    // by hand.
    UpdateEnabling();
}

void TfrmPTSqOptions::UpdateEnabling() {
    const bool user_defined = user_defined_->isChecked();
    const bool per_bar = per_bar_->isChecked();
    const bool draw = !user_defined && !per_bar;
    units_->setEnabled(true);
    tics_->setEnabled(true);
    whole_->setEnabled(true);
    direction_->setEnabled(!draw);
    up_->setEnabled(!draw);
    down_->setEnabled(!draw);
    // Disabling keeps the numbers, and SaveControls stores them too, so they are there again when
    // the user returns to this choice.
    price_->setEnabled(user_defined);
    time_->setEnabled(user_defined);
    per_tick_->setEnabled(per_bar);
    // Only a box drawn by hand can be reflected.
    if (!draw) reflect_->setChecked(false);
    // SaveControls reads this box even when it is disabled, hence the clearing above. Returning to
    // "Draw the box" enables it again but does not bring back a mark that was cleared.
    reflect_->setEnabled(draw);
}

// One chosen path becomes three, one file per panel. If a panel throws, the files before it are
// already written, and the label keeps its old text because it is set last.
void TfrmPTSqOptions::SaveSetTo(const std::string& path) {
    const std::array<std::string, 3> paths = SetFileGroupPaths(path, kSquareSetExtensions);
    for (size_t i = 0; i < 3; ++i) panels_[i]->SaveToFile(paths[i]);
    name_->setText(QString::fromStdString(NameWithoutOwnExtension(path, kSquareSetExtensions[0])));
}

void TfrmPTSqOptions::LoadSetFrom(const std::string& path) {
    const std::array<std::string, 3> paths = FoundSetFileGroupPaths(path, kSquareSetExtensions);
    for (size_t i = 0; i < 3; ++i) panels_[i]->LoadFromFile(paths[i]);
    // Set after the panels are loaded: should loading emit Changed, its handler would clear a name
    // put there earlier.
    name_->setText(QString::fromStdString(NameWithoutOwnExtension(path, kSquareSetExtensions[0])));
}

void TfrmPTSqOptions::SaveSetClick() {
    // Entries that fail the check stop the save before a file is asked for.
    if (!CheckPanelEntries()) return;
    const std::string folder = GetQvSetsFolder();
    // Done before browsing, since the file dialog starts in this folder.
    ForceFolder(folder);
    // The user picks one file name but three files get written, so the other two extensions are
    // handed over as companions.
    const std::string path = BrowseSaveFile(this, folder, kSquareFilter, kSquareSetExtensions[0], "",
                                             {.companions = {kSquareSetExtensions[1], kSquareSetExtensions[2]}});
    if (path.empty()) return;
    try {
        SaveSetTo(path);
    } catch (const std::exception& e) {
        // A failed write is reported and this form stays open, so the user can try another place.
        ShowMessageBox(e.what());
    }
}

void TfrmPTSqOptions::LoadSetClick() {
    const std::string path = BrowseOpenFile(this, GetQvSetsFolder(), kSquareFilter, kSquareSetExtensions[0], "");
    if (!path.empty()) LoadSetFrom(path);
}

void TfrmPTSqOptions::SaveControls() {
    // The reverse of the constructor's mapping: "Draw the box" is stored as both flags false.
    list_.DefineByPriceTime = user_defined_->isChecked();
    list_.DefineByPricePerBar = per_bar_->isChecked();
    list_.Price = price_->value();
    list_.Time = time_->value();
    list_.PricePerTick = per_tick_->value();
    list_.UseTics = tics_->isChecked();
    list_.DirectionUp = up_->isChecked();
    list_.Reflect = reflect_->isChecked();
    list_.Repeat = repeat_->isChecked();
    list_.Snap = snap_->isChecked();
    list_.DrawBorder = border_->isChecked();
    list_.ShowLabels = labels_->isChecked();
    list_.BoxColor = box_color_->SelectedColor();
    // Empty when a ratio was changed since the last load or save of a set, because the Changed
    // handler cleared the label.
    list_.CurrentSet = ShortText31(name_->text().toStdString());
    list_.SaveSquareOptions();
    // The ratios are not copied into list_ here; each panel writes its own.
    for (TQVRatiosSetup* p : panels_) p->SaveToIni();
}
