// quote_list_form.h — the Quotes window: the quote list as a grid whose
// columns the user chooses from the quote fields of the feed. Each data row
// shows one record of the list (rows_ holds them, none for an empty row);
// the grid never holds state of its own, so sorting and dragging rows only
// reorder rows_ and repaint: the list and quotes.qv keep the order in which
// the symbols were added.
#pragma once
#include "live/quote_list.h"
#include "shell/base/mdi_base_form.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTableWidget;

class TQuoteListForm : public TQVMDIBaseForm {
    Q_OBJECT
public:
    explicit TQuoteListForm(QWidget* parent = nullptr);
    ~TQuoteListForm() override;

    // Binds the window and installs OnQuoteUpdate as the list's handler.
    void SetQuoteList(TQuoteRecordList* list);
    // The layout of QuoteGrid.qv over the defaults, then the list from
    // quotes.qv, one row a record; the main window's chart box is cleared.
    void Initialize();
    // Rewrites the record's row, when it has one.
    void OnQuoteUpdate(TQuoteRecord& record);

    std::string DefaultTitle() const override;
    int WindowType() const override { return 1; }
    std::string ElementName() const override { return "quoteList"; }
    // Writes a change quotes.qv refused before; when it is refused again the
    // user is told why and asked whether to close without it: false (No)
    // keeps the window, and the workspace or program closing, open.
    bool AskBeforeLeaving(TLeaveSteps& steps) override;
    void SetTitleSuffix(const std::string& suffix) { title_suffix_ = suffix; }

    // ---- the controls ----
    QTableWidget* Grid() const { return grid_; }
    QMenu* PopupMenu() const { return popup_; }
    QMenu* ColumnMenu() const { return column_menu_; }
    QAction* AddSymbolAction;
    QAction* InsertSymbolAction;
    QAction* DeleteSymbolAction;
    QAction* DeleteAllAction;
    QAction* ChangeColumnAction;
    QAction* AddColumnAction;
    QAction* DeleteColumnAction;
    QAction* HelpAction;
    // The column menu's entry of a quote field code.
    QAction* ColumnMenuAction(int code) const;

    const TQuoteColumns& Columns() const { return columns_; }
    // The record a grid row shows (0 the first data row); none for an empty row.
    TQuoteRecord* RecordOfRow(int row) const;
    // Sets the captions and states of the window's menu for the current cell.
    void UpdatePopupMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetColumnTypes();
    void FillRow(int row);
    void FillAllRows();
    std::string CellSymbol(int row) const;
    std::string ColumnHeader(int column) const;
    void AddSymbolAt(int row);
    void AddSymbol();
    void InsertSymbol();
    void DeleteSymbol();
    void DeleteAll();
    void ShowColumnMenu(bool adds);
    void ColumnChosen(int code);
    void DeleteColumn();
    void HeaderMoved(int logical, int old_visual, int new_visual);
    void SortByColumn(int column);
    void MoveRow(int from, int to);
    void OpenPopup(const QPoint& global, bool on_header);
    void SaveLayout();
    // Writes the list after a change; false, the user told why, when the
    // file refused it (the list stays as it is).
    bool SaveList();
    // Writes the list; false, with what to tell the user in `refusal`
    // (logged already), when the file refused it.
    bool WriteList(std::string* refusal);
    void FinishClose();
    std::string LayoutPath() const;

    TQuoteRecordList* list_ = nullptr;
    std::weak_ptr<void> list_alive_;
    QTableWidget* grid_;
    QMenu* popup_;
    QMenu* column_menu_;
    TQuoteColumns columns_;
    std::vector<TQuoteRecord*> rows_;
    int pressed_row_ = -1;
    bool header_clicked_ = false;
    bool column_menu_adds_ = false;
    int sort_column_ = -1;
    bool sort_ascending_ = false;
    std::string title_suffix_;
    bool initialized_ = false;
    bool finished_ = false;
    bool list_unsaved_ = false;
};
