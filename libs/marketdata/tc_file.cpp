// tc_file.cpp — see tc_file.h.
#include "libs/marketdata/tc_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <vector>

namespace mkt {

int32_t TCFile::FieldCount(const uint8_t* header) noexcept {
    const int16_t format = I16At(header + 24);
    return (format < 213 || format >= 1000) ? 6 : header[26];
}

int32_t TCFile::DateOf(float stored) noexcept {
    double value = stored;
    if (value < 1232.0) value += 20000000.0;
    return YmdToDayWindowed(value);
}

int32_t TCFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    const int32_t opened = OpenInFolder(folder, std::string(name.substr(0, 8)) + ".ndx");
    if (opened != 0) return opened;
    uint8_t header[kHeaderSize];
    if (!ReadRecord(header, sizeof header)) return MKT_ERR_SHORT_FILE;
    fields_ = FieldCount(header);
    // Every record carries at least the six fields a bar is made of.
    if (fields_ < 6) return MKT_ERR_BAD_TYPE;
    record_size_ = 4 * fields_;
    const int64_t length = Length();
    bar_count_ = static_cast<int32_t>(std::max<int64_t>(0, (length - static_cast<int64_t>(kHeaderSize)) / record_size_));
    std::vector<uint8_t> record(static_cast<size_t>(record_size_));
    if (!ReadRecord(record.data(), record.size())) return MKT_ERR_SHORT_FILE;
    const int32_t first = DateOf(MbfToSingle(record.data()));
    if (!Seek(static_cast<int64_t>(kHeaderSize) + static_cast<int64_t>(bar_count_ - 1) * record_size_))
        return MKT_ERR_SEEK;
    if (!ReadRecord(record.data(), record.size())) return MKT_ERR_SHORT_FILE;
    const int32_t last = DateOf(MbfToSingle(record.data()));

    MktFileInfo& info = Info();
    info.PriceFormat = 2;
    info.BarCount = bar_count_;
    info.FirstDate = static_cast<float>(first);
    info.LastDate = static_cast<float>(last);
    // Fields past the sixth are not delivered, so open interest is flagged absent.
    SetFieldFlags(true, false, true, true, true, true, true, false);
    info.Periodicity = 'D';
    data_start_ = kHeaderSize;
    if (!Rewind()) return MKT_ERR_SEEK;
    return bar_count_;
}

bool TCFile::ReadBar(MktBarRec& bar) {
    const uint8_t* const record = ReadSizedRecord();
    if (!record) return false;
    bar.DateTime = DateOf(MbfToSingle(record));
    bar.High = MbfToSingle(record + 4);
    bar.Low = MbfToSingle(record + 8);
    bar.Close = MbfToSingle(record + 12);
    bar.Volume = MbfToSingle(record + 16);
    bar.Open = MbfToSingle(record + 20);
    bar.OpenInterest = 0;
    return true;
}

int32_t TCFile::GetItemList(std::string_view folder) {
    // The items of a folder are listed in "basename" in the folder above,
    // those of each folder under its letter: a folder with no folder above,
    // or no readable "basename" there, has no items to list, and says why.
    constexpr std::string_view kRole = "the items of the folders below it are listed in it";
    std::vector<DirEntry> entries;
    if (!FolderEntries(folder, {}, entries)) return MKT_ERR_OPEN;
    std::string path(folder);
    while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();  // "A/" names the folder A too
    DiskItem above;
    if (!above.SetPath(path))
        return FailFor(0, path, "the path is longer than the " + std::to_string(DiskItem::kMaxPath) +
                                    " characters a path may have");
    if (path.empty() || !above.CutLastFolder())
        return FailFor(0, path.empty() ? std::string(".") : path,
                       "the folder has no folder above it, where \"basename\" lists its items");
    const char letter = UpperAscii(path.back());
    TextFile list;
    if (list.OpenInFolder(above.Path(), "basename") != 0) return FailUnopened(0, above.Path(), "basename", kRole);
    std::string line;
    if (!list.ReadLine(line, 80)) return 0;  // the title
    std::string passed_over;  // the first item whose index file cannot be read
    int32_t passed = 0;
    while (list.ReadLine(line, 80)) {
        if (UpperAscii(line[0]) != letter) continue;
        File index;
        char description[22];
        const std::string index_name = line + ".ndx";
        if (index.OpenInFolder(path, index_name) != 0) {
            if (passed++ == 0) passed_over = UnopenedFileText(path, index_name);
            continue;
        }
        if (!index.ReadExact(description, sizeof description)) {
            if (passed++ == 0) passed_over = index.Path() + ": the file is shorter than its description of 22 bytes";
            continue;
        }
        const std::string text = TrimRight(std::string_view(description, sizeof description));
        if (!Report(line + " " + text, line)) return MKT_ERR_LIST_STOPPED;
    }
    // An item "basename" names whose index file cannot be read is not listed:
    // the user learns which, and how many more.
    if (passed > 0)
        SetOpenNotice(passed_over + "; its item is not listed" +
                      (passed > 1 ? ", nor " + std::to_string(passed - 1) + " more of " + list.Path() : std::string()));
    return 0;
}

}  // namespace mkt
