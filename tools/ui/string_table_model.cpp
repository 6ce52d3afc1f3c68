// string_table_model.cpp — the table's cells as a Qt item model.
#include "tools/ui/string_table_model.h"

TStringTableModel::TStringTableModel(TStringTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

// The empty pair is enough because rowCount, columnCount and data read the table afresh on each
// call. The views drop their indexes and selection and ask again, so call it after the table has
// changed.
void TStringTableModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TStringTableModel::SetColumnAlignment(int col, Qt::Alignment alignment) {
    if (col < 0) return;
    // Columns skipped by the growth are filled with centre, which is also what data() gives a
    // column beyond the end. Setting column 3 first makes four entries, 0 to 2 centred.
    if (col >= static_cast<int>(alignments_.size())) alignments_.resize(col + 1, Qt::AlignCenter);
    alignments_[col] = alignment;
}

// With one fixed row, table row 0 becomes model row -1, which index() turns into an invalid index,
// as it does for a position past the last row or column.
QModelIndex TStringTableModel::IndexOfCell(int col, int row) const {
    return index(row - table_.FixedRows(), col - table_.FixedCols());
}

int TStringTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent, which would be a cell, has none.
    return parent.isValid() ? 0 : table_.RowCount() - table_.FixedRows();
}

int TStringTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColCount() - table_.FixedCols();
}

QVariant TStringTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int col = TableCol(index);
    const int row = TableRow(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return QString::fromStdString(table_.Cell(col, row));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(col < static_cast<int>(alignments_.size()) ? alignments_[col]
                                                                              : Qt::Alignment(Qt::AlignCenter));
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!colors_) return {};
        const auto c = colors_(col, row);
        if (!c) return {};
        const QColor& color = role == Qt::ForegroundRole ? c->text : c->background;
        // Either colour may be left invalid on its own; the view then keeps its own for that role
        // alone.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default: return {};
    }
}

bool TStringTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editable_) return false;
    const int col = TableCol(index);
    const int row = TableRow(index);
    const std::string text = value.toString().toStdString();
    // Unchanged text counts as no edit, so closing an editor without typing emits neither signal.
    if (table_.Cell(col, row) == text) return false;
    table_.SetCell(col, row, text);
    emit dataChanged(index, index);
    // Emitted last, when the table already holds the new text, so a receiver can read it back.
    emit CellEdited(col, row);
    return true;
}

Qt::ItemFlags TStringTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_) f |= Qt::ItemIsEditable;
    return f;
}

QVariant TStringTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Titles come from table row 0; with one fixed column, section 0 reads table column 1.
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(table_.Cell(section + table_.FixedCols(), 0));
    // Without a fixed column there are no row titles, so the rows are numbered from 1.
    if (table_.FixedCols() == 0) return QString::number(section + 1);
    return QString::fromStdString(table_.Cell(0, section + table_.FixedRows()));
}
