/*
 * Checks that lists kept in the settings file survive the trip through combo boxes and list boxes,
 * and that stored colours and fonts become their Qt counterparts. The list test writes a list,
 * loads it into a control, changes the control, saves it and reads the stored items back, watching
 * both their order and the sorted flag.
 */
#include "core/ui/ini_controls.h"

#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

namespace {

class IniControls : public ::testing::Test, protected TTestBase {};

QStringList Items(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i);
    return out;
}

TEST_F(IniControls, CombosAndListsRoundTripTheirItemsAndSorting) {
    ASSERT_TRUE(WriteIniList("Symbols", {"SPX", "DJI", "NDX"}, true));
    QComboBox combo;
    // The section was written as "Symbols"; the name is found in another case.
    LoadComboFromIni("symbols", &combo);
    EXPECT_EQ(Items(combo), (QStringList{"DJI", "NDX", "SPX"}));
    EXPECT_TRUE(IsComboSorted(&combo));

    QComboBox unsorted;
    unsorted.addItem("zz");
    ASSERT_TRUE(WriteIniList("Recent", {"b", "a"}, false));
    // Appending keeps "zz" in front and the stored order b, a behind it, where loading a sorted
    // list reorders it.
    AppendComboFromIni("Recent", &unsorted);
    EXPECT_EQ(Items(unsorted), (QStringList{"zz", "b", "a"}));
    EXPECT_FALSE(IsComboSorted(&unsorted));
    ASSERT_TRUE(SaveComboToIni("Recent", &unsorted));
    EXPECT_EQ(ReadIniList("Recent").items, (std::vector<std::string>{"zz", "b", "a"}));

    QListWidget list;
    LoadListBoxFromIni("Symbols", &list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "DJI");
    EXPECT_TRUE(list.isSortingEnabled());
    // Sorting goes off first, or the list would move "AAA" to the top. Stored last, it shows that
    // saving takes the order on display and clears the flag.
    list.setSortingEnabled(false);
    list.addItem("AAA");
    ASSERT_TRUE(SaveListBoxToIni("Symbols", &list));
    const TIniList stored = ReadIniList("Symbols");
    EXPECT_EQ(stored.items, (std::vector<std::string>{"DJI", "NDX", "SPX", "AAA"}));
    EXPECT_FALSE(stored.sorted);
}

TEST(IniColours, WindowsColourIntegersAreBlueGreenRed) {
    // Red is the low byte, so 0x0000FF is pure red and 0x800000 is blue 128.
    EXPECT_EQ(ColorFromWindows(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromWindows(0x800000), QColor(0, 0, 128));
    EXPECT_EQ(WindowsFromColor(QColor(0, 128, 0)), 0x008000);
    TFontSettings font_settings;
    font_settings.name = "Courier";
    font_settings.size = 9;
    font_settings.bold = true;
    const QFont f = FontFromSettings(font_settings);
    EXPECT_EQ(f.family(), "Courier");
    EXPECT_EQ(f.pointSize(), 9);
    EXPECT_TRUE(f.bold());
    EXPECT_FALSE(f.italic());
}

}  // namespace
