// ini_controls.h — filling combo boxes and list boxes from the lists kept in
// QV.INI and saving them back, and turning a font kept in the ini files into
// a font and colour of the windows. A combo box has no sorted state of its
// own, so it is kept on the box (SetComboSorted) and saved with its items.
#pragma once
#include "core/ini_access.h"

#include <QColor>
#include <QFont>
#include <QString>

class QComboBox;
class QListWidget;

void SetComboSorted(QComboBox* combo, bool sorted);
bool IsComboSorted(const QComboBox* combo);

// Switch sorting off, fill the items from the stored list, then sort as stored.
void LoadComboFromIni(std::string_view section, QComboBox* combo);
void LoadListBoxFromIni(std::string_view section, QListWidget* list);
// As above, adding the stored items to those already there.
void AppendComboFromIni(std::string_view section, QComboBox* combo);
// The control's items and sorted state as the section's list.
bool SaveComboToIni(std::string_view section, const QComboBox* combo);
bool SaveListBoxToIni(std::string_view section, const QListWidget* list);

// A Windows colour integer (0x00BBGGRR) as a colour, and back.
QColor ColorFromWindows(int32_t color);
int32_t WindowsFromColor(const QColor& color);
// The font of a TFontSettings (name, point size, italic, bold, underline,
// strike-out); its colour is ColorFromWindows(font_settings.color).
QFont FontFromSettings(const TFontSettings& font_settings);
