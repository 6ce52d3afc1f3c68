// item_name.h — the names a price-database folder's securities are listed
// and opened by, and the same names as the user reads them.
//
// A plain security's item name is its symbol, a blank and its period ("IBM D",
// "IBM 5"). A plain symbol may spell two symbols around an operator ("BRK/B",
// "EUR/USD"), so a composite is not named so: its item name is the data-file
// library's own text of a composite symbol (the mark 0xDB, the first symbol,
// the separator 0xB3, the second symbol and the operator), a blank and its
// period. No plain symbol begins with the mark, so no plain security's item
// name is ever a composite's. The user reads a composite's as its two
// symbols around its operator ("AAA/BBB D"): every text that shows an item
// name to the user shows it through ShownItemName, and no mark reaches a
// title, a list, a log line or a message.
//
// Item names are kept in chart records and workspaces as they were listed;
// names stored before composites were named apart ("AAA/BBB D") are still
// found (SameShownItem).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace item_name {

inline constexpr char kCompositeMark = '\xDB';
inline constexpr char kCompositeSeparator = '\xB3';

// The parts of a composite's item name.
struct TCompositeParts {
    std::string first, second;  // the components' symbols
    char op = '?';              // '+', '-', '*', '/', or '?' for none of them
    std::string period;         // the periodicity letter, or the minutes of an intraday security
};

// An operator as a composite's name holds it: one the library combines
// components with, else '?'.
inline char CompositeOperator(char op) {
    return op == '+' || op == '-' || op == '*' || op == '/' ? op : '?';
}

}  // namespace item_name

// The item name of a composite of `first` over `second` with `op`, of `period`.
inline std::string CompositeItemName(std::string_view first, std::string_view second, char op,
                                     std::string_view period) {
    std::string name(1, item_name::kCompositeMark);
    name.append(first);
    name += item_name::kCompositeSeparator;
    name.append(second);
    name += item_name::CompositeOperator(op);
    name += ' ';
    name.append(period);
    return name;
}

// The parts of a composite's item name, or nothing when `item` is not one:
// the mark, a first symbol that begins with a character of plain text (so a
// file name in UTF-8 that happens to begin with the mark's byte is never
// taken for one), the separator, a second symbol, an operator, a blank and a
// period of letters or digits.
inline std::optional<item_name::TCompositeParts> SplitCompositeItemName(std::string_view item) {
    using namespace item_name;
    if (item.size() < 7 || item.front() != kCompositeMark) return std::nullopt;
    const auto lead = static_cast<unsigned char>(item[1]);
    if (lead < 0x20 || lead >= 0x7F) return std::nullopt;
    const size_t separator = item.find(kCompositeSeparator, 1);
    const size_t blank = item.rfind(' ');
    if (separator == std::string_view::npos || blank == std::string_view::npos || separator < 2 ||
        blank < separator + 3 || blank + 1 >= item.size())
        return std::nullopt;
    const std::string_view period = item.substr(blank + 1);
    for (const char c : period)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return std::nullopt;
    const char op = item[blank - 1];
    if (CompositeOperator(op) != op) return std::nullopt;
    const std::string_view first = item.substr(1, separator - 1);
    const std::string_view second = item.substr(separator + 1, blank - 1 - (separator + 1));
    if (first.find(kCompositeMark) != std::string_view::npos || second.find(kCompositeMark) != std::string_view::npos ||
        second.find(kCompositeSeparator) != std::string_view::npos)
        return std::nullopt;
    TCompositeParts parts;
    parts.first = std::string(first);
    parts.second = std::string(second);
    parts.op = op;
    parts.period = std::string(period);
    return parts;
}

// An item name as the user reads it: a composite's two symbols around its
// operator and its period ("AAA/BBB D"); any other text as it is.
inline std::string ShownItemName(std::string_view item) {
    const auto parts = SplitCompositeItemName(item);
    if (!parts) return std::string(item);
    return parts->first + parts->op + parts->second + ' ' + parts->period;
}

// Whether `stored`, a name kept before composites were named apart from plain
// symbols ("AAA/BBB D"), is how the composite `item` was named then: the
// composite's shown name, where `stored` is no composite's own name.
inline bool SameShownItem(std::string_view item, std::string_view stored) {
    return !SplitCompositeItemName(stored) && SplitCompositeItemName(item) && ShownItemName(item) == stored;
}
