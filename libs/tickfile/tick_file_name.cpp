// tick_file_name.cpp — see tick_file_name.h.
#include "libs/tickfile/tick_file_name.h"

#include <cctype>
#include <cstdio>

namespace tmtick {
namespace {

// Order matters twice: a month code indexes this text directly, and MonthOfLetter derives the
// month from the position found here.
constexpr std::string_view kLetters = "AFGHJKMNQUVXZBCDEILOPRSTW";

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
// toupper is undefined for negative values other than EOF, hence the cast for bytes above 0x7F.
char Upper(char c) noexcept { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Characters that could move a built name out of its folder.
char SafeNameChar(char c) noexcept {
    // Compared as signed char, bytes from 0x80 up would be negative, fall under 0x20 and turn into
    // '_'.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return '_';
    return c;
}

// Appends exactly width characters, cutting or padding the text ("es" at width 3 gives "ES_"), so
// the year digits land at the fixed positions ParseTickName tests.
void AppendPadded(std::string& out, std::string_view text, size_t width) {
    for (size_t i = 0; i < width; ++i) out += i < text.size() ? SafeNameChar(Upper(text[i])) : '_';
}

std::string TrimUnderscores(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] == '_') --end;
    return std::string(s.substr(0, end));
}

}  // namespace

char MonthLetter(int code) noexcept {
    if (code < 0 || code >= static_cast<int>(kLetters.size())) return '?';
    return kLetters[static_cast<size_t>(code)];
}

int MonthOfLetter(char letter) noexcept {
    // 'H' at position 3 is month 3; 'C' at 14 becomes 2 and 'W' at 24 becomes 12.
    const size_t pos = kLetters.find(Upper(letter));
    if (pos == std::string_view::npos || letter == 0) return -1;
    return pos > 13 ? static_cast<int>(pos) - 12 : static_cast<int>(pos);
}

char LetterOfMonthArgument(int month) noexcept {
    if (month >= 0 && month <= 24) return kLetters[static_cast<size_t>(month)];
    // Codes and letters cannot collide, as 'A' is already 65; 109 ('m') gives 'M'.
    if (month > 24 && month < 256) {
        const char c = Upper(static_cast<char>(month));
        if (kLetters.find(c) != std::string_view::npos) return c;
    }
    return '?';
}

std::string BuildTickName(std::string_view symbol, char kind, int year, int month, std::string_view suffix) {
    char yy[3];
    // The second addition and remainder bring negative years into 0..99, so the text always fits
    // yy: 1998 gives "98", -1 gives "99".
    std::snprintf(yy, sizeof yy, "%02d", ((year % 100) + 100) % 100);
    std::string name;
    switch (Upper(kind)) {
    case 'C':
        AppendPadded(name, symbol, 3);
        name += yy;
        name += LetterOfMonthArgument(month);
        for (size_t i = 0; i < suffix.size() && i < 2 && suffix[i] != 0; ++i) name += SafeNameChar(Upper(suffix[i]));
        break;
    case 'S':
        AppendPadded(name, symbol, 6);
        name += yy;
        break;
    case 'I':
        name += '$';
        // A '$' the caller already supplied is dropped so it isn't doubled: "$SPX" for 1998 gives
        // "$SPX__98.XT".
        AppendPadded(name, !symbol.empty() && symbol[0] == '$' ? symbol.substr(1) : symbol, 5);
        name += yy;
        break;
    default:
        return {};
    }
    name += ".XT";
    return name;
}

// A path ending in a separator yields its own length, which substr still accepts and turns into an
// empty name.
size_t NameStart(std::string_view path) noexcept {
    const size_t sep = path.find_last_of("/\\:");
    return sep == std::string_view::npos ? 0 : sep + 1;
}

TTickName ParseTickName(std::string_view path) {
    TTickName out;
    const std::string_view name = path.substr(NameStart(path));
    if (name.size() < 6) return out;
    // The contract form is tested first, so digits at 3 and 4 decide even when 6 and 7 are digits
    // too; PerYearDigits uses the same order.
    if (IsDigit(name[3]) && IsDigit(name[4])) {
        out.kind = 'C';
        out.symbol = TrimUnderscores(name.substr(0, 3));
        out.year = (name[3] - '0') * 10 + (name[4] - '0');
        out.month = Upper(name[5]);
        for (size_t i = 6; i < name.size() && i < 8 && name[i] != '.'; ++i) out.suffix += name[i];
    } else if (name.size() >= 8 && IsDigit(name[6]) && IsDigit(name[7])) {
        out.kind = name[0] == '$' ? 'I' : 'S';
        // An index symbol keeps its '$', which BuildTickName accepts back.
        out.symbol = TrimUnderscores(name.substr(0, 6));
        out.year = (name[6] - '0') * 10 + (name[7] - '0');
    } else {
        return out;
    }
    out.valid = true;
    return out;
}

// The result counts from the start of the whole path: "/t/SP_98A.XT" gives 6, "/t/IBM___98.XT"
// gives 9.
size_t PerYearDigits(std::string_view path) noexcept {
    const size_t start = NameStart(path);
    const std::string_view name = path.substr(start);
    if (name.size() < 6) return std::string_view::npos;
    if (IsDigit(name[3]) && IsDigit(name[4])) {
        const char m = Upper(name[5]);
        return (m == 'A' || m == 'Y') ? start + 3 : std::string_view::npos;
    }
    if (name.size() >= 8 && IsDigit(name[6]) && IsDigit(name[7])) return start + 6;
    return std::string_view::npos;
}

bool IsContractMonthFile(std::string_view path) noexcept {
    const std::string_view name = path.substr(NameStart(path));
    if (name.size() < 6 || !IsDigit(name[3]) || !IsDigit(name[4])) return false;
    const char m = Upper(name[5]);
    return m != 'A' && m != 'Y';
}

void PutTwoDigits(std::string& path, size_t pos, int value) {
    if (pos + 2 > path.size()) return;
    PutTwoDigits(path.data(), pos, value);
}

// Overwrites two characters without adding a terminator, so the length stays; the caller must
// ensure both positions exist.
void PutTwoDigits(char* path, size_t pos, int value) noexcept {
    const int v = ((value % 100) + 100) % 100;
    path[pos] = static_cast<char>('0' + v / 10);
    path[pos + 1] = static_cast<char>('0' + v % 10);
}

std::string FolderWithSeparator(std::string_view folder) {
    std::string out(folder);
    // Only the last component decides, so folders with dots above it stay.
    const size_t sep = out.find_last_of("/\\:");
    const std::string last = sep == std::string::npos ? out : out.substr(sep + 1);
    // "." and ".." hold a dot but are folders, so they are kept whole.
    if (last.find('.') != std::string::npos && last != "." && last != "..") {
        out = sep == std::string::npos ? std::string() : out.substr(0, sep + 1);
    }
    // A bare file name has become empty here and stays so, since a lone separator would point at
    // the root.
    if (!out.empty() && out.back() != '\\' && out.back() != '/') {
        // Text with no slash at all, or with both kinds, gets '\': "data" becomes "data\".
        const bool slashes = out.find('/') != std::string::npos && out.find('\\') == std::string::npos;
        out += slashes ? '/' : '\\';
    }
    return out;
}

}  // namespace tmtick
