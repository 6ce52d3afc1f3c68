// price_and_time_setup_form.cpp — see price_and_time_setup_form.h.
#include "tools/ui/price_and_time_setup_form.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/qv_desk_ini.h"
#include "core/text_utils.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_dialogs.h"
#include "tools/set_files.h"

#include <filesystem>
#include "tools/ui/color_button.h"
#include "tools/ui/ratios_with_sets_setup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Holds, for each mode, the ini sections and file extensions that tell the two tool families
// apart; the form below is otherwise the same for both. LoadMode picks a row, builds the price and
// time lists from its sections and fills the two tabs. SaveControls writes the controls back under
// the same row, so mode_ must still be the mode that was loaded. A combined set travels
// separately: saving writes a price file, a time file and a small file naming both, and loading
// follows those names back into the panels.
constexpr TPriceAndTimeMode kModes[2] = {
    {"CombinedFibPriceRetRatios", "CombinedFibTime2Ratios", "CombinedRet2Ratios", "CP2", "CT2", "RT2"},
    {"CombinedFibPriceAppRatios", "CombinedFibTime3Ratios", "CombinedApp3Ratios", "CP3", "CT3", "AP3"},
};

}  // namespace

// Returns a reference into the constant table, so callers may hold it, and the strings in it, for
// as long as they like.
const TPriceAndTimeMode& PriceAndTimeMode(int mode) { return kModes[mode == 0 ? 0 : 1]; }

// Builds the controls once for both modes; only LoadMode gives them mode-dependent contents. The
// widgets are given Qt parents, which delete them, so the member pointers own nothing.
TPriceAndTimeSetupForm::TPriceAndTimeSetupForm(QWidget* parent) : TToolOptionForm("Price and Time", 0, parent) {
    setObjectName("PriceAndTimeSetupForm");
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl");
    Body()->addWidget(tabs_);

    auto* price_page = new QWidget(tabs_);
    price_page->setObjectName("PriceTab");
    auto* price = new QHBoxLayout(price_page);
    price_panel_ = new TQVRatiosWithSetsSetup(price_page);
    price_panel_->setObjectName("PricePanel");
    // The two panels do not show set names of their own; the one name the user sees is the
    // combined set's, in name_ below the tabs.
    price_panel_->SetShowSetName(false);
    price->addWidget(price_panel_);
    auto* price_side = new QVBoxLayout;
    price->addLayout(price_side);
    QGroupBox* option = AddGroup(price_side, "", "OptionGroup");
    range_ = AddRadio(GroupLayout(option), "&Range", "rbRange", true);
    percent_ = AddRadio(GroupLayout(option), "&% Chg", "rbPercent", false);
    QGroupBox* prices = AddGroup(price_side, "", "PricesGroup");
    hilo_ = AddRadio(GroupLayout(prices), "&Hi - Lo", "rbHiLo", true);
    closes_ = AddRadio(GroupLayout(prices), "&Closes", "rbCloses", false);
    price_labels_ = AddCheck(price_side, "Labels on", "cbPriceLabels", true);
    show_all_ = AddCheck(price_side, "Show all proj.", "cbShowAll", true);
    reference_ = AddCheck(price_side, "Show ref lines", "cbReferenceLines", true);
    price_side->addStretch();
    tabs_->addTab(price_page, "Price");

    auto* time_page = new QWidget(tabs_);
    time_page->setObjectName("TimeTab");
    auto* time = new QHBoxLayout(time_page);
    time_panel_ = new TQVRatiosWithSetsSetup(time_page);
    time_panel_->setObjectName("TimePanel");
    time_panel_->SetShowSetName(false);
    time->addWidget(time_panel_);
    auto* time_side = new QVBoxLayout;
    time->addLayout(time_side);
    time_labels_ = AddCheck(time_side, "Labels on", "cbTimeLabels", true);
    long_lines_ = AddCheck(time_side, "Long lines", "cbLongLines", false);
    color_ = AddColor(time_side, "Line color", 0);
    time_side->addStretch();
    tabs_->addTab(time_page, "Time");

    auto* sets = new QHBoxLayout;
    QPushButton* save = MakeDialogButton(this, "Save Set", "SaveSetButton");
    QPushButton* load = MakeDialogButton(this, "Load Set", "LoadSetButton");
    name_ = new QLabel(this);
    name_->setObjectName("SetName");
    name_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    name_->setMinimumWidth(120);
    sets->addWidget(save);
    sets->addWidget(load);
    sets->addWidget(name_);
    sets->addStretch();
    Body()->addLayout(sets);
    connect(save, &QPushButton::clicked, this, &TPriceAndTimeSetupForm::SaveSetClick);
    connect(load, &QPushButton::clicked, this, &TPriceAndTimeSetupForm::LoadSetClick);
    // A change in either panel means the rows may no longer be those of the named set, so the name
    // is cleared, and OK then stores an empty name. Code that fills the panels must therefore set
    // name_ after them, as LoadMode and LoadSetFrom do.
    for (TQVRatiosWithSetsSetup* p : {price_panel_, time_panel_})
        connect(p, &TQVRatiosSetup::Changed, this, [this] { name_->clear(); });
    // Must stay last: LoadMode writes to nearly every control made above.
    LoadMode(0);
}

// Refills everything from the mode's stored sections, so edits left in the controls by an earlier
// showing are dropped. mode_ is set first because SetFilter, the set file methods and SaveControls
// all look their names up through it.
void TPriceAndTimeSetupForm::LoadMode(int mode) {
    mode_ = mode == 0 ? 0 : 1;
    const TPriceAndTimeMode& m = PriceAndTimeMode(mode_);
    // These hold only names that come from a combined set loaded in this showing. Cleared here,
    // they make OK store an empty CurrentSet for both lists unless LoadSetFrom fills them.
    price_set_.clear();
    time_set_.clear();
    price_list_ = TRatioList::CreateProjectionSet(m.price_section);
    ShapeSetsPanel(*price_panel_,
                   {.section = m.price_section, .rows = 16, .columns = 2, .defaults = RowsOf(price_list_, 3)},
                   m.price_extension, "");
    // Both buttons of each pair are set from the one flag, so the pair agrees with the list;
    // SaveControls needs to read back only one of them.
    range_->setChecked(!price_list_.UsePercent);
    percent_->setChecked(price_list_.UsePercent);
    hilo_->setChecked(!price_list_.UseCloses);
    closes_->setChecked(price_list_.UseCloses);
    price_labels_->setChecked(price_list_.ShowLabels);
    show_all_->setChecked(price_list_.ShowAllProjections);
    reference_->setChecked(price_list_.ShowReferenceLines);

    // Mode 0 keeps its time ratios as an internal set, mode 1 as a long-line set. SaveControls has
    // to make the same choice when it saves.
    time_list_ = mode_ == 0 ? TRatioList::CreateInternalSet(m.time_section)
                            : TRatioList::CreateLongLineSet(m.time_section);
    ShapeSetsPanel(*time_panel_, {.section = m.time_section, .rows = 18, .columns = 3, .defaults = RowsOf(time_list_, 3)},
                   m.time_extension, "");
    time_labels_->setChecked(time_list_.ShowLabels);
    long_lines_->setChecked(time_list_.UseLongLines);
    color_->SetColor(time_list_.LineColor);

    // Set after both panels are shaped, since a Changed signal from either would clear it. The
    // stored name is shown without the mode's combined extension, RT2 in mode 0 and AP3 in mode 1.
    name_->setText(QString::fromStdString(
        NameWithoutOwnExtension(TQvDeskIni().ReadShortText(m.combined_section, "CurrentSet", ""),
                                m.combined_extension)));
}

// Loads afresh on each call, so one form can be shown repeatedly and for either mode.
int TPriceAndTimeSetupForm::Execute(int mode) {
    LoadMode(mode);
    return exec();
}

// Gives the description and the pattern separated by a bar; in mode 0 the result is "QV Set files
// (*.RT2)|*.RT2".
std::string TPriceAndTimeSetupForm::SetFilter() const {
    const std::string ext = PriceAndTimeMode(mode_).combined_extension;
    return "QV Set files (*." + ext + ")|*." + ext;
}

// Derives the two companion paths from the chosen one by the mode's extensions: in mode 0, CP2 for
// the price file and CT2 for the time file.
void TPriceAndTimeSetupForm::SaveSetTo(const std::string& path) {
    const TPriceAndTimeMode& m = PriceAndTimeMode(mode_);
    const std::string price = CompanionPath(path, m.combined_extension, m.price_extension);
    const std::string time = CompanionPath(path, m.combined_extension, m.time_extension);
    price_panel_->SaveToFile(price);
    time_panel_->SaveToFile(time);
    // The combined file is written last, so an exception while either companion is saved leaves no
    // new file naming them. It records bare file names without folders, which lets the three files
    // be moved together; LoadSetFrom looks for the companions beside the combined file.
    SaveCombinedSetFile(WithOwnExtension(path, m.combined_extension),
                        {std::filesystem::path(price).filename().string(), std::filesystem::path(time).filename().string()});
    name_->setText(QString::fromStdString(NameWithoutOwnExtension(path, m.combined_extension)));
}

// Loads what it can: one companion that fails does not stop the other. Nothing in the form changes
// unless the combined file itself was read.
void TPriceAndTimeSetupForm::LoadSetFrom(const std::string& path) {
    TCombinedSetNames names;
    switch (ReadCombinedSetFile(path, names)) {
    case TSetFileLoad::kMissing:
    case TSetFileLoad::kUnreadable:  // the reader has told the user
    case TSetFileLoad::kNoSet: return;
    case TSetFileLoad::kLoaded: break;
    }
    const TPriceAndTimeMode& m = PriceAndTimeMode(mode_);
    // Two separate results: missing collects the paths to report, while whole says whether the
    // panels now match the set. A file that exists but fails to load makes whole false without
    // being listed as missing.
    std::string missing;
    bool whole = true;
    auto load = [&](TQVRatiosWithSetsSetup* panel, const std::string& file, const std::string& extension,
                    std::string& set) {
        // A combined set may leave a companion unnamed; that panel keeps its rows and whole stays
        // true.
        if (file.empty()) return;
        const std::string beside = BesideFile(path, file);
        std::error_code ec;
        // The error_code form does not throw; a path that cannot be examined counts as not found.
        // The load below is still tried, and its result alone decides whether the set is whole.
        if (!std::filesystem::is_regular_file(beside, ec)) missing += "\n\"" + beside + "\"";
        if (panel->LoadSetFile(beside)) set = NameWithoutOwnExtension(file, extension);
        else whole = false;
    };
    load(price_panel_, names.price_file, m.price_extension, price_set_);
    load(time_panel_, names.time_file, m.time_extension, time_set_);
    // Rows that are not all the set's carry no set's name, so OK stores none.
    name_->setText(whole ? QString::fromStdString(NameWithoutOwnExtension(path, m.combined_extension)) : QString());
    // Reported once, after both loads, so two missing files give one message with a line for each.
    if (!missing.empty())
        ShowMessageBox("The set \"" + NameWithoutOwnExtension(path, m.combined_extension) +
                       "\" names files that were not found:" + missing);
}

void TPriceAndTimeSetupForm::SaveSetClick() {
    // Entries are checked before the file dialog opens, so a bad entry stops the save before a
    // path is asked for.
    if (!CheckPanelEntries()) return;
    const std::string folder = GetQvSetsFolder();
    ForceFolder(folder);
    const TPriceAndTimeMode& m = PriceAndTimeMode(mode_);
    const std::string path =
        BrowseSaveFile(this, folder, SetFilter(), m.combined_extension, "",
                       {.companions = {m.price_extension, m.time_extension}});
    if (path.empty()) return;
    // SaveSetTo lets exceptions through to its caller. They are caught here because this runs as a
    // Qt slot, and an exception must not pass from a slot into Qt's event handling.
    try {
        SaveSetTo(path);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TPriceAndTimeSetupForm::LoadSetClick() {
    const std::string path =
        BrowseOpenFile(this, GetQvSetsFolder(), SetFilter(), PriceAndTimeMode(mode_).combined_extension, "");
    if (!path.empty()) LoadSetFrom(path);
}

// Writes the panels' rows, then the flags and set names that LoadMode reads back. The lists were
// created by LoadMode and are updated in place, so fields without a control here keep their loaded
// values.
void TPriceAndTimeSetupForm::SaveControls() {
    const TPriceAndTimeMode& m = PriceAndTimeMode(mode_);
    price_panel_->SaveToIni();
    price_list_.UsePercent = percent_->isChecked();
    price_list_.UseCloses = closes_->isChecked();
    price_list_.ShowLabels = price_labels_->isChecked();
    price_list_.ShowAllProjections = show_all_->isChecked();
    price_list_.ShowReferenceLines = reference_->isChecked();
    price_list_.CurrentSet = ShortText31(price_set_);
    price_list_.SaveProjectionSettings(m.price_section);
    price_panel_->SaveToIni();

    time_list_.ShowLabels = time_labels_->isChecked();
    time_list_.UseLongLines = long_lines_->isChecked();
    time_list_.LineColor = color_->Color();
    time_list_.CurrentSet = ShortText31(time_set_);
    // Mirrors the choice in LoadMode: the list was created as one kind of set and must be saved as
    // that kind.
    if (mode_ == 0)
        time_list_.SaveInternalSet();
    else
        time_list_.SaveLongLineSet();
    time_panel_->SaveToIni();
    // Stores the name as shown. After an edit in a panel, or a load that was not whole, the label
    // is empty, so the next LoadMode shows no set name.
    TQvDeskIni().WriteString(m.combined_section, "CurrentSet", ShortText31(name_->text().toStdString()));
}
