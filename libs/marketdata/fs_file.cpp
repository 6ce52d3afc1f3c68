// fs_file.cpp — see fs_file.h.
#include "libs/marketdata/fs_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <vector>

namespace mkt {

// The views check no bounds: the caller passes a record of at least kSize bytes. Dates are 16-bit
// at byte 4 in price and companion records alike.
uint16_t FSDaily::Date(const uint8_t* r) noexcept { return U16At(r + 4); }
uint32_t FSDaily16::Value(const uint8_t* r, int i) noexcept { return U16At(r + 8 + 2 * i); }
// The close, i = 3, starts at byte 20 and ends at 24, exactly kSize; in the 16-bit view it ends at
// 16.
uint32_t FSDaily32::Value(const uint8_t* r, int i) noexcept { return U32At(r + 8 + 4 * i); }
uint16_t FSVOI::Date(const uint8_t* r) noexcept { return U16At(r + 4); }
uint32_t FSVOI16::Volume(const uint8_t* r) noexcept { return U16At(r + 8); }
uint32_t FSVOI16::OpenInterest(const uint8_t* r) noexcept { return U16At(r + 10); }
uint32_t FSVOI32::Volume(const uint8_t* r) noexcept { return U32At(r + 8); }
uint32_t FSVOI32::OpenInterest(const uint8_t* r) noexcept { return U32At(r + 12); }

namespace {

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Until LoadFraction succeeds, the fraction record is all zeros but for a 32-bit 1 at bytes 48 and
// 76.
FSFile::FSFile(const DataTypeEntry& type) : MktFile(type) {
    PutU32(fraction_.data() + 48, 1);
    PutU32(fraction_.data() + 76, 1);
}

// A table that is missing, short or has no positive record size is no error: fraction_ keeps what
// it held and Open goes on.
void FSFile::LoadFraction(std::string_view folder, uint8_t index) {
    File fractions;
    if (fractions.OpenInFolder(folder, "fsfracs.fil") != 0) return;
    uint8_t header[8];
    if (!fractions.ReadExact(header, sizeof header)) return;
    const int64_t n = I32At(header), s = I32At(header + 4);
    if (s <= 0) return;
    // The place of the first record depends on n. With s = 128 and index 2, a table with n up to
    // 300 is read at 260, a larger one at 384.
    const int64_t at = n <= 300 ? index * s + 4 : s * (index + 1);
    const size_t take = static_cast<size_t>(std::min<int64_t>(s, kFractionRecordSize));
    // Reading into a copy keeps fraction_ whole when the read fails. A record shorter than 128
    // bytes replaces only the beginning.
    std::array<uint8_t, kFractionRecordSize> record = fraction_;
    if (fractions.Seek(at) && fractions.ReadExact(record.data(), take)) fraction_ = record;
}

// "ITEM.DAT" leads to "ITEM.DVI". On success the companion stands at its first record, ready for
// ReadBar; on failure the item opens without volume and open interest.
void FSFile::OpenCompanion() {
    has_companion_ = false;
    std::string path = Path();
    if (path.size() < 2) return;
    path.replace(path.size() - 2, 2, "VI");
    companion_.SetPath(path);
    if (companion_.OpenStream() != 0) return;
    uint8_t header[kHeaderSize];
    if (!companion_.ReadExact(header, sizeof header) || !companion_.Seek(U32At(header + 4))) {
        companion_.Close();
        return;
    }
    companion_wide_ = (header[41] & 2) != 0;
    has_companion_ = true;
}

int32_t FSFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    const int32_t opened = OpenInFolder(folder, name);
    if (opened != 0) return opened;
    uint8_t header[kHeaderSize];
    if (!ReadRecord(header, sizeof header)) return MKT_ERR_SHORT_FILE;
    if (I32At(header) != 0) return MKT_ERR_BAD_TYPE;
    data_start_ = U32At(header + 4);
    record_size_ = header[22];
    const uint8_t flags = header[41];
    wide_ = (flags & 2) != 0;
    view_size_ = wide_ ? FSDaily32::kSize : FSDaily16::kSize;
    // Records step by the header's size; one too small for its values is no FS file.
    if (static_cast<size_t>(record_size_) < view_size_) return MKT_ERR_BAD_TYPE;
    LoadFraction(folder, header[38]);
    const int64_t length = Length();
    // With data from byte 164, records of 16 bytes and a length of 1000, 836 / 16 gives 52 bars. A
    // data start beyond the end gives a negative count, clamped to 0.
    bar_count_ = static_cast<int32_t>(std::clamp<int64_t>((length - data_start_) / record_size_, 0, INT32_MAX));
    if (flags & 1) OpenCompanion();

    MktFileInfo& info = Info();
    info.PriceFormat = 0;
    info.BarCount = bar_count_;
    if (bar_count_ > 0) {
        std::vector<uint8_t> r(static_cast<size_t>(record_size_));
        if (!Seek(data_start_) || !ReadRecord(r.data(), r.size())) return MKT_ERR_SHORT_FILE;
        info.FirstDate = FSDaily::Date(r.data());
        if (!Seek(data_start_ + static_cast<int64_t>(bar_count_ - 1) * record_size_) || !ReadRecord(r.data(), r.size()))
            return MKT_ERR_SHORT_FILE;
        info.LastDate = FSDaily::Date(r.data());
    }
    SetFieldFlags(true, false, true, true, true, true, has_companion_, has_companion_);
    info.Periodicity = 'D';
    if (!Rewind()) return MKT_ERR_SEEK;
    return bar_count_;
}

bool FSFile::ReadBar(MktBarRec& bar) {
    const uint8_t* const r = ReadSizedRecord();
    if (!r) return false;
    bar.DateTime = FSDaily::Date(r);
    for (int i = 0; i < 4; ++i) {
        const float v = static_cast<float>(wide_ ? FSDaily32::Value(r, i) : FSDaily16::Value(r, i));
        (i == 0 ? bar.Open : i == 1 ? bar.High : i == 2 ? bar.Low : bar.Close) = v;
    }
    bar.Volume = bar.OpenInterest = 0;
    uint8_t c[FSVOI::kSize];
    // Companion records are paired with bars by position, one 16-byte record per bar, and their
    // dates are not compared. Where the companion ends early, the bar is still delivered with both
    // values 0.
    if (has_companion_ && companion_.ReadExact(c, sizeof c)) {
        bar.Volume = static_cast<float>(companion_wide_ ? FSVOI32::Volume(c) : FSVOI16::Volume(c));
        bar.OpenInterest = static_cast<float>(companion_wide_ ? FSVOI32::OpenInterest(c) : FSVOI16::OpenInterest(c));
    }
    return true;
}

}  // namespace mkt
