// quote_list_form.cpp — see quote_list_form.h.
#include "live/ui/quote_list_form.h"

#include "core/folders.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/ui/help.h"
#include "core/ui/ini_controls.h"
#include "live/ui/get_symbol_form.h"
#include "live/ui/live_windows.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>

#include <algorithm>

namespace {

// A grid of 40 rows, the first being the header.
constexpr int kQuoteDataRows = 39;
// Both the restore in Initialize and the store in FinishClose use this key, so changing it loses
// the position already saved under the old one.
constexpr const char* kQuoteWindowName = "quoteWindow";

// One choice in the column menu. A hidden entry still gets its action, so ColumnMenuAction can
// find it by code even though the menu does not show it.
struct QuoteMenuEntry {
    int code;
    bool info;     // under "Info ", else under "Value"
    bool hidden;   // the feed's bid and ask fields are not offered
};
constexpr QuoteMenuEntry kQuoteMenuEntries[] = {
    {kQuoteTitle, true, false},          {kQuoteSymbol, true, false},      {kQuoteTick, true, false},
    {kQuoteOpen, false, false},          {kQuoteHigh, false, false},       {kQuoteLow, false, false},
    {kQuoteLast, false, false},          {kQuoteYesterdayClose, false, false}, {kQuoteVolume, false, false},
    {kQuoteOpenInterest, false, false},  {kQuoteTradeSize, false, false},  {kQuoteTradeTime, false, false},
    {kQuoteNet, false, false},           {kQuoteNetPercent, false, false}, {kQuoteSettle, false, false},
    {kQuoteBid, false, true},            {kQuoteAsk, false, true},         {kQuoteBidSize, false, true},
    {kQuoteAskSize, false, true},
};

QString QuoteFormQuoted(const std::string& text) { return "\"" + QString::fromStdString(text) + "\""; }

}  // namespace

// Builds the grid, both menus and their connections. No file is read here: the grid starts with 39
// empty rows and the default columns until Initialize loads the layout and the list.
TQuoteListForm::TQuoteListForm(QWidget* parent) : TQVMDIBaseForm(parent) {
    setObjectName("QuoteListForm");
    grid_ = new QTableWidget(kQuoteDataRows, kQuoteColumnCount, this);
    grid_->setObjectName("QuoteGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a table go to its viewport and key presses to the table itself, so the
    // filter has to be installed on both.
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    setWidget(grid_);
    // rows_ runs parallel to the grid: entry i is the record shown in grid row i, or null for an
    // empty row. Code that inserts or removes a grid row must do the same to rows_.
    rows_.assign(kQuoteDataRows, nullptr);

    popup_ = new QMenu(this);
    popup_->setObjectName("QuotePopup");
    // Serves the commands whose handlers take no argument. The two column commands are connected
    // by hand because they pass a flag to ShowColumnMenu.
    const auto item = [this](const char* caption, const char* name, void (TQuoteListForm::*slot)()) {
        QAction* a = popup_->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    AddSymbolAction = item("Add Symbol...", "AddSymbol", &TQuoteListForm::AddSymbol);
    InsertSymbolAction = item("Insert Symbol Above", "InsertSymbol", &TQuoteListForm::InsertSymbol);
    DeleteSymbolAction = item("Delete Symbol", "DeleteSymbol", &TQuoteListForm::DeleteSymbol);
    DeleteAllAction = item("Delete All...", "DeleteAll", &TQuoteListForm::DeleteAll);
    popup_->addSeparator();
    ChangeColumnAction = popup_->addAction("Change Column");
    ChangeColumnAction->setObjectName("ChangeColumn");
    connect(ChangeColumnAction, &QAction::triggered, this, [this] { ShowColumnMenu(false); });
    AddColumnAction = popup_->addAction("Add Column");
    AddColumnAction->setObjectName("AddColumn");
    connect(AddColumnAction, &QAction::triggered, this, [this] { ShowColumnMenu(true); });
    DeleteColumnAction = item("Delete Column", "DeleteColumn", &TQuoteListForm::DeleteColumn);
    popup_->addSeparator();
    HelpAction = popup_->addAction("Help");
    HelpAction->setObjectName("QuoteHelp");
    connect(HelpAction, &QAction::triggered, this, [] { ShowHelp(); });

    column_menu_ = new QMenu(this);
    column_menu_->setObjectName("QuoteColumnMenu");
    QMenu* info = column_menu_->addMenu("Info ");
    QMenu* value = column_menu_->addMenu("Value");
    for (const QuoteMenuEntry& e : kQuoteMenuEntries) {
        QAction* a = (e.info ? info : value)->addAction(QString::fromStdString(QuoteFieldCaption(e.code)));
        // The field code travels with the action, which is what ColumnMenuAction searches for.
        a->setData(e.code);
        a->setVisible(!e.hidden);
        const int code = e.code;
        connect(a, &QAction::triggered, this, [this, code] { ColumnChosen(code); });
    }

    // A scroll area reports the menu position in viewport coordinates, so it is mapped from the
    // viewport and not from the grid.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { OpenPopup(grid_->viewport()->mapToGlobal(pos), false); });
    connect(grid_->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The clicked column is made current first, because the column commands all work on the
        // current column. With no current row, currentRow() is -1 and row 0 is used instead.
        const int column = grid_->horizontalHeader()->logicalIndexAt(pos);
        if (column >= 0) grid_->setCurrentCell(std::max(0, grid_->currentRow()), column);
        OpenPopup(grid_->horizontalHeader()->mapToGlobal(pos), true);
    });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this, &TQuoteListForm::HeaderMoved);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TQuoteListForm::SortByColumn);
    // Keeps columns_ in step with a width dragged in the header; SaveLayout writes it to the file
    // later.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column >= 0 && column < kQuoteColumnCount) columns_[column].width = width;
    });
    // Activation: the main window's chart commands no longer act on a chart.
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        if (!Host()) return;
        Host()->SetActiveChartBox(nullptr);
        Host()->UpdateMainCommands();
    });
    SetColumnTypes();
    UpdateCaption();
}

// Covers a window destroyed without an accepted close. After a normal close FinishClose returns at
// once, since finished_ is set.
TQuoteListForm::~TQuoteListForm() { FinishClose(); }

std::string TQuoteListForm::DefaultTitle() const {
    return title_suffix_.empty() ? "Quote" : "Quote - " + title_suffix_;
}

// The form does not own the list. list_alive_ lets the closing code notice that the list was
// destroyed first, in which case list_ must not be dereferenced. The handler captures this form,
// so FinishClose takes it out again.
void TQuoteListForm::SetQuoteList(TQuoteRecordList* list) {
    list_ = list;
    list_alive_ = list_ ? list_->Alive() : std::weak_ptr<void>();
    if (list_) list_->SetUpdateHandler([this](TQuoteRecord& record) { OnQuoteUpdate(record); });
}

std::string TQuoteListForm::LayoutPath() const { return GetAlertsFolder() + "/QuoteGrid.qv"; }

// Loads the layout and the symbols and fills the grid. Until this has run, FinishClose writes
// nothing, which keeps an unopened window from overwriting the files with defaults.
void TQuoteListForm::Initialize() {
    initialized_ = true;
    RestoreWindowPosition(*this, kQuoteWindowName);
    columns_.Load(LayoutPath());
    SetColumnTypes();
    if (list_) {
        list_->LoadFromFile();
        // The grid never starts with fewer than 39 rows: 10 saved symbols give 39 rows with 29
        // empty, while 50 symbols give 50 rows.
        rows_.assign(static_cast<std::size_t>(std::max(kQuoteDataRows, list_->Count())), nullptr);
        for (int i = 0; i < list_->Count(); ++i) rows_[static_cast<std::size_t>(i)] = list_->GetRecord(i);
        grid_->setRowCount(static_cast<int>(rows_.size()));
    }
    FillAllRows();
    if (Host()) {
        Host()->SetActiveChartBox(nullptr);
        Host()->UpdateMainCommands();
    }
}

// ---- rows ----

TQuoteRecord* TQuoteListForm::RecordOfRow(int row) const {
    // Accepts any number, including the -1 that currentRow() returns when no cell is current, so
    // callers need no range check of their own.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

std::string TQuoteListForm::CellSymbol(int row) const {
    const TQuoteRecord* record = RecordOfRow(row);
    return record ? record->GetSymbol() : std::string();
}

std::string TQuoteListForm::ColumnHeader(int column) const { return columns_[column].header; }

// Copies the headers and widths from columns_ to the grid. It does not touch the cells, so after a
// change of column types FillAllRows has to follow.
void TQuoteListForm::SetColumnTypes() {
    QStringList headers;
    for (int c = 0; c < kQuoteColumnCount; ++c) headers << QString::fromStdString(columns_[c].header);
    grid_->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < kQuoteColumnCount; ++c) {
        // With signals on, each setColumnWidth would reach the sectionResized handler, which
        // writes into the columns_ entries being read here.
        grid_->horizontalHeader()->blockSignals(true);
        grid_->setColumnWidth(c, columns_[c].width);
        grid_->horizontalHeader()->blockSignals(false);
    }
}

// Redraws one row from its record. Cells exist only where there is a record and the column has a
// field, so an empty row or a column of negative type holds no items.
void TQuoteListForm::FillRow(int row) {
    const TQuoteRecord* record = RecordOfRow(row);
    for (int c = 0; c < kQuoteColumnCount; ++c) {
        const int code = columns_[c].type;
        QTableWidgetItem* cell = grid_->item(row, c);
        if (!record || code < 0) {
            // takeItem hands ownership of the item to the caller, so it has to be deleted here.
            if (cell) delete grid_->takeItem(row, c);
            continue;
        }
        if (!cell) {
            cell = new QTableWidgetItem;
            grid_->setItem(row, c, cell);
        }
        const std::string text = record->GetQuoteField(code);
        cell->setText(QString::fromStdString(text));
        cell->setToolTip(cell->text());
        const TQuoteCellStyle style = QuoteCellStyle(code, text, record->Listening());
        // A negative background means no colour of its own; the empty brush also clears a colour
        // left by an earlier value.
        cell->setBackground(style.background < 0 ? QBrush() : QBrush(ColorFromWindows(style.background)));
        cell->setForeground(QBrush(ColorFromWindows(style.text)));
        cell->setTextAlignment(Qt::AlignVCenter | (style.right_aligned ? Qt::AlignRight : Qt::AlignLeft));
    }
}

void TQuoteListForm::FillAllRows() {
    for (int r = 0; r < grid_->rowCount(); ++r) FillRow(r);
}

// Called by the list for a changed record. The row is searched for each time because sorting,
// dragging and inserting move records between rows. A record that is in no row is ignored.
void TQuoteListForm::OnQuoteUpdate(TQuoteRecord& record) {
    const auto it = std::find(rows_.begin(), rows_.end(), &record);
    if (it != rows_.end()) FillRow(static_cast<int>(it - rows_.begin()));
}

// ---- symbols ----

void TQuoteListForm::AddSymbolAt(int row) {
    // Nothing changes until the dialog has returned a symbol that is still non-empty after
    // normalizing; a cancelled or blank entry leaves grid and list alone.
    if (!list_) return;
    std::string typed;
    if (!TGetSymbolForm::Ask(this, typed)) return;
    const std::string symbol = NormalizeQuoteSymbol(typed);
    if (symbol.empty()) return;
    // A row equal to the size of rows_ is allowed and appends at the end.
    row = std::clamp(row, 0, static_cast<int>(rows_.size()));
    // The grid row and the rows_ entry go in at the same index, and both must be there before
    // FillRow looks the record up. The grid grows by one row with each symbol added.
    grid_->insertRow(row);
    TQuoteRecord* record = list_->AddSymbol(symbol);
    rows_.insert(rows_.begin() + row, record);
    FillRow(row);
    grid_->setCurrentCell(row, std::max(0, grid_->currentColumn()));
    AddToIniList("Symbols", symbol);
    SaveList();
}

void TQuoteListForm::AddSymbol() {
    // Below the nearest row with a symbol, from the current row upward.
    int row = std::min(grid_->currentRow(), static_cast<int>(rows_.size()) - 1);
    while (row >= 0 && !RecordOfRow(row)) --row;
    // With symbols in rows 0 to 2 and the cursor in row 10, the search stops at 2 and the new
    // symbol goes into row 3. If no row at or above the cursor has a symbol, or no cell is
    // current, the search ends at -1 and it goes into row 0.
    AddSymbolAt(row + 1);
}

void TQuoteListForm::InsertSymbol() {
    // An empty row is refused; otherwise the current symbol and those below it move down by one.
    if (RecordOfRow(grid_->currentRow())) AddSymbolAt(grid_->currentRow());
}

void TQuoteListForm::DeleteSymbol() {
    const int row = grid_->currentRow();
    TQuoteRecord* record = RecordOfRow(row);
    if (!record || !list_) return;
    // The pointer leaves rows_ before the list drops the record, so no row can still refer to a
    // removed record.
    rows_.erase(rows_.begin() + row);
    grid_->removeRow(row);
    list_->RemoveRecord(record);
    // The grid keeps its number of rows.
    rows_.push_back(nullptr);
    // Matches the null just appended to rows_, so both are back to the same length.
    grid_->insertRow(grid_->rowCount());
    SaveList();
}

void TQuoteListForm::DeleteAll() {
    if (!list_ || !ConfirmDelete("all quotes")) return;
    // Rows and cells are emptied while the records still exist; only then does the list clear
    // them.
    std::fill(rows_.begin(), rows_.end(), nullptr);
    FillAllRows();
    list_->Clear();
    SaveList();
}

// ---- columns ----

QAction* TQuoteListForm::ColumnMenuAction(int code) const {
    // The top-level actions only carry the "Info " and "Value" submenus; the field actions are one
    // level below. A code without an entry gives null.
    for (QAction* sub : column_menu_->actions())
        if (QMenu* menu = sub->menu())
            for (QAction* a : menu->actions())
                if (a->data().toInt() == code) return a;
    return nullptr;
}

void TQuoteListForm::ShowColumnMenu(bool adds) {
    // popup() returns at once, so the purpose of the menu is kept in this flag until ColumnChosen
    // runs.
    column_menu_adds_ = adds;
    column_menu_->popup(QCursor::pos());
}

// Applies the chosen field to the current column, either as a new column to its right or in place
// of the current field.
void TQuoteListForm::ColumnChosen(int code) {
    const int column = grid_->currentColumn();
    const std::string caption = QuoteFieldCaption(code);
    if (column_menu_adds_) {
        // Needs a current column with one to its right: the new field is inserted at column + 1,
        // so the last column cannot be used.
        if (column < 0 || column >= kQuoteColumnCount - 1) return;
        if (!columns_.Insert(column + 1, code, caption)) {
            ShowMessageBox("No Columns available");
            return;
        }
    } else {
        // Column 0 is the fixed "Symbol" column, and -1 means that no cell is current.
        if (column <= 0) return;
        columns_[column].type = code;
        columns_[column].header = caption;
    }
    SetColumnTypes();
    FillAllRows();
    SaveLayout();
}

void TQuoteListForm::DeleteColumn() {
    const int column = grid_->currentColumn();
    if (column <= 0) return;
    // Unlike ColumnChosen, this does not write the layout at once; it is saved with the next
    // SaveLayout, at the latest when the window closes.
    columns_.Delete(column);
    SetColumnTypes();
    FillAllRows();
}

void TQuoteListForm::HeaderMoved(int logical, int old_visual, int new_visual) {
    // The grid's columns stay in place; the types move and the rows follow.
    QHeaderView* header = grid_->horizontalHeader();
    // Moving the section back would itself emit sectionMoved and call this method again.
    header->blockSignals(true);
    header->moveSection(new_visual, old_visual);
    header->blockSignals(false);
    (void)logical;
    // Tested after the section has been put back, so a drag from or onto the "Symbol" column is
    // undone and has no other effect. Since every drag is undone, a visual position is also the
    // index into columns_.
    if (old_visual <= 0 || new_visual <= 0) return;
    columns_.Move(old_visual, new_visual);
    SetColumnTypes();
    FillAllRows();
}

void TQuoteListForm::SortByColumn(int column) {
    if (column < 0 || column >= kQuoteColumnCount || !QuoteColumnSorts(columns_[column].type)) return;
    // A first click on a column sorts ascending and another click on the same column reverses it.
    // Clicking column 3 twice gives ascending, then descending; column 5 after that starts
    // ascending again.
    sort_ascending_ = column == sort_column_ ? !sort_ascending_ : true;
    sort_column_ = column;
    const int code = columns_[column].type;
    const auto text = [code](const TQuoteRecord* r) { return r ? r->GetQuoteField(code) : std::string(); };
    // The sort is stable, so rows with equal cells keep their order. Empty rows take part as empty
    // text, and QuoteCellBefore decides where they go. Later quote updates redraw their row
    // without sorting again.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TQuoteRecord* a, const TQuoteRecord* b) {
        return QuoteCellBefore(text(a), text(b), sort_ascending_);
    });
    FillAllRows();
}

// Moves a record so that it ends up at index `to`. From 2 to 5, the records in rows 3 to 5 move up
// by one and the dragged one lands in row 5. The number of rows stays the same, so the grid only
// needs refilling.
void TQuoteListForm::MoveRow(int from, int to) {
    if (from == to || !RecordOfRow(from) || to < 0 || to >= static_cast<int>(rows_.size())) return;
    TQuoteRecord* record = rows_[static_cast<std::size_t>(from)];
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, record);
    FillAllRows();
    grid_->setCurrentCell(to, std::max(0, grid_->currentColumn()));
}

// ---- the menu ----

void TQuoteListForm::UpdatePopupMenu() {
    const int row = grid_->currentRow();
    const int column = grid_->currentColumn();
    // A click on the header names no symbol, so "Delete symbol" is disabled there even if the
    // current row has one. Inserting goes by the current row in both cases.
    const std::string symbol = header_clicked_ ? std::string() : CellSymbol(row);
    const bool has_symbol = !CellSymbol(row).empty();
    InsertSymbolAction->setEnabled(has_symbol);
    InsertSymbolAction->setText(has_symbol ? "Insert symbol above " + QuoteFormQuoted(CellSymbol(row)) : "Insert Symbol Above");
    DeleteSymbolAction->setEnabled(!symbol.empty());
    DeleteSymbolAction->setText(symbol.empty() ? QString("Delete symbol") : "Delete symbol " + QuoteFormQuoted(symbol));
    DeleteAllAction->setEnabled(list_ && list_->Count() > 0);
    // A column of negative type shows no field, and nothing can be added after it.
    const bool typed = column >= 0 && columns_[column].type >= 0;
    const std::string header = column >= 0 ? ColumnHeader(column) : std::string();
    ChangeColumnAction->setEnabled(column > 0);
    ChangeColumnAction->setText(column == 0 ? QString("Cannot change \"Symbol\" column")
                                            : "Change column " + QuoteFormQuoted(header));
    AddColumnAction->setEnabled(column >= 0 && column < kQuoteColumnCount - 1 && typed);
    AddColumnAction->setText("Add column after " + QuoteFormQuoted(header));
    DeleteColumnAction->setEnabled(column > 0);
    DeleteColumnAction->setText(column == 0 ? QString("Cannot delete \"Symbol\" column")
                                            : "Delete column " + QuoteFormQuoted(header));
}

void TQuoteListForm::OpenPopup(const QPoint& global, bool on_header) {
    // Must be set before UpdatePopupMenu, which reads it to decide about deleting.
    header_clicked_ = on_header;
    UpdatePopupMenu();
    popup_->popup(global);
}

// Handles Enter, the click that passes on a symbol, and dragging rows. Only Enter is swallowed;
// mouse events go on to the grid, so its normal selection still works.
bool TQuoteListForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            AddSymbol();
            return true;
        }
    }
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = grid_->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton) {
                // Remembers where a drag may start; -1 means the press was outside the rows and
                // the release will do nothing.
                pressed_row_ = index.isValid() ? index.row() : -1;
                if (index.isValid() && index.column() == 0 && RecordOfRow(index.row()))
                    if (const auto& set = LiveWindowHost().set_symbol_entry) set(CellSymbol(index.row()));
            } else if (mouse->button() == Qt::RightButton && index.isValid()) {
                // Makes the cell under the pointer current, because the popup's commands act on
                // the current row and column.
                grid_->setCurrentCell(index.row(), index.column());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && pressed_row_ >= 0) {
                const int to = grid_->rowAt(static_cast<int>(mouse->position().y()));
                const int from = pressed_row_;
                // Reset before the move so that one press leads to one move at most. A release on
                // the same row is a plain click, and one below the last row gives -1; neither
                // moves anything.
                pressed_row_ = -1;
                if (to >= 0 && to != from) MoveRow(from, to);
            }
        }
    }
    return TQVMDIBaseForm::eventFilter(watched, event);
}

// ---- closing ----

void TQuoteListForm::SaveLayout() {
    std::string why;
    // A failure is only logged, and the window carries on with the layout it has in memory.
    if (!columns_.Save(LayoutPath(), &why))
        Log().LogError("Unable to save Quote grid layout. \"QuoteGrid.qv\" may be Read Only, or open in another "
                       "application: " + why);
}

// Writes the list and records in list_unsaved_ whether the file is behind the window. Returns true
// also when there is no list left to write. `refusal` is filled only on failure and must not be
// null.
bool TQuoteListForm::WriteList(std::string* refusal) {
    if (!list_ || list_alive_.expired()) return true;
    std::string why;
    if (list_->SaveToFile(&why)) {
        list_unsaved_ = false;
        return true;
    }
    list_unsaved_ = true;
    Log().LogError("Unable to save Quote list. \"quotes.qv\" may be Read Only, or open in another application: " + why);
    *refusal = "Unable to save the quote list \"" + list_->Path() + "\": " + why + ".";
    return false;
}

bool TQuoteListForm::SaveList() {
    // The symbols stay in the window; the next change or the close writes
    // them again.
    std::string refusal;
    // Called after each change of the symbols, so a successful write also clears an earlier
    // failure.
    if (WriteList(&refusal)) return true;
    ShowMessageBox(refusal + " The list is kept in the Quotes window and written with its next change or when the "
                             "window closes.");
    return false;
}

bool TQuoteListForm::AskBeforeLeaving(TLeaveSteps& /*steps*/) {
    // Asks only if an earlier write failed. The write is tried once more first, so a file that has
    // become writable again lets the window close without a question.
    if (!initialized_ || finished_ || !list_unsaved_) return true;
    // A close that cannot write the list is the user's to allow: leaving
    // without it, or staying with the list in the window to mend the file.
    std::string refusal;
    return WriteList(&refusal) || ConfirmCloseWithoutSaving(refusal);
}

void TQuoteListForm::FinishClose() {
    // A window that never read the files writes none of them.
    if (finished_ || !initialized_) return;
    // Set first, because both closeEvent and the destructor come here and the work must be done
    // once.
    finished_ = true;
    std::fill(rows_.begin(), rows_.end(), nullptr);
    if (list_ && !list_alive_.expired()) {
        // The handler goes before the list is cleared, so no update can reach a form that is
        // closing. If the list was destroyed first, this whole block is skipped and just the
        // layout and position are saved.
        list_->SetUpdateHandler(nullptr);
        // Every change was written as it was made; only one the file refused
        // is left, and a close the user could refuse has asked already.
        std::string why;
        if (list_unsaved_ && !list_->SaveToFile(&why))
            Log().LogError("Unable to save Quote list. \"quotes.qv\" may be Read Only, or open in another application: " +
                           why);
        list_->Clear();
    }
    SaveLayout();
    StoreWindowPosition(*this, kQuoteWindowName);
}

void TQuoteListForm::closeEvent(QCloseEvent* event) {
    TQVMDIBaseForm::closeEvent(event);
    // The base class may refuse the close. Only an accepted close that really closed the window
    // finishes it; otherwise the rows and the update handler must stay in use.
    if (event->isAccepted() && IsClosed()) FinishClose();
}
