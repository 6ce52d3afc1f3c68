// line_format.h — small number helpers of the drawn objects: pixels rounded
// for drawing and numbers written with a printf format. A value that is no
// number never reaches a text or a pixel as such.
#pragma once
#include <string>

// Rounded with halves to even; a value beyond the pane's reach (or no
// number) becomes a pixel far outside it, which drawing refuses.
int RoundPixel(double value);
// One number in a printf format ("%6.3f"); a value that is no number is written as 0.
std::string FormatFloat(const char* format, double value);
