// contract_table.h — the contract table "COMCONS.XTC": one text line per
// futures symbol with up to four names and the month letters it trades.
// The table is read once per path and kept (the library's only state); its
// fields are read with the widths of their columns, and a line with a field
// wider than its column is left out rather than spilling into the next field.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tmtick {

struct TContractRecord {
    std::string names[4];   // columns of 8, 4, 2 and 8 characters
    std::string months;     // up to 13 letters in month order, an initial 'A' allowed
    char flag = 0;
    int16_t numbers[4] = {};
    char kind = 0;
    int16_t more[5] = {};
};

inline constexpr size_t kMaxContractRecords = 200;
inline constexpr const char* kContractTableName = "COMCONS.XTC";

// Parses one line; false for a comment, a blank line, or a line whose names
// or months are missing or wider than their columns.
bool ParseContractLine(std::string_view line, TContractRecord& out);

// Reads a table's lines (each cut to 149 characters), keeping the first 200
// records. False when the file cannot be opened.
bool ReadContractTable(const std::string& native_path, std::vector<TContractRecord>& out);

// Looks a symbol up in the table at `table_path` (the caller's path text
// followed directly by "COMCONS.XTC"): a symbol longer than five characters
// is read as a tick-file name for its symbol and month when it is one. The month matches
// when it is '?', 'Y', 0 or one of the record's letters. Returns the record's
// position + 1, or 0.
int LookupContract(const std::string& table_path, std::string_view symbol, char month, TContractRecord& out);

// Forgets the tables read so far (tests that rewrite a table use it).
void ForgetContractTables();

}  // namespace tmtick
