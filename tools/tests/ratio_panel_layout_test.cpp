// Tests of a ratio panel's layout arithmetic on the panels the dialogs use.
#include "tools/ratio_panel_layout.h"

#include <gtest/gtest.h>

namespace {

// The Gann angles panel: 18 rows in 2 columns, pairs of fields, toggle and
// colour, the button line with named sets.
TRatioPanelShape GannPanel() {
    TRatioPanelShape s;
    s.ratio_count = 18;
    s.column_count = 2;
    s.edit_count = 2;
    s.has_width = s.has_color = s.has_all_none = true;
    s.buttons_width = ButtonLineWidth(true);
    return s;
}

TEST(RatioPanelLayout, RowCountsStayMultiplesOfTheColumns) {
    EXPECT_EQ(RatioCountForColumns(16, 3), 18);  // setting three columns on 16 rows
    EXPECT_EQ(RatioCountForColumns(18, 3), 18);
    EXPECT_EQ(RatioCountForColumns(5, 0), 5);    // columns are at least 1
    EXPECT_EQ(RatioCountForColumns(-4, 2), 0);
    const struct { int rows, columns, want; } set_rows[] = {
        {16, 1, 16}, {17, 2, 18}, {16, 3, 18}, {17, 4, 17}, {2, 4, 2},
    };
    for (const auto& c : set_rows)
        EXPECT_EQ(RatioCountSet(c.rows, c.columns), c.want) << c.rows << " rows, " << c.columns << " columns";
}

TEST(RatioPanelLayout, RowWidthFromFieldsToggleAndColour) {
    const struct { int fields, edit_width; bool toggle, colour; int want; } cases[] = {
        {1, 50, false, false, 68},   // 50 + 18
        {1, 50, true, false, 92},    // 50 + 19 + 23
        {1, 50, true, true, 147},    // ... + 50 + 5
        {2, 50, true, true, 211},  // the 14-pixel gap between the two fields
        {1, 40, false, true, 103},
    };
    for (const auto& c : cases) {
        TRatioPanelShape s;
        s.edit_count = c.fields;
        s.edit_width = c.edit_width;
        s.has_width = c.toggle;
        s.has_color = c.colour;
        EXPECT_EQ(RowWidth(s), c.want) << c.fields << " fields, toggle " << c.toggle << ", colour " << c.colour;
    }
}

TEST(RatioPanelLayout, GannPanelPlacesItsRowsInTwoColumnsAndCentresTheButtons) {
    const TRatioPanelShape s = GannPanel();
    EXPECT_EQ(RowsPerColumn(s), 9);
    EXPECT_EQ(PanelWidth(s), 211 * 2 + 2 * 10 + 10);
    EXPECT_EQ(PanelHeight(s), 9 * 25 + 20 + 10 + 21);

    const struct { int row, column, position, centre, check_x; } rows[] = {
        {0, 0, 1, 29, 10}, {1, 0, 2, 54, 10}, {8, 0, 9, 229, 10}, {9, 1, 1, 29, 231}, {17, 1, 9, 229, 231},
    };
    for (const auto& r : rows) {
        const TRowPlace p = RowPlaceOf(s, r.row);
        EXPECT_EQ(p.column, r.column) << "row " << r.row;
        EXPECT_EQ(p.position, r.position) << "row " << r.row;
        EXPECT_EQ(p.centre_y, r.centre) << "row " << r.row;
        EXPECT_EQ(CheckBoxX(s, r.row), r.check_x) << "row " << r.row;
    }
    EXPECT_EQ(FieldX(s, 0, 0), 28);
    EXPECT_EQ(FieldX(s, 0, 1), 92);       // 28 + 50 + 14
    EXPECT_EQ(CrossLabelX(s, 0, 0), 79);  // one pixel right of the left field
    EXPECT_EQ(ToggleX(s, 0), 147);        // 5 right of the last field
    EXPECT_EQ(ComboX(s, 0), 171);         // 5 right of the toggle
    EXPECT_EQ(ComboX(s, 9), 171 + 221);
    // A row's colour combo ends before the next column's check box.
    EXPECT_LE(ComboX(s, 0) + s.edit_width, CheckBoxX(s, 9));

    EXPECT_EQ(ButtonLineWidth(false), 81);
    EXPECT_EQ(ButtonLineWidth(true), 326);
    EXPECT_EQ(ButtonLineY(s), 9 * 25 + 20 - 16 + 21);
    EXPECT_EQ(ButtonLineX(s, PanelWidth(s)), (452 - 326) / 2);
}

TEST(RatioPanelLayout, NarrowPanelsWidenToTheirButtonLine) {
    TRatioPanelShape s;
    s.ratio_count = 5;
    s.has_width = s.has_color = true;
    EXPECT_EQ(PanelWidth(s), 167);
    EXPECT_EQ(PanelHeight(s), 5 * 25 + 30);
    s.has_all_none = true;
    s.buttons_width = ButtonLineWidth(true);
    EXPECT_EQ(PanelWidth(s), 326);
    EXPECT_EQ(ButtonLineX(s, 326), 0);
    EXPECT_EQ(ComboX(s, 0), 10 + 13 + 5 + 50 + 5 + 19 + 5);
    s.has_width = false;  // the colour follows the field directly
    EXPECT_EQ(ComboX(s, 0), 10 + 13 + 5 + 50 + 5);
}

TEST(RatioPanelLayout, FewerRowsThanColumnsStillPlacesEveryRow) {
    TRatioPanelShape s;
    s.ratio_count = 2;
    s.column_count = 4;
    EXPECT_EQ(RowsPerColumn(s), 0);
    EXPECT_EQ(RowPlaceOf(s, 1).column, 1);
    EXPECT_EQ(RowPlaceOf(s, 1).position, 1);
}

}  // namespace
