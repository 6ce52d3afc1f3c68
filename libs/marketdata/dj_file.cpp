// dj_file.cpp — see dj_file.h.
#include "libs/marketdata/dj_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>

namespace mkt {

namespace {

// Reads folders where mapinfo.dat lists the items in fixed records and each item has a data file
// of equal-sized records. Open and GetItemList both load the whole directory through ReadDirectory
// and match file names with FindEntry, so a listed name leads Open to the same entry. Open takes
// the record size from that entry, derives the bar count from the file's length and rewinds;
// ReadBar then yields one date per record.
std::string Text(const std::array<uint8_t, DJFile::kDirRecordSize>& e, size_t offset, size_t width) {
    const char* p = reinterpret_cast<const char*>(e.data()) + offset;
    return std::string(p, strnlen(p, width));
}

}  // namespace

std::string DJFile::DataFileName(std::string_view name) {
    static constexpr std::string_view kSpecial = "+<>|=;\\/";
    std::string file(name.substr(0, 8));
    for (char& c : file) {
        // The character's place in kSpecial gives the digit: '+' at 0 becomes '1' and '/' at 7
        // becomes '8', so "BP/A" turns into "BP8A". No separator is left to split the name into
        // folders.
        const size_t at = kSpecial.find(c);
        if (at != std::string_view::npos) c = static_cast<char>('1' + at);
    }
    return file;
}

int32_t DJFile::RecordSizeOf(char type) noexcept {
    switch (type) {
        case '1': return 6;
        case '2': case '9': return 10;
        case '3': return 14;
        case '6': case '7': return 22;
        case '8': return 26;
        case '0': case '4': case '5': return 18;
        // 0 marks an unknown type; Open must refuse it before dividing by the size.
        default: return 0;
    }
}

int32_t DJFile::ReadDirectory(std::string_view folder, std::vector<Entry>& entries, bool& short_entry) {
    // A local File, closed on return, so the reader's own stream stays free for the data file.
    File directory;
    const int32_t opened = directory.OpenInFolder(folder, "mapinfo.dat");
    if (opened != 0) return opened;
    Entry header;
    // The header is as long as an entry, so entry i, counted from 0, starts at byte 71 * (i + 1).
    if (!directory.ReadExact(header.data(), header.size()))
        return FailFor(MKT_ERR_SHORT_FILE, directory.Path(), "the file is shorter than its header record of 71 bytes");
    directory_path_ = directory.Path();
    const int32_t count = I16At(header.data() + 45);
    // A count below 0 is damage, not a folder of no items.
    if (count < 0)
        return FailFor(MKT_ERR_BAD_TYPE, directory_path_,
                       "its header gives " + std::to_string(count) + " entries, a count below 0");
    short_entry = false;
    for (int32_t i = 0; i < count; ++i) {
        Entry e;
        // A cut directory is no failure here: the whole entries before the cut are kept and 0 is
        // returned, so callers must look at short_entry.
        if (!directory.ReadExact(e.data(), e.size())) {
            short_entry = true;
            cut_text_ = directory_path_ + ": its header declares " + std::to_string(count) +
                        " entries, but entry " + std::to_string(i + 1) + " is not whole in the file";
            break;
        }
        entries.push_back(e);
    }
    return 0;
}

// The item a data file name stands for: its symbol is the name without the last
// four characters, or its name is, with the class letter third from the end and
// the periodicity letter last.
int DJFile::FindEntry(const std::vector<Entry>& entries, const std::string& file_name) {
    const size_t n = file_name.size();
    const std::string base = n >= 4 ? file_name.substr(0, n - 4) : std::string();
    if (base.empty()) return -1;
    // A base that is not empty means at least 5 characters, so both positions exist. "IBM0C1D"
    // gives base "IBM", class letter 'C' and periodicity 'D'.
    const char class_letter = file_name[n - 3], periodicity = file_name[n - 1];
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // A symbol match ignores class and periodicity, and the first entry that fits either way
        // wins, so directory order matters.
        if (EqualNoCase(TrimRight(Text(e, 0, 8)), base)) return static_cast<int>(i);
        if (EqualNoCase(TrimRight(Text(e, 20, 15)), base) && e[8] == static_cast<uint8_t>(class_letter) &&
            e[47] == static_cast<uint8_t>(periodicity))
            return static_cast<int>(i);
    }
    return -1;
}

int32_t DJFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    const std::string file_name = DataFileName(name);
    std::vector<Entry> entries;
    bool short_entry = false;
    const int32_t read = ReadDirectory(folder, entries, short_entry);
    if (read != 0) return read;
    const int found = FindEntry(entries, file_name);
    if (found < 0) {
        // An item the cut directory may have held is told with the cut.
        if (short_entry) SetOpenFailureText(cut_text_);
        return MKT_ERR_NOT_FOUND;
    }
    entry_ = entries[static_cast<size_t>(found)];
    record_size_ = RecordSizeOf(static_cast<char>(entry_[10]));
    if (record_size_ == 0) {
        return FailFor(MKT_ERR_BAD_TYPE, directory_path_,
                       "the entry of " + file_name + " gives a record type that is no digit (byte " +
                           std::to_string(entry_[10]) + ")");
    }
    const int32_t opened = OpenInFolder(folder, file_name);
    if (opened != 0) return opened;

    // The count and the dates come from the records themselves.
    const int64_t length = Length();
    // Whole records only: 40 bytes at 18 each make 2 bars, and the 4 left over are not counted. An
    // unknown length of -1 counts as 0.
    const int64_t count = length > 0 ? std::min<int64_t>(length / record_size_, INT32_MAX) : 0;
    bar_count_ = static_cast<int32_t>(count);
    MktFileInfo& info = Info();
    info.PriceFormat = 0;
    info.BarCount = bar_count_;
    // An empty file still opens, with 0 bars and the dates left unset here.
    if (count > 0) {
        uint8_t date[2];
        if (!Seek(0) || !ReadRecord(date, 2)) return MKT_ERR_SHORT_FILE;
        info.FirstDate = static_cast<float>(I16At(date) + kDateOffset);
        // The last record starts at (count - 1) * size, byte 18 for 2 records of 18. count has 64
        // bits, so the product does not overflow.
        if (!Seek((count - 1) * record_size_)) return MKT_ERR_SEEK;
        if (!ReadRecord(date, 2)) return MKT_ERR_SHORT_FILE;
        info.LastDate = static_cast<float>(I16At(date) + kDateOffset);
    }
    SetFieldFlags(true, false, false, false, false, false, false, false);
    info.Periodicity = entry_[47];
    // The date reads above moved the position; without this the first ReadBar would not start at
    // the first record.
    if (!Seek(0)) return MKT_ERR_SEEK;
    return bar_count_;
}

bool DJFile::ReadBar(MktBarRec& bar) {
    const uint8_t* const record = ReadSizedRecord();
    if (!record) return false;
    // Clears the caller's bar, so values of an earlier one do not remain in fields this reader
    // does not fill.
    bar = MktBarRec{};
    bar.DateTime = I16At(record) + kDateOffset;
    return true;
}

// Every item of the directory that has a data file in the folder, named so that
// MktFileOpen opens it: the first file (by name) that the item search maps to it.
int32_t DJFile::GetItemList(std::string_view folder) {
    std::vector<Entry> entries;
    bool short_entry = false;
    const int32_t read = ReadDirectory(folder, entries, short_entry);
    // Without its directory file a folder has no items to list.
    if (read == MKT_ERR_OPEN || read == MKT_ERR_EMPTY_NAME)
        return FailUnopened(read, folder, "mapinfo.dat", "the folder's items are listed in it");
    if (read != 0) return read;
    std::map<int, std::string> file_of_entry;
    std::vector<DirEntry> files;
    // A listing that broke off is only noted here; the files found so far are still reported
    // before the error is returned.
    const bool whole = FolderEntries(folder, "*.*", files);
    for (const DirEntry& f : files) {
        // Open cuts and maps the name it is given, so a file whose name would change on the way
        // could not be opened again and is left out.
        if (f.is_folder || f.name.size() > 8 || DataFileName(f.name) != f.name) continue;
        const int at = FindEntry(entries, f.name);
        if (at >= 0) file_of_entry.emplace(at, f.name);  // keeps the first file by name
    }
    // Reports in directory order, not in the order of the file names.
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto file = file_of_entry.find(static_cast<int>(i));
        if (file == file_of_entry.end()) continue;
        const Entry& e = entries[i];
        char display[64];
        // The widths and precisions fix the text at 32 characters, well within the buffer.
        std::snprintf(display, sizeof display, "%8.8s %c %c %15.15s %3.3s", Text(e, 0, 8).c_str(),
                      static_cast<char>(e[47]), static_cast<char>(e[8]), Text(e, 20, 15).c_str(),
                      Text(e, 48, 3).c_str());
        if (!Report(display, file->second)) return MKT_ERR_LIST_STOPPED;
    }
    if (!whole) return MKT_ERR_OPEN;
    if (short_entry) {
        SetOpenFailureText(cut_text_ + "; the items before it are listed");
        return MKT_ERR_SHORT_FILE;
    }
    return 0;
}

}  // namespace mkt
