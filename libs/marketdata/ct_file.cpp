// ct_file.cpp — see ct_file.h.
#include "libs/marketdata/ct_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include "libs/datafile/record_count.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mkt {

namespace {

constexpr const char* kKindNames[CTFile::kKinds] = {"DATE", "TIME", "OPEN", "HIGH", "LOW", "CLOSE", "VOL", "OI"};

// Default column of each field kind by number of fields 5 to 8.
constexpr int kDefaultColumns[4][CTFile::kKinds] = {
    {1, 0, 0, 2, 3, 4, 5, 0},
    {1, 0, 0, 2, 3, 4, 5, 6},
    {1, 0, 2, 3, 4, 5, 6, 7},
    {1, 2, 3, 4, 5, 6, 7, 8},
};

using Entry = std::array<uint8_t, CTFile::kEntrySize>;

std::string Text(const Entry& e, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(e.data()) + offset, width);
}

bool IsSubFolder(const Entry& e) { return Text(e, 18, 5) == "<DIR>" && e[7] != ' '; }

// MASTER, entry by entry after its header.
class CtMasterReader : public File {
public:
    // 0; the open code when MASTER cannot be opened; -5 when it is shorter
    // than its header. Either way the reason is in `failure`.
    int32_t Open(std::string_view folder) {
        if (const int32_t opened = OpenInFolder(folder, "MASTER"); opened != 0) {
            failure = UnopenedMasterText(folder);
            return opened;
        }
        uint8_t header[CTFile::kEntrySize];
        if (!ReadExact(header, sizeof header)) {
            failure = Path() + ": the file is shorter than its header of " + std::to_string(CTFile::kEntrySize) +
                      " bytes; " + std::string(kRole);
            return MKT_ERR_SHORT_FILE;
        }
        declared_ = remaining_ = U16At(header);
        return 0;
    }
    bool Next(Entry& e) {
        if (remaining_ <= 0) return false;
        --remaining_;
        if (ReadExact(e.data(), e.size())) {
            ++read_;
            return true;
        }
        remaining_ = 0;
        cut_ = true;
        return false;
    }
    // After the last entry: whether the header declared more entries than
    // the file holds whole, and the words for it.
    bool Cut() const noexcept { return cut_; }
    std::string CutText() const {
        return Path() + ": its header declares " + std::to_string(declared_) + " entries, but entry " +
               std::to_string(read_ + 1) + " is not whole in the file";
    }

    std::string failure;

private:
    static constexpr std::string_view kRole = "the folder's securities are listed in it";
    int32_t declared_ = 0;
    int32_t remaining_ = 0;
    int32_t read_ = 0;
    bool cut_ = false;
};

// A C-string view of a fixed field: the text stops at its first zero byte.
std::string UpToZero(const std::string& s) { return s.substr(0, std::min(s.find('\0'), s.size())); }

}  // namespace

// The symbol field (or, for CT and KX, the name field of an intraday security
// or one without a symbol), 16 characters, then the periodicity letter; a
// zero byte ends the key. A field with leading blanks gives only its text.
std::string CTFile::Key(const Entry& e) const {
    const bool is_kxa = TypeEntry().index == 13;
    const char periodicity = static_cast<char>(e[33]);
    std::string field = Text(e, 36, 16);
    const bool blank_symbol = TrimRight(UpToZero(Text(e, 36, 14))).empty();
    if (!is_kxa && (periodicity == 'I' || blank_symbol)) field = Text(e, 7, 16);
    const std::string trimmed = TrimLeft(field);
    if (trimmed.size() != field.size()) return UpToZero(trimmed);
    // The byte after a symbol of all 14 characters is zero where a shorter
    // one has a blank: read as a blank, so that the periodicity letter stays
    // in the key and the daily and weekly entries of one symbol differ. A
    // zero before it ends a shorter text, whatever bytes follow.
    if (field[14] == '\0' && field.find('\0') == 14) field[14] = ' ';
    return UpToZero(field + periodicity);
}

int32_t CTFile::Find(std::string_view folder, std::string_view name) {
    CtMasterReader master;
    // Every security is looked up in the folder's master file: without it the
    // user is told of that file, not of the security's data file.
    if (master.Open(folder) != 0) {
        SetOpenFailureText(master.failure);
        return MKT_ERR_NOT_FOUND;
    }
    const std::string_view wanted = name.substr(0, 17);
    Entry e;
    while (master.Next(e)) {
        if (IsSubFolder(e)) continue;
        if (EqualNoCase(Key(e).substr(0, 17), wanted)) {
            entry_ = e;
            return 0;
        }
    }
    // A security the cut MASTER may have held is told with the cut.
    if (master.Cut()) SetOpenFailureText(master.CutText());
    return MKT_ERR_NOT_FOUND;
}

void CTFile::LoadColumns(std::string_view folder) {
    const int fields = entry_[4];
    for (int k = 0; k < kKinds; ++k) {
        columns_[k] = fields >= 5 && fields <= 8 ? kDefaultColumns[fields - 5][k] : 0;
        second_numbers_[k] = 0;
    }
    char name[32];
    std::snprintf(name, sizeof name, "F%d.DOP", entry_[0]);
    TextFile dop;
    if (dop.OpenInFolder(folder, name) != 0) return;
    std::string line;
    int next_column = 1;
    while (dop.ReadLine(line, 80)) {
        if (static_cast<uint8_t>(line[0]) == 0x1A) break;
        std::vector<std::string> tokens;
        size_t start = 0;
        for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            tokens.push_back(line.substr(start, comma - start));
        tokens.push_back(line.substr(start));
        if (tokens.size() < 3 || tokens[0].empty()) continue;
        const std::string_view field_name = std::string_view(tokens[0]).substr(1);  // after the opening quote
        for (int k = 0; k < kKinds; ++k) {
            if (StartsWithNoCase(field_name, kKindNames[k])) {
                columns_[k] = next_column++;
                second_numbers_[k] = LeadingInt(tokens[2]);
                break;
            }
        }
    }
}

float CTFile::Field(const uint8_t* record, int column) const noexcept {
    // A column the record is too narrow for reads as 0, never past the record.
    if (column <= 0 || column * 4 > width_) return 0.0f;
    return MbfToSingle(record + 4 * (column - 1));
}

int32_t CTFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    const int32_t found = Find(folder, name);
    if (found < 0) return found;
    LoadColumns(folder);
    char file_name[32];
    std::snprintf(file_name, sizeof file_name, "F%d.DAT", entry_[0]);
    const int32_t opened = OpenInFolder(folder, file_name);
    if (opened != 0) return opened;
    width_ = entry_[3] != 0 ? entry_[3] : 4 * entry_[4];
    if (width_ < 4) {
        DiskItem master;
        master.SetPath(folder);
        master.AppendName("MASTER");
        return FailFor(MKT_ERR_BAD_TYPE, master.Path(),
                       "the entry of " + std::string(name) + " gives its records no field (width and field count 0)");
    }
    record_size_ = width_;
    uint8_t header[4];
    if (!ReadRecord(header, sizeof header)) return MKT_ERR_SHORT_FILE;
    // Counted as the data-file library counts the same file, so both show
    // the same bars: a count word of 0 or one past the end gives the records
    // the file holds, and records past a count word that reads fewer are
    // bars too where they read as bars of the series (a real date, not
    // before the one ahead).
    auto day_of = [this](int64_t n) -> int32_t {
        if (!Seek(n * width_)) return 0;
        const uint8_t* const record = ReadSizedRecord();
        return record ? YmdToDayWindowed(Field(record, columns_[kDate])) : 0;
    };
    auto bar = [&day_of](int64_t n) {
        const int32_t day = day_of(n);
        return day > 0 && (n == 1 || day_of(n - 1) <= day);
    };
    const int64_t count = kxdb::RecordsInDataFile(U16At(header + 2), Length(), width_, bar).records;
    bar_count_ = static_cast<int32_t>(count);
    data_start_ = width_;

    MktFileInfo& info = Info();
    info.BarCount = bar_count_;
    info.FirstDate = static_cast<float>(YmdToDayWindowed(MbfToSingle(entry_.data() + 25)));
    info.LastDate = static_cast<float>(YmdToDayWindowed(MbfToSingle(entry_.data() + 29)));
    for (int k = 0; k < kKinds; ++k) info.FieldFlags[k] = columns_[k] > 0 ? 1 : 0;

    int q = columns_[kHigh];
    for (int k : {kOpen, kHigh, kLow, kClose})
        if (q <= 0 && columns_[k] > 0) q = columns_[k];
    // Up to the first damaged record only: random bytes past it would set the
    // price format by prices no bar shows.
    records_read_ = 0;
    if (!Rewind()) return MKT_ERR_SEEK;
    float largest = 0.0f;
    ScanBars([&](const MktBarRec&) { largest = std::max(largest, Field(record_, q)); });
    info.LargestValue = largest;

    int32_t requested = 0;
    for (int k : {kOpen, kHigh, kLow, kClose})
        if (columns_[k] > 0) requested = second_numbers_[k];
    info.PriceFormat = requested < 0 ? requested : AutoPriceCode(largest);
    info.Periodicity = entry_[33];
    if (!Rewind()) return MKT_ERR_SEEK;
    records_read_ = 0;
    return bar_count_;
}

bool CTFile::ReadBar(MktBarRec& bar) {
    // The record is as wide as the entry says, whatever width or number of
    // fields it gives (up to 4 x 255 bytes).
    if (records_read_ >= bar_count_) return false;
    const uint8_t* const buffer = ReadSizedRecord();
    if (!buffer) return false;
    record_ = buffer;
    if (width_ >= 8 && MbfToSingle(buffer + 4) == 32767.0f) return false;  // the end marker
    ++records_read_;
    const float date = Field(buffer, columns_[kDate]);
    bar.DateTime = YmdToDayWindowed(date);
    if (columns_[kTime] > 0) {
        // A time that is no time of day makes no date: it never moves the bar to another day.
        const float time = Field(buffer, columns_[kTime]);
        const int64_t hhmmss = time >= 0.0f && time <= 1e7f ? static_cast<int64_t>(time) : -1;
        bar.DateTime += TimeToDayFraction(hhmmss / 10000, (hhmmss % 10000) / 100, hhmmss % 100);
    }
    bar.Open = Field(buffer, columns_[kOpen]);
    bar.High = Field(buffer, columns_[kHigh]);
    bar.Low = Field(buffer, columns_[kLow]);
    bar.Close = Field(buffer, columns_[kClose]);
    bar.Volume = Field(buffer, columns_[kVolume]);
    bar.OpenInterest = Field(buffer, columns_[kOpenInterest]);
    return true;
}

int32_t CTFile::GetItemList(std::string_view folder) {
    CtMasterReader master;
    // A folder without a readable MASTER lists nothing, and says why.
    if (master.Open(folder) != 0) {
        SetOpenFailureText(master.failure);
        return 0;
    }
    const bool is_kxa = TypeEntry().index == 13;
    Entry e;
    while (master.Next(e)) {
        if (IsSubFolder(e)) continue;
        const std::string key = Key(e);
        const std::string display = is_kxa ? key.substr(0, 17) : Text(e, 7, 16) + " " + static_cast<char>(e[33]);
        Report(display, key);  // this list always runs to its end
    }
    if (master.Cut()) SetOpenNotice(master.CutText() + "; the securities before it are listed");
    return 0;
}

}  // namespace mkt
