// chart_font_dialog.cpp — see chart_font_dialog.h.
#include "core/ui/chart_font_dialog.h"

#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/font_dialog.h"
#include "core/ui/ini_controls.h"

// Carries one settings section into the font dialog and back: the loaded fields become a QFont
// with a colour, and an accepted choice is copied field by field over them and saved.
bool EditChartFont(std::string_view section, QWidget* parent, int32_t current_color) {
    TFontSettings font;
    // Set before the load, so a section without a colour key keeps the caller's colour.
    font.color = current_color;
    LoadFontFromIni(font, section);

    TFontChoice choice{FontFromSettings(font), font.color};
    if (!ChooseFont(choice, parent)) return false;

    const QFont& chosen = choice.font;
    font.name = chosen.family().toStdString();
    font.size = chosen.pointSize();
    font.color = choice.color;
    font.italic = chosen.italic();
    font.bold = chosen.bold();
    font.underline = chosen.underline();
    font.strike_out = chosen.strikeOut();
    if (!SaveFontToIni(font, section)) {
        ShowMessageBox("The font could not be saved: " + GetMainIniName() + " cannot be written.");
        return false;
    }
    return true;
}
