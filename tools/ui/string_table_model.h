// string_table_model.h — a TStringTable shown in a QTableView: the fixed
// title row becomes the horizontal header and a fixed first column the
// vertical header, so model row r is table row r + 1 and model column c is
// table column c + FixedCols(). The table belongs to the caller; after
// changing it wholesale call Reset(). Cells are edited only when the model
// is made editable (the set editor); every edit is reported with its cell.
#pragma once
#include "tools/string_table.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <optional>
#include <vector>

// Colours of one cell (text, background); none keeps the view's own.
struct TCellColors {
    QColor text;
    QColor background;
};
using TCellColorFn = std::function<std::optional<TCellColors>(int col, int row)>;

class TStringTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TStringTableModel(TStringTable& table, QObject* parent = nullptr);

    TStringTable& Table() { return table_; }
    const TStringTable& Table() const { return table_; }
    // Tells the views that rows, columns or cells changed wholesale.
    void Reset();

    void SetEditable(bool editable) { editable_ = editable; }
    // Alignment of a table column's data cells; centred unless set.
    void SetColumnAlignment(int col, Qt::Alignment alignment);
    // Colours by table cell (columns and rows of the table, not the model).
    void SetCellColors(TCellColorFn colors) { colors_ = std::move(colors); }

    // Model index of a table cell below the fixed row and right of the fixed
    // column; invalid for a fixed cell or one outside the table.
    QModelIndex IndexOfCell(int col, int row) const;
    // Table column and row of a model index.
    int TableCol(const QModelIndex& index) const { return index.column() + table_.FixedCols(); }
    int TableRow(const QModelIndex& index) const { return index.row() + table_.FixedRows(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A cell was changed by the user (table column and row).
    void CellEdited(int col, int row);

private:
    TStringTable& table_;
    bool editable_ = false;
    std::vector<Qt::Alignment> alignments_;
    TCellColorFn colors_;
};
