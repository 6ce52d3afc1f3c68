// new_name_form.cpp — see new_name_form.h.
#include "swings/ui/new_name_form.h"

#include "common/utf8_text.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "swings/swing_file_tables.h"
#include "swings/ui/swing_file_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Line feed, then carriage return: the line break of the program's messages.
constexpr const char* kBreak = "\n\r";
// The field counts UTF-16 units, not bytes: 24 letters "é" fit and take 48 bytes in UTF-8.
// NameExists therefore cuts by the table's own field size as well.
constexpr int kMaxNameLength = 24;

// Only `what` is filled in here; both "%s" stay in the text until OkClick knows the name.
std::string ExistingPattern(const char* what) {
    return std::string("A ") + what + " with the name \"%s\" already exists." + kBreak +
           "Do you want to destroy the existing \"%s\" " + kBreak + "and replace it with the new one?";
}

// Every "%s" of the pattern becomes the name; nothing in the name is read as
// a format of its own.
std::string FormatWithName(const std::string& pattern, const std::string& name) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // At the last character compare() sees a single character, which cannot equal "%s", so the
        // test never reads past the end.
        if (pattern.compare(i, 2, "%s") == 0) {
            out += name;
            // Together with the loop's own step this passes over both characters of the "%s".
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

TfrmNewName::TfrmNewName(QWidget* owner, const std::string& db_folder)
    : QDialog(owner), db_folder_(db_folder.empty() ? GetDbFolder() : db_folder) {
    setObjectName("frmNewName");
    auto* layout = new QVBoxLayout(this);
    lblNewName = new QLabel(this);
    txtNewName = new QLineEdit(this);
    txtNewName->setObjectName("txtNewName");
    txtNewName->setMaxLength(kMaxNameLength);
    lblNewName->setBuddy(txtNewName);
    lblExistingNames = new QLabel(this);
    grdExistingNames = MakeSwingFileGrid(this, "grdExistingNames", {"Name"});
    lblExistingNames->setBuddy(grdExistingNames);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    // Enter in the name field presses OK, and so goes through the same checks as a click.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdHelp = new QPushButton("&Help", this);
    cmdHelp->setObjectName("cmdHelp");
    layout->addWidget(lblNewName);
    layout->addWidget(txtNewName);
    layout->addWidget(lblExistingNames);
    layout->addWidget(grdExistingNames);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &TfrmNewName::OkClick);
    // Cancel must leave even after a refused name, so it sets the flag and calls the base's
    // reject, not the override that may ignore it.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        may_close_ = true;
        QDialog::reject();
    });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    // Picking an existing name copies it into the field; OK then finds it taken and takes the
    // replace path.
    connect(grdExistingNames, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (QTableWidgetItem* item = grdExistingNames->item(row, 0)) txtNewName->setText(item->text());
    });
}

TfrmNewName::~TfrmNewName() = default;

// Must run before the dialog is shown: the show event reads the names with the table and numbers
// stored here, and an empty table name leaves the list empty. A report type of -1 means that the
// names are not narrowed by report.
void TfrmNewName::Setup(const char* caption, const char* label, const char* list_label, const std::string& table,
                        int32_t chart_no, int32_t report_type, std::string pattern) {
    setWindowTitle(caption);
    lblNewName->setText(label);
    lblExistingNames->setText(list_label);
    table_ = table;
    chart_no_ = chart_no;
    report_type_ = report_type;
    pattern_ = std::move(pattern);
    txtNewName->setMaxLength(kMaxNameLength);
}

void TfrmNewName::SetupForSwingFile(int32_t chart_no) {
    Setup("New Swing File Name", "New Swing File Name:", "Existing Swing File Names:", "swings", chart_no, -1,
          ExistingPattern("Swing File"));
    txtNewName->clear();
}

// The name field keeps its text here, while the other three setups clear it or fill it.
void TfrmNewName::SetupForHistogram(int32_t chart_no, int32_t report_type) {
    Setup("New Histogram Name", "New Histogram Name:", "Existing Histograms:", "histgrms", chart_no, report_type,
          ExistingPattern("Histogram"));
}

void TfrmNewName::SetupForCppHistogram(int32_t chart_no, int32_t report_type, const std::string& proposed) {
    Setup("New CPP Histogram Name", "New CPP Histogram Name:", "Existing CPP Histograms:", "histgrms", chart_no,
          report_type, ExistingPattern("Histogram") + kBreak);
    // The field's maximum length applies to this text too, so a proposed name of 30 characters is
    // cut to 24.
    txtNewName->setText(QString::fromStdString(proposed));
}

// The chart number 0 is only a filler, as LoadNames drops the chart filter for this table.
void TfrmNewName::SetupForPortfolio() {
    Setup("New Portfolio Name", "New Portfolio Name:", "Existing Portfolio Names:", "portfols", 0, -1,
          std::string("A Portfolio with the name \"%s\" already exists.") + kBreak +
              "Do you want to destroy the existing \"%s\" " + kBreak + "and all of its charts, swing files, etc. " +
              kBreak + "and replace it with the new one?");
    txtNewName->clear();
}

void TfrmNewName::LoadNames() {
    // Names and rows are emptied before anything can return or fail, so an earlier showing's list
    // is not left behind.
    names_.clear();
    grdExistingNames->setRowCount(0);
    if (table_.empty()) return;
    try {
        // This first form serves swing files and histograms, which differ in their number column
        // and are narrowed to one chart.
        TNamedRowQuery query{table_, table_ == "swings" ? "SwingsNo" : "HistogramNumber", "ChartNo", "",
                             {{"ChartNo", chart_no_}}, true};
        // Portfolios belong to no chart: every one is listed.
        if (table_ == "portfols") query = {table_, "PortfolioNo", "PortfolioNo", "", {}, true};
        // For chart 7 and report type 2 the query carries two filters, ChartNo 7 and ReportType 2;
        // with -1 it carries the chart alone.
        if (report_type_ >= 0) query.filters.push_back({"ReportType", report_type_});
        for (const TNamedRow& row : ReadNamedRows(db_folder_, query)) names_.push_back(row.name);
        // Comes after the names are collected: if only this read fails, they are still listed and
        // compared, and name_size_ keeps its earlier value.
        name_size_ = NameFieldSize(db_folder_, table_);
    } catch (const std::exception& e) {
        // Without the list no name can be found taken; the save says what is wrong.
        Log().LogError(e.what());
    }
    for (const std::string& name : names_) {
        const int row = grdExistingNames->rowCount();
        grdExistingNames->insertRow(row);
        grdExistingNames->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(name)));
    }
}

void TfrmNewName::showEvent(QShowEvent* event) {
    // The names are read at each showing by the program, so names saved since the last one are
    // found.
    if (!event->spontaneous()) LoadNames();
    QDialog::showEvent(event);
}

std::string TfrmNewName::NewName() const { return txtNewName->text().toStdString(); }

// Compares the typed name as the table's field would hold it, ignoring case. With a field size of
// 10, "SwingsOfMarch" is cut to "SwingsOfMa" and matches a stored "swingsofma". A size of 0 or
// less compares the whole name.
bool TfrmNewName::NameExists() const {
    QString typed = txtNewName->text();
    if (name_size_ > 0) typed = QString::fromStdString(Utf8Prefix(typed.toStdString(), static_cast<size_t>(name_size_)));
    for (const std::string& name : names_)
        if (QString::fromStdString(name).compare(typed, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TfrmNewName::OkClick() {
    // Each early return below leaves this false, so the dialog then stays open until a name passes
    // or Cancel is pressed.
    may_close_ = false;
    // Trimming serves this test only; NewName returns the text with its outer spaces.
    if (txtNewName->text().trimmed().isEmpty()) {
        ShowMessageBox("The Name field is empty.");
        txtNewName->setFocus();
        return;
    }
    if (NameExists()) {
        const std::string message = FormatWithName(pattern_, NewName());
        // Where replacing is not allowed, the same text is shown as a plain message and the name
        // stays refused.
        if (!replace_allowed_) {
            ShowMessageBox(message);
            return;
        }
        if (ShowMessageDialog(message, TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo) != kMrYes) return;
    }
    // Must be set before accept(), so that a later reject is not held back by an earlier refusal.
    may_close_ = true;
    accept();
}

// QDialog turns both Escape and a close of its frame into this call, and ignores the close if the
// dialog is still visible afterwards, so doing nothing keeps it open.
void TfrmNewName::reject() {
    // Escape and the frame's close wait while a refused name is being put right.
    if (may_close_) QDialog::reject();
}
