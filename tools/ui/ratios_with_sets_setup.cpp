// ratios_with_sets_setup.cpp — see ratios_with_sets_setup.h.
#include "tools/ui/ratios_with_sets_setup.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/ui/file_dialogs.h"
#include "tools/ratio_panel_layout.h"

#include <QLabel>
#include <QPushButton>

#include <stdexcept>

// Adds Save, Load and a name label to the base panel's rows and keeps the label in step with them.
// Saving goes from CheckEntries through the file dialog to SaveToFile; loading goes from the
// dialog through LoadSetFile to LoadFromFile. Both write the name last, so a clearing through
// DoChange while the rows are read does not outlast the load. The two clicks and the dialog filter
// depend on FileExtension, so it must be set before either button is used.
TQVRatiosWithSetsSetup::TQVRatiosWithSetsSetup(QWidget* parent)
    : TQVRatiosSetup(parent),
      save_(new QPushButton(QStringLiteral("&Save Set"), this)),
      load_(new QPushButton(QStringLiteral("&Load Set"), this)),
      name_(new QLabel(QStringLiteral("None"), this)) {
    name_->setAlignment(Qt::AlignCenter);
    name_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    name_->setToolTip(QStringLiteral("Current Set"));
    connect(save_, &QPushButton::clicked, this, &TQVRatiosWithSetsSetup::SaveSetClick);
    connect(load_, &QPushButton::clicked, this, &TQVRatiosWithSetsSetup::LoadSetClick);
    // While the base constructor runs, virtual calls still reach the base versions, so the
    // overrides for button width and placing count only from here on.
    Relayout();
}

void TQVRatiosWithSetsSetup::SetShowSetName(bool on) {
    show_set_name_ = on;
    for (QWidget* w : {static_cast<QWidget*>(save_), static_cast<QWidget*>(load_), static_cast<QWidget*>(name_)})
        w->setVisible(on);
    Relayout();
}

int TQVRatiosWithSetsSetup::ButtonsWidth() const { return ButtonLineWidth(show_set_name_); }

void TQVRatiosWithSetsSetup::PlaceButtons() {
    TQVRatiosSetup::PlaceButtons();
    // QRect::right() is the last pixel inside, hence the + 1. With None ending at pixel 139 and
    // buttons 70 wide, Save starts at 140, Load at 210 and the name at 285.
    const int x = NoneButton()->geometry().right() + 1;
    const int y = NoneButton()->y();
    save_->setGeometry(x, y, ButtonWidth(), kButtonHeight);
    load_->setGeometry(x + ButtonWidth(), y, ButtonWidth(), kButtonHeight);
    name_->setGeometry(x + 2 * ButtonWidth() + 5, y, kSetNameWidth, kButtonHeight);
}

void TQVRatiosWithSetsSetup::DoChange() {
    TQVRatiosSetup::DoChange();
    // The label goes blank here, not back to the "None" it starts with.
    SetSetName("");
}

std::string TQVRatiosWithSetsSetup::GetSetName() const { return name_->text().toStdString(); }

void TQVRatiosWithSetsSetup::SetSetName(const std::string& name) { name_->setText(QString::fromStdString(name)); }

bool TQVRatiosWithSetsSetup::LoadSetFile(const std::string& path) {
    if (!LoadFromFile(path)) return false;
    SetSetName(NameWithoutOwnExtension(path, FileExtension));
    return true;
}

std::string TQVRatiosWithSetsSetup::SetFilter() const {
    return "QV Set files (*." + FileExtension + ")|*." + FileExtension;
}

void TQVRatiosWithSetsSetup::SaveSetClick() {
    if (!CheckEntries()) return;  // a set file holds only rows its reader takes
    const std::string folder = GetQvSetsFolder();
    ForceFolder(folder);
    const std::string path = BrowseSaveFile(this, folder, SetFilter(), FileExtension, "");
    if (path.empty()) return;
    try {
        SaveToFile(path);
    } catch (const std::exception& e) {
        // A failed write leaves the label as it was, since the name is set only after SaveToFile
        // returns.
        ShowMessageBox(e.what());
        return;
    }
    SetSetName(NameWithoutOwnExtension(path, FileExtension));
}

void TQVRatiosWithSetsSetup::LoadSetClick() {
    const std::string path = BrowseOpenFile(this, GetQvSetsFolder(), SetFilter(), FileExtension, "");
    if (!path.empty()) LoadSetFile(path);
}
