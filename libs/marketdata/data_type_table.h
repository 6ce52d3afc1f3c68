// data_type_table.h — the table of data-type codes and the factory that turns
// a code into its reader. The table lists every code callers may store; a code
// whose reader is not part of this build answers like an unlisted one (-12)
// until its reader is added to the maker column.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <memory>
#include <string_view>

namespace mkt {

inline constexpr int kDataTypeCount = 23;
inline constexpr size_t kMaxDataTypeCode = 20;

const DataTypeEntry& DataTypeAt(int index) noexcept;

// Index 0 to 22 of the code, compared without regard to case; 23 when unlisted.
int FindDataType(std::string_view code) noexcept;

// Makes the reader of `code` into `reader`: 0, -1 for a code over 20 characters
// (nothing made), -12 for a code without a reader or no memory. The code is cut
// at its first blank.
int32_t CreateReader(const char* code, std::unique_ptr<MktFile>& reader);

}  // namespace mkt
