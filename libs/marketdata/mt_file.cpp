// mt_file.cpp — see mt_file.h.
#include "libs/marketdata/mt_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <optional>

namespace mkt {

// Reads headerless files of fixed-size daily records, helped by a contract list one folder up.
// Open and GetItemList load that list first, because ContractLine searches only the lines kept in
// contracts_; without the list they go on with none. Open then runs the records through ScanBars,
// which calls ReadBar, to fill in the dates and, where no contract line gave a price code, to
// derive one from the largest high.
void MTFile::LoadContracts(std::string_view folder) {
    if (contracts_loaded_) return;
    // Set before the attempt, so a missing list is not looked for again on later calls.
    contracts_loaded_ = true;
    DiskItem above;
    if (!above.SetPath(folder)) return;
    std::string path = above.Path();
    while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
    above.SetPath(path);
    if (!above.CutLastFolder()) return;
    TextFile list;
    if (list.OpenInFolder(above.Path(), "ccmaster.lst") != 0) return;
    std::string line;
    while (list.ReadLine(line, 255)) contracts_.push_back(line);
}

const std::string* MTFile::ContractLine(std::string_view name) const {
    if (name.size() < 2) return nullptr;
    // The first line whose two leading characters match wins, whatever their case; the pointer
    // returned is into contracts_.
    for (const std::string& line : contracts_)
        if (line.size() >= 2 && EqualNoCase(std::string_view(line).substr(0, 2), name.substr(0, 2))) return &line;
    return nullptr;
}

int32_t MTFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    LoadContracts(folder);
    bool has_code = false;
    int32_t code = 0;
    if (const std::string* line = ContractLine(name)) {
        // Counted from 0, a name ending in Y or y takes its code from column 52 of the line,
        // others from column 48.
        const size_t column = UpperAscii(name.back()) == 'Y' ? 52 : 48;
        // Blanks or letters at the column give no code: the prices' size
        // then gives it, as for a line too short to reach the column.
        if (line->size() > column) {
            if (const std::optional<int32_t> v = ReadLeadingInt(std::string_view(*line).substr(column))) {
                code = *v < 0 ? FactorToPriceCode(*v) : *v;
                has_code = true;
            }
        }
    }
    const int32_t opened = OpenInFolder(folder, std::string(name) + ".pro");
    if (opened != 0) return opened;
    record_size_ = kRecordSize;
    const int64_t length = Length();
    // The division drops a part record at the end: 2610 bytes give 100 bars, with 10 bytes left
    // over.
    bar_count_ = static_cast<int32_t>(std::clamp<int64_t>(length / static_cast<int64_t>(kRecordSize), 0, INT32_MAX));
    if (bar_count_ == 0) return FailNoBars(MKT_ERR_SHORT_FILE);
    // The dates and the largest high of the bars up to the first damaged record.
    data_start_ = 0;
    double first = 0, last = 0;
    float largest = 0;
    bool any = false;
    // If the very first record is refused, the lambda does not run, and both dates and the largest
    // high stay 0.
    ScanBars([&](const MktBarRec& bar) {
        if (!any) first = bar.DateTime;
        any = true;
        last = bar.DateTime;
        largest = std::max(largest, bar.High);
    });
    // Without a price column for the market the code follows the size of the prices.
    if (!has_code) code = AutoPriceCode(largest);

    MktFileInfo& info = Info();
    info.PriceFormat = code;
    info.BarCount = bar_count_;
    info.FirstDate = static_cast<float>(first);
    info.LastDate = static_cast<float>(last);
    SetFieldFlags(true, false, true, true, true, true, true, true);
    info.Periodicity = 'D';
    data_start_ = 0;
    // The scan has moved the read position on, so without this step delivery would not begin at
    // the first bar.
    if (!Rewind()) return MKT_ERR_SEEK;
    return bar_count_;
}

bool MTFile::ReadBar(MktBarRec& bar) {
    uint8_t r[kRecordSize];
    if (!ReadRecord(r, sizeof r)) return false;
    // The stored day number is relative to kDateOffset: 1000 becomes 1000 + 30316 = 31316.
    bar.DateTime = I16At(r) + kDateOffset;
    bar.Open = F32At(r + 2);
    bar.High = F32At(r + 6);
    bar.Low = F32At(r + 10);
    bar.Close = F32At(r + 14);
    bar.Volume = F32At(r + 18);
    bar.OpenInterest = F32At(r + 22);
    return true;
}

int32_t MTFile::GetItemList(std::string_view folder) {
    LoadContracts(folder);
    std::vector<DirEntry> entries;
    const bool whole = FolderEntries(folder, FileMask(), entries);
    for (const DirEntry& entry : entries) {
        if (entry.is_folder) continue;
        const std::string item = NameWithoutExtension(entry.name);
        std::string display = item;
        // Only a line longer than 4 characters adds a description, so a shorter one leaves no
        // trailing blank after the item name.
        if (const std::string* line = ContractLine(item); line && line->size() > 4)
            display.append(" ").append(TrimRight(std::string_view(*line).substr(4, 32)));
        if (!Report(display, item)) return MKT_ERR_LIST_STOPPED;
    }
    return whole ? 0 : MKT_ERR_OPEN;
}

}  // namespace mkt
