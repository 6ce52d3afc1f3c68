// open_swings_form.cpp — see open_swings_form.h.
#include "swings/ui/open_swings_form.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "swings/ui/swing_file_grid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

// Lists the swing files of one chart and lets the user pick one. A setup call fixes the title and
// the chart number, showing the dialog reads the rows, and after an accepted dialog GetSwingsNo
// turns the current grid row into a key. rows_ and the grid are filled together and must stay in
// the same order.
TfrmOpenSwings::TfrmOpenSwings(QWidget* owner, const std::string& db_folder)
    : QDialog(owner), db_folder_(db_folder.empty() ? GetDbFolder() : db_folder), beep_([] { QApplication::beep(); }) {
    setObjectName("frmOpenSwings");
    setWindowTitle("Open Swings");
    auto* layout = new QVBoxLayout(this);
    lblSwings = new QLabel("S&wing files: ", this);
    grdSwings = MakeSwingFileGrid(this, "grdSwings", {"SwingsNo", "Name", "Type", "ChartNo"});
    lblSwings->setBuddy(grdSwings);
    layout->addWidget(lblSwings);
    layout->addWidget(grdSwings);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    cmdHelp = new QPushButton("&Help", this);
    cmdHelp->setObjectName("cmdHelp");
    buttons->addStretch();
    for (QPushButton* b : {cmdOK, CancelButton, cmdHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmOpenSwings::OkClick);
    connect(grdSwings, &QTableWidget::cellDoubleClicked, this, &TfrmOpenSwings::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

TfrmOpenSwings::~TfrmOpenSwings() = default;

// Reads nothing itself: the chart number takes effect when the dialog is next shown, so call this
// first.
void TfrmOpenSwings::SetupForPrimary(int32_t chart_no) {
    setWindowTitle("Load Primary Swing File");
    chart_no_ = chart_no;
}

void TfrmOpenSwings::SetupForReference(int32_t chart_no) {
    setWindowTitle("Load Reference Swing File");
    chart_no_ = chart_no;
}

void TfrmOpenSwings::LoadList() {
    // Emptied before the read, so a failure leaves an empty list and not the rows of an earlier
    // chart.
    rows_.clear();
    load_error_.clear();
    try {
        rows_ = ReadSwingFiles(db_folder_, chart_no_);
    } catch (const std::exception& e) {
        load_error_ = e.what();
        Log().LogError(load_error_);
    }
    FillSwingFileGrid(*grdSwings, rows_, true);
}

void TfrmOpenSwings::showEvent(QShowEvent* event) {
    // Restoring a minimized window does not read again, which would refill the grid under the
    // user's selection.
    if (!event->spontaneous()) LoadList();
    QDialog::showEvent(event);
}

int32_t TfrmOpenSwings::GetSwingsNo() const {
    const int row = grdSwings->currentRow();
    // A current row of -1 means none is selected; the upper bound covers a grid and rows_ that
    // differ in length.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<size_t>(row)].key;
}

void TfrmOpenSwings::OkClick() {
    if (!rows_.empty()) {
        accept();
        return;
    }
    // Calling an empty std::function throws, and SetBeep accepts one.
    if (beep_) beep_();
    // A table that could not be read is not an empty list: say what failed.
    ShowMessageBox(load_error_.empty() ? "The Swings list is empty." : load_error_);
}
