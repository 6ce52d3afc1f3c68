// A formula library as menus: one submenu per group in list order, the
// ungrouped formulas in the parent, each item with caption, hint and index.
#include "core/ui/tests/qt_test_support.h"
#include "studies/formula_list.h"
#include "studies/ui/formula_menu.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace formula_menu_test {

// Builds a menu from a four-formula list under a parent that already holds an entry, then checks
// layout, captions and the number a triggered item reports. An item's index is its position in the
// list, not in its submenu, and the callback receives that same number. The existing entry must
// stay first, with the new ones appended after it.
class FormulaMenuTest : public ::testing::Test, public TTestBase {};

TEST_F(FormulaMenuTest, GroupsBecomeSubmenusAndItemsCarryTheirIndex) {
    TFormulaList list((root_ / "menu.xml").string());
    list.Add(TFormulaItem("One", "first hint", "Trend", "s1", false, false, ""));
    list.Add(TFormulaItem("Two", "", "", "s2", false, false, ""));
    // Group names match whatever their case: "trend" joins the "Trend" submenu opened by "One",
    // which keeps the first spelling as its title. So four formulas add three entries.
    list.Add(TFormulaItem("Three", "", "trend", "s3", false, false, ""));
    list.Add(TFormulaItem("Four", "", "Bars", "s4", false, false, ""));

    QMenu parent;
    parent.addMenu("Existing");
    int chosen = -1;
    BuildFormulaMenu(list, &parent, [&chosen](int i) { chosen = i; });

    const QList<QAction*> top = parent.actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0]->menu()->title(), "Existing");
    ASSERT_NE(top[1]->menu(), nullptr);
    EXPECT_EQ(top[1]->menu()->title(), "Trend");
    EXPECT_EQ(top[2]->text(), "Two");
    EXPECT_EQ(top[2]->data().toInt(), 1);
    EXPECT_EQ(top[3]->menu()->title(), "Bars");

    const QList<QAction*> trend = top[1]->menu()->actions();
    ASSERT_EQ(trend.size(), 2);
    EXPECT_EQ(trend[0]->text(), "One");
    EXPECT_EQ(trend[0]->toolTip(), "first hint");
    EXPECT_EQ(trend[1]->text(), "Three");
    EXPECT_EQ(trend[1]->data().toInt(), 2);

    trend[1]->trigger();
    EXPECT_EQ(chosen, 2);
    top[3]->menu()->actions()[0]->trigger();
    EXPECT_EQ(chosen, 3);
}

}  // namespace formula_menu_test
