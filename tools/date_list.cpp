// date_list.cpp — reading and writing date lists.
#include "tools/date_list.h"

#include <stdexcept>

bool TDateListFormat::IsFormatLine(std::string_view) { return false; }
TDateListFormat::TDateListFormat(std::string_view pattern) : pattern_(pattern) {}
std::optional<double> TDateListFormat::Parse(std::string_view) const { return std::nullopt; }
std::optional<double> ParseDateListDateTime(std::string_view) { return std::nullopt; }
std::string FormatDateListDateTime(double, bool) { return {}; }
std::optional<int32_t> DateListColorByName(std::string_view) { return std::nullopt; }
std::string DateListColorName(int32_t) { return {}; }
const std::vector<TNamedColor>& DateListStandardColors() {
    static const std::vector<TNamedColor> colors;
    return colors;
}
std::optional<TDateListEntry> ParseDateListLine(std::string_view, const TDateListFormat*, std::string*) {
    return std::nullopt;
}
TDateList ReadDateList(std::string_view) { return {}; }
TDateList ReadDateListFile(const std::string&) { return {}; }
std::string FormatDateListEntry(const TDateListEntry&, bool) { return {}; }
std::vector<std::string> LoadDateListLines(const std::string&) { return {}; }
void SaveDateListLines(const std::string&, const std::vector<std::string>&) {}
