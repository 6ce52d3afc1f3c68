// ratio_rows.cpp — see ratio_rows.h.
#include "tools/ratio_rows.h"

#include "common/number_text.h"

#include "core/counts_list.h"
#include "core/log.h"
#include "core/qv_desk_ini.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstdio>

namespace {

// The text a missing row key stands for.
constexpr const char* kDefaultEntry = "0,0";

}  // namespace

std::string GeneralFloatText(double value) {
    std::string text = numtext::General(value, 15);
    // Negative zero would otherwise show its sign in the field and in the stored text.
    if (text == "-0") text = "0";
    return text;
}

std::string NormalisedNumberText(std::string_view text) { return GeneralFloatText(StrToFloatAnySep(text)); }

// With two fields, "1,1x2" is cut into the check "1" and the rest "1x2", which gives "1" and "2";
// "0,0" has no "x", so both fields get "0".
void ParseRatioEntry(std::string_view text, int edit_count, TRatioRowState& row) {
    // The value starts at the third character: a shorter text has none.
    if (text.size() <= 2) throw EConvertError("'" + std::string(text) + "' holds no value");
    bool checked = false;
    std::string rest(text);
    // Only the first comma separates the check, so a decimal comma survives: "1,0,618" leaves
    // "0,618", kept as "0.618". A text without a comma is all value and leaves the row unchecked.
    if (const size_t comma = rest.find(','); comma != std::string::npos) {
        checked = rest.substr(0, comma) == "1";
        rest.erase(0, comma + 1);
    }
    std::vector<std::string> values;
    for (int j = 0; j < edit_count; ++j) {
        std::string part = rest;
        if (j + 1 < edit_count) {
            if (const size_t x = rest.find('x'); x != std::string::npos) {
                part = rest.substr(0, x);
                rest.erase(0, x + 1);
            }
        }
        values.push_back(NormalisedNumberText(part));  // throws before the row changes
    }
    row.checked = checked;
    row.values = std::move(values);
}

// Field texts go out as they stand, without normalising. Since ParseRatioEntry splits at "x", a
// field text that holds one would not read back as the same fields.
std::string FormatRatioPanelEntry(const TRatioRowState& row) {
    std::string text = row.checked ? "1," : "0,";
    for (size_t j = 0; j < row.values.size(); ++j) {
        if (j > 0) text += 'x';
        text += row.values[j];
    }
    return text;
}

std::vector<bool> LoadRatioRowsFromIni(const TQvDeskIni& ini, const std::string& section,
                                       const TRatioRowsShape& shape, std::vector<TRatioRowState>& rows) {
    std::vector<bool> unread(rows.size(), false);
    if (section.empty()) return unread;
    for (size_t i = 0; i < rows.size(); ++i) {
        TRatioRowState& row = rows[i];
        const std::string num = std::to_string(i + 1);
        const std::string key = "R" + num;
        const std::string stored = ini.ReadString(section, key, "");
        if (shape.counts) {
            // ReadCountEntry only tells whether the stored text is usable; the count shown comes
            // from ReadCountRow in either case.
            unread[i] = !ReadCountEntry(stored).has_value();
            const TCountEntry entry = ini.ReadCountRow(section, static_cast<int>(i) + 1);
            row.checked = entry.enabled;
            // The one count is repeated in every field, and there is at least one field even for
            // an edit_count of 0.
            row.values.assign(static_cast<size_t>(std::max(1, shape.edit_count)), std::to_string(entry.count));
        } else {
            const std::string text = stored.empty() ? std::string(kDefaultEntry) : stored;
            try {
                ParseRatioEntry(text, shape.edit_count, row);
                // Reached only when the parse succeeded; a missing key, parsed as the default,
                // still counts as unread.
                unread[i] = stored.empty();
            } catch (const EConvertError&) {
                TellDamagedRow(ini.Path(), section, key, text, kDefaultEntry);
                // The failed parse left the row as it was, so the default has to replace the
                // caller's old check and values.
                ParseRatioEntry(kDefaultEntry, shape.edit_count, row);
                unread[i] = true;
            }
        }
        // Width and colour have keys of their own and are read even when the row text was damaged.
        if (shape.has_width) row.width = RowWidthOf(ini.ReadInteger(section, "Width" + num, shape.default_width));
        if (shape.has_color) row.color = ini.ReadInteger(section, "Color" + num, shape.default_color);
    }
    return unread;
}

void SaveRatioRowsToIni(const TQvDeskIni& ini, const std::string& section, const TRatioRowsShape& shape,
                        const std::vector<TRatioRowState>& rows) {
    if (section.empty()) return;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TRatioRowState& row = rows[i];
        const std::string num = std::to_string(i + 1);
        ini.WriteString(section, "R" + num, FormatRatioPanelEntry(row));
        // Normalised on writing as well as on reading, so a width of 2 is stored as 1.
        if (shape.has_width) ini.WriteInteger(section, "Width" + num, RowWidthOf(row.width));
        if (shape.has_color) ini.WriteInteger(section, "Color" + num, row.color);
    }
}
