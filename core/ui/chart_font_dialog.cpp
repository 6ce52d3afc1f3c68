// chart_font_dialog.cpp — see chart_font_dialog.h.
#include "core/ui/chart_font_dialog.h"

#include "core/ini_access.h"
#include "core/message_dialogs.h"
#include "core/ui/ini_controls.h"

#include <QFontDialog>
#include <QFontInfo>

bool EditChartFont(std::string_view section, QWidget* parent, int32_t current_color) {
    TFontSettings font;
    font.color = current_color;
    LoadFontFromIni(font, section);

    QFontDialog dialog(FontFromSettings(font), parent);
    // The library's own dialog on every desktop, so it behaves (and is tested) alike.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return false;

    const QFont chosen = dialog.selectedFont();
    font.name = chosen.family().toStdString();
    // A font given in pixels has no point size of its own; take what it shows as.
    font.size = chosen.pointSize() > 0 ? chosen.pointSize() : QFontInfo(chosen).pointSize();
    font.italic = chosen.italic();
    font.bold = chosen.bold();
    if (!SaveFontToIni(font, section)) {
        ShowMessageBox("The font could not be saved: " + GetMainIniName() + " cannot be written.");
        return false;
    }
    return true;
}
