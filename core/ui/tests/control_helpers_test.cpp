// Tests of the control helpers on panels, fields, grids and interval lists.
#include "core/ui/control_helpers.h"

#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHeaderView>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

class ControlHelpers : public ::testing::Test, protected TTestBase {};

TEST_F(ControlHelpers, PanelButtonsChangeOnlyThoseDirectlyOnThePanel) {
    QFrame panel;
    auto* sticky = new QToolButton(&panel);
    sticky->setCheckable(true);
    // Not checkable, so being pressed shows in isDown(), while the checkable button shows it in
    // isChecked().
    auto* plain = new QToolButton(&panel);
    auto* inner = new QFrame(&panel);
    auto* nested = new QToolButton(inner);
    nested->setCheckable(true);

    PressAllPanelButtons(&panel);
    EXPECT_TRUE(sticky->isChecked());
    EXPECT_TRUE(plain->isDown());
    EXPECT_FALSE(nested->isChecked());
    ReleaseAllPanelButtons(&panel);
    EXPECT_FALSE(sticky->isChecked());
    EXPECT_FALSE(plain->isDown());
    SetPanelButtonsDown(&panel, true);
    EXPECT_TRUE(sticky->isChecked());
    DisablePanelButtons(&panel);
    EXPECT_FALSE(sticky->isEnabled());
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(nested->isEnabled());
    DisablePanelButtons(nullptr);
}

TEST_F(ControlHelpers, LimitNumericFieldLowersTheRangeAndTheValue) {
    const struct { int maximum, value, wantMax, wantValue; } cases[] = {
        {50, 80, 50, 50},
        {50, 20, 50, 20},
        {200, 80, 100, 80},  // above the range: the range stays
    };
    for (const auto& c : cases) {
        QSpinBox field;
        field.setRange(1, 100);
        field.setValue(c.value);
        // With 50 the range 1 to 100 becomes 1 to 50, so a value of 80 comes down to 50 and 20
        // stays. With 200 the maximum stays 100: the call does not widen a range.
        LimitNumericField(c.maximum, &field);
        EXPECT_EQ(field.minimum(), 1) << c.maximum;
        EXPECT_EQ(field.maximum(), c.wantMax) << c.maximum;
        EXPECT_EQ(field.value(), c.wantValue) << c.maximum;
    }
    QDoubleSpinBox real;
    real.setRange(0.5, 10);
    real.setValue(8);
    LimitNumericField(2.5, &real);
    EXPECT_DOUBLE_EQ(real.maximum(), 2.5);
    EXPECT_DOUBLE_EQ(real.value(), 2.5);
}

TEST_F(ControlHelpers, FitGridColumnFillsTheGridWidth) {
    QStandardItemModel model(3, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->hide();
    grid.resize(400, 200);
    grid.setColumnWidth(0, 60);
    grid.setColumnWidth(2, 80);
    FitGridColumn(&grid, 1);
    // Each other column counts one pixel over its width, 60 as 61 and 80 as 81, and 4 more are
    // kept free. With a 16 pixel scroll bar that leaves 400 - 16 - 61 - 81 - 4 = 238.
    EXPECT_EQ(grid.columnWidth(1), 400 - GetScrollBarWidth() - 61 - 81 - 4);
    grid.resize(100, 200);
    // At 100 wide the other two columns alone take 142, so the sum is negative and the width is
    // held at 0.
    FitGridColumn(&grid, 1);
    EXPECT_EQ(grid.columnWidth(1), 0);  // never below nothing
    FitGridColumn(&grid, 7);            // no such column: nothing happens
    EXPECT_GT(GetScrollBarWidth(), 0);
    EXPECT_GT(GetCaptionFontHeight(), 0);
}

TEST_F(ControlHelpers, CheckRatioBoxesChecksTheCaptionsNearARatio) {
    QFrame panel;
    const char* captions[] = {"0.382", "0,618", "1.000", "1.618", "Other"};
    std::vector<QCheckBox*> boxes;
    for (const char* c : captions) boxes.push_back(new QCheckBox(c, &panel));
    // Checked beforehand to show that the call also clears a box whose caption is near none of the
    // ratios.
    boxes[2]->setChecked(true);
    // 0.3825 is 0.0005 from 0.382 and checks it; 1.6165 is 0.0015 from 1.618 and does not. The
    // caption 0,618 counts as 0.618 despite its comma.
    CheckRatioBoxes(&panel, {0.3825, 0.618, 1.6165});
    const bool want[] = {true, true, false, false, false};
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i]->isChecked(), want[i]) << captions[i];
}

TEST_F(ControlHelpers, SortIntervalComboDropsRepeatsAndOrdersIntervals) {
    QComboBox combo;
    for (const char* t : {"60", "Weekly", "15", "MONTHLY", "daily", "weekly", "5", "60"}) combo.addItem(t);
    combo.setCurrentIndex(0);
    // Numbers sort by value, 5 before 15, ahead of the named intervals. Repeats match whatever
    // their case and the first spelling stays, so Weekly outlives weekly. The selection follows
    // its text: 60 moves from index 0 to 2.
    SortIntervalCombo(&combo);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    EXPECT_EQ(items, (QStringList{"5", "15", "60", "daily", "Weekly", "MONTHLY"}));
    EXPECT_EQ(combo.currentText(), "60");
}

}  // namespace
