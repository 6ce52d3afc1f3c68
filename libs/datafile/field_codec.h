// field_codec.h — fields masks, the MBF number codec, the conversion between
// a data file's disk records and KXDBPriceRecord, and small text helpers.
// A disk record holds only the fields its mask names, each a 4-byte MBF
// single, in the order date, time, open, high, low, close, volume, open
// interest; the date is YYYYMMDD - 19000000 and the time a packed HHMMTT form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "libs/datafile/kxdb91.h"

namespace kxdb {

inline constexpr float kEmptyPrice = 32767.0f;

// By value, so that fields of packed records can be compared safely.
template <typename T> constexpr T MaxOf(T a, T b) noexcept { return a < b ? b : a; }
template <typename T> constexpr T MinOf(T a, T b) noexcept { return b < a ? b : a; }

int CountBits(uint32_t value) noexcept;
// Record width in bytes of a fields mask: 4 per field.
inline int RecordWidth(uint16_t mask) noexcept { return 4 * CountBits(mask); }
// The one mask that n fields (4..8) may have for a periodicity; 0 for any other n.
uint16_t StandardMask(int fields, bool intraday) noexcept;
// Whether a mask is one a security of the periodicity may have: the mask of
// its own field count, 4 to 7 fields (8 intraday). No other mask describes
// a record width the library can read or write (0 among them).
bool IsStandardMask(uint16_t mask, bool intraday) noexcept;

void FloatToMbf(uint8_t* mbf, float value) noexcept;
float MbfToFloat(const uint8_t* mbf, int clamp_mode) noexcept;
float ValidateFloat(float value, int clamp_mode) noexcept;

// Disk forms of dates and times (MBF values are read as floats first).
int32_t DiskDateToDate(float disk) noexcept;          // + 19000000
float DateToDiskDate(int32_t date) noexcept;          // - 19000000
int32_t DiskTimeToTime(int32_t disk) noexcept;        // packed -> HHMMTTT
int32_t TimeToDiskTime(int32_t time) noexcept;        // HHMMTTT -> packed

void DecodeRecord(const uint8_t* disk, uint16_t mask, KXDBPriceRecord& out) noexcept;
void EncodeRecord(const KXDBPriceRecord& in, uint16_t mask, uint8_t* disk) noexcept;
bool IsEmptyPriceRecord(const KXDBPriceRecord& r) noexcept;

// The text of a field-description file for a mask.
std::string FieldDescriptionText(uint16_t mask);

// Copies at most `length` characters of `source` into `destination`
// (length + 1 bytes zero-filled), dropping control characters and trailing blanks.
void CopyTrimmed(char* destination, const char* source, size_t length) noexcept;
// The same into a std::string of a fixed-width, possibly unterminated field.
std::string TrimmedField(const char* field, size_t width);
// Copies text into a fixed-width field, zero-filled.
void PutField(char* field, size_t width, const std::string& text) noexcept;

// In-place heap sort of `count` records of `size` bytes, ascending by `less`.
// Returns 0 or -394 when the spare record cannot be had.
int32_t HeapSort(uint8_t* records, size_t count, size_t size,
                 const std::function<int(const uint8_t*, const uint8_t*)>& compare);

}  // namespace kxdb
