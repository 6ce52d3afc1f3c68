// delete_swings_form.cpp — see delete_swings_form.h.
#include "swings/ui/delete_swings_form.h"

#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "swings/ui/swing_file_grid.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Shows three lists that depend on each other and deletes a chosen swing file. Choosing a
// portfolio reads its data files, and choosing a data file reads its swing files, each step
// emptying what lies below it first. Each vector of rows stands beside its grid, and a grid's
// current row is the index that finds the key for the next read or for the delete, so both must be
// filled together and in the same order.
void SearchGrid(QTableWidget& grid, const std::vector<TNamedRow>& rows, const QString& text) {
    if (auto row = FindRowStartingWith(rows, text.toStdString())) grid.setCurrentCell(static_cast<int>(*row), 1);
}

}  // namespace

TDeleteSwingsForm::TDeleteSwingsForm(QWidget* owner, const std::string& db_folder)
    : QDialog(owner), db_folder_(db_folder.empty() ? GetDbFolder() : db_folder) {
    setObjectName("DeleteSwingsForm");
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    grdPortfolios = MakeSwingFileGrid(this, "grdPortfolios", {"PortfolioNo", "Name"});
    grdDataFiles = MakeSwingFileGrid(this, "grdDataFiles", {"ChartNo", "Name", "PortfolioNo"});
    grdSwings = MakeSwingFileGrid(this, "grdSwings", {"SwingsNo", "Name", "ChartNo"});
    DataFileSearch = new QLineEdit(this);
    DataFileSearch->setObjectName("DataFileSearch");
    SwingFileSearch = new QLineEdit(this);
    SwingFileSearch->setObjectName("SwingFileSearch");
    const char* titles[] = {"&Portfolios: ", "&Data files:", "S&wing files: "};
    QTableWidget* grids[] = {grdPortfolios, grdDataFiles, grdSwings};
    QLineEdit* searches[] = {nullptr, DataFileSearch, SwingFileSearch};
    for (int c = 0; c < 3; ++c) {
        auto* label = new QLabel(titles[c], this);
        // The buddy sends the title's shortcut letter to the grid, not to the search field above
        // it.
        label->setBuddy(grids[c]);
        lists->addWidget(label, 0, c);
        // Portfolios have no search field; row 1 stays empty in that column so that the three
        // grids line up in row 2.
        if (searches[c]) lists->addWidget(searches[c], 1, c);
        lists->addWidget(grids[c], 2, c);
    }
    layout->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    DeleteAction = new QAction("&Delete", this);
    DeleteAction->setObjectName("DeleteAction");
    cmdDelete = new QPushButton("&Delete", this);
    cmdDelete->setObjectName("cmdDelete");
    cmdHelp = new QPushButton("&Help", this);
    cmdHelp->setObjectName("cmdHelp");
    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");
    buttons->addStretch();
    for (QPushButton* b : {cmdDelete, cmdHelp, cmdClose}) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in a search field
        // could then press one, Delete included.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    cmdDelete->hide();
    cmdClose->hide();

    connect(DeleteAction, &QAction::triggered, this, &TDeleteSwingsForm::DeleteClick);
    // The action carries the enabled state and the button copies it. A click on the button goes
    // back through the action, so both ways end in DeleteClick.
    connect(DeleteAction, &QAction::enabledChanged, cmdDelete, &QPushButton::setEnabled);
    connect(cmdDelete, &QPushButton::clicked, DeleteAction, &QAction::trigger);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    connect(grdPortfolios, &QTableWidget::currentCellChanged, this, [this] { PortfolioChanged(); });
    connect(grdDataFiles, &QTableWidget::currentCellChanged, this, [this] { DataFileChanged(); });
    // textEdited fires for typing only, not for text set by the program. A match moves the current
    // cell, which in this grid also reloads the swing files.
    connect(DataFileSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { SearchGrid(*grdDataFiles, data_files_, t); });
    connect(SwingFileSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { SearchGrid(*grdSwings, swing_files_, t); });
    UpdateDeleteState();
}

TDeleteSwingsForm::~TDeleteSwingsForm() = default;

void TDeleteSwingsForm::SetupForDelete() {
    setWindowTitle("Delete Swing Files");
    cmdDelete->show();
    cmdClose->show();
}

void TDeleteSwingsForm::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, as when the window is restored; reading
    // again then would lose the user's choices.
    if (!event->spontaneous()) LoadPortfolios();
    QDialog::showEvent(event);
}

// Gives -1 when no cell is current and also when the grid's row has no entry in the vector: row 5
// with a count of 3 gives -1. Callers may index with any other result.
int TDeleteSwingsForm::CurrentRow(const QTableWidget& grid, size_t count) {
    const int row = grid.currentRow();
    return row >= 0 && row < static_cast<int>(count) ? row : -1;
}

void TDeleteSwingsForm::LoadPortfolios() {
    portfolios_.clear();
    try {
        portfolios_ = ReadPortfolios(db_folder_);
    } catch (const std::exception& e) {
        Log().LogError(e.what());
    }
    FillSwingFileGrid(*grdPortfolios, portfolios_, false);
    // Called outright, so the lower lists are renewed whether or not filling the grid moved its
    // current cell. After a failed read it empties them.
    PortfolioChanged();
}

void TDeleteSwingsForm::PortfolioChanged() {
    data_files_.clear();
    const int row = CurrentRow(*grdPortfolios, portfolios_.size());
    // A data-file table that cannot be read leaves its list empty, unannounced.
    if (row >= 0) try {
            data_files_ = ReadDataFiles(db_folder_, portfolios_[static_cast<size_t>(row)].key);
        } catch (const std::exception&) {
            data_files_.clear();
        }
    FillSwingFileGrid(*grdDataFiles, data_files_, false);
    DataFileChanged();
}

void TDeleteSwingsForm::DataFileChanged() {
    swing_files_.clear();
    // Goes back to true only once the read below has returned, so a table that failed to open
    // cannot leave Delete enabled.
    swings_open_ = false;
    const int row = CurrentRow(*grdDataFiles, data_files_.size());
    if (row >= 0) try {
            swing_files_ = ReadSwingFiles(db_folder_, data_files_[static_cast<size_t>(row)].key);
            swings_open_ = true;
        } catch (const std::exception&) {
            swing_files_.clear();
        }
    FillSwingFileGrid(*grdSwings, swing_files_, false);
    UpdateDeleteState();
}

void TDeleteSwingsForm::UpdateDeleteState() {
    // This asks for a readable, non-empty list, not for a chosen row; DeleteClick checks the row
    // itself.
    DeleteAction->setEnabled(swings_open_ && !swing_files_.empty());
    // The action signals only a change of state, so the button is also set directly and cannot
    // drift from it.
    cmdDelete->setEnabled(DeleteAction->isEnabled());
}

void TDeleteSwingsForm::DeleteClick() {
    const int row = CurrentRow(*grdSwings, swing_files_.size());
    if (!DeleteAction->isEnabled() || row < 0) return;
    // A copy, so the name and key stay those the user was asked about even if the list is refilled
    // while the question is open.
    const TNamedRow file = swing_files_[static_cast<size_t>(row)];
    if (ShowMessageDialog("Are you sure you want to delete " + file.name + "?", TMsgDlgType::mtConfirmation,
                          kBtnYes | kBtnNo) != kMrYes)
        return;
    try {
        DeleteSwingFile(db_folder_, file.key);
    } catch (const std::exception& e) {
        // The user asked for the delete: the answer goes to them, not only to the log.
        const std::string why = "Unable to delete " + file.name + ": " + e.what();
        Log().LogError(why);
        ShowMessageBox(why);
    }
    // Runs after a failure too, so the list shows what the table holds now. The portfolio and data
    // file stay chosen.
    DataFileChanged();
}
