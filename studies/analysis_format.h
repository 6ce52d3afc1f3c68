// analysis_format.h — how the analyses write numbers in their value lines:
// fixed notation rounded to a number of significant digits with a number of
// decimals, optionally with thousands separators. The separators are "," and
// the decimal point "." whatever the locale, so the texts never change with
// the desktop's settings. A value with more integer digits than significant
// digits is written in scientific notation.
#pragma once
#include "common/number_text.h"

#include <string>

std::string FormatFixed(double value, int precision, int decimals);
std::string FormatThousands(double value, int precision, int decimals);
// A printf-style text of integers and floats, as the titles are built.
template <typename... Args>
std::string FormatTitle(const char* format, const Args&... args) {
    return numtext::Format(format, args...);
}
