// mkt_file.cpp — see mkt_file.h.
#include "libs/marketdata/mkt_file.h"

#include "platform/file_lookup.h"

#include <algorithm>
#include <cstring>

namespace mkt {

// Common ground for the readers: listing a folder, wording a failed open and checking bars on
// their way out. DeliverBar pulls each bar through the virtual ReadBar and tests it against
// order_; the first refusal sets damaged_place_, which blocks later calls until RestartBarCheck
// clears it. ListFolder gathers entries with FolderEntries and passes the files among them to
// Report, whose answer can end the list.
MktFile::MktFile(const DataTypeEntry& type) : type_(type) {
    if (type.extension && std::strlen(type.extension) <= 60) file_mask_ = std::string("*.") + type.extension;
}

int32_t MktFile::GetItemList(std::string_view folder) { return ListFolder(folder, false, false); }

std::string MktFile::OpenFailureText(int32_t code) const {
    if (!failure_text_.empty()) return failure_text_;
    // Only a file the reader opened itself is named: its path is then that
    // file's, not a folder or an item name.
    if (!IsOpen()) return {};
    switch (code) {
    case MKT_ERR_BAD_TYPE: return Path() + ": the file is not one its data type reads";
    case MKT_ERR_SHORT_FILE: return Path() + ": the file ends before a header or record it must hold";
    case MKT_ERR_SEEK: return Path() + ": a record its length promises cannot be reached";
    default: return {};
    }
}

bool MktFile::ReadBar(MktBarRec&) { return false; }

// The pointer is into record_buffer_, so the next call overwrites or moves what it points to.
const uint8_t* MktFile::ReadSizedRecord() {
    if (record_size_ <= 0) return nullptr;
    record_buffer_.resize(static_cast<size_t>(record_size_));
    return ReadRecord(record_buffer_.data(), record_buffer_.size()) ? record_buffer_.data() : nullptr;
}

bool MktFile::DeliverBar(MktBarRec& bar) {
    if (damaged_place_ != 0) return false;
    // Reading into a local bar leaves the caller's bar untouched when the read or the check fails.
    MktBarRec read{};
    if (!ReadBar(read)) return false;
    order_.TakeAnyOrder(BarsInAnyOrder());
    if (!civil::HasBarNumbers(read) || !order_.Accept(read.DateTime)) {
        // delivered_ has not yet counted the refused bar, so after two good bars the default place
        // is 2 + 1 = 3. The floor of 1 is needed because 0 means no damage and would let reading
        // go on.
        damaged_place_ = std::max(1, PlaceOfLastBar());
        return false;
    }
    ++delivered_;
    bar = read;
    return true;
}

void MktFile::SetFieldFlags(bool date, bool time, bool open, bool high, bool low, bool close, bool volume,
                            bool open_interest) noexcept {
    const bool flags[8] = {date, time, open, high, low, close, volume, open_interest};
    for (int i = 0; i < 8; ++i) info_->FieldFlags[i] = flags[i] ? 1 : 0;
}

bool MktFile::FolderEntries(std::string_view folder, std::string_view mask, std::vector<DirEntry>& entries) {
    std::error_code error;
    entries = ListDirectory(folder, mask, &error);
    if (!error) return true;
    SetOpenFailureText(platform::NativeSeparators(folder.empty() ? std::string_view(".") : folder) +
                       ": the folder cannot be read (" + error.message() + ")");
    return false;
}

int32_t MktFile::ListFolder(std::string_view folder, bool strip_first, bool strip_second) {
    std::vector<DirEntry> entries;
    const bool whole = FolderEntries(folder, file_mask_, entries);
    for (const DirEntry& entry : entries) {
        if (entry.is_folder) continue;
        const std::string bare = NameWithoutExtension(entry.name);
        if (!Report(strip_first ? bare : entry.name, strip_second ? bare : entry.name)) return MKT_ERR_LIST_STOPPED;
    }
    return whole ? 0 : MKT_ERR_OPEN;
}

bool MktFile::Report(const std::string& display_text, const std::string& item_name) {
    // Without a callback each item counts as accepted, so a list runs to its end.
    if (!callback_) return true;
    return callback_(display_text.c_str(), item_name.c_str()) != 0;
}

}  // namespace mkt
