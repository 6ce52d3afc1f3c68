// ratio_option_forms.cpp — see ratio_option_forms.h.
#include "tools/ui/ratio_option_forms.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "tools/set_files.h"
#include "tools/ui/color_button.h"
#include "tools/ui/qv_ratios_with_internal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <stdexcept>

// ---- price ratios ----

TPriceRatioForm::TPriceRatioForm(const char* caption, int help, const char* extension, const char* section,
                                 const char* auto_section, QWidget* parent)
    : TToolOptionForm(caption, help, parent), section_name_(section), auto_section_(auto_section) {
    auto* top = new QHBoxLayout;
    Body()->addLayout(top);
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("RatiosPanel");
    // Set before any LoadControls, which reads the extension back from the panel.
    panel_->FileExtension = extension;
    top->addWidget(panel_);
    auto* side = new QVBoxLayout;
    top->addLayout(side);
    QGroupBox* option = AddGroup(side, "", "OptionGroup");
    range_ = AddRadio(GroupLayout(option), "&Range", "rbRange", true);
    percent_ = AddRadio(GroupLayout(option), "&% Chg", "rbPercent", false);
    QGroupBox* prices = AddGroup(side, "", "PricesGroup");
    hilo_ = AddRadio(GroupLayout(prices), "&Hi - Lo", "rbHiLo", true);
    closes_ = AddRadio(GroupLayout(prices), "&Closes", "rbCloses", false);
    labels_ = AddCheck(side, "Labels on", "cbLabels", true);
    show_all_ = AddCheck(side, "Show all proj.", "cbShowAll", true);
    reference_ = AddCheck(side, "Show ref lines", "cbReferenceLines", true);
    side->addStretch();
}

// Chooses the section, reads its list, shapes the panel from it and then sets the option controls.
// The chosen name stays in section_, and SaveControls writes to that same section even if AutoMode
// has been switched since.
void TPriceRatioForm::LoadControls() {
    // A form without an AUTO section uses its plain section even with AutoMode on.
    section_ = AutoMode && auto_section_ ? auto_section_ : section_name_;
    list_ = TRatioList::CreateProjectionSet(section_);
    // A copy, so the pointer handed to ShapeSetsPanel does not point into the panel that is being
    // reshaped.
    const std::string extension = panel_->FileExtension;
    ShapeSetsPanel(*panel_, {.section = section_.c_str(), .rows = 16, .columns = 2, .defaults = RowsOf(list_, 3)},
                   extension.c_str(), list_.CurrentSet);
    // Each radio pair shows one flag, so both buttons are set from it; SaveControls reads back
    // only percent_ and closes_.
    range_->setChecked(!list_.UsePercent);
    percent_->setChecked(list_.UsePercent);
    hilo_->setChecked(!list_.UseCloses);
    closes_->setChecked(list_.UseCloses);
    labels_->setChecked(list_.ShowLabels);
    show_all_->setChecked(list_.ShowAllProjections);
    reference_->setChecked(list_.ShowReferenceLines);
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. Loading then would throw away what the user has typed but not yet saved. A show from
// the program does reload, so edits left from an earlier cancelled showing disappear.
void TPriceRatioForm::showEvent(QShowEvent* e) {
    // The expansion ratios were loaded when the dialog was made; the others
    // wait until the opener has said whether "Auto" is on.
    if (auto_section_ && !e->spontaneous()) LoadControls();
    TToolOptionForm::showEvent(e);
}

// The options go out through list_, but the edited rows are not copied into it. The panel writes
// those itself, so both saves are needed.
void TPriceRatioForm::SaveControls() {
    list_.UsePercent = percent_->isChecked();
    list_.UseCloses = closes_->isChecked();
    list_.ShowLabels = labels_->isChecked();
    list_.ShowAllProjections = show_all_->isChecked();
    list_.ShowReferenceLines = reference_->isChecked();
    list_.CurrentSet = ShortText31(panel_->GetSetName());
    list_.SaveProjectionSettings(section_);
    panel_->SaveToIni();
}

TfrmPriceRatioApp::TfrmPriceRatioApp(QWidget* parent)
    : TPriceRatioForm("Alternate Price Projection Ratios - APP", 5107, "APP", "FibPriceAppRatios",
                      "AUTOFibPriceAppRatios", parent) {
    setObjectName("frmPriceRatioApp");
}

TfrmPriceRatioRet::TfrmPriceRatioRet(QWidget* parent)
    : TPriceRatioForm("Price Retracement Ratios - RET", 5106, "RET", "FibPriceRetRatios", "AUTOFibPriceRetRatios",
                      parent) {
    setObjectName("frmPriceRatioRet");
}

TfrmPriceRatioExp::TfrmPriceRatioExp(QWidget* parent)
    : TPriceRatioForm("Price Expansion Ratios - EXP", 5108, "EXP", "FibPriceExpRatios", nullptr, parent) {
    setObjectName("frmPriceRatioExp");
    // Without an AUTO section showEvent does not load anything. Leaving this call out would keep
    // section_ empty and the panel unshaped.
    LoadControls();
}

// ---- two-date time ratios ----

TfrmTratio2dates::TfrmTratio2dates(QWidget* parent)
    : TToolOptionForm("Time Projection Ratios Using 2 Dates", 6010, parent),
      list_(TRatioList::CreateInternalSet("Time2Ratios")) {
    setObjectName("frmTratio2dates");
    panel_ = new TQVRatiosWithInternal(this);
    panel_->setObjectName("RatiosPanel");
    // The default rows and the current set come from list_, which the initialiser list has already
    // built.
    ShapeSetsPanel(*panel_, {.section = "Time2Ratios", .rows = 18, .columns = 3, .defaults = RowsOf(list_, 3)}, "F2R",
                   list_.CurrentSet);
    // Comes after the shaping, because the rows to colour are found from the row count: with 18
    // rows the internal ones start at index 12.
    panel_->SetUseInternal(list_.UseInternal);
    Body()->addWidget(panel_);
    long_ = AddCheck(Body(), "Long lines", "cbLongLines", list_.UseLongLines);
    labels_ = AddCheck(Body(), "Labels on", "cbLabels", list_.ShowLabels);
    color_ = AddColor(Body(), "Line color", list_.LineColor);
}

bool TfrmTratio2dates::ValidateInternalRatios() {
    if (!panel_->GetUseInternal()) return true;
    // The check covers rows 12 to 17 of the 18. A checked value of exactly 1 passes, while 1.272
    // makes CheckMaximum beep, put the focus in that field and return false. Unchecked rows may
    // hold larger values, and with the check box off nothing is tested at all.
    return panel_->CheckMaximum(panel_->FirstInternalRow(), panel_->RatioCount() - 1, 1.0);
}

// QDialog calls reject() directly when Escape is pressed, and then sender() is not the Cancel
// button, so the dialog stays open. For the same reason a plain reject() call from other code has
// no effect; only a signal of the Cancel button gets through.
void TfrmTratio2dates::reject() {
    if (sender() == CancelButton()) QDialog::reject();
}

// The window's own close button does nothing: OK or Cancel decide.
void TfrmTratio2dates::closeEvent(QCloseEvent* e) { e->ignore(); }

void TfrmTratio2dates::SaveControls() {
    list_.UseInternal = panel_->GetUseInternal();
    list_.UseLongLines = long_->isChecked();
    list_.ShowLabels = labels_->isChecked();
    list_.CurrentSet = ShortText31(panel_->GetSetName());
    list_.LineColor = color_->Color();
    // No section is named here: list_ was given "Time2Ratios" when it was created.
    list_.SaveInternalSet();
    panel_->SaveToIni();
}

// ---- price and time counts ----

TfrmPriceTimeCounts::TfrmPriceTimeCounts(QWidget* parent) : TToolOptionForm("Price Counts", 5120, parent) {
    setObjectName("frmPriceTimeCounts");
    panel_ = new TQVRatiosWithSetsSetup(this);
    panel_->setObjectName("CountsPanel");
    // RowsShape() hands this flag to each load and save of rows, so it is set before Setup first
    // shapes the panel.
    panel_->CountRows = true;
    Body()->addWidget(panel_);
    auto* switches = new QHBoxLayout;
    Body()->addLayout(switches);
    auto* left = new QVBoxLayout;
    switches->addLayout(left);
    repeat_ = AddCheck(left, "Repeat count", "cbRepeat", false);
    labels_ = AddCheck(left, "Labels on", "cbLabels", false);
    long_ = AddCheck(left, "Long lines", "cbLongLines", false);
    zero_ = AddCheck(left, "Start at zero", "cbStartAtZero", false);
    units_ = AddGroup(switches, "Count by:", "UnitsGroup");
    units_->setToolTip("Bond example:100 (number) and 16 32s (ticks)");
    tick_ = AddRadio(GroupLayout(units_), "Tick", "rbTick", false);
    whole_ = AddRadio(GroupLayout(units_), "Whole", "rbWhole", true);
    color_ = AddColor(Body(), "Line color", 0);
    // Must come last, since Setup fills all the controls made above. It also leaves the dialog
    // usable as price counts if no other mode is chosen.
    Setup(TMode::kPrice);
}

// Switches the one dialog to another kind of count: list_ is replaced, the panel is reshaped for
// the new section and file extension, and the controls are set from the new list. Edits not yet
// saved for the previous mode are lost. mode_ is kept so that SaveControls writes to the matching
// store.
void TfrmPriceTimeCounts::Setup(TMode mode) {
    mode_ = mode;
    const bool price = mode == TMode::kPrice;
    const char* section = "PriceCounts";
    const char* extension = "PC";
    switch (mode) {
    case TMode::kPrice:
        list_ = TCountsList::CreatePriceCounts();
        setWindowTitle("Price Counts");
        break;
    case TMode::kCalendarDays:
        list_ = TCountsList::CreateTimeCounts();
        setWindowTitle("Time Projections Using CD Counts");
        section = "CDTimeCounts";
        extension = "CDC";
        break;
    case TMode::kTradingDays:
        list_ = TCountsList::CreateTradingDayCounts();
        setWindowTitle("Time Projections Using Bar Counts");
        section = "TDTimeCounts";
        extension = "TDC";
        break;
    }
    SetHelpContext(price ? 5120 : 6030);
    // Hiding a control only keeps the user from changing it. Hidden ones are still loaded below
    // and read in SaveControls, so a time mode hands its StartAtZero flag back as it was loaded.
    long_->setVisible(!price);
    units_->setVisible(price);
    zero_->setVisible(price);
    // Counts are whole numbers, hence no decimals.
    ShapeSetsPanel(*panel_,
                   {.section = section, .rows = TCountsList::kRows, .columns = 3, .decimals = 0, .defaults = RowsOf(list_)},
                   extension, list_.CurrentSet);
    repeat_->setChecked(list_.RepeatEnabled);
    long_->setChecked(list_.UseLongLines);
    labels_->setChecked(list_.ShowLabels);
    zero_->setChecked(list_.StartAtZero);
    tick_->setChecked(list_.UseTics);
    whole_->setChecked(!list_.UseTics);
    color_->SetColor(list_.LineColor);
}

void TfrmPriceTimeCounts::SaveControls() {
    list_.RepeatEnabled = repeat_->isChecked();
    list_.UseLongLines = long_->isChecked();
    list_.ShowLabels = labels_->isChecked();
    list_.StartAtZero = zero_->isChecked();
    list_.UseTics = tick_->isChecked();
    list_.LineColor = color_->Color();
    list_.CurrentSet = ShortText31(panel_->GetSetName());
    // Each case pairs with the Create call for the same mode in Setup; a new mode needs a case in
    // both switches.
    switch (mode_) {
    case TMode::kPrice: list_.SavePriceCounts(); break;
    case TMode::kCalendarDays: list_.SaveTimeCounts(); break;
    case TMode::kTradingDays: list_.SaveTradingDayCounts(); break;
    }
    panel_->SaveToIni();
}

// ---- fast Fibonacci time ----

namespace {

// The order is shared by the panels, their titles and the three set file extensions, so index i
// means the same kind of projection in all of them. The first section also holds the options
// common to the whole dialog: "LabelsOn" and "CurrentSet" are kept only there.
constexpr const char* kFastSections[3] = {"FibTimeAutoHHLLRatios", "FibTimeAutoRETRatios", "FibTimeAutoAPPRatios"};
// The set's first file names the set: without a typed extension a name gets
// "fft", so the set button's list of .fft files finds it.
constexpr const char* kFastFilter = "Fast fibT projections | *.fft";

}  // namespace

TFastFibTProjectionsForm::TFastFibTProjectionsForm(QWidget* parent)
    : TToolOptionForm("Fast FibT Projections", 6015, parent) {
    setObjectName("FastFibTProjectionsForm");
    CancelButton()->setText("Close");
    auto* row = new QHBoxLayout;
    Body()->addLayout(row);
    const char* titles[3] = {"H - H or L - L", "Retracement", "Alternate"};
    const char* names[3] = {"HHLLPanel", "RetracementPanel", "AlternatePanel"};
    for (size_t i = 0; i < 3; ++i) {
        QGroupBox* group = AddGroup(row, titles[i], names[i]);
        auto* panel = new TQVRatiosSetup(group);
        panel->setObjectName(names[i]);
        GroupLayout(group)->addWidget(panel);
        // An edited panel no longer matches the named set, so any change clears the name. The
        // lambda uses name_, which is created further down; that works because no row changes
        // until LoadControls runs at the end of the constructor.
        connect(panel, &TQVRatiosSetup::Changed, this, [this] { name_->clear(); });
        panels_[i] = panel;
    }
    labels_ = AddCheck(Body(), "Labels on", "cbLabels", true);
    color_ = AddColor(Body(), "Line color", 0);
    auto* sets = new QHBoxLayout;
    QPushButton* all = MakeDialogButton(this, "All", "AllButton");
    QPushButton* none = MakeDialogButton(this, "None", "NoneButton");
    QPushButton* save = MakeDialogButton(this, "&Save Set", "SaveSetButton");
    QPushButton* load = MakeDialogButton(this, "&Load Set", "LoadSetButton");
    name_ = new QLabel(this);
    name_->setObjectName("SetName");
    name_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    name_->setMinimumWidth(100);
    for (QWidget* w : {static_cast<QWidget*>(all), static_cast<QWidget*>(none), static_cast<QWidget*>(save),
                       static_cast<QWidget*>(load), static_cast<QWidget*>(name_)})
        sets->addWidget(w);
    sets->addStretch();
    Body()->addLayout(sets);
    connect(all, &QPushButton::clicked, this, [this] {
        // One click can toggle many boxes, and each toggle clears the set name through Changed.
        for (TQVRatiosSetup* p : panels_) p->SelectAll();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (TQVRatiosSetup* p : panels_) p->SelectNone();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // Checked before the file dialog opens, since a panel would otherwise store text that is
        // no number just as it was typed.
        if (!CheckPanelEntries()) return;
        const std::string folder = GetQvSetsFolder();
        ForceFolder(folder);
        // The user picks only the path of the first file; SaveSetTo derives the other two from it.
        const std::string path = BrowseSaveFile(this, folder, kFastFilter, kFastFibTimeSetExtensions[0], "",
                           {.companions = {kFastFibTimeSetExtensions[1], kFastFibTimeSetExtensions[2]}});
        if (path.empty()) return;
        try {
            SaveSetTo(path);
        } catch (const std::exception& e) {
            // SaveSetTo writes the label only after all three files, so after a failure it still
            // shows the former name.
            ShowMessageBox(e.what());
        }
    });
    connect(load, &QPushButton::clicked, this, [this] {
        const std::string path = BrowseOpenFile(this, GetQvSetsFolder(), kFastFilter, kFastFibTimeSetExtensions[0], "");
        if (!path.empty()) LoadSetFrom(path);
    });
    // Needs every control above, name_ included, because filling the rows fires the handlers
    // connected in the loop.
    LoadControls();
}

void TFastFibTProjectionsForm::LoadControls() {
    TQvDeskIni ini;
    labels_->setChecked(ini.ReadBool(kFastSections[0], "LabelsOn", true));
    color_->SetColor(ini.ReadInteger(kFastSections[0], "Line Color", 0));
    const TRatioList lists[3] = {TRatioList::CreateFibTimeAutoHHLL(), TRatioList::CreateFibTimeAutoRET(),
                                 TRatioList::CreateFibTimeAutoAPP()};
    // The panels get no All and None buttons of their own, as the dialog's pair acts on all three.
    for (size_t i = 0; i < 3; ++i)
        ShapeRatioPanel(*panels_[i], {.section = kFastSections[i], .rows = 5, .columns = 1, .all_none = false,
                                      .defaults = RowsOf(lists[i], 3)});
    // Set last: filling the panels emits Changed, which would wipe a name set earlier.
    name_->setText(QString::fromStdString(ini.ReadShortText(kFastSections[0], "CurrentSet", "")));
}

void TFastFibTProjectionsForm::showEvent(QShowEvent* e) {
    // Reloads on each show from the program, which drops edits that were closed without saving,
    // but not on a restore by the window system.
    if (!e->spontaneous()) LoadControls();
    TToolOptionForm::showEvent(e);
}

void TFastFibTProjectionsForm::SaveSetTo(const std::string& path) {
    const std::array<std::string, 3> paths = SetFileGroupPaths(path, kFastFibTimeSetExtensions);
    for (size_t i = 0; i < 3; ++i) panels_[i]->SaveToFile(paths[i]);
    name_->setText(QString::fromStdString(NameWithoutOwnExtension(path, kFastFibTimeSetExtensions[0])));
}

void TFastFibTProjectionsForm::LoadSetFrom(const std::string& path) {
    const std::array<std::string, 3> paths = FoundSetFileGroupPaths(path, kFastFibTimeSetExtensions);
    // LoadFromFile changes the rows and so clears the name through Changed; the label is therefore
    // set after the loop.
    for (size_t i = 0; i < 3; ++i) panels_[i]->LoadFromFile(paths[i]);
    name_->setText(QString::fromStdString(NameWithoutOwnExtension(path, kFastFibTimeSetExtensions[0])));
}

void TFastFibTProjectionsForm::SaveControls() {
    TQvDeskIni ini;
    ini.WriteBool(kFastSections[0], "LabelsOn", labels_->isChecked());
    ini.WriteString(kFastSections[0], "CurrentSet", ShortText31(name_->text().toStdString()));
    // The one colour is written to all three sections, though LoadControls reads it back from the
    // first alone.
    for (const char* section : kFastSections) ini.WriteInteger(section, "Line Color", color_->Color());
    for (TQVRatiosSetup* p : panels_) p->SaveToIni();
}
