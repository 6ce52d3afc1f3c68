// tt_file.cpp — see tt_file.h.
#include "libs/marketdata/tt_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mkt {

// The codes priced here and those accepted by PricesByCode must stay the same set: Open relies on
// that check to keep the -1 result out of the bars.
double TTFile::PriceOf(uint32_t v, int32_t c, bool half_cent) noexcept {
    switch (c) {
        case 0: return v;
        case 1: return v * 0.1;
        // A value that is no multiple of 5 gets half a cent added: 1012 reads 10.125 and 1017
        // reads 10.175, while 1015 stays 10.15.
        case 2: return v * 0.01 + (half_cent && v % 5 != 0 ? 0.005 : 0.0);
        case 3: return v * 0.001;
        case 4: return v * 0.0001;
        case 5: return v * 0.00001;
        case 10: return v * 10.0;
        case -22: return v * 0.05;
        case -24: return v * 0.025;
        case -25: return v * 0.02;
        case -32: return v * 0.005;
        case -34: return v * 0.0025;
        case -35: return v * 0.002;
        default: break;
    }
    // The whole value counts binary fractions, from halves (-11) to 512ths (-19): code -13 divides
    // by 8, so 35 reads 4.375.
    if (c <= -11 && c >= -19) return std::ldexp(static_cast<double>(v), -(-c - 10));
    if (c <= -1 && c >= -9) {
        const int k = -c;
        // The last one to three digits are the numerator, the rest the whole part. Under code -5 a
        // stored 1216 splits into 12 and 16, giving 12 + 16/32 = 12.5.
        const uint32_t d = k <= 3 ? 10 : (k <= 6 ? 100 : 1000);
        return (v / d) + std::ldexp(static_cast<double>(v % d), -k);
    }
    return -1.0;
}

bool TTFile::PricesByCode(int32_t c) noexcept {
    switch (c) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 10:
        case -22: case -24: case -25: case -32: case -34: case -35: return true;
        default: return (c <= -11 && c >= -19) || (c <= -1 && c >= -9);
    }
}

int32_t TTFile::PriceFormatOf(int32_t c) noexcept {
    if (c >= 7 && c <= 98) return c % 10;
    if (c < -10) {
        // Widened before the negation so that the lowest int32 does not overflow. Code -13 gives
        // -3, -22 gives 2 and -35 gives 3.
        const int64_t b = -static_cast<int64_t>(c) / 10;
        if (b == 1) return -(-c % 10);
        if (b == 2 || b == 3) return static_cast<int32_t>(b);
    }
    return c;
}

double TTFile::Price(uint16_t stored, uint16_t date) const noexcept {
    uint32_t v = stored;
    // A 16-bit field wraps at 65536, so a low value after the symbol's cut-off date gets that
    // back: 1000 becomes 66536, or 665.36 under code 2. Values from 32768 up are taken as not
    // wrapped.
    if (v < 32768 && ((nasdaq_ && date > 36496) || (oex_ && date > 36233))) v += 65536;
    return PriceOf(v, price_code_, half_cent_);
}

int32_t TTFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    const int32_t opened = OpenInFolder(folder, name);
    if (opened != 0) return opened;
    record_size_ = kRecordSize;
    const int64_t length = Length();
    // One record is the header, and the integer division drops a partial last one: 1621 bytes give
    // 101 - 1 = 100 bars. The clamp turns the -1 of an empty file into 0.
    bar_count_ = static_cast<int32_t>(std::clamp<int64_t>(length / 16 - 1, 0, INT32_MAX));
    half_cent_ = false;
    for (const char* prefix : {"FC_", "LC_", "LH_", "PB_"}) half_cent_ = half_cent_ || StartsWithNoCase(name, prefix);
    nasdaq_ = StartsWithNoCase(name, "NQ_") || StartsWithNoCase(name, "$NDC");
    oex_ = StartsWithNoCase(name, "$OEX");
    uint8_t r[kRecordSize];
    if (!ReadRecord(r, sizeof r)) return MKT_ERR_SHORT_FILE;
    price_code_ = I16At(r);
    // Every price of a file whose code is no code would read -1: the file
    // is refused rather than shown as a flat line.
    if (!PricesByCode(price_code_))
        return FailFor(MKT_ERR_BAD_TYPE, Path(),
                       "its header's price code " + std::to_string(price_code_) +
                           " is not one its prices can be read by; no price of the file can be shown");

    MktFileInfo& info = Info();
    info.PriceFormat = PriceFormatOf(price_code_);
    info.BarCount = bar_count_;
    SetFieldFlags(true, false, true, true, true, true, true, true);
    info.Periodicity = static_cast<uint8_t>(UpperAscii(Path().back()));
    if (!ReadRecord(r, sizeof r)) return FailNoBars(MKT_ERR_SHORT_FILE);
    info.FirstDate = U16At(r);
    // The last whole record: a file cut inside a record still has one.
    if (!Seek(int64_t{bar_count_} * kRecordSize)) return MKT_ERR_SEEK;
    if (!ReadRecord(r, sizeof r)) return MKT_ERR_SHORT_FILE;
    info.LastDate = U16At(r);
    data_start_ = kRecordSize;
    if (!Rewind()) return MKT_ERR_SEEK;
    return bar_count_;
}

bool TTFile::ReadBar(MktBarRec& bar) {
    uint8_t r[kRecordSize];
    if (!ReadRecord(r, sizeof r)) return false;
    // Read before the prices, since Price needs the day to decide on unwrapping.
    const uint16_t date = U16At(r);
    bar.DateTime = date;
    bar.Open = static_cast<float>(Price(U16At(r + 2), date));
    bar.High = static_cast<float>(Price(U16At(r + 4), date));
    bar.Low = static_cast<float>(Price(U16At(r + 6), date));
    bar.Close = static_cast<float>(Price(U16At(r + 8), date));
    // Volume and open interest are 24-bit, a low word and a high byte: 10000 with high byte 1 is
    // 75536. A float holds that whole range exactly.
    bar.Volume = static_cast<float>(U16At(r + 10) + r[12] * 65536u);
    bar.OpenInterest = static_cast<float>(U16At(r + 13) + r[15] * 65536u);
    return true;
}

int32_t TTFile::GetItemList(std::string_view folder) {
    std::vector<DirEntry> entries;
    const bool whole = FolderEntries(folder, FileMask(), entries);
    for (const DirEntry& entry : entries) {
        // The length test must come first, because compare throws when its start lies past the end
        // of the name.
        if (entry.name.size() >= 8 && entry.name.compare(5, 3, "000") == 0) continue;
        if (!Report(entry.name, entry.name)) return MKT_ERR_LIST_STOPPED;
    }
    return whole ? 0 : MKT_ERR_OPEN;
}

}  // namespace mkt
