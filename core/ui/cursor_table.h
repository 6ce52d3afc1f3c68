// cursor_table.h — the program's own mouse cursors, which the drawing tools
// and chart panes select by number (1 to 50). Each number keeps the name of
// its cursor as an id; the pictures are drawn here at start-up. Numbers 5 and
// 7 are the same trend-line cursor. A number with no cursor gives the default
// arrow, as a cursor that failed to load would.
#pragma once
#include <QCursor>

inline constexpr int kCursorCount = 50;

// The name of cursor `number`, nullptr for a number outside the table.
const char* CursorResourceName(int number);

// Draws every cursor of the table; later calls do nothing. Needs the
// application object (CursorByNumber calls it when it has not run yet).
void LoadCursors();

// Cursor `number`; the default arrow for an unknown number or before the
// application object exists.
QCursor CursorByNumber(int number);
