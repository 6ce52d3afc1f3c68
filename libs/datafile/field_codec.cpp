// field_codec.cpp — MBF conversion, record codec and text helpers.
#include "libs/datafile/field_codec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace kxdb {

// Counted in a few register operations: without the processor's own count
// instruction (not assumed by the build), std::popcount is a library call,
// and record widths are counted once per record read.
int CountBits(uint32_t value) noexcept {
    // Counts in parallel: first each pair of bits holds its own count, then each group of four,
    // then each byte. The multiplication adds the four byte counts into the top byte, which the
    // shift brings down. For 0x7F the steps give 0x6A, 0x34 and 0x07, so 7.
    value = value - ((value >> 1) & 0x55555555u);
    value = (value & 0x33333333u) + ((value >> 2) & 0x33333333u);
    return static_cast<int>((((value + (value >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Daily masks take the lowest bits, so 5 fields give 0x1F. Intraday masks give up the highest of
// those bits for the time bit, which keeps the count: 6 fields start as 0x3F, drop to 0x1F and
// become 0x9F. Daily data has no eighth field, so 8 gives the 7-field mask 0x7F. Other counts give
// 0, no mask.
uint16_t StandardMask(int fields, bool intraday) noexcept {
    if (fields < 4 || fields > 8) return 0;
    if (!intraday) return fields == 8 ? 0x7F : static_cast<uint16_t>((1u << fields) - 1);
    uint16_t low = static_cast<uint16_t>((1u << fields) - 1);
    low = static_cast<uint16_t>(low & ~(1u << (fields - 1)));
    return static_cast<uint16_t>(low | 0x80);
}

// Rebuilds the standard mask from the number of bits and compares, so a mask with the right count
// but the wrong fields fails.
bool IsStandardMask(uint16_t mask, bool intraday) noexcept {
    const int fields = CountBits(mask);
    if (fields < 4 || fields > (intraday ? 8 : 7)) return false;
    return mask == StandardMask(fields, intraday);
}

void FloatToMbf(uint8_t* mbf, float value) noexcept {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // MBF exponents are 2 higher than IEEE ones, so 1 to 253 become 3 to 255 and fill the byte.
    // Anything outside, including zero, subnormals, infinity and NaN, is stored as zero.
    if (exponent < 1 || exponent > 253) {
        std::memset(mbf, 0, 4);
        return;
    }
    mbf[0] = static_cast<uint8_t>(bits & 0xFF);
    mbf[1] = static_cast<uint8_t>((bits >> 8) & 0xFF);
    // The sign moves down beside the top mantissa bits and the exponent gets a byte to itself:
    // 1.0f, with exponent 127, is stored as 00 00 00 81.
    mbf[2] = static_cast<uint8_t>(((bits >> 31) << 7) | ((bits >> 16) & 0x7F));
    mbf[3] = static_cast<uint8_t>(exponent + 2);
}

float ValidateFloat(float value, int clamp_mode) noexcept {
    if (!std::isnormal(value)) {
        if (std::isinf(value)) value = std::numeric_limits<float>::max();
        else value = 0.0f;  // NaN, subnormal or zero
    }
    if (clamp_mode == 1) {
        if (value < -2147483648.0f) value = -2147483648.0f;
        // As a float this limit rounds up to 2147483648, one more than an int32_t holds, so
        // ToInt32 still has to cap the value.
        if (value > 2147483647.0f) value = 2147483647.0f;
    } else if (clamp_mode == 2) {
        if (value < 0.0f) value = 0.0f;
        if (value > 4294967295.0f) value = 4294967295.0f;
    }
    return value;
}

float MbfToFloat(const uint8_t* mbf, int clamp_mode) noexcept {
    // Exponent bytes 1 and 2 would fall below the normal IEEE range after taking off 2, so they
    // read as zero, as byte 0 does.
    if (mbf[3] < 3) return 0.0f;
    const uint32_t bits = (static_cast<uint32_t>(mbf[2] >> 7) << 31) |
                          (static_cast<uint32_t>(mbf[3] - 2) << 23) |
                          (static_cast<uint32_t>(mbf[2] & 0x7F) << 16) |
                          (static_cast<uint32_t>(mbf[1]) << 8) | mbf[0];
    return ValidateFloat(std::bit_cast<float>(bits), clamp_mode);
}

namespace {
int32_t ToInt32(float v) noexcept {
    // A cast of an out-of-range float is undefined, so the limits are tested first, in double,
    // which holds both exactly. NaN would pass both tests and must be removed beforehand, as
    // DecodeRecord does with ValidateFloat.
    const double d = std::trunc(static_cast<double>(v));
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}
}  // namespace

// Disk dates count years from 1900: 1240115 becomes 20240115 and 990131 becomes 19990131. The sum
// is made in 64 bits because a capped input plus 19000000 would overflow an int32_t.
int32_t DiskDateToDate(float disk) noexcept {
    const int64_t v = static_cast<int64_t>(ToInt32(disk)) + 19000000;
    return v > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                   : static_cast<int32_t>(v);
}

// A float holds whole numbers exactly up to 16777216, so 1240115 survives where 20240115 would be
// beyond that range.
float DateToDiskDate(int32_t date) noexcept {
    return static_cast<float>(static_cast<int64_t>(date) - 19000000);
}

// Undoes TimeToDiskTime: 2093050 gives 20930000, whose part below ten million is 930000; the
// leading 2 returns as 200 and the last two digits as 50, together 930250.
int32_t DiskTimeToTime(int32_t t) noexcept {
    if (t == 0) return 0;
    const int64_t d = static_cast<int64_t>(t / 100) * 1000;
    return static_cast<int32_t>(d % 10000000 + (d / 10000000) * 100 + t % 100);
}

int32_t TimeToDiskTime(int32_t time) noexcept {
    if (time == 0) return 0;
    const int32_t ticks = time % 1000;
    // The hundreds of the last three digits move in front of the time: 930250 becomes 93000 + 50 +
    // 2000000 = 2093050. The largest time, 2359999, becomes 9235999, which a float still holds
    // exactly.
    return (time / 1000) * 100 + ticks % 100 + (ticks / 100) * 1000000;
}

namespace {
// An MBF single whose exponent byte is 3 or more is always a normal IEEE
// single, so reading it needs no further checks.
inline float PlainMbf(const uint8_t* p) noexcept {
    if (p[3] < 3) return 0.0f;
    const uint32_t bits = (static_cast<uint32_t>(p[2] >> 7) << 31) | (static_cast<uint32_t>(p[3] - 2) << 23) |
                          (static_cast<uint32_t>(p[2] & 0x7F) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    return std::bit_cast<float>(bits);
}
}  // namespace

// Fields lie on disk in a fixed order that differs from the order of the mask bits, and absent
// ones take no space. Mask 0x1F is therefore date, high, low, close and volume, 20 bytes. Absent
// fields come out as zero.
void DecodeRecord(const uint8_t* disk, uint16_t mask, KXDBPriceRecord& out) noexcept {
    std::memset(&out, 0, sizeof out);
    const uint8_t* p = disk;
    out.date = DiskDateToDate(ValidateFloat(PlainMbf(p), 1));
    p += 4;
    if (mask & KXDB_FIELD_TIME) {
        out.time = DiskTimeToTime(ToInt32(ValidateFloat(PlainMbf(p), 1)));
        p += 4;
    }
    auto next = [&p]() { float v = PlainMbf(p); p += 4; return v; };
    if (mask & KXDB_FIELD_OPEN) out.open = next();
    if (mask & KXDB_FIELD_HIGH) out.high = next();
    if (mask & KXDB_FIELD_LOW) out.low = next();
    // Close and volume are read without asking the mask, so a mask lacking their bits would
    // misplace what follows.
    out.close = next();
    out.volume = next();
    if (mask & KXDB_FIELD_OI) out.open_interest = next();
    out.fields = mask;
}

// Must write the same fields in the same order as DecodeRecord reads them. The buffer needs
// RecordWidth(mask) bytes.
void EncodeRecord(const KXDBPriceRecord& in, uint16_t mask, uint8_t* disk) noexcept {
    std::memset(disk, 0, static_cast<size_t>(RecordWidth(mask)));
    uint8_t* p = disk;
    auto put = [&p](float v) { FloatToMbf(p, v); p += 4; };
    put(DateToDiskDate(in.date));
    if (mask & KXDB_FIELD_TIME) put(static_cast<float>(TimeToDiskTime(in.time)));
    if (mask & KXDB_FIELD_OPEN) put(in.open);
    if (mask & KXDB_FIELD_HIGH) put(in.high);
    if (mask & KXDB_FIELD_LOW) put(in.low);
    put(in.close);
    put(in.volume);
    if (mask & KXDB_FIELD_OI) put(in.open_interest);
}

bool IsEmptyPriceRecord(const KXDBPriceRecord& r) noexcept {
    auto both = [](float a, float b) {
        // The two values must be empty in the same way; one zero beside one kEmptyPrice does not
        // count.
        return (a == kEmptyPrice && b == kEmptyPrice) || (a == 0.0f && b == 0.0f);
    };
    if (r.high == kEmptyPrice && both(r.low, r.close)) return true;
    if (r.open == kEmptyPrice && both(r.high, r.low)) return true;
    return false;
}

std::string FieldDescriptionText(uint16_t mask) {
    struct TLine { uint16_t bit; const char* text; };
    static const TLine kLines[] = {
        {0x01, "\"DATE\",0,0\r\n"}, {0x80, "\"TIME\",5,5\r\n"}, {0x20, "\"OPEN\",5,5\r\n"},
        {0x08, "\"HIGH\",5,5\r\n"}, {0x10, "\"LOW\",5,5\r\n"},  {0x02, "\"CLOSE\",5,5\r\n"},
        {0x04, "\"VOL\",0,0\r\n"},  {0x40, "\"OI\",0,0\r\n"},
    };
    std::string text;
    // The table follows the order of fields in a record, so the lines match the data and not the
    // bit values.
    for (const auto& l : kLines)
        if (mask & l.bit) text += l.text;
    // Ctrl-Z, the end-of-text mark of DOS text files.
    text += '\x1A';
    return text;
}

// The destination needs length + 1 bytes, and the extra one stays zero even when the source fills
// its width. Control characters are dropped and trailing blanks cut, while leading blanks stay.
void CopyTrimmed(char* destination, const char* source, size_t length) noexcept {
    std::memset(destination, 0, length + 1);
    size_t n = 0;
    for (size_t i = 0; i < length && source[i] != '\0'; ++i) {
        // Without the unsigned cast, characters above 127 could be negative and be dropped as
        // control characters.
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (c < 32) continue;
        destination[n++] = static_cast<char>(c);
    }
    while (n > 0 && destination[n - 1] == ' ') destination[--n] = '\0';
}

std::string TrimmedField(const char* field, size_t width) {
    std::string s;
    for (size_t i = 0; i < width && field[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (c >= 32) s += static_cast<char>(c);
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Text that fills the width gets no closing zero and longer text is cut, so readers must stop at
// the width, as TrimmedField does.
void PutField(char* field, size_t width, const std::string& text) noexcept {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

int32_t HeapSort(uint8_t* records, size_t count, size_t size,
                 const std::function<int(const uint8_t*, const uint8_t*)>& compare) {
    // Besides saving work, this keeps count - 1 below from wrapping around when count is 0.
    if (count < 2) return 0;
    std::unique_ptr<uint8_t[]> spare(new (std::nothrow) uint8_t[size]);
    if (!spare) return -394;
    auto at = [&](size_t i) { return records + i * size; };
    auto swap = [&](size_t a, size_t b) {
        std::memcpy(spare.get(), at(a), size);
        std::memcpy(at(a), at(b), size);
        std::memcpy(at(b), spare.get(), size);
    };
    // Sinks the record at root until neither child is larger, looking no further than end, behind
    // which the sorted records lie.
    auto sift = [&](size_t root, size_t end) {
        for (;;) {
            size_t child = 2 * root + 1;
            if (child >= end) return;
            if (child + 1 < end && compare(at(child + 1), at(child)) > 0) ++child;
            if (compare(at(child), at(root)) <= 0) return;
            swap(root, child);
            root = child;
        }
    };
    // Starts at the last record that has a child; for 5 records that is index 1, then 0. Testing
    // before the decrement lets the unsigned index stop at zero.
    for (size_t i = count / 2; i-- > 0;) sift(i, count);
    // The largest record stands at the front and is swapped behind the shrinking heap, which gives
    // ascending order. Equal records may change places.
    for (size_t end = count - 1; end > 0; --end) {
        swap(0, end);
        sift(0, end);
    }
    return 0;
}

}  // namespace kxdb
