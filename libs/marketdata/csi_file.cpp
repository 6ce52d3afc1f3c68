// csi_file.cpp — see csi_file.h.
#include "libs/marketdata/csi_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <cstdio>
#include <string>

namespace mkt {

namespace {

using Record = std::array<uint8_t, CSIFile::kMasterRecordSize>;

std::string Text(const Record& r, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(r.data()) + offset, width);
}

bool IsEndRecord(const Record& r) { return Text(r, 0, 4) == "9999"; }
bool IsActive(const Record& r) { return r[51] == '0'; }
char TypeLetter(const Record& r) { return static_cast<char>(r[24]); }

// A commodity's symbol is its symbol letters, a blank and the delivery month and
// year ("SP 1206"); a stock's the six characters of its symbol field, extended
// by two more for the flag "I".
std::string Symbol(const Record& r) {
    if (r[38] == 'C') {
        std::string s;
        for (size_t i = 45; i < 48; ++i)
            if (r[i] != ' ') s.push_back(static_cast<char>(r[i]));
        return s + " " + Text(r, 25, 4);
    }
    std::string s = Text(r, 45, 6);
    if (r[38] == 'I') s += Text(r, 36, 2);
    return s;
}

std::string OldFormSymbol(const Record& r) {
    if (r[38] == 'C') return Text(r, 36, 2) + Text(r, 25, 4);
    return Text(r, 45, 6);
}

std::string ItemName(const Record& r) { return TrimRight(Text(r, 4, 20)); }

bool Matches(const Record& r, std::string_view name) {
    const std::string trimmed_name = ItemName(r);
    if (EqualNoCase(name, Symbol(r) + TypeLetter(r)) || EqualNoCase(name, trimmed_name)) return true;
    return EqualNoCase(name, OldFormSymbol(r) + TypeLetter(r));
}

// The master file, read record by record; false at its end or a short record.
class MasterReader : public File {
public:
    int32_t Open(std::string_view folder) { return OpenInFolder(folder, "qmaster"); }
    bool Next(Record& r) { return ReadExact(r.data(), r.size()); }
    // After `records` whole records and no end record: the words for bytes
    // after them, a record cut short; "" when the file ends on a whole one.
    std::string CutText(int64_t records) {
        if (Length() % static_cast<int64_t>(CSIFile::kMasterRecordSize) == 0) return {};
        return Path() + ": the file ends inside record " + std::to_string(records + 1) + ", before its end record";
    }
};

// Every CSI folder's items are listed in its master file.
constexpr std::string_view kMasterRole = "a CSI folder lists its items in it";
constexpr std::string_view kNoWholeRecord = "the file holds no whole record of 64 bytes";

}  // namespace

std::string CSIFile::SymbolMatches(std::string_view folder, std::string_view name) {
    std::string result;
    MasterReader master;
    if (master.Open(folder) != 0) return result;
    Record r;
    while (master.Next(r) && !IsEndRecord(r)) {
        if (!IsActive(r)) continue;
        const std::string symbol = Symbol(r);
        if (EqualNoCase(name, symbol.substr(0, 6) + TypeLetter(r))) result += symbol + TypeLetter(r) + ";";
    }
    return result;
}

int32_t CSIFile::Find(std::string_view folder, std::string_view name) {
    MasterReader master;
    const int32_t opened = master.Open(folder);
    if (opened != 0) return opened;
    Record r;
    int32_t position = 0;
    int32_t result = MKT_ERR_NOT_FOUND;
    std::string cut;
    for (;;) {
        if (!master.Next(r)) {
            // A master file without its end record: nothing found is "not found",
            // an empty one is a short file; one cut inside a record says so.
            if (position == 0) return FailFor(MKT_ERR_SHORT_FILE, master.Path(), kNoWholeRecord);
            result = MKT_ERR_NOT_FOUND;
            cut = master.CutText(position);
            break;
        }
        if (IsEndRecord(r)) break;
        ++position;
        if (IsActive(r) && Matches(r, name)) {
            master_ = r;
            return position;
        }
    }
    master.Close();
    if (!SymbolMatches(folder, name).empty()) return MKT_ERR_CLOSE_SYMBOLS;
    if (!cut.empty()) SetOpenFailureText(cut);
    return result;
}

int32_t CSIFile::PriceFormatCode() const { return FactorToPriceCode(price_code_); }

int32_t CSIFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    const int32_t position = Find(folder, name);
    if (position < 0) return position;
    char file_name[32];
    std::snprintf(file_name, sizeof file_name, "f%03d.dta", position);
    const int32_t opened = OpenInFolder(folder, file_name);
    if (opened != 0) return opened;
    uint8_t header[kRecordSize];
    if (!ReadRecord(header, sizeof header)) return MKT_ERR_SHORT_FILE;
    float values[6];
    for (int i = 0; i < 6; ++i) values[i] = MbfToSingle(header + 4 * i);
    price_code_ = LeadingInt(std::string_view(reinterpret_cast<const char*>(master_.data()) + 29, 2));
    if (!FactorShowsPrices(price_code_)) {
        SetOpenFailureText(UnshownFactorText(
            Path(), price_code_, "item " + ItemName(master_) + ", record " + std::to_string(position) + " of \"qmaster\""));
        return MKT_ERR_BAD_TYPE;
    }
    record_size_ = kRecordSize;
    // Bars start after the header; the header itself is never taken for a bar,
    // whatever its fifth byte holds.
    data_start_ = kRecordSize;
    uint8_t record[kRecordSize];
    int32_t count = 0;
    while (ReadRecord(record, sizeof record))
        if (record[4] >= 1 && record[4] <= 5 && count < INT32_MAX) ++count;
    if (!Rewind()) return MKT_ERR_SEEK;
    bar_count_ = count;
    MktFileInfo& info = Info();
    info.PriceFormat = PriceFormatCode();
    info.BarCount = count;
    info.FirstDate = static_cast<float>(YmdToDayWindowed(values[4]));
    info.LastDate = static_cast<float>(YmdToDayWindowed(values[5]));
    SetFieldFlags(true, false, true, true, true, true, true, true);
    info.Periodicity = static_cast<uint8_t>(TypeLetter(master_));
    info.LargestValue = values[2];
    return count;
}

bool CSIFile::ReadBar(MktBarRec& bar) {
    uint8_t r[kRecordSize];
    do {
        if (!ReadRecord(r, sizeof r)) return false;
    } while (r[4] < 1 || r[4] > 5);
    const uint32_t ext_low = r[29], ext_high = r[31];
    auto price = [&](size_t offset, int shift) {
        const uint32_t packed = U16At(r + offset) + ((ext_low >> shift) & 3u) * 65536u + ((ext_high >> shift) & 3u) * 262144u;
        return static_cast<float>(ScaleByFactor(packed, price_code_));
    };
    bar.DateTime = YmdToDayWindowed(MbfToSingle(r));
    bar.Open = price(5, 6);
    bar.High = price(7, 4);
    bar.Low = price(9, 2);
    bar.Close = price(11, 0);
    bar.Volume = static_cast<float>(U16At(r + 17) + r[19] * 65536u);
    bar.OpenInterest = static_cast<float>(U16At(r + 20) + r[22] * 65536u);
    return true;
}

int32_t CSIFile::GetItemList(std::string_view folder) {
    MasterReader master;
    // Without its master file a folder has no items to list: an empty list,
    // told with the reason.
    if (master.Open(folder) != 0) return FailUnopened(0, folder, "qmaster", kMasterRole);
    Record r;
    int64_t records = 0;
    while (master.Next(r)) {
        ++records;
        if (IsEndRecord(r)) return 0;
        if (!IsActive(r)) continue;
        const std::string symbol_and_type = Symbol(r) + " " + TypeLetter(r);
        const std::string display = BySymbol() ? symbol_and_type : ItemName(r) + " " + symbol_and_type;
        if (!Report(display, Symbol(r) + TypeLetter(r))) return MKT_ERR_LIST_STOPPED;
    }
    if (records == 0) return FailFor(MKT_ERR_SHORT_FILE, master.Path(), kNoWholeRecord);
    // Bytes after the last whole record are a record cut short: the items
    // before it are listed, and the cut is told.
    if (const std::string cut = master.CutText(records); !cut.empty())
        SetOpenNotice(cut + "; the items before it are listed");
    return 0;
}

}  // namespace mkt
