// kxdb_file.cpp — see kxdb_file.h.
#include "libs/marketdata/kxdb_file.h"

#include "libs/marketdata/text_layout.h"
#include "libs/marketdata/vendor_numbers.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace mkt {

namespace {

constexpr int32_t kAlreadyReady = -399;
constexpr int32_t kFolderMended = 2;
constexpr int32_t kFolderAlreadyOpen = -371;
constexpr size_t kNameShown = 48;
constexpr int32_t kLockedByOther = -321;

// A fixed text field up to its first zero.
std::string FieldText(const char* field, size_t size) {
    return TrimRight(std::string_view(field, strnlen(field, size)));
}

// Bits of the fields mask in the order of MktFileInfo's flags.
constexpr uint32_t kFieldBits[8] = {KXDB_FIELD_DATE, KXDB_FIELD_TIME,  KXDB_FIELD_OPEN,   KXDB_FIELD_HIGH,
                                    KXDB_FIELD_LOW,  KXDB_FIELD_CLOSE, KXDB_FIELD_VOLUME, KXDB_FIELD_OI};

}  // namespace

KXDBFile::KXDBFile(const DataTypeEntry& type) : MktFile(type) { info_.size = sizeof(KXDBSecurityInfo); }

KXDBFile::~KXDBFile() {
    if (started_) KXDB1_Shutdown();
}

std::string KXDBFile::ItemName(const KXDBSecurityInfo& info) {
    std::string name = FieldText(info.symbol, sizeof info.symbol);
    // A composite shares its first symbol with its first component: named by
    // that symbol alone it would open the component. Both symbols and the
    // operator name it, as the data-file library's own messages do.
    if (info.composite) name += std::string(1, info.op ? info.op : '?') + FieldText(info.second_symbol, sizeof info.second_symbol);
    name += ' ';
    if (info.periodicity == 'I') name += std::to_string(info.interval);
    else name += info.periodicity;
    return name;
}

int32_t KXDBFile::FractionCode(uint8_t fraction) noexcept {
    if (fraction == 0) return 0;
    int32_t code = -1;
    for (uint32_t half = fraction / 2u; half != 0 && half % 2 == 0; half /= 2) --code;
    return code;
}

int32_t KXDBFile::OpenFolder(std::string_view folder) {
    // Each process is a caller of its own: the programs that read one folder
    // at once must not share a registration.
    const std::string user = "QV3 " + std::to_string(static_cast<long>(::getpid()));
    const int32_t started = KXDB1_Initialize("QV3", user.c_str(), KXDB_INTERFACE_VERSION);
    if (started != 0 && started != kAlreadyReady) {
        NoteRefusal(started, folder);
        return started;
    }
    started_ = true;
    const std::string path(folder);
    const int32_t opened = KXDB1_OpenDirectory(path.c_str(), &directory_, KXDB_OPEN_REUSE_USER);
    // A folder mended as it opened is read, and the user learns what the
    // library kept or built again: the next open finds it whole and says nothing.
    if (opened == kFolderMended) SetOpenNotice(LibraryText(opened, folder));
    if (opened >= 0 || opened == kFolderAlreadyOpen) return 0;  // warnings open the folder too
    NoteRefusal(opened, folder);
    return opened;
}

void KXDBFile::NoteRefusal(int32_t code, std::string_view folder) {
    SetOpenFailureText(LibraryText(code, folder));
}

std::string KXDBFile::LibraryText(int32_t code, std::string_view folder) {
    // The library names the file at fault (a damaged MASTER) only until its
    // next call: asked first.
    char failed[1024] = {};
    std::string file = KXDB2_GetLastFailedFile(failed, sizeof failed) > 0 ? std::string(failed) : std::string(folder);
    char text[1024] = {};
    KXDB1_GetErrorMessage(code, text, sizeof text - 1);
    std::string reason = TrimRight(std::string_view(text, strnlen(text, sizeof text)));
    if (reason.empty()) reason = "the data-file library refuses the folder (code " + std::to_string(code) + ")";
    // Its text begins with the file's bare name, which the whole path replaces.
    const size_t slash = file.find_last_of("/\\");
    const std::string bare = (slash == std::string::npos ? file : file.substr(slash + 1)) + ": ";
    if (reason.compare(0, bare.size(), bare) == 0) reason.erase(0, bare.size());
    return file + ": " + reason;
}

bool KXDBFile::Enumerate(const std::string* sought) {
    // Links of a damaged security file may lead back to a security already
    // met: the walk meets each at most once, and no more than the folder
    // declares.
    int32_t declared = 0;
    KXDB1_GetSecurityCount(directory_, &declared);
    std::unordered_set<KXDBSecurityHandle> met;
    int32_t result = KXDB1_GetFirstSecurityInfo(directory_, &info_);
    while ((result == 0 || result == 6) && static_cast<int32_t>(met.size()) < declared &&
           met.insert(KXDBSecurityHandle{info_.handle}).second) {
        const std::string item = ItemName(info_);
        if (sought) {
            if (item == *sought) return true;
        } else {
            const std::string shown =
                BySymbol() ? item
                           : FieldText(info_.name, std::min(kNameShown, sizeof info_.name)) + item.substr(item.rfind(' '));
            Report(shown, item);
        }
        result = KXDB1_GetNextSecurityInfo(info_.handle, &info_);
    }
    return false;
}

int32_t KXDBFile::GetItemList(std::string_view folder) {
    if (OpenFolder(folder) == 0) Enumerate(nullptr);
    return 0;
}

int32_t KXDBFile::Open(std::string_view folder, std::string_view name) {
    if (opened_) return MKT_ERR_ALREADY_OPEN;
    const std::string sought(name);
    // A folder the library refuses is told with its reason and the file it names.
    if (OpenFolder(folder) != 0 || !Enumerate(&sought)) return MKT_ERR_NOT_FOUND;
    // A security that cannot be locked for reading is not read.
    if (const int32_t locked = KXDB1_LockSecurity(info_.handle, KXDB_LOCK_READ); locked != 0) {
        // The library names the file it could not open, lock or read.
        char failed[1024];
        if (KXDB2_GetLastFailedFile(failed, sizeof failed) > 0) NoteUnopenedFile(failed);
        // A security another program holds is neither missing nor damaged:
        // the library says who holds it.
        if (locked == kLockedByOther) {
            char text[256] = {};
            KXDB1_GetErrorMessage(locked, text, sizeof text - 1);
            SetOpenFailureText(text);
        }
        return MKT_ERR_OPEN;
    }
    opened_ = true;
    jy_ = StartsWithNoCase(sought, "jy");
    // Damage is told at the file that holds it, not at the folder and item.
    char data_file[1024] = {};
    constexpr int32_t kDataFileKind = 3;
    data_file_ = KXDB2_GetSecurityFileName(info_.handle, data_file, kDataFileKind) == 0 ? std::string(data_file)
                                                                                     : std::string();

    MktFileInfo& info = Info();
    info.FirstDate = static_cast<float>(YmdToDay(info_.first_date));
    info.LastDate = static_cast<float>(YmdToDay(info_.last_date));
    info.Periodicity = static_cast<unsigned char>(info_.periodicity);
    for (int i = 0; i < 8; ++i) present_[i] = (info_.fields & kFieldBits[i]) != 0;
    SetFieldFlags(present_[0], present_[1], present_[2], present_[3], present_[4], present_[5], present_[6],
                  present_[7]);

    // The field whose largest value sets the price format.
    int deciding = -1;
    for (int field : {3, 5, 2, 4})
        if (present_[field]) {
            deciding = field;
            break;
        }
    if (deciding < 0) return FailFor(MKT_ERR_BAD_TYPE, data_file_, "the security's fields hold no price");

    // One pass over the records: the largest value and the count of bars
    // ReadBar will deliver, both up to the first damaged record.
    if (!Rewind()) return FailFor(MKT_ERR_SEEK, data_file_, "the records cannot be read from their start");
    float largest = 0;
    int32_t count = 0;
    ScanBars([&](const MktBarRec& bar) {
        const float values[8] = {0, 0, bar.Open, bar.High, bar.Low, bar.Close, 0, 0};
        largest = std::max(largest, values[deciding]);
        if (count < std::numeric_limits<int32_t>::max()) ++count;
    });
    const int32_t fraction = FractionCode(info_.price_fraction);
    price_code_ = fraction < 0 ? fraction : AutoPriceCode(largest);
    info.PriceFormat = price_code_;
    info.LargestValue = largest;
    bar_count_ = count;
    info.BarCount = count;
    if (!Rewind()) return FailFor(MKT_ERR_SEEK, data_file_, "the records cannot be read from their start");
    return count;
}

bool KXDBFile::Rewind() {
    ahead_.clear();
    ahead_next_ = 0;
    return KXDB1_SeekBeginData(info_.handle) == 0;
}

bool KXDBFile::NextRecord() {
    constexpr uint16_t kBlock = 512;
    if (ahead_next_ >= ahead_.size()) {
        ahead_.resize(kBlock);
        ahead_next_ = 0;
        uint16_t count = kBlock;
        const int32_t rc = KXDB2_ReadMultipleRecs(info_.handle, ahead_.data(), nullptr, &count, 3);
        ahead_.resize(rc >= 0 ? count : 0);
        if (ahead_.empty()) {
            // A block that does not read whole: one record at a time, so every
            // record before a damaged one is still delivered.
            return KXDB1_ReadDataRec(info_.handle, &record_) == 0;
        }
    }
    record_ = ahead_[ahead_next_++];
    return true;
}

bool KXDBFile::ReadBar(MktBarRec& bar) {
    if (!opened_ || !NextRecord()) return false;
    const float scale = jy_ ? 100.0f : 1.0f;
    // A record whose date names no day is damage, never a bar of another day.
    bar.DateTime = present_[0] ? days_(record_.date) : std::numeric_limits<double>::quiet_NaN();
    if (present_[1]) {
        // HHMMTTT: hours and minutes; the ticks within the minute are dropped.
        const int64_t hhmm = record_.time / 1000;
        bar.DateTime += TimeToDayFraction(hhmm / 100, hhmm % 100, 0);
    }
    bar.Open = present_[2] ? record_.open * scale : 0;
    bar.High = present_[3] ? record_.high * scale : 0;
    bar.Low = present_[4] ? record_.low * scale : 0;
    bar.Close = present_[5] ? record_.close * scale : 0;
    bar.Volume = present_[6] ? record_.volume : 0;
    bar.OpenInterest = present_[7] ? record_.open_interest : 0;
    return true;
}

}  // namespace mkt
