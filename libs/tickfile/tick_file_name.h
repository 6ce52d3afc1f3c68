// tick_file_name.h — the names of tick files: "SSSYYM(xx).XT" for a futures
// contract month, "SSSSSSYY.XT" for a stock and "$IIIIIYY.XT" for an index.
// Stocks, indexes and contracts of the month letters 'A' and 'Y' keep one
// file per year, so a reader walking dates rewrites the name's year digits.
#pragma once
#include <string>
#include <string_view>

namespace tmtick {

// "AFGHJKMNQUVXZBCDEILOPRSTW": the letter of month code c is character c.
char MonthLetter(int code) noexcept;
// The month number of a letter: its position in the letters, less 12 past
// position 13 ('A' 0, 'F' 1 .. 'Z' 12, 'C' 2 .. 'W' 12); -1 for others.
int MonthOfLetter(char letter) noexcept;
// A month code (0..24) or, above 24, a letter upper-cased; '?' when unknown.
char LetterOfMonthArgument(int month) noexcept;

struct TTickName {
    char kind = 0;          // 'C', 'S' or 'I'
    std::string symbol;     // without the '_' padding
    int year = 0;           // two digits
    char month = 0;         // contracts only
    std::string suffix;     // contracts only
    bool valid = false;
};

// A file name for a kind ('C', 'S', 'I', any case); an empty result for an
// unknown kind. Characters that would leave the folder become '_'.
std::string BuildTickName(std::string_view symbol, char kind, int year, int month, std::string_view suffix);

// Splits a name; any folder in front of it is ignored.
TTickName ParseTickName(std::string_view path);

// Where the name part of a path starts (after the last '/', '\' or ':').
size_t NameStart(std::string_view path) noexcept;

// The position in `path` of the two year digits of a per-year file (stock,
// index, or contract of the letters 'A' and 'Y'), or npos for other files.
size_t PerYearDigits(std::string_view path) noexcept;

// True for the file of one contract month (letters other than 'A' and 'Y').
bool IsContractMonthFile(std::string_view path) noexcept;

// Writes two digits into path at pos.
void PutTwoDigits(std::string& path, size_t pos, int value);
void PutTwoDigits(char* path, size_t pos, int value) noexcept;

// The folder part of a folder text: a text whose last component holds a '.'
// names a file and is cut after its last separator or colon. A separator is added when missing:
// '/' for a folder written with slashes, else '\'.
std::string FolderWithSeparator(std::string_view folder);

}  // namespace tmtick
