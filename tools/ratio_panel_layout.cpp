// ratio_panel_layout.cpp — see ratio_panel_layout.h.
#include "tools/ratio_panel_layout.h"

#include <algorithm>

namespace {

// Turns a panel's shape into pixel positions with integer arithmetic and keeps no state. A
// control's x is chained from left to right, from check box to fields to toggle to combo, each
// built on the one before. RowWidth adds up the same gaps separately, so a spacing changed in one
// place must be changed in the other. Column counts below 1 are taken as 1, which keeps the
// divisions defined.
int Columns(const TRatioPanelShape& s) { return std::max(1, s.column_count); }

// Rows per column as a divisor: a panel with fewer rows than columns (only
// possible from four columns on) still places its rows one per column.
int RowsDivisor(const TRatioPanelShape& s) { return std::max(1, RowsPerColumn(s)); }

}  // namespace

int RatioCountForColumns(int ratio_count, int column_count) {
    const int columns = std::max(1, column_count);
    const int rows = std::max(0, ratio_count);
    // Adding columns - 1 before the integer division rounds up: 7 rows in 3 columns give 9 / 3 * 3
    // = 9, and 0 rows stay 0.
    return (rows + columns - 1) / columns * columns;
}

int RatioCountSet(int ratio_count, int column_count) {
    const int columns = std::max(1, column_count);
    return columns <= 3 ? RatioCountForColumns(ratio_count, columns) : std::max(0, ratio_count);
}

int ButtonLineWidth(bool with_sets) {
    const int all_none = 2 * kAllNoneWidth + 1;
    return with_sets ? all_none + 2 * kSetButtonWidth + 5 + kSetNameWidth : all_none;
}

// Without a toggle the constant 18 is the check box (13) and a gap of 5; with one, 19 + 23 also
// covers the toggle and the 5 pixels before it.
int RowWidth(const TRatioPanelShape& s) {
    // The fields stand 14 pixels apart (the " x " between them); a row that
    // left the gaps out would reach into the next column's check boxes.
    int w = s.edit_count * s.edit_width + 14 * std::max(0, s.edit_count - 1) +
            (s.has_width ? kToggleWidth + 23 : 18);
    if (s.has_color) w += s.edit_width + 5;
    return w;
}

int RowsPerColumn(const TRatioPanelShape& s) { return std::max(0, s.ratio_count) / Columns(s); }

int PanelWidth(const TRatioPanelShape& s) {
    const int columns = Columns(s);
    const int w = RowWidth(s) * columns + 2 * s.side_margin + (columns - 1) * s.column_space;
    return s.has_all_none && w < s.buttons_width ? s.buttons_width : w;
}

int PanelHeight(const TRatioPanelShape& s) {
    return RowsPerColumn(s) * kRowPitch + s.top_margin + s.top_margin / 2 + (s.has_all_none ? kButtonHeight : 0);
}

TRowPlace RowPlaceOf(const TRatioPanelShape& s, int row) {
    const int per_column = RowsDivisor(s);
    TRowPlace place;
    place.column = row / per_column;
    // With 3 rows per column, row 2 gives 3 % 3 = 0, which stands for the bottom position, 3;
    // under a top margin of 20 its centre is 20 + 75 - 16 = 79.
    place.position = (row + 1) % per_column;
    if (place.position == 0) place.position = per_column;
    place.centre_y = s.top_margin + kRowPitch * place.position - 16;
    return place;
}

int CheckBoxX(const TRatioPanelShape& s, int row) {
    return s.side_margin + (RowWidth(s) + s.column_space) * RowPlaceOf(s, row).column;
}

int FieldX(const TRatioPanelShape& s, int row, int field) {
    return CheckBoxX(s, row) + kCheckWidth + 5 + field * (s.edit_width + 14);
}

int CrossLabelX(const TRatioPanelShape& s, int row, int field) { return FieldX(s, row, field) + s.edit_width + 1; }

int ToggleX(const TRatioPanelShape& s, int row) {
    return FieldX(s, row, std::max(0, s.edit_count - 1)) + s.edit_width + 5;
}

int ComboX(const TRatioPanelShape& s, int row) {
    return s.has_width ? ToggleX(s, row) + kToggleWidth + 5 : ToggleX(s, row);
}

int ButtonLineY(const TRatioPanelShape& s) {
    return RowsPerColumn(s) * kRowPitch + s.top_margin - 16 + kButtonHeight;
}

int ButtonLineX(const TRatioPanelShape& s, int panel_width) { return (panel_width - s.buttons_width) / 2; }
