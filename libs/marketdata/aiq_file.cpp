// aiq_file.cpp — see aiq_file.h.
#include "libs/marketdata/aiq_file.h"

#include "libs/marketdata/trading_calendar.h"
#include "libs/marketdata/vendor_numbers.h"

namespace mkt {

AIQFile::AIQFile(const DataTypeEntry& type) : MktFile(type), calendar_(LibraryCalendar()) {}

// Low byte first, but negative days are not two's complement: a high byte of 128 covers -256 to
// -1, and 129 to 255 run from -32768 up to -257. So the bytes 255, 128 mean -1, and 255, 255 mean
// -257.
int32_t AIQFile::DecodeDay(uint8_t b0, uint8_t b1) noexcept {
    if (b1 < 128) return b0 + 256 * b1;
    if (b1 == 128) return b0 - 256;
    return b0 + 256 * b1 - 65792;
}

// Windows treats these names as devices even with an extension, so such a symbol is stored under a
// longer name, AUX as AUXXX.DTA.
std::string AIQFile::DataFileName(std::string_view name) {
    std::string base = NameWithoutExtension(name);
    if (base == "AUX" || base == "CON" || base == "PRN" || base == "NUL") base += "XX";
    return base + ".DTA";
}

// Returns the number of bars, found by walking every day once, or an error code.
int32_t AIQFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    if (OpenInFolder(folder, DataFileName(name)) != 0) return MKT_ERR_OPEN;
    uint8_t header[kBlockSize];
    if (!ReadRecord(header, sizeof header)) {
        Close();
        return FailFor(MKT_ERR_OPEN, Path(), "the file is shorter than its header block of 512 bytes");
    }
    // A record is four prices of 4, 3 or 2 bytes plus 4 bytes of volume. Records never straddle
    // blocks: 512 / 20 gives 25, with 12 bytes left unused.
    record_format_ = static_cast<char>(header[44]);
    switch (record_format_) {
        case 'I': case '4': record_size_bytes_ = 20; records_per_block_ = 25; break;
        case 'D': case 'F': record_size_bytes_ = 16; records_per_block_ = 32; break;
        default: record_size_bytes_ = 12; records_per_block_ = 42; break;
    }
    switch (header[45]) {
        case '4': price_code_ = 4; break;
        case 'D': price_code_ = 2; break;
        case 'F': price_code_ = -3; break;
        case 'I': price_code_ = 0; break;
        default: price_code_ = header[45]; break;
    }
    // Needed before the counting below, as ReadDay checks blocks against this length.
    file_length_ = Length();
    first_day_ = DecodeDay(header[72], header[73]);
    last_day_ = DecodeDay(header[74], header[75]);

    current_day_ = first_day_;
    int32_t count = 0;
    Prices prices;
    while (NextDayWithPrices(prices)) {
        ++count;
        // The search stops on the day it finds, so without this step it would find the same day
        // forever.
        ++current_day_;
    }
    current_day_ = first_day_;
    bar_count_ = count;

    MktFileInfo& info = Info();
    info.PriceFormat = price_code_;
    info.BarCount = count;
    info.FirstDate = static_cast<float>(first_day_ + TTradingCalendar::kSerialOffset);
    info.LastDate = static_cast<float>(last_day_ + TTradingCalendar::kSerialOffset);
    SetFieldFlags(true, false, true, true, true, true, true, false);
    info.Periodicity = 'D';
    return count;
}

bool AIQFile::ReadDay(int32_t day, Prices& prices) {
    if (day < first_day_ || calendar_.WeekdayOrHoliday(day) > 4) return false;
    // The record's place follows from the weekdays since the first day. With 25 records of 20
    // bytes, w = 30 gives block 4, record 5, offset 100; blocks count from 1 and data begin in the
    // third.
    const int64_t w = TTradingCalendar::WeekdayIndex(day) - TTradingCalendar::WeekdayIndex(first_day_);
    const int64_t block = w / static_cast<int64_t>(records_per_block_) + 3;
    const size_t offset = static_cast<size_t>(w % static_cast<int64_t>(records_per_block_)) * record_size_bytes_;
    if (block != block_held_) {
        // Cleared first, so a failed read cannot leave a partly overwritten buffer marked as
        // valid.
        block_held_ = -1;
        if (block * static_cast<int64_t>(kBlockSize) > file_length_) return false;  // past the end: no days
        if (!Seek((block - 1) * static_cast<int64_t>(kBlockSize)) || !ReadRecord(block_.data(), kBlockSize))
            return false;  // a block past the end of the file holds no days
        block_held_ = block;
    }
    const uint8_t* r = block_.data() + offset;
    float values[4];
    for (int i = 0; i < 4; ++i) {
        // The fraction is stored apart from the whole part: hundredths for D, 32nds for F (16
        // means 0.5), ten-thousandths for 4.
        switch (record_format_) {
            case 'I': values[i] = static_cast<float>(U32At(r + 4 * i)); break;
            case 'D': values[i] = static_cast<float>(U16At(r + 3 * i) + r[3 * i + 2] * 0.01); break;
            case 'F': values[i] = static_cast<float>(U16At(r + 3 * i) + r[3 * i + 2] * 0.03125); break;
            case '4': values[i] = static_cast<float>(U16At(r + 4 * i) + U16At(r + 4 * i + 2) * 0.0001); break;
            default: values[i] = static_cast<float>(U16At(r + 2 * i)); break;
        }
    }
    // Volume fills the last four bytes in every format and is stored in hundreds.
    const size_t volume_at = record_size_bytes_ - 4;
    prices = {values[0], values[1], values[2], values[3], static_cast<float>(U32At(r + volume_at) * 100.0)};
    return true;
}

bool AIQFile::NextDayWithPrices(Prices& prices) {
    while (current_day_ <= last_day_) {
        // Unreadable days are skipped like empty ones, so a file cut short yields fewer bars, not
        // an error.
        if (ReadDay(current_day_, prices) && (prices.high != 0 || prices.low != 0 || prices.close != 0)) return true;
        ++current_day_;
    }
    return false;
}

bool AIQFile::ReadBar(MktBarRec& bar) {
    if (!IsOpen()) return false;
    Prices p;
    if (!NextDayWithPrices(p)) return false;
    bar.DateTime = current_day_ + TTradingCalendar::kSerialOffset;
    bar.Open = p.open;
    bar.High = p.high;
    bar.Low = p.low;
    bar.Close = p.close;
    bar.Volume = p.volume;
    bar.OpenInterest = 0;
    // Moves on only after the date has been taken from current_day_.
    ++current_day_;
    return true;
}

int32_t AIQFile::GetItemList(std::string_view folder) { return ListFolder(folder, false, true); }

}  // namespace mkt
