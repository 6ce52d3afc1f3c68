// ratio_panel_layout.h — where the controls of a ratio panel go, in pixels,
// as pure functions of the panel's shape. Rows are laid out top to bottom in
// columns of equal length, 25 pixels apart; an optional button line ("All",
// "None" and, on panels with named sets, "Save Set", "Load Set" and the set
// name) is centred below them.
#pragma once

struct TRatioPanelShape {
    int ratio_count = 1;
    int column_count = 1;
    int column_space = 10;
    int edit_width = 50;
    int edit_count = 1;
    bool has_width = false;
    bool has_color = false;
    bool has_all_none = false;
    int top_margin = 20;
    int side_margin = 10;
    int buttons_width = 0;  // width of the button line, see ButtonLineWidth
};

// Fixed sizes of the row and button controls.
inline constexpr int kRowPitch = 25;
inline constexpr int kCheckWidth = 13;
inline constexpr int kToggleWidth = 19;
inline constexpr int kToggleHeight = 21;
inline constexpr int kComboHeight = 18;
inline constexpr int kFieldHeight = 21;
inline constexpr int kAllNoneWidth = 40;
inline constexpr int kButtonHeight = 21;
inline constexpr int kSetButtonWidth = 70;
inline constexpr int kSetNameWidth = 100;

// The ratio count kept a multiple of the column count: setting the columns
// rounds the rows up to the next multiple; setting the rows rounds them up
// only for one to three columns. Column counts below 1 count as 1.
int RatioCountForColumns(int ratio_count, int column_count);
int RatioCountSet(int ratio_count, int column_count);

// The button line: "All" and "None" one pixel apart; with named sets also
// "Save Set", "Load Set" and, 5 pixels on, the set name.
int ButtonLineWidth(bool with_sets);

int RowWidth(const TRatioPanelShape& s);
int RowsPerColumn(const TRatioPanelShape& s);
int PanelWidth(const TRatioPanelShape& s);
int PanelHeight(const TRatioPanelShape& s);

// Row i (0-based): its column, its position in the column (1 at the top) and
// the y of its vertical centre.
struct TRowPlace {
    int column = 0;
    int position = 1;
    int centre_y = 0;
};
TRowPlace RowPlaceOf(const TRatioPanelShape& s, int row);
int CheckBoxX(const TRatioPanelShape& s, int row);
int FieldX(const TRatioPanelShape& s, int row, int field);
int ToggleX(const TRatioPanelShape& s, int row);
int ComboX(const TRatioPanelShape& s, int row);
// The " x " label between field `field` and the next.
int CrossLabelX(const TRatioPanelShape& s, int row, int field);

// The button line's top and the x of its first button ("All") in a panel of
// the given width; the others follow as ButtonLineWidth describes.
int ButtonLineY(const TRatioPanelShape& s);
int ButtonLineX(const TRatioPanelShape& s, int panel_width);
