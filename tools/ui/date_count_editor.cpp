// date_count_editor.cpp — "Date Count Editor". The list holds the file's
// text lines as they are (comments and a format line too). "Choose Date"
// shows and reads the user's short date; the entries it builds are written
// as the list's dates are: in its format line's layout when it has one,
// else in the one fixed date-and-time format the reader knows.
#include "tools/ui/date_count_editor.h"

#include "core/file_names.h"
#include "core/folders.h"
#include "core/message_dialogs.h"
#include "tools/date_list.h"
#include "core/ui/date_field.h"
#include "core/ui/number_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Edits a date list file line by line, holding the lines as plain text so that those it cannot
// parse are kept as they stand. Clicking a line parses it into the controls; adding and replacing
// go the other way, through LineFromControls. A format line in the first row governs both
// directions. An empty path_ means the list is untitled and changed_ marks unsaved edits.
// UpdateButtons has to run after a change to the list's size, the path or the name panel. Execute
// resets this state before showing the dialog.
const char* const kExtensions[] = {".txt", ".geo", ".hel"};

QPushButton* MakeButton(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them;
    // this turns that off.
    b->setAutoDefault(false);
    return b;
}

// The low byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor ToQColor(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Serials count days from 30 December 1899, with the time of day as the fraction: 2.75 gives 1
// January 1900, the floor dropping the 0.75.
QDate DateOfSerial(double serial) {
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
}

// The inverse of DateOfSerial for whole days: 1 January 1900 gives 2.0.
double SerialOfDate(const QDate& date) { return static_cast<double>(QDate(1899, 12, 30).daysTo(date)); }

// The format line that heads the list, if it has one.
std::optional<TDateListFormat> ListFormat(const QListWidget* lines) {
    // An empty list has no item 0 to read.
    if (lines->count() == 0) return std::nullopt;
    return DateListFormatOf(lines->item(0)->text().toStdString());
}

// A name the Dates folder can hold as it is: no folder part and no way out.
bool IsPlainFileName(const std::string& name) {
    // Two dots are refused anywhere in the name, so "a..b" is turned down along with "../b".
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

TDateCountEditor::TDateCountEditor(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Date Count Editor");

    name_ = new QLabel(this);
    name_->setObjectName("FileNameLabel");
    lines_ = new QListWidget(this);
    lines_->setObjectName("LinesList");
    lines_->setSelectionMode(QAbstractItemView::SingleSelection);

    date_ = new TDateField(UserShortDateFormat(), this);
    date_->setObjectName("DatePicker");
    date_->SetDate(QDate::currentDate());
    time_ = new TDateField("h:mm AP", this);
    time_->setObjectName("TimePicker");
    time_->SetTime(QTime(0, 0));
    SetNumberFieldCaption(time_, "Time");
    SetNumberFieldUnreadWhileDisabled(time_);  // "Date Only" leaves the time out
    date_only_ = new QCheckBox("Date Only", this);
    date_only_->setObjectName("DateOnlyCheck");
    label_ = new QLineEdit(this);
    label_->setObjectName("LabelEdit");
    color_ = new QComboBox(this);
    color_->setObjectName("ColorCombo");
    for (const TNamedColor& c : DateListStandardColors()) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(c.color));
        // The colour value travels as the item's data: LineClicked finds the entry by it and
        // EntryFromControls reads it back.
        color_->addItem(QIcon(swatch), c.name, c.color);
    }
    color_->setCurrentIndex(color_->findText("Blue"));
    thickness_ = new TIntSpinBox(this);
    thickness_->setObjectName("ThicknessSpin");
    thickness_->setRange(1, 5);
    thickness_->setValue(1);

    add_ = MakeButton("Add Line", "AddLineBtn", this);
    replace_ = MakeButton("Replace", "ReplaceBtn", this);
    delete_ = MakeButton("Delete Line", "DeleteLineBtn", this);
    paste_ = MakeButton("Paste", "PasteBtn", this);
    save_ = MakeButton("Save", "SaveBtn", this);
    save_as_ = MakeButton("Save As", "SaveAsBtn", this);
    close_ = MakeButton("Close", "CloseBtn", this);

    name_panel_ = new QWidget(this);
    name_panel_->setObjectName("NamePanel");
    file_name_ = new QLineEdit(name_panel_);
    file_name_->setObjectName("FileNameEdit");
    extension_ = new QComboBox(name_panel_);
    extension_->setObjectName("ExtensionCombo");
    // The order must match kExtensions, since SaveAsOk uses the current index to pick the
    // extension there.
    extension_->addItems({"text (.txt)", "geo (.geo)", "helio (.hel)"});
    auto* name_ok = MakeButton("OK", "NameOKBtn", name_panel_);
    auto* name_cancel = MakeButton("Cancel", "NameCancelBtn", name_panel_);
    auto* panel_row = new QHBoxLayout(name_panel_);
    panel_row->setContentsMargins(0, 0, 0, 0);
    panel_row->addWidget(new QLabel("Filename:", name_panel_));
    panel_row->addWidget(file_name_, 1);
    panel_row->addWidget(extension_);
    panel_row->addWidget(name_ok);
    panel_row->addWidget(name_cancel);
    name_panel_->hide();

    auto* controls = new QFormLayout;
    controls->addRow("Choose Date", date_);
    auto* time_row = new QHBoxLayout;
    time_row->addWidget(time_, 1);
    time_row->addWidget(date_only_);
    controls->addRow("Time", time_row);
    controls->addRow("Label", label_);
    controls->addRow("Color", color_);
    controls->addRow("Thickness", thickness_);
    auto* buttons = new QGridLayout;
    buttons->addWidget(add_, 0, 0);
    buttons->addWidget(replace_, 0, 1);
    buttons->addWidget(delete_, 1, 0);
    buttons->addWidget(paste_, 1, 1);
    buttons->addWidget(save_, 2, 0);
    buttons->addWidget(save_as_, 2, 1);
    buttons->addWidget(close_, 3, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(controls);
    right->addSpacing(8);
    right->addLayout(buttons);
    right->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(name_);
    left->addWidget(lines_, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body, 1);
    all->addWidget(name_panel_);
    resize(640, 360);

    // Filling the controls hangs on a click, not on the selection: moving through the list by
    // keyboard updates the buttons but leaves what was typed in the controls alone.
    connect(lines_, &QListWidget::itemClicked, this, [this] { LineClicked(); });
    connect(lines_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(date_only_, &QCheckBox::toggled, this, [this](bool on) { time_->setEnabled(!on); });
    connect(add_, &QPushButton::clicked, this, [this] { AddLine(); });
    connect(replace_, &QPushButton::clicked, this, [this] { ReplaceLine(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteLine(); });
    connect(paste_, &QPushButton::clicked, this, [this] { Paste(); });
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    connect(save_as_, &QPushButton::clicked, this, [this] { ShowSaveAsPanel(); });
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });
    connect(name_ok, &QPushButton::clicked, this, [this] { SaveAsOk(); });
    connect(name_cancel, &QPushButton::clicked, this, [this] { SaveAsCancel(); });
    // The clipboard belongs to the application and outlives this dialog; giving the dialog as
    // context ends the connection when it is destroyed.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateButtons(); });
    ShowPath();
    UpdateButtons();
}

// Clears the previous run first, so the same dialog can be shown again. An extension index out of
// range falls back to the first entry. If the file cannot be read, the dialog still opens, with an
// empty, untitled list.
int TDateCountEditor::Execute(bool new_file, int ext_index, const std::string& path) {
    lines_->clear();
    path_.clear();
    SetChanged(false);
    if (new_file)
        extension_->setCurrentIndex(ext_index >= 0 && ext_index < extension_->count() ? ext_index : 0);
    else
        Load(path);
    ShowPath();
    UpdateButtons();
    return exec();
}

std::vector<std::string> TDateCountEditor::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < lines_->count(); ++i) lines.push_back(lines_->item(i)->text().toStdString());
    return lines;
}

void TDateCountEditor::Load(const std::string& path) {
    try {
        for (const std::string& line : LoadDateListLines(path)) lines_->addItem(QString::fromStdString(line));
        // Taken over after the last line is in, so an exception on the way leaves the path empty,
        // as Execute set it.
        path_ = path;
    } catch (const std::exception& e) {
        // Left untitled: a later Save must not write over a file that could
        // not be read.
        lines_->clear();
        ShowMessageBox(e.what());
    }
}

void TDateCountEditor::ShowPath() {
    if (path_.empty()) {
        name_->setText("Untitled");
        name_->setStyleSheet("color: red");
    } else {
        name_->setText(QString::fromStdString(path_));
        name_->setStyleSheet("color: black");
    }
}

void TDateCountEditor::UpdateButtons() {
    // Asks whether the panel would show within the dialog. Plain visibility would be false before
    // the dialog itself is on screen, as when Execute calls this.
    const bool panel = name_panel_->isVisibleTo(this);
    const bool selected = !lines_->selectedItems().isEmpty();
    replace_->setEnabled(selected);
    delete_->setEnabled(selected);
    paste_->setEnabled(!QApplication::clipboard()->text().isEmpty());
    // Needs a path, so an untitled list has to go through "Save As" first. While the panel is open
    // both are off, as is "Close".
    save_->setEnabled(!path_.empty() && !panel);
    save_as_->setEnabled(lines_->count() > 0 && !panel);
    close_->setEnabled(!panel);
}

void TDateCountEditor::SetChanged(bool changed) {
    changed_ = changed;
    setWindowTitle(changed ? "Date Count Editor *" : "Date Count Editor");
}

void TDateCountEditor::LineClicked() {
    QListWidgetItem* item = lines_->currentItem();
    if (!item) return;
    // A line under a format line reads in that format, as the tool reads it.
    const std::optional<TDateListFormat> format = lines_->row(item) > 0 ? ListFormat(lines_) : std::nullopt;
    const std::optional<TDateListEntry> entry =
        ParseDateListLine(item->text().toStdString(), format ? &*format : nullptr);
    // A line that does not parse as an entry clears the label; the date, time, colour and
    // thickness keep their last values.
    if (!entry) {
        label_->clear();
        return;
    }
    date_->SetDate(DateOfSerial(entry->DateTime));
    const double fraction = entry->DateTime - std::floor(entry->DateTime);
    // The day fraction becomes whole seconds: 0.75 gives 64800, which is 18:00. A fraction just
    // under 1 can round up to 86400, and the remainder brings that to 0:00.
    time_->SetTime(QTime(0, 0).addSecs(static_cast<int>(std::lround(fraction * 86400)) % 86400));
    label_->setText(QString::fromStdString(entry->Label));
    // An entry without a colour and one whose colour is not in the box both give -1 and are shown
    // as "Black".
    const int color = entry->Color ? color_->findData(*entry->Color) : -1;
    color_->setCurrentIndex(color >= 0 ? color : color_->findText("Black"));
    thickness_->setValue(entry->Thickness);
}

std::string TDateCountEditor::EntryFromControls() const {
    TDateListEntry entry;
    const bool date_only = date_only_->isChecked();
    entry.DateTime = SerialOfDate(date_->Date());
    // The time is added as a fraction of the day: 18:00 is 64800000 ms, divided by 86400000 gives
    // 0.75.
    if (!date_only) entry.DateTime += time_->Time().msecsSinceStartOfDay() / 86400000.0;
    // Commas and tabs cut fields, so a label keeps neither.
    std::string label = label_->text().toStdString();
    // Line breaks go too, since an entry has to stay one line of the file. The exchange is one for
    // one: "a,b" becomes "a b".
    for (char& c : label)
        if (c == ',' || c == '\t' || c == '\r' || c == '\n') c = ' ';
    entry.Label = label;
    entry.Color = color_->currentData().toInt();
    entry.Thickness = thickness_->value();
    // Looked up anew for each entry, because the first line may have been pasted, replaced or
    // deleted since the last one.
    const std::optional<TDateListFormat> format = ListFormat(lines_);
    return FormatDateListEntry(entry, date_only, format ? &*format : nullptr);
}

// An empty result tells AddLine and ReplaceLine to leave the list as it is. The fields are checked
// before the entry is built from them, and a formatting error is shown at the date field.
std::optional<std::string> TDateCountEditor::LineFromControls() {
    if (!CheckNumberFields(this)) return std::nullopt;
    try {
        return EntryFromControls();
    } catch (const std::exception& e) {
        RefuseNumberField(date_, QString::fromStdString(e.what()));  // a date the list's format cannot hold
        return std::nullopt;
    }
}

void TDateCountEditor::AddLine() {
    const std::optional<std::string> line = LineFromControls();
    if (!line) return;
    // Goes to the end whatever its date; the list is not sorted.
    lines_->addItem(QString::fromStdString(*line));
    SetChanged(true);
    UpdateButtons();
}

void TDateCountEditor::ReplaceLine() {
    QListWidgetItem* item = lines_->currentItem();
    // A list can keep a current item after its selection is cleared, so both are tested before the
    // line is touched.
    if (!item || !item->isSelected()) return;
    const std::optional<std::string> line = LineFromControls();
    if (!line) return;
    item->setText(QString::fromStdString(*line));
    // Neither the number of lines nor the selection changes here, so the buttons need no update.
    SetChanged(true);
}

void TDateCountEditor::DeleteLine() {
    QListWidgetItem* item = lines_->currentItem();
    if (!item || !item->isSelected()) return;
    // Deleting a QListWidgetItem also takes it out of its list.
    delete item;
    SetChanged(true);
    UpdateButtons();
}

// The pasted lines are added at the end as text, without being parsed.
void TDateCountEditor::Paste() {
    QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) return;
    // Cells copied from a table come separated by tabs; commas turn them into the fields of a list
    // line.
    text.replace('\t', ',');
    // The pairs must go first: replacing lone returns before them would turn "\r\n" into two
    // breaks and put a blank line after each entry.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QStringList pasted = text.split('\n');
    // Text ending in a break splits off an empty last piece: "a\nb\n" gives "a", "b" and "". That
    // piece is dropped, while blank lines in between stay.
    if (pasted.size() > 1 && pasted.back().isEmpty()) pasted.removeLast();
    lines_->addItems(pasted);
    SetChanged(true);
    UpdateButtons();
}

void TDateCountEditor::Save() {
    if (path_.empty()) return;
    try {
        SaveDateListLines(path_, Lines());
        // Not reached when saving throws, so the list still counts as changed and closing still
        // asks.
        SetChanged(false);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
    }
}

void TDateCountEditor::ShowSaveAsPanel() {
    name_panel_->show();
    file_name_->setFocus();
    // Has to follow show(), because the button states depend on the panel being visible.
    UpdateButtons();
}

void TDateCountEditor::SaveAsOk() {
    const std::string name = file_name_->text().trimmed().toStdString();
    // Nothing but blanks counts as giving up the naming.
    if (name.empty()) {
        SaveAsCancel();
        return;
    }
    if (!IsPlainFileName(name)) {
        ShowMessageBox("\"" + name + "\" is not a plain file name.");
        return;
    }
    // The chosen extension typed after the name is not doubled.
    const std::string path = WithOwnExtension((fs::path(GetDatesFolder()) / name).string(),
                                              kExtensions[std::max(0, extension_->currentIndex())]);
    std::error_code ec;
    // Declining leaves the panel open with the name still in it. The error code keeps exists()
    // from throwing; a check that fails reads as "not there", and the save then goes ahead.
    if (fs::exists(path, ec) && !ConfirmReplace(path)) return;
    try {
        SaveDateListLines(path, Lines());
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
        return;
    }
    // Changed after the file is written: a failed save returns above and leaves the list tied to
    // its earlier path.
    path_ = path;
    SetChanged(false);
    ShowPath();
    // Serves here to hide the panel and refresh the buttons, which turns "Save" on now that there
    // is a path.
    SaveAsCancel();
}

void TDateCountEditor::SaveAsCancel() {
    name_panel_->hide();
    UpdateButtons();
}

// The "Close" button, Esc and the window's own close box come through here, so the question about
// unsaved changes covers the three of them.
void TDateCountEditor::reject() {
    if (name_panel_->isVisibleTo(this)) {
        SaveAsCancel();  // Esc while naming the file leaves the naming
        return;
    }
    // Answering no keeps the dialog open with the list as it was; an unchanged list closes without
    // the question.
    if (changed_ && !ConfirmYesNo("Do you want to exit without saving?")) return;
    QDialog::reject();
}
