// ini_controls.cpp — see ini_controls.h.
#include "core/ui/ini_controls.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// Copies lists between sections of the ini file and combo or list boxes, and turns stored colours
// and fonts into Qt's. A load switches sorting off, fills in the items in stored order and only
// then applies the stored sorted state; a save writes the items as they stand together with that
// state. A combo box carries its state in the dynamic property named here, which setting and
// reading must share.
constexpr const char* kSortedProperty = "qvSorted";

void Fill(QComboBox* combo, const std::vector<std::string>& items) {
    for (const auto& s : items) combo->addItem(QString::fromStdString(s));
}

std::vector<std::string> ItemsOf(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

}  // namespace

// Sorts once, at the call: items added later go to the end until this is called with true again,
// and false leaves the order as it is.
void SetComboSorted(QComboBox* combo, bool sorted) {
    if (!combo) return;
    combo->setProperty(kSortedProperty, sorted);
    if (sorted) combo->model()->sort(0);
}

bool IsComboSorted(const QComboBox* combo) { return combo && combo->property(kSortedProperty).toBool(); }

void LoadComboFromIni(std::string_view section, QComboBox* combo) {
    if (!combo) return;
    SetComboSorted(combo, false);
    combo->clear();
    const TIniList list = ReadIniList(section);
    Fill(combo, list.items);
    SetComboSorted(combo, list.sorted);
}

void AppendComboFromIni(std::string_view section, QComboBox* combo) {
    if (!combo) return;
    SetComboSorted(combo, false);
    const TIniList list = ReadIniList(section);
    Fill(combo, list.items);
    // The stored state replaces the box's own; if it is sorted, old and new items are ordered
    // together.
    SetComboSorted(combo, list.sorted);
}

void LoadListBoxFromIni(std::string_view section, QListWidget* list) {
    if (!list) return;
    list->setSortingEnabled(false);
    list->clear();
    const TIniList stored = ReadIniList(section);
    for (const auto& s : stored.items) list->addItem(QString::fromStdString(s));
    list->setSortingEnabled(stored.sorted);
    if (stored.sorted) list->sortItems();
}

bool SaveComboToIni(std::string_view section, const QComboBox* combo) {
    if (!combo) return false;
    return WriteIniList(section, ItemsOf(combo), IsComboSorted(combo));
}

bool SaveListBoxToIni(std::string_view section, const QListWidget* list) {
    if (!list) return false;
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->item(i)->text().toStdString());
    return WriteIniList(section, items, list->isSortingEnabled());
}

QColor ColorFromWindows(int32_t color) {
    const auto c = static_cast<uint32_t>(color);
    // Red is the lowest byte and the top byte is dropped: 0x000080FF gives red 255, green 128,
    // blue 0.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

int32_t WindowsFromColor(const QColor& color) {
    // Alpha is lost and the top byte stays 0, so the result is never negative.
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
                                (static_cast<uint32_t>(color.blue()) << 16));
}

QFont FontFromSettings(const TFontSettings& font_settings) {
    QFont font(QString::fromStdString(font_settings.name));
    // setPointSize needs a size above 0; outside 1 to 999 the font keeps the size QFont starts
    // with.
    if (font_settings.size > 0 && font_settings.size < 1000) font.setPointSize(font_settings.size);
    font.setItalic(font_settings.italic);
    font.setBold(font_settings.bold);
    font.setUnderline(font_settings.underline);
    font.setStrikeOut(font_settings.strike_out);
    return font;
}
