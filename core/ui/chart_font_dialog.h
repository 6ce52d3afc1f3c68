// chart_font_dialog.h — the font commands of the charting program: the
// program's font dialog started from a font section of QV.INI, writing the
// section back on OK, colour and effects included.
#pragma once
#include <cstdint>
#include <string_view>

class QWidget;

// Shows the font dialog modally, starting from the font of QV.INI [section]
// (missing keys: "Tahoma", 7, `current_color`, no style, no effects). OK
// writes the keys of the section; Cancel writes nothing. Returns true when the
// section was written, so the caller can have every chart reload its fonts.
bool EditChartFont(std::string_view section, QWidget* parent, int32_t current_color = 0);
