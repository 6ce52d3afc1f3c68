// line_format.h — small number helpers of the drawn objects: pixels rounded
// for drawing and numbers written with a fixed count of decimals. A value that is no
// number never reaches a text or a pixel as such.
#pragma once
#include <string>

// Rounded with halves to even; a value beyond the pane's reach (or no
// number) becomes a pixel far outside it, which drawing refuses.
int RoundPixel(double value);
// printf "%<width>.<decimals>f" with "." whatever the locale; a value that
// is no number is written as 0.
std::string FormatFloat(double value, int decimals, int width = 0);
