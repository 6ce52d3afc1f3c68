// kxdb_file.cpp — see kxdb_file.h.
#include "libs/marketdata/kxdb_file.h"

#include "common/item_name.h"

#include "libs/marketdata/disk_item.h"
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
constexpr int32_t kNoMoreSecurities = -191;
// A folder without master files opens with nothing to index: it holds no
// security, which is no damage.
constexpr int32_t kNotIndexed = -367;
constexpr int32_t kFirstSecurity = 5, kLastSecurity = 6;
constexpr int32_t kMostSecurities = 6000;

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

namespace {

// The periodicity of an item name: its letter, or for an intraday security
// its interval in minutes.
std::string PeriodText(const KXDBSecurityInfo& info) {
    return info.periodicity == 'I' ? std::to_string(info.interval) : std::string(1, info.periodicity);
}

}  // namespace

std::string KXDBFile::ItemName(const KXDBSecurityInfo& info) {
    // A composite shares its first symbol with its first component, and a
    // plain symbol may hold an operator ("BRK/B", "EUR/USD"): a composite is
    // named by the library's own text of a composite symbol, which no plain
    // symbol is.
    if (info.composite)
        return CompositeItemName(FieldText(info.symbol, sizeof info.symbol),
                                 FieldText(info.second_symbol, sizeof info.second_symbol), info.op, PeriodText(info));
    return FieldText(info.symbol, sizeof info.symbol) + ' ' + PeriodText(info);
}

std::string KXDBFile::ShownName(const KXDBSecurityInfo& info) { return ShownItemName(ItemName(info)); }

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
    folder_ = path;
    if (opened == kFolderMended) NoteOnTheWay(LibraryText(opened, folder));
    if (opened >= 0 || opened == kFolderAlreadyOpen) return 0;  // warnings open the folder too
    NoteRefusal(opened, folder);
    return opened;
}

void KXDBFile::NoteOnTheWay(const std::string& text) {
    if (OpenNotice().find(text) != std::string::npos) return;  // met again by a second walk
    SetOpenNotice(OpenNotice().empty() ? text : OpenNotice() + "; " + text);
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

std::string KXDBFile::LibraryDamage(int32_t code) {
    // The library tells a damaged file in a message that begins with its name.
    char failed[1024] = {}, text[1024] = {};
    if (KXDB2_GetLastFailedFile(failed, sizeof failed) <= 0) return {};
    KXDB1_GetErrorMessage(code, text, sizeof text - 1);
    const std::string file(failed);
    const size_t slash = file.find_last_of("/\\");
    const std::string bare = (slash == std::string::npos ? file : file.substr(slash + 1)) + ": ";
    if (std::strncmp(text, bare.c_str(), bare.size()) != 0) return {};
    return file + ": " + TrimRight(std::string_view(text + bare.size()));
}

bool KXDBFile::Enumerate(const std::string* sought) {
    // Along the list of the folder's securities, as the library walks it.
    // Links of a damaged security file (the folder held by another program,
    // so not mended as it opened) may lead back to a security already met,
    // out of the file or to its end too early: the library's walk goes past
    // them in the folder's one order (the list's up to the damage, the
    // others by slot order), and its list of handles tells the damage. Each
    // is met once. The damage is told: a list and an open that find what
    // they look for go on with it noticed, an open that does not is refused
    // with it.
    std::unordered_set<KXDBSecurityHandle> met;
    std::string damage;
    // A name stored before composites were named apart from plain symbols
    // ("AAA/BBB D"): the composite it meant, when no security has that name
    // now. A security of that name that an open refused still has it: the
    // name opens that security or nothing, never the composite.
    bool stored_before = false, named = false;
    KXDBSecurityInfo meant{};
    auto take = [&](const KXDBSecurityInfo& info) {
        const std::string item = ItemName(info);
        // A security an open tried already (refused), sought again under
        // its name: another of the name may be the one the user reads.
        if (sought && passed_.count(KXDBSecurityHandle{info.handle})) {
            named = named || item == *sought;
            return false;
        }
        if (!sought) {
            const std::string period = item.substr(item.rfind(' '));
            Report(BySymbol() ? ShownName(info) : FieldText(info.name, std::min(kNameShown, sizeof info.name)) + period,
                   item);
            return false;
        }
        if (item == *sought) return true;
        if (!stored_before && info.composite && SameShownItem(item, *sought)) {
            stored_before = true;
            meant = info;
        }
        return false;
    };
    auto tell = [&](int32_t code) {
        if (code < 0 && code != kNoMoreSecurities && code != kNotIndexed && damage.empty()) damage = LibraryText(code, folder_);
    };
    bool found = false;
    int32_t result = KXDB1_GetFirstSecurityInfo(directory_, &info_);
    not_indexed_ = result == kNotIndexed;
    tell(result);
    while (!found && (result == 0 || result == kFirstSecurity || result == kLastSecurity) &&
           met.insert(KXDBSecurityHandle{info_.handle}).second) {
        found = take(info_);
        if (!found) {
            result = KXDB1_GetNextSecurityInfo(info_.handle, &info_);
            tell(result);
        }
    }
    // The list of handles tells damage of the folder's list, which the walk
    // goes past (meeting every security all the same); it also gives any
    // security the walk did not meet.
    {
        std::vector<KXDBSecurityHandle> handles(kMostSecurities);
        int32_t count = 0;
        tell(KXDB2_GetSecurityHandles(directory_, 0, kMostSecurities, handles.data(), &count));
        for (int32_t k = 0; k < count && !found; ++k)
            if (met.insert(handles[static_cast<size_t>(k)]).second &&
                KXDB1_GetSecurityInfo(handles[static_cast<size_t>(k)], &info_) == 0)
                found = take(info_);
    }
    if (!found && stored_before && !named) {
        info_ = meant;
        found = true;
    }
    // An open that does not find its security is refused with the damage (Open).
    if (!damage.empty() && (found || !sought)) NoteOnTheWay(damage);
    damage_ = damage;
    return found;
}

std::string KXDBFile::MissingMaster() const {
    // A folder the library has nothing to index in: without its MASTER it
    // holds no security the user can reach, which is told as every reader
    // of such a folder tells it. An empty MASTER is an empty folder.
    if (!not_indexed_) return {};
    File master;
    if (master.OpenInFolder(folder_, "MASTER") == 0) return {};
    return UnopenedMasterText(folder_);
}

int32_t KXDBFile::GetItemList(std::string_view folder) {
    if (OpenFolder(folder) == 0) {
        Enumerate(nullptr);
        if (const std::string missing = MissingMaster(); !missing.empty()) SetOpenFailureText(missing);
    }
    return 0;
}

int32_t KXDBFile::Open(std::string_view folder, std::string_view name) {
    if (opened_) return MKT_ERR_ALREADY_OPEN;
    const std::string sought(name);
    // A folder the library refuses is told with its reason and the file it names.
    if (OpenFolder(folder) != 0) return MKT_ERR_NOT_FOUND;
    passed_.clear();
    if (!Enumerate(&sought)) {
        // Told by the security sought and the folder, never as a file of the
        // folder: an item name names no file.
        const std::string missing = MissingMaster();
        SetOpenFailureText(!damage_.empty()    ? damage_
                           : !missing.empty() ? missing
                                              : folder_ + ": no security of the folder is named \"" +
                                                    ShownItemName(sought) + "\"");
        return MKT_ERR_NOT_FOUND;
    }
    // A security that cannot be locked for reading is not read. One the
    // library refuses as damaged may share its name with another, the one
    // the user reads (a slot another program's damage left under an intact
    // security's name): that one is tried too, and the first refusal told
    // only when none of the name can be read.
    std::string unopened, refusal;
    for (bool first = true;; first = false) {
        const int32_t locked = KXDB1_LockSecurity(info_.handle, KXDB_LOCK_READ);
        if (locked == 0) break;
        if (first) {
            // The library names the file it could not open, lock or read.
            char failed[1024];
            if (KXDB2_GetLastFailedFile(failed, sizeof failed) > 0) unopened = failed;
            // A security another program holds is neither missing nor
            // damaged: the library says who holds it. Damage it found (a
            // composite whose component slot holds another security) names
            // the file and what is wrong there.
            if (locked == kLockedByOther) {
                char text[1024] = {};
                KXDB1_GetErrorMessage(locked, text, sizeof text - 1);
                refusal = text;
            } else {
                refusal = LibraryDamage(locked);
            }
        }
        passed_.insert(KXDBSecurityHandle{info_.handle});
        if (locked == kLockedByOther || !Enumerate(&sought)) {
            if (!unopened.empty()) NoteUnopenedFile(unopened);
            if (!refusal.empty()) SetOpenFailureText(refusal);
            return MKT_ERR_OPEN;
        }
    }
    opened_ = true;
    // The security as its lock took it: a record another program's damage
    // left is read as the library decided it (its fields among them).
    KXDB1_GetSecurityInfo(info_.handle, &info_);
    // The item name as the user reads it: a composite's begins with its first symbol.
    jy_ = StartsWithNoCase(ShownName(info_), "jy");
    // Damage is told at the file that holds it, not at the folder and item.
    // A composite has no data file of its own (its records come from its
    // components'): it is told by the folder and the composite as the user
    // reads it, never by a data file of its number that is not there.
    char data_file[1024] = {};
    constexpr int32_t kDataFileKind = 3;
    data_file_ = !info_.composite && KXDB2_GetSecurityFileName(info_.handle, data_file, kDataFileKind) == 0
                     ? std::string(data_file)
                     : std::string();
    const std::string told = !data_file_.empty() ? data_file_ : folder_ + "/" + ShownName(info_);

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
    if (deciding < 0) return FailFor(MKT_ERR_BAD_TYPE, told, "the security's fields hold no price");

    // One pass over the records: the largest value and the count of bars
    // ReadBar will deliver, both up to the first damaged record.
    if (!Rewind()) return FailFor(MKT_ERR_SEEK, told, "the records cannot be read from their start");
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
    if (!Rewind()) return FailFor(MKT_ERR_SEEK, told, "the records cannot be read from their start");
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
