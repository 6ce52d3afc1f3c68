// The string table in a Qt view: the fixed title row and a fixed first
// column become the headers, cells map both ways, and only an editable model
// takes typed text and says which cell changed.
#include "core/ui/tests/qt_test_support.h"
#include "tools/ui/string_table_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(StringTableModel, HeadersCellsColoursAndEdits) {
    TestApp();
    TStringTable report(3, 3, /*fixed_cols=*/0);  // a report table: titles only
    report.SetCell(0, 0, "Target Date");
    report.SetCell(1, 0, "R.Score");
    report.SetCell(0, 2, "2-Jan-2026");
    TStringTableModel model(report);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "R.Score");
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(model.data(model.IndexOfCell(0, 2), Qt::DisplayRole).toString(), "2-Jan-2026");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::EditRole));
    model.SetColumnAlignment(0, Qt::AlignRight);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    model.SetCellColors([](int col, int row) -> std::optional<TCellColors> {
        if (row == 2 && col == 1) return TCellColors{Qt::blue, Qt::yellow};
        return std::nullopt;
    });
    EXPECT_EQ(model.data(model.IndexOfCell(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(model.data(model.IndexOfCell(1, 1), Qt::ForegroundRole).isValid());

    TStringTable set(3, 4);  // a set: titles and row labels are fixed
    set.SetCell(2, 0, "Dist");
    set.SetCell(0, 2, "second");
    TStringTableModel editable(set);
    editable.SetEditable(true);
    EXPECT_EQ(editable.rowCount(), 2);
    EXPECT_EQ(editable.columnCount(), 3);
    EXPECT_EQ(editable.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Dist");
    EXPECT_EQ(editable.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "second");
    EXPECT_FALSE(editable.IndexOfCell(0, 1).isValid());
    EXPECT_FALSE(editable.IndexOfCell(1, 0).isValid());
    QSignalSpy edited(&editable, &TStringTableModel::CellEdited);
    const QModelIndex cell = editable.IndexOfCell(3, 2);
    EXPECT_EQ(editable.TableCol(cell), 3);
    EXPECT_EQ(editable.TableRow(cell), 2);
    EXPECT_TRUE(editable.setData(cell, "1", Qt::EditRole));
    EXPECT_FALSE(editable.setData(cell, "1", Qt::EditRole));  // no change, no signal
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 3);
    EXPECT_EQ(edited[0][1].toInt(), 2);
    EXPECT_EQ(set.Cell(3, 2), "1");
}

}  // namespace
