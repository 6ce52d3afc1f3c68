// ascii_setup_dialog.cpp — see ascii_setup_dialog.h.
#include "portfolio/ui/ascii_setup_dialog.h"

#include "core/ui/number_field.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/qv_ini_file.h"
#include "core/ui/control_helpers.h"
#include "core/ui/file_list_boxes.h"
#include "core/ui/help.h"
#include "portfolio/ui/portfolio_entries.h"
#include "portfolio/ui/portfolio_main_form.h"
#include "portfolio/ui/portfolio_wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace ascii_setup_dialog {

// Runs a dialog that turns a set of controls into an ASCII layout and saves it as a layout file.
// The constructor builds the controls, fills them from the ini settings, lays the contents of a
// found layout file over them, and connects the signals last. ShowSettings and ControlSettings
// carry the same fields in opposite directions between the controls and TAsciiSettings. The
// single-file button decides whether the file list counts, and with it the layout name and the
// target path. Saving writes the layout file, while closing through done() writes the ini
// settings.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// The list starts on its first entry, so a choice stands until SetComboText replaces or clears it.
// The entries keep the order of the table passed in.
QComboBox* PickList(QWidget* parent, const char* name, std::span<const std::string_view> items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(false);
    for (std::string_view item : items) combo->addItem(Text(item));
    combo->setCurrentIndex(0);
    return combo;
}

// The hour-glass for the life of the object.
struct HourGlass {
    // Qt stacks override cursors, so each construction must be matched by exactly one destruction.
    // Copying is deleted because a second destructor would take off a cursor that it never put on.
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};


// Selects the entry of that text, compared without regard to case, or none.
void SetComboText(QComboBox* combo, const std::string& text) {
    // findText gives -1 when nothing matches, and index -1 clears the selection. A text that is
    // not in the list therefore shows as blank, and ComboText later returns it as an empty string.
    combo->setCurrentIndex(combo->findText(QString::fromStdString(text), Qt::MatchFixedString));
}

std::string ComboText(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

// A number entry field of up to `digits` digits; blank is none.
TNumberField* NumberField(QWidget* parent, const QString& name, int digits, const QString& caption) {
    // Builds ten to the power of `digits`, so the largest value allowed is one less: 3 digits give
    // 1000 and a limit of 999.
    double top = 1;
    for (int i = 0; i < digits; ++i) top *= 10;
    auto* edit = new TNumberField(parent, {0, top - 1, 0, 0.0, std::nullopt});
    edit->setObjectName(name);
    SetNumberFieldCaption(edit, caption);
    // Narrow, but never narrower than its largest number.
    edit->setMaximumWidth(std::max(48, NumberFieldWidth(edit, QString(std::max(digits, 1), '9'))));
    return edit;
}

// A field's text as the layout keeps it: blank, or its whole number.
std::string LayoutNumberText(const TNumberField* edit) {
    // Blank text, or text that is no number, goes back trimmed but otherwise as typed, since
    // IntNumber has nothing to convert there. A real number is rewritten by to_string and so comes
    // out as plain digits.
    if (edit->text().trimmed().isEmpty() || !edit->IsNumber()) return edit->text().trimmed().toStdString();
    return std::to_string(edit->IntNumber());
}

QGroupBox* Group(QWidget* parent, const char* title, const char* name) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

}  // namespace ascii_setup_dialog

// `ini` is kept by reference and written to when the dialog closes, so it must outlive the dialog.
TfrmASCII::TfrmASCII(const TQVIniFile& ini, const QString& folder, QWidget* parent) : QDialog(parent), ini_(ini) {
    using namespace ascii_setup_dialog;
    const HourGlass busy;
    setObjectName("frmASCII");
    setWindowTitle("ASCII Data File Setup");

    auto* setup = Group(this, "1. Setup for a:", "grpSetup");
    rbSingleFile = new QRadioButton("Single File", setup);
    rbSingleFile->setObjectName("rbSingleFile");
    rbGroupOfFiles = new QRadioButton("Group of Files", setup);
    rbGroupOfFiles->setObjectName("rbGroupOfFiles");
    auto* setup_layout = new QVBoxLayout(setup);
    setup_layout->addWidget(rbSingleFile);
    setup_layout->addWidget(rbGroupOfFiles);

    auto* location = Group(this, "2. Location", "grpLocation");
    lblPath = new QLabel(location);
    lblPath->setObjectName("lblPath");
    lblPath->setWordWrap(true);
    lstFolders = new TDirectoryListBoxEx(location);
    lstFolders->setObjectName("lstFolders");
    auto* location_layout = new QVBoxLayout(location);
    location_layout->addWidget(lblPath);
    location_layout->addWidget(lstFolders);

    auto* files = Group(this, "3. Extension /  File", "grpFiles");
    edtExtension = new QLineEdit(files);
    edtExtension->setObjectName("edtExtension");
    edtExtension->setMaximumWidth(64);
    lstFiles = new TFileListBoxEx(files);
    lstFiles->setObjectName("lstFiles");
    auto* files_layout = new QVBoxLayout(files);
    files_layout->addWidget(edtExtension, 0, Qt::AlignTop | Qt::AlignLeft);  // on top while the list is hidden
    files_layout->addWidget(lstFiles);

    auto* date = Group(this, "4. Date Format", "grpDateFormat");
    cboDateFormat = PickList(date, "cboDateFormat", kAsciiDateFormats);
    (new QVBoxLayout(date))->addWidget(cboDateFormat);
    auto* time = Group(this, "5. Time Format", "grpTimeFormat");
    cboTimeFormat = PickList(time, "cboTimeFormat", kAsciiTimeFormats);
    (new QVBoxLayout(time))->addWidget(cboTimeFormat);
    auto* price = Group(this, "6. Price Display Format", "grpPriceFormat");
    cboPriceFormat = PickList(price, "cboPriceFormat", kAsciiPriceFormatNames);
    // The row limit of the drop-down follows the size of the format table instead of Qt's default
    // of ten rows.
    cboPriceFormat->setMaxVisibleItems(static_cast<int>(kAsciiPriceFormats.size()));
    (new QVBoxLayout(price))->addWidget(cboPriceFormat);
    auto* skip = Group(this, "7. Skip", "grpSkip");
    edtSkip = NumberField(skip, "edtSkip", kAsciiSkipDigits, "Skip");
    (new QVBoxLayout(skip))->addWidget(edtSkip);
    auto* delimiter = Group(this, "8. Delimiter", "grpDelimiter");
    cboDelimiter = PickList(delimiter, "cboDelimiter", kAsciiDelimiterNames);
    (new QVBoxLayout(delimiter))->addWidget(cboDelimiter);

    auto* columns = Group(this, "9. Column position", "grpColumns");
    auto* columns_layout = new QGridLayout(columns);
    for (int i = 0; i < kAsciiColumnCount; ++i) {
        const std::string_view caption = kAsciiColumnCaptions[static_cast<size_t>(i)];
        auto* label = new QLabel(Text(caption), columns);
        // A reference to the array slot, so the assignment below fills the member itself. Slot i
        // stays paired with caption i and with columns[i] of the layout.
        auto*& edit = edtColumns[static_cast<size_t>(i)];
        edit = NumberField(columns, QString("edtColumn%1").arg(i), kAsciiColumnDigits, Text(caption));
        label->setBuddy(edit);
        // Four fields go under each other, then the next pair of grid columns begins. Field 5
        // lands in row 1 with its label in grid column 2 and its edit in column 3.
        columns_layout->addWidget(label, i % 4, (i / 4) * 2);
        columns_layout->addWidget(edit, i % 4, (i / 4) * 2 + 1);
    }

    cmdSave = MakeDialogButton(this, "&Save", "cmdSave");
    cmdClose = MakeDialogButton(this, "Close", "cmdClose");
    cmdHelp = MakeDialogButton(this, "Help", "cmdHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdHelp);

    auto* right = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(date), static_cast<QWidget*>(time), static_cast<QWidget*>(price)})
        right->addWidget(w);
    auto* skip_and_delimiter = new QHBoxLayout;
    skip_and_delimiter->addWidget(skip);
    skip_and_delimiter->addWidget(delimiter);
    right->addLayout(skip_and_delimiter);
    right->addWidget(columns);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(setup);
    left->addWidget(location, 3);
    left->addWidget(files, 2);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body);
    all->addLayout(buttons);
    resize(560, 520);

    // No signal is connected yet, so nothing below sets off a handler by itself. That is why the
    // handlers are called by hand, in the order in which they depend on each other.
    rbGroupOfFiles->setChecked(true);
    ShowSettings(ReadAsciiSettings(ini_));
    // The mask goes in before the folder, so the first listing of files is already narrowed to the
    // extension from the settings.
    lstFiles->SetMask("*." + edtExtension->text());
    lstFolders->SetDirectory(folder);
    // The folder is read back from the list, so the label and the files follow what the list holds
    // and not the argument.
    FolderChanged(lstFolders->Directory());
    FilesModeChanged();
    // Needs the folder and the single or group mode to be settled, because both decide which
    // layout file is looked for.
    ReadLayoutFile();
    ExtensionChanged();  // the layout file may name another extension

    // One connection covers both buttons: they share a parent and exclude each other, so choosing
    // either one toggles this one.
    connect(rbSingleFile, &QRadioButton::toggled, this, [this] { FilesModeChanged(); });
    connect(lstFolders, &TDirectoryListBoxEx::DirectoryChanged, this, &TfrmASCII::FolderChanged);
    connect(edtExtension, &QLineEdit::textChanged, this, [this] { ExtensionChanged(); });
    connect(lstFiles, &QListWidget::itemSelectionChanged, this, [this] { FileSelected(); });
    connect(cmdSave, &QPushButton::clicked, this, &TfrmASCII::cmdSaveClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
}

// Setting the extension does not list the files again here, because this runs only while the
// constructor has not yet connected textChanged. The constructor calls ExtensionChanged itself
// afterwards.
void TfrmASCII::ShowSettings(const TAsciiSettings& settings) {
    using namespace ascii_setup_dialog;
    (settings.single_file ? rbSingleFile : rbGroupOfFiles)->setChecked(true);
    const TAsciiLayout& l = settings.layout;
    edtSkip->setText(QString::fromStdString(l.skip));
    for (size_t i = 0; i < edtColumns.size(); ++i) edtColumns[i]->setText(QString::fromStdString(l.columns[i]));
    SetComboText(cboDelimiter, l.delimiter);
    edtExtension->setText(QString::fromStdString(l.extension));
    SetComboText(cboDateFormat, l.date_format);
    SetComboText(cboTimeFormat, l.time_format);
    SetComboText(cboPriceFormat, l.price_format);
}

// Reads the controls without checking them. cmdSaveClick and done() call CheckNumberFields first,
// so that no bad number reaches the layout file or the ini file.
TAsciiSettings TfrmASCII::ControlSettings() const {
    using namespace ascii_setup_dialog;
    TAsciiSettings s;
    s.single_file = rbSingleFile->isChecked();
    TAsciiLayout& l = s.layout;
    l.skip = LayoutNumberText(edtSkip);
    for (size_t i = 0; i < edtColumns.size(); ++i) l.columns[i] = LayoutNumberText(edtColumns[i]);
    l.delimiter = ComboText(cboDelimiter);
    l.extension = edtExtension->text().toStdString();
    l.date_format = ComboText(cboDateFormat);
    l.time_format = ComboText(cboTimeFormat);
    l.price_format = ComboText(cboPriceFormat);
    return s;
}

QString TfrmASCII::Folder() const { return lstFolders->Directory(); }

QString TfrmASCII::SelectedFileName() const {
    // In group mode the name is empty even if the hidden list still has a selection. The search
    // for a layout file and the target path both receive that empty name.
    return rbSingleFile->isChecked() ? QFileInfo(lstFiles->FileName()).fileName() : QString();
}

QString TfrmASCII::TargetPath() const {
    return QString::fromStdString(AsciiLayoutTarget(Folder().toStdString(), SelectedFileName().toStdString()));
}

// The list is hidden as well as disabled for a group. Going back to a single file takes the layout
// name from the selection again.
void TfrmASCII::FilesModeChanged() {
    const bool single = rbSingleFile->isChecked();
    lstFiles->setEnabled(single);
    lstFiles->setVisible(single);
    if (single) FileSelected();
    else layout_name_ = ascii_setup_dialog::Text(kAsciiGroupLayoutName);
}

void TfrmASCII::FolderChanged(const QString& folder) {
    lblPath->setText(QDir::toNativeSeparators(folder));
    lstFiles->SetDirectory(folder);
    if (rbSingleFile->isChecked()) FileSelected();
}

void TfrmASCII::ExtensionChanged() {
    // The new mask is set before the reread, which would otherwise list by the old extension. Once
    // connected, this runs on each change of the text, so on every key typed.
    lstFiles->SetMask("*." + edtExtension->text());
    lstFiles->Reread();
    if (rbSingleFile->isChecked()) FileSelected();
}

void TfrmASCII::FileSelected() {
    if (!rbSingleFile->isChecked()) return;
    // A single file needs a selection, so the first file is taken when there is none. An empty
    // list falls through instead and gets the group's layout name.
    if (lstFiles->FileName().isEmpty() && lstFiles->count() > 0) {
        lstFiles->setCurrentRow(0);  // calls back here with the first file selected
        return;
    }
    const QString name = SelectedFileName();
    // completeBaseName drops only the last suffix, so "a.b.txt" gives "a.b".
    layout_name_ = name.isEmpty() ? ascii_setup_dialog::Text(kAsciiGroupLayoutName) : QFileInfo(name).completeBaseName();
}

void TfrmASCII::ReadLayoutFile() {
    const auto found = FindAsciiLayoutFile(Folder().toStdString(), SelectedFileName().toStdString(), GetBaseFolder());
    if (!found) return;
    // Starts from the current controls because the file supplies only the layout part, so the
    // single or group choice survives. As this is a copy, a failed read leaves the controls as
    // they were.
    TAsciiSettings settings = ControlSettings();
    if (!ReadAsciiLayoutFile(*found, settings.layout)) {
        ShowMessageBox("EFOpenError");
        return;
    }
    ShowSettings(settings);
}

void TfrmASCII::cmdSaveClick() {
    using namespace ascii_setup_dialog;
    // A field that fails the check stops the save before anything is disabled or written.
    if (!CheckNumberFields(this)) return;
    std::string error;
    {
        // The inner block ends the hour-glass before a message about a failed save comes up.
        const HourGlass busy;
        setEnabled(false);  // no second save and no closing while the box is up
        QEventLoop wait;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
        // Started before the save, so the time spent saving counts towards the wait. With 3000 ms
        // and a save of 500 ms, the box stays for about 2500 ms more.
        timer.start(save_wait_);
        try {
            SaveAsciiLayout(ControlSettings().layout, TargetPath().toStdString(), GetBaseFolder());
        } catch (const std::exception& e) {
            // The text is only kept here and shown at the end, so a failed save still goes through
            // closing the box and enabling the dialog again.
            error = e.what();
        }
        TPleaseWaitBox box(this);
        box.Show("Saving ASCII Setup");
        // The timeout comes through an event loop, however short the wait:
        // this one, or the one that showing the box ran.
        if (timer.isActive()) wait.exec();
        box.Close();
        setEnabled(true);
    }
    if (!error.empty()) ShowMessageBox(error);
}

void TfrmASCII::done(int result) {
    // Closing keeps the settings, so a field that holds no number keeps it open.
    if (!CheckNumberFields(this)) return;
    // Written whatever `result` is, so closing without a save still keeps the controls for the
    // next opening.
    WriteAsciiSettings(ini_, ControlSettings());
    QDialog::done(result);
}

std::chrono::milliseconds& AsciiSetupSaveWait() {
    // The caller gets a reference to the one static value and can assign to it. The value is read
    // at each opening, so a change reaches the next dialog and not one already open.
    static std::chrono::milliseconds wait{3000};
    return wait;
}

void InstallAsciiDataSetup() {
    AsciiDataSetupEntry() = [](QWidget* parent) {
        // The settings go where the "Portfolio Manager" window keeps its own.
        std::string ini_path = GetMainIniPath();
        // The walk starts at the parent itself and stops at the nearest matching window. With a
        // null parent the loop does not run and the main ini path stays.
        for (QWidget* w = parent; w; w = w->parentWidget())
            if (const auto* main = qobject_cast<const TfrmFolimar*>(w)) {
                ini_path = main->IniPath();
                break;
            }
        // Declared before the dialog, which holds a reference to it, so it is destroyed after the
        // dialog.
        const TQVIniFile ini("Portfolio", ini_path);
        TfrmASCII dialog(ini, QDir::currentPath(), parent);
        dialog.SetSaveWait(AsciiSetupSaveWait());
        // The result is not needed, because done() has stored the settings by the time exec
        // returns.
        dialog.exec();
    };
}
