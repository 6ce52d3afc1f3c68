// securities.cpp — security information, walks and maintenance.
#include "libs/datafile/securities.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "libs/datafile/data_file.h"
#include "libs/datafile/date_time.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/folder_change.h"
#include "libs/datafile/folder_evidence.h"
#include "libs/datafile/security_check.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/security_locks.h"
#include "libs/datafile/symbol_index.h"

namespace kxdb {
namespace {

int32_t UsableDirectory(uint8_t number, TDirectory*& dir) {
    dir = FindDirectory(number);
    if (!dir) return kErrDirNotOpen;
    if (!(dir->flags & kDirIndexed)) return kErrNotIndexed;
    if (dir->flags & kDirEvicted) return kErrEvicted;
    return 0;
}

std::string NormalizeSymbol(const char* text, size_t width) {
    std::string s;
    for (size_t i = 0; i < width && text[i] && s.size() < 14; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x20) s += text[i];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.empty()) {
        auto& c = Caller();
        c.invalid_symbol_counter = c.invalid_symbol_counter % 32000 + 1;
        s = "INVALID" + std::to_string(c.invalid_symbol_counter);
    }
    return s;
}

// The record to report: the caller's locked copy (its pending changes, the
// security as its lock decided it) with the link part from the file; else
// the slot as the folder's one rule decides it, so that a slot damaged
// while the folder is open is listed as what it is, never under another's
// key.
int32_t CurrentRecord(TDirectory& dir, uint32_t slot, TSecRecord& r, bool check = true) {
    if (int32_t rc = ReadSecRecord(dir, slot, r, check)) return rc;
    for (bool composite : {false, true})
        if (TLockEntry* e = FindLockEntry(MakeHandle(dir.number, slot, composite))) {
            std::memcpy(&r, &e->rec, kSecLinkOffset);
            return 0;
        }
    DecidedView(dir, slot, r);
    return 0;
}

// Fills and checks a record from an information record.
int32_t RecordFromInfo(const KXDBSecurityInfo& info, TSecRecord& r) {
    r.in_use = 1;
    PutField(r.symbol, 15, NormalizeSymbol(info.symbol, sizeof info.symbol));
    char name[46];
    CopyTrimmed(name, std::string(info.name, strnlen(info.name, sizeof info.name)).c_str(), 45);
    PutField(r.name, 46, name);
    r.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(info.periodicity)));
    const bool intraday = r.periodicity == 'I';
    r.interval = intraday ? info.interval : 0;
    r.first_time = info.first_time;
    r.last_time = info.last_time;
    r.session_start = info.session_start;
    r.session_end = info.session_end;
    r.price_fraction = info.price_fraction;
    r.mask = info.fields;
    r.composite = info.composite ? 1 : 0;
    r.star = info.star ? 1 : 0;
    r.first_date = info.first_date;
    r.last_date = info.last_date;
    r.base_date = info.base_date;
    r.additional_date = info.additional_date;
    r.additional_value = info.additional_value;
    if (r.composite) {
        r.op = info.op;
        r.factor1 = info.factor1;
        r.factor2 = info.factor2;
        PutField(r.second_symbol, 15, NormalizeSymbol(info.second_symbol, sizeof info.second_symbol));
    }
    return 0;
}

int32_t CheckRecord(TSecRecord& r) {
    if (std::strchr("IDWM", r.periodicity) == nullptr || r.periodicity == 0) return kErrField172;
    if (r.interval < 0 || r.interval > 60) return kErrInterval;
    if (r.composite && (r.op == 0 || std::strchr("+-*/", r.op) == nullptr)) return kErrField171;
    if (r.periodicity != 'I') r.first_time = r.last_time = r.session_start = r.session_end = 0;
    if (r.price_fraction > 128) return kErrPriceFraction;
    if (!IsStandardMask(r.mask, r.periodicity == 'I')) return kErrFieldsMask;
    if (!IsValidDate(r.first_date) || !IsValidDate(r.last_date)) return kErrDate;
    for (int32_t t : {r.first_time, r.last_time, r.session_start, r.session_end})
        if (!IsValidTime(t, true)) return kErrTime;
    if (!IsValidDate(r.base_date) || r.base_date > r.first_date) r.base_date = r.first_date;
    if (r.additional_date == 0 || !IsValidDate(r.additional_date)) r.additional_date = r.additional_value = 0;
    return 0;
}

TIndexEntry KeyFor(const char* symbol, char periodicity, int16_t interval, bool composite, const char* second,
                   char op) {
    TIndexEntry k;
    std::memset(&k, 0, sizeof k);
    std::memcpy(k.symbol, symbol, strnlen(symbol, 14));
    k.periodicity = static_cast<char>(std::toupper(static_cast<unsigned char>(periodicity)));
    k.interval = k.periodicity == 'I' ? static_cast<uint16_t>(interval) : 0;
    if (composite) {
        std::memcpy(k.second_symbol, second, strnlen(second, 14));
        k.op = op;
    }
    return k;
}

int32_t LookupSlot(TDirectory& dir, const TIndexEntry& key, uint32_t& slot) {
    TIndexHeader h;
    if (int32_t rc = ReadIndexHeader(dir, h, false)) return rc;
    if (h.count == 0) return kErrNotFound;
    uint32_t pos = 0;
    TIndexEntry found;
    if (int32_t rc = SearchIndex(dir, key, h.count, pos, &found)) return rc;
    slot = found.slot;
    return 0;
}

// The slots a walk along the links has visited. A slot is visited once at
// most, and only within the slots the header declares (never beyond the
// most a folder holds): a damaged file whose links lead in a circle, or out
// of the file, ends the walk instead of holding it.
class TVisited {
public:
    explicit TVisited(uint32_t slots) : slots_(MinOf<uint32_t>(slots, kMaxSecurities)), seen_(slots_ + 1, false) {}
    // True, and marked, for a slot within the declared ones not seen before.
    bool First(uint32_t slot) {
        if (slot < 1 || slot > slots_ || seen_[slot]) return false;
        seen_[slot] = true;
        return true;
    }
    bool Met(uint32_t slot) const { return slot >= 1 && slot <= slots_ && seen_[slot]; }

private:
    uint32_t slots_;
    std::vector<bool> seen_;
};

// What is wrong with the step of a walk along the list from slot `from`
// (0: from the list's end) to `to`, that way (forward: along the next
// links), in a security file of `slots` slots whose header names `end` as
// the list's far end; `to_back` is the link `to` holds back (unread when
// `to` is no slot). Empty for a sound step: to a slot within the file, met
// for the first time, that names `from` back; or to 0 from the far end.
// `met` tells whether a slot was met already on this walk.
template <typename Met>
std::string StepFault(uint32_t from, uint32_t to, bool forward, uint32_t slots, uint32_t end, Met met,
                      uint32_t to_back) {
    const char* const way = forward ? "next" : "previous";
    const std::string leaving = from ? "slot " + std::to_string(from) + " names " : "its header names ";
    if (to == 0) {
        if (from == end) return {};
        return from ? "slot " + std::to_string(from) + " ends the list, whose header names slot " +
                          std::to_string(end) + " as its " + (forward ? "last" : "first")
                    : "its header names no " + std::string(forward ? "first" : "last") + " slot but slot " +
                          std::to_string(end) + " as the " + (forward ? "last" : "first");
    }
    const std::string named = leaving + "slot " + std::to_string(to) + " as the " +
                              (from ? std::string(way) : std::string(forward ? "first" : "last")) + " one";
    if (to > slots) return named + ", of " + std::to_string(slots) + " slots";
    if (met(to)) return named + ", which the list has passed already";
    if (to_back != from)
        return "slot " + std::to_string(to) + " is reached from " +
               (from ? "slot " + std::to_string(from) : std::string("the list's end")) + " but names slot " +
               std::to_string(to_back) + " there";
    return {};
}

// Notes damage of the security file's list; returns its code.
int32_t ListDamage(TDirectory& dir, const std::string& what) {
    return NoteDamage(kErrSecMagic, FileName(dir, kKindSecurities), what);
}

// Every slot of the security file, the header as slot 0. The header's count
// must be held by the file; it never sizes more than the most a folder
// holds. With `short_file`, a file that holds fewer slots gives those it
// holds, and `short_file` the damage (else empty).
int32_t ReadAllSlots(TDirectory& dir, int fd, const TSecHeader& h, std::vector<TSecRecord>& all,
                     std::string* short_file = nullptr) {
    const int64_t length = FileLength(fd);
    if (length < 0) return static_cast<int32_t>(length);
    const int64_t held = std::max<int64_t>(length / static_cast<int64_t>(sizeof(TSecRecord)) - 1, 0);
    uint32_t slots = h.slots;
    if (h.slots > static_cast<uint32_t>(kMaxSecurities) || held < static_cast<int64_t>(h.slots)) {
        const std::string what = "it holds " + std::to_string(held) + " slots, its header " + std::to_string(h.slots);
        if (!short_file) return ListDamage(dir, what);
        *short_file = what;
        slots = static_cast<uint32_t>(std::min<int64_t>(held, kMaxSecurities));
    }
    all.assign(slots + 1, TSecRecord{});
    return ReadAt(fd, 0, all.data(), all.size() * sizeof(TSecRecord));
}

// Slots of the security file read on first use.
class TSlotRecords {
public:
    TSlotRecords(int fd, uint32_t slots) : fd_(fd), slots_(slots) {}
    TSecRecord& operator[](uint32_t slot) {
        auto it = cache_.find(slot);
        if (it != cache_.end()) return it->second;
        TSecRecord& r = cache_[slot];
        std::memset(&r, 0, sizeof r);
        if (slot < 1 || slot > slots_ || ReadAt(fd_, static_cast<int64_t>(slot) * sizeof(TSecRecord), &r, sizeof r) != 0)
            ok_ = false;
        return r;
    }
    bool LoadAll() {
        for (uint32_t s = 1; s <= slots_; ++s) (*this)[s];
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    int fd_;
    uint32_t slots_;
    bool ok_ = true;
    std::unordered_map<uint32_t, TSecRecord> cache_;
};

// The live securities of slots 1 to `slots`, but `except`.
uint32_t LiveSlots(TSlotRecords& all, uint32_t slots, uint32_t except) {
    uint32_t live = 0;
    for (uint32_t s = 1; s <= slots; ++s)
        if (s != except && SlotIsLive(all[s])) ++live;
    return live;
}

// The order of the folder's securities that a walk and a list take: along
// the links from the header's first slot while each step is sound, then
// every live slot the links do not reach (past damaged links, or left out
// of them), in slot order, so that damaged links hide no security. `fault`
// is the first damage of the list met, empty when the links alone reach
// every live slot and end where the header says. `all` holds the header as
// slot 0.
struct TWalkOrder {
    std::vector<uint32_t> slots;     // the live slots in walk order
    std::vector<uint32_t> position;  // per slot: its place in `slots` + 1, 0 when none
    std::string fault;
};

TWalkOrder OrderOf(const std::vector<TSecRecord>& all, const TSecHeader& h) {
    TWalkOrder o;
    const uint32_t slots = static_cast<uint32_t>(all.size() - 1);
    o.position.assign(slots + 1, 0);
    auto live = [&all](uint32_t s) { return SlotIsLive(all[s]); };
    auto take = [&o](uint32_t s) {
        o.slots.push_back(s);
        o.position[s] = static_cast<uint32_t>(o.slots.size());
    };
    std::vector<bool> met(slots + 1, false);
    for (uint32_t slot = h.first, from = 0;;) {
        const uint32_t back = slot >= 1 && slot <= slots ? uint32_t{all[slot].prev} : 0;
        const std::string step =
            StepFault(from, slot, true, slots, h.last, [&met](uint32_t s) { return bool(met[s]); }, back);
        if (!step.empty()) o.fault = step;
        if (!step.empty() || slot == 0) break;
        met[slot] = true;
        if (live(slot)) take(slot);
        from = slot;
        slot = all[slot].next;
    }
    uint32_t held = 0;
    for (uint32_t s = 1; s <= slots; ++s) {
        if (!live(s)) continue;
        ++held;
        if (met[s]) continue;
        if (o.fault.empty()) o.fault = SlotText(s, all[s]) + " is a security its list does not reach";
        take(s);
    }
    // (A header that declares fewer may be one a delete is writing.)
    if (o.fault.empty() && h.live > held)
        o.fault = "its header declares " + std::to_string(h.live) + " securities, its slots hold " + std::to_string(held);
    return o;
}

// The walk order of the security file as it stands, made again only when
// the file changed (a walk asks it for one step after another).
struct TCachedOrder {
    std::string path;
    ino_t inode = 0;
    off_t size = -1;
    int64_t changed_ns = -1;
    TSecHeader header{};
    TWalkOrder order;
};

int32_t CurrentOrder(TDirectory& dir, int fd, const TSecHeader& h, const TWalkOrder*& out) {
    static auto* cache = new TCachedOrder;  // never destroyed, as the lock table
    struct stat st;
    if (::fstat(fd, &st) != 0) return kErrRead;
    const int64_t changed = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (cache->path != dir.path || cache->inode != st.st_ino || cache->size != st.st_size ||
        cache->changed_ns != changed || std::memcmp(&cache->header, &h, sizeof h) != 0) {
        std::vector<TSecRecord> all;
        std::string short_file;
        if (int32_t rc = ReadAllSlots(dir, fd, h, all, &short_file)) return rc;
        cache->order = OrderOf(all, h);
        if (!short_file.empty()) cache->order.fault = short_file;
        cache->path = dir.path;
        cache->inode = st.st_ino;
        cache->size = st.st_size;
        cache->changed_ns = changed;
        cache->header = h;
    }
    out = &cache->order;
    return 0;
}

}  // namespace

void InfoFromRecord(const TSecRecord& r, uint8_t directory, uint32_t slot, KXDBSecurityInfo& info) noexcept {
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    info.handle = MakeHandle(directory, slot, r.composite != 0);
    std::memcpy(info.name, r.name, sizeof info.name);
    info.name[45] = '\0';
    std::memcpy(info.symbol, r.symbol, sizeof info.symbol);
    info.symbol[14] = '\0';
    info.periodicity = r.periodicity;
    info.interval = r.interval;
    info.composite = r.composite;
    info.star = r.star;
    info.price_fraction = r.price_fraction;
    std::memcpy(info.second_symbol, r.second_symbol, sizeof info.second_symbol);
    info.second_symbol[14] = '\0';
    info.op = r.op;
    info.factor1 = r.factor1;
    info.factor2 = r.factor2;
    info.first_date = r.first_date;
    info.last_date = r.last_date;
    info.first_time = r.first_time;
    info.last_time = r.last_time;
    info.session_start = r.session_start;
    info.session_end = r.session_end;
    info.base_date = r.base_date;
    info.additional_date = r.additional_date;
    info.additional_value = r.additional_value;
    info.fields = r.mask;
}

int32_t GetSecurityHandle(const KXDBSecurityID& id, KXDBSecurityHandle& handle) {
    handle = 0;
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(id.directory, dir)) return rc;
    char symbol[15] = {}, second[15] = {};
    std::memcpy(symbol, id.symbol, 14);
    std::memcpy(second, id.second_symbol, 14);
    const TIndexEntry key = KeyFor(symbol, id.periodicity, id.interval, id.composite != 0, second, id.op);
    uint32_t slot = 0;
    if (int32_t rc = LookupSlot(*dir, key, slot)) return rc;
    handle = MakeHandle(dir->number, slot, id.composite != 0);
    return 0;
}

int32_t GetSecurityCount(uint8_t directory, int32_t& count) {
    count = 0;
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(directory, dir)) return rc;
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(*dir, h, false)) return rc;
    // No folder holds more than the most securities: a larger count is read as that.
    count = static_cast<int32_t>(MinOf<uint32_t>(h.live, kMaxSecurities));
    return 0;
}

int32_t GetSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo& info) {
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    // Handle 0 names no security: not found, before any directory is asked.
    if (handle == 0) return kErrNotFound;
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(HandleDirectory(handle), dir)) return rc;
    if (HandleSlot(handle) == 0) return kErrNotFound;
    TSecRecord r;
    if (int32_t rc = CurrentRecord(*dir, HandleSlot(handle), r)) return rc;
    if (r.deleted || !r.in_use) return kErrNotFound;
    InfoFromRecord(r, dir->number, HandleSlot(handle), info);
    return 0;
}

int32_t WalkSecurities(uint8_t directory, KXDBSecurityHandle handle, int direction, KXDBSecurityInfo& info) {
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    if (direction >= 2) {
        if (handle == 0) handle = Caller().current_security;
        directory = HandleDirectory(handle);
    }
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(directory, dir)) return rc;
    if (int32_t rc = CheckRegistration(*dir)) return rc;
    // The header's lock is held while the links are read: a program changing
    // the list holds it for the whole change, so the links read are whole.
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(*dir, h, true)) return rc;
    struct TRelease {
        TDirectory& dir;
        ~TRelease() { ReleaseSecHeader(dir); }
    } release{*dir};
    // Only the slots the file holds can be reached.
    const int fd = OpenWorkingFile(*dir, kKindSecurities);
    if (fd < 0) return fd;
    const bool forward = direction == 0 || direction == 2;
    // The walk takes the folder's one order of its securities: along the
    // links, and past damaged ones every security they do not reach, so a
    // damaged link hides none of them (the list of handles tells the damage,
    // and the next first open or last close mends the links).
    const TWalkOrder* order = nullptr;
    if (int32_t rc = CurrentOrder(*dir, fd, h, order)) return rc;
    const std::vector<uint32_t>& list = order->slots;
    const size_t n = list.size();
    auto place = [order](uint32_t s) -> size_t {
        return s < order->position.size() ? order->position[s] : 0;  // from 1; 0 none
    };
    size_t at = 0;  // the answer's place, from 1
    if (direction <= 1) {
        at = forward ? (n ? 1 : 0) : n;
    } else {
        const uint32_t from = HandleSlot(handle);
        if (from == 0 || from >= order->position.size()) return kErrNotFound;
        if (const size_t p = place(from)) {
            at = forward ? p + 1 : p - 1;
        } else {
            // A security deleted since it was answered: its links lead on to
            // the next one the order holds.
            TSecRecord r;
            TVisited seen(static_cast<uint32_t>(order->position.size() - 1));
            seen.First(from);
            for (uint32_t s = from; at == 0;) {
                if (int32_t rc = ReadSecRecord(*dir, s, r, false)) return rc;
                s = FieldOf<uint32_t>(forward, r.next, r.prev);
                if (!seen.First(s)) break;
                at = place(s);
            }
        }
    }
    if (at == 0 || at > n) return kErrNotFound;  // the list's end
    const uint32_t slot = list[at - 1];
    TSecRecord r;
    if (int32_t rc = CurrentRecord(*dir, slot, r, false)) return rc;
    InfoFromRecord(r, dir->number, slot, info);
    Caller().current_security = info.handle;
    // Is there a security beyond it, and one before it?
    const bool beyond = forward ? at < n : at > 1;
    const bool before = forward ? at > 1 : at < n;
    if (!beyond) return forward ? kLastOfWalk : kFirstOfWalk;
    if (direction >= 2 && !before) return forward ? kFirstOfWalk : kLastOfWalk;
    return 0;
}

int32_t GetSecurityHandles(uint8_t directory, KXDBSecurityHandle start, int32_t maximum, KXDBSecurityHandle* out,
                           int32_t& count) {
    count = 0;
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(directory, dir)) return rc;
    if (!out || maximum < 0) return kErrArgument;
    // Read under the header's lock, as the walk reads: the list is whole.
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(*dir, h, true)) return rc;
    struct TRelease {
        TDirectory& dir;
        ~TRelease() { ReleaseSecHeader(dir); }
    } release{*dir};
    const int fd = OpenWorkingFile(*dir, kKindSecurities);
    if (fd < 0) return fd;
    std::vector<TSecRecord> all;
    std::string fault;  // the first damage met
    if (int32_t rc = ReadAllSlots(*dir, fd, h, all, &fault)) return rc;
    const uint32_t slots = static_cast<uint32_t>(all.size() - 1);
    // Each handle names its security as the folder's one rule decides it (a
    // composite's handle has the composite bit, whatever its slot's flag).
    auto add = [&](uint32_t s) {
        if (count >= maximum) return;
        TSecRecord r = all[s];
        DecidedView(*dir, s, r);
        out[count++] = MakeHandle(dir->number, s, r.composite != 0);
    };
    // In the order a walk takes, from the start handle on: past damaged
    // links, the securities they do not reach follow by slot order.
    const TWalkOrder order = OrderOf(all, h);
    size_t from = 0;
    if (start) {
        const uint32_t slot = HandleSlot(start);
        if (slot < 1 || slot > slots) return kErrNotFound;
        if (!order.position[slot]) return kErrNotFound;
        from = order.position[slot] - 1;
    }
    for (size_t k = from; k < order.slots.size(); ++k) add(order.slots[k]);
    if (fault.empty()) fault = order.fault;
    return fault.empty() ? 0 : ListDamage(*dir, fault);
}

int32_t AddSecurity(uint8_t directory, KXDBSecurityInfo& info, KXDBSecurityHandle before) {
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(directory, dir)) return rc;
    if (dir->flags & kDirReadOnly) return kErrReadOnly;
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(*dir, h, true)) return rc;
    auto release = [&](int32_t rc) {
        ReleaseSecHeader(*dir);
        return rc;
    };
    const int fd = OpenWorkingFile(*dir, kKindSecurities);
    if (fd < 0) return release(fd);
    TSlotRecords all(fd, h.slots);
    if (!all.LoadAll()) return release(kErrRead);
    // The securities the slots hold, not the header's count (a copy of it
    // that damage may have changed), say how many the folder has.
    const uint32_t live = LiveSlots(all, h.slots, 0);
    if (live >= static_cast<uint32_t>(kMaxSecurities)) return release(kErrDirectoryFull);
    // File number: the header's next one when it is free, else the lowest
    // free one. Free is a number no data file has and nothing names: no
    // slot, and no entry of the master files, listed, left out or kept (a
    // security the master files keep owns its data file as much as a listed
    // one does). A header's number is only a hint: damaged, or counted from
    // the live slots alone after a killed program, it may name another's.
    std::vector<TSecRecord> slots(h.slots);
    for (uint32_t s = 1; s <= h.slots; ++s) slots[s - 1] = all[s];
    uint32_t file_number = 0;
    if (h.next_file >= 1 && h.next_file <= static_cast<uint32_t>(kMaxSecurities) &&
        DataFileNumberFree(*dir, h.next_file, slots))
        file_number = h.next_file;
    for (uint32_t k = 1; k <= static_cast<uint32_t>(kMaxSecurities) && !file_number; ++k)
        if (DataFileNumberFree(*dir, k, slots)) file_number = k;
    if (!file_number) return release(kErrDirectoryFull);
    // Slot: a new one at the end, else the first deleted one.
    uint32_t slot = 0;
    bool reuse = false;
    if (h.slots < static_cast<uint32_t>(kMaxSecurities)) {
        slot = h.slots + 1;
    } else {
        if (!all.LoadAll()) return release(kErrRead);
        for (uint32_t s = 1; s <= h.slots && !slot; ++s)
            if (all[s].deleted) slot = s;
        if (!slot) return release(kErrDirectoryFull);
        reuse = true;
    }
    if (!all.ok()) return release(kErrRead);
    TSecRecord r;
    std::memset(&r, 0, sizeof r);
    RecordFromInfo(info, r);
    r.slot = slot;
    r.file_number = file_number;
    const KXDBSecurityHandle handle = MakeHandle(dir->number, slot, r.composite != 0);
    // A composite reads the components its key names: each is judged under
    // a read lock (held while the composite is made) before anything is
    // written, so none is made of a security whose record is damaged.
    TFolderChange change(*dir);
    if (r.composite) {
        uint32_t cs[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const TIndexEntry key = KeyFor(k == 0 ? r.symbol : r.second_symbol, r.periodicity, r.interval, false, "", 0);
            if (LookupSlot(*dir, key, cs[k]) != 0) return release(k == 0 ? kErrFirstMissing : kErrSecondMissing);
        }
        if (cs[0] == cs[1]) return release(kErrSameComponents);
        // Each component as its lock decided it: its data file and fields.
        const TSecRecord* parts[2] = {nullptr, nullptr};
        for (int k = 0; k < 2; ++k) {
            const KXDBSecurityHandle c = MakeHandle(dir->number, cs[k], false);
            if (int32_t rc = change.Take(c, 16)) return release(rc);
            parts[k] = &FindLockEntry(c)->rec;
        }
        r.component1_slot = cs[0];
        r.component2_slot = cs[1];
        r.component1_file = parts[0]->file_number;
        r.component2_file = parts[1]->file_number;
        r.first_date = parts[0]->first_date;
        r.last_date = parts[0]->last_date;
        r.mask = parts[0]->mask & parts[1]->mask;
    }
    if (int32_t rc = CheckRecord(r)) return release(rc);
    if (FindLockEntry(handle)) return release(kErrExists);
    // The key of a security the master files keep (one nothing decides)
    // is taken: the last close writes that entry back beside this one.
    if (KeyKeptInMasters(*dir, r)) return release(kErrExists);
    // The data file first, where no file is: a failed add leaves nothing of
    // it behind, and no file is ever made over another.
    const std::string data_file = DataFileName(*dir, file_number);
    if (!r.composite)
        if (int32_t rc = MakeEmptyDataFile(*dir, r)) return release(rc);
    auto fail = [&](int32_t rc) {
        if (!r.composite) {
            CloseCached(3, dir->number, -1, static_cast<int>(file_number));
            DeleteFile(data_file);
        }
        return release(rc);
    };
    if (int32_t rc = InsertIndexKey(*dir, KeyOf(r))) return fail(rc);
    // Link into the list: the neighbours' links change in memory first, the new
    // record is written, and only then the neighbours, so a failed write of the
    // new record leaves the list as it was.
    std::vector<uint32_t> touched;
    if (reuse) {
        TSecRecord& old = all[slot];
        if (old.prev) { all[old.prev].next = old.next; touched.push_back(old.prev); }
        else h.first = old.next;
        if (old.next) { all[old.next].prev = old.prev; touched.push_back(old.next); }
        else h.last = old.prev;
    }
    uint32_t next = 0;
    if (before && HandleDirectory(before) == dir->number && HandleSlot(before) >= 1 && HandleSlot(before) <= h.slots &&
        HandleSlot(before) != slot && !all[HandleSlot(before)].deleted)
        next = HandleSlot(before);
    const uint32_t prev = next ? uint32_t{all[next].prev} : uint32_t{h.last};
    r.prev = prev;
    r.next = next;
    if (prev) { all[prev].next = slot; touched.push_back(prev); }
    else h.first = slot;
    if (next) { all[next].prev = slot; touched.push_back(next); }
    else h.last = slot;
    if (r.composite) {
        for (int k = 0; k < 2; ++k) {
            uint32_t s = FieldOf<uint32_t>(k == 0, r.component1_slot, r.component2_slot);
            for (TVisited seen(h.slots); seen.First(s);) {
                TSecRecord& c = all[s];
                const uint32_t link = FieldOf<uint32_t>(k == 0, c.next_of_first, c.next_of_second);
                if (link) {
                    s = link;
                    continue;
                }
                if (k == 0) c.next_of_first = slot;
                else c.next_of_second = slot;
                touched.push_back(s);
                break;
            }
        }
    }
    if (!all.ok()) {
        RemoveIndexKey(*dir, KeyOf(r));
        return fail(kErrRead);
    }
    if (int32_t rc = WriteSecRecord(*dir, slot, r, kSecWhole, false)) {
        RemoveIndexKey(*dir, KeyOf(r));
        return fail(rc);
    }
    for (uint32_t t : touched)
        if (int32_t rc = WriteSecRecord(*dir, t, all[t], kSecLinks)) {
            RemoveIndexKey(*dir, KeyOf(r));
            return fail(rc);
        }
    if (!reuse) ++h.slots;
    h.live = live + 1;
    if (file_number >= h.next_file) h.next_file = file_number + 1;
    h.needed_version = MaxOf<uint16_t>(h.needed_version, RequiredVersion(r, h.live));
    if (int32_t rc = WriteSecHeader(*dir, h)) return rc;
    MarkNewSecurityLocked(*dir, slot);
    if (!r.composite && (dir->flags & kDirFieldFiles)) WriteFieldText(*dir, r);
    TLockEntry* e = nullptr;
    if (AddLockEntry(*dir, handle, r, e) == 0) UnlockSecurity(handle);
    InfoFromRecord(r, dir->number, slot, info);
    return 0;
}

namespace {

// Removes the security of `handle`, which this caller holds locked at 127 or
// above and which was judged with the whole change: out of its components'
// chains (a composite) or with its files (a plain one), marked deleted, its
// key out of the index, the header counted down. The lock is used up.
int32_t RemoveSecurity(TDirectory& dir, KXDBSecurityHandle handle) {
    const uint32_t slot = HandleSlot(handle);
    TLockEntry* e = FindLockEntry(handle);
    if (!e || e->type < 127) return kErrLockTooLow;
    // The links as the file has them now: removing a composite rewrites its
    // component's chain heads.
    TSecRecord r;
    if (int32_t rc = ReadSecRecord(dir, slot, r)) return rc;
    std::memcpy(&r, &e->rec, kSecLinkOffset);
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(dir, h, true)) return rc;
    if (r.composite) {
        for (int k = 0; k < 2; ++k) {
            uint32_t s = FieldOf<uint32_t>(k == 0, r.component1_slot, r.component2_slot);
            TSecRecord x;
            for (TVisited seen(h.slots); seen.First(s) && ReadSecRecord(dir, s, x, false) == 0;) {
                const uint32_t link = FieldOf<uint32_t>(k == 0, x.next_of_first, x.next_of_second);
                if (link == slot) {
                    if (k == 0) x.next_of_first = r.next_of_first;
                    else x.next_of_second = r.next_of_second;
                    WriteSecRecord(dir, s, x, kSecLinks);
                    break;
                }
                s = link;
            }
        }
    } else {
        CloseCached(3, dir.number, -1, static_cast<int>(r.file_number));
        for (int kind : {kKindChart, kKindChart2, kKindFieldText, kKindData}) {
            const std::string n = DataFileName(dir, r.file_number, kind);
            if (FileExists(n)) DeleteFile(n);
        }
    }
    e->rec.deleted = 1;
    e->flags |= kEntryRecordChanged;
    e->flags &= ~kEntryCountChanged;
    RemoveIndexKey(dir, KeyOf(r));
    // What remains is counted from the slots, never from the header's count
    // (damaged, it would empty a folder that still holds securities).
    {
        const int fd = OpenWorkingFile(dir, kKindSecurities);
        if (fd < 0) return fd;
        const int64_t length = FileLength(fd);
        if (length < 0) return static_cast<int32_t>(length);
        const uint32_t held = static_cast<uint32_t>(
            std::clamp<int64_t>(length / static_cast<int64_t>(sizeof(TSecRecord)) - 1, 0, kMaxSecurities));
        TSlotRecords all(fd, held);
        if (!all.LoadAll()) return kErrRead;
        h.live = LiveSlots(all, held, slot);
    }
    if (h.live == 0) {
        h.slots = h.first = h.last = 0;
        h.next_file = 1;
    } else if (r.file_number + 1 == h.next_file) {
        h.next_file = r.file_number;
    }
    if (h.live == 0) {
        // No security remains: empty the security and lock files with the list.
        e->flags &= ~kEntryRecordChanged;
        e->nesting = 1;
        UnlockSecurity(handle);
        const int fd = OpenWorkingFile(dir, kKindSecurities);
        if (fd >= 0) SetFileLength(fd, sizeof(TSecHeader));
        return WriteSecHeader(dir, h);
    }
    if (int32_t rc = WriteSecHeader(dir, h)) return rc;
    e->nesting = 1;
    return UnlockSecurity(handle);
}

}  // namespace

int32_t DeleteSecurity(KXDBSecurityHandle handle, bool delete_composites) {
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(HandleDirectory(handle), dir)) return rc;
    if (dir->flags & kDirReadOnly) return kErrReadOnly;
    const uint32_t slot = HandleSlot(handle);
    TSecRecord r;
    if (int32_t rc = ReadSecRecord(*dir, slot, r)) return rc;
    // What it is (plain, or a composite), as the folder's one rule decides
    // it: a damaged flag never leaves its composites behind.
    DecidedView(*dir, slot, r);
    if (r.deleted) return kErrNotFound;
    // Judged whole first: the security under its lock, then each composite
    // made of it under its own. Nothing is removed until all of them stand.
    TFolderChange change(*dir);
    // (One the caller holds at 127 or above is its own to delete.)
    if (int32_t rc = change.Take(handle, r.composite ? 127 : 128, 127)) return rc;
    std::vector<KXDBSecurityHandle> composites;
    if (!r.composite) {
        std::vector<uint32_t> slots;
        if (int32_t rc = change.CompositesOf(slot, FindLockEntry(handle)->rec, slots)) return rc;
        if (!slots.empty() && !delete_composites) return kErrIsComponent;
        for (uint32_t c : slots) {
            composites.push_back(MakeHandle(dir->number, c, true));
            if (int32_t rc = change.Take(composites.back(), 127)) return rc;
        }
    }
    for (KXDBSecurityHandle c : composites)
        if (int32_t rc = RemoveSecurity(*dir, c)) return rc;
    return RemoveSecurity(*dir, handle);
}

int32_t UpdateSecurity(KXDBSecurityHandle handle, const KXDBSecurityUpdate& u) {
    TLockEntry* e = nullptr;
    if (int32_t rc = RequireLock(handle, 127, e)) return rc;
    TDirectory* dir = FindDirectory(HandleDirectory(handle));
    if (!dir) return kErrDirNotOpen;
    // The caller's lock judged the record; its key and data file are judged
    // against the master files before the record or the index changes.
    TFolderChange change(*dir);
    if (int32_t rc = change.Take(handle, 127)) return rc;
    TSecRecord r = e->rec;
    if (u.set_name) {
        char name[46];
        CopyTrimmed(name, std::string(u.name, strnlen(u.name, sizeof u.name)).c_str(), 45);
        PutField(r.name, 46, name);
    }
    if (u.set_star) r.star = u.star ? 1 : 0;
    if (u.set_price_fraction) r.price_fraction = u.price_fraction;
    if (u.set_session_start) r.session_start = u.session_start;
    if (u.set_session_end) r.session_end = u.session_end;
    if (u.set_additional_date) r.additional_date = u.additional_date;
    if (u.set_additional_value) r.additional_value = u.additional_value;
    if (r.composite) {
        if (u.set_factor1) r.factor1 = u.factor1;
        if (u.set_factor2) r.factor2 = u.factor2;
    }
    if (u.set_base_date) {
        if (r.composite) return kErrComposite;
        if (e->count == 0) r.base_date = r.first_date = r.last_date = u.base_date;
        else r.base_date = MinOf<int32_t>(u.base_date, r.first_date);
    }
    if (int32_t rc = CheckRecord(r)) return rc;
    if (u.set_symbol) {
        if (r.composite) return kErrComposite;
        const std::string symbol = NormalizeSymbol(u.symbol, sizeof u.symbol);
        if (symbol != TrimmedField(r.symbol, 14)) {
            TSecRecord moved = r;
            PutField(moved.symbol, 15, symbol);
            // As an add, a rename takes no key of a security the master
            // files keep.
            if (KeyKeptInMasters(*dir, moved)) return kErrExists;
            if (int32_t rc = InsertIndexKey(*dir, KeyOf(moved), true)) return rc;
            if (int32_t rc = RemoveIndexKey(*dir, KeyOf(r))) {
                RemoveIndexKey(*dir, KeyOf(moved));
                return rc;
            }
            r = moved;
        }
    }
    if (std::memcmp(&r, &e->rec, kSecLinkOffset) != 0) {
        std::memcpy(&e->rec, &r, kSecLinkOffset);
        e->flags |= kEntryRecordChanged;
    }
    return 0;
}

int32_t SortSecurities(KXDBSecurityHandle first, KXDBSecurityHandle last) {
    if (HandleDirectory(first) != HandleDirectory(last)) return kErrArgument;
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(HandleDirectory(first), dir)) return rc;
    if (first == last) return 0;
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(*dir, h, true)) return rc;
    auto release = [&](int32_t rc) {
        ReleaseSecHeader(*dir);
        return rc;
    };
    const int fd = OpenWorkingFile(*dir, kKindSecurities);
    if (fd < 0) return release(fd);
    std::vector<TSecRecord> all;
    if (int32_t rc = ReadAllSlots(*dir, fd, h, all)) return release(rc);
    std::vector<uint32_t> stretch;
    uint32_t s = HandleSlot(first);
    for (TVisited seen(h.slots); seen.First(s); s = all[s].next) {
        stretch.push_back(s);
        if (s == HandleSlot(last)) break;
    }
    if (stretch.empty() || stretch.back() != HandleSlot(last)) return release(kErrNotFound);
    const uint32_t before = all[stretch.front()].prev;
    const uint32_t after = all[stretch.back()].next;
    std::stable_sort(stretch.begin(), stretch.end(), [&](uint32_t a, uint32_t b) {
        if (all[a].deleted != all[b].deleted) return all[a].deleted < all[b].deleted;
        return ::strncasecmp(all[a].name, all[b].name, 46) < 0;
    });
    for (size_t i = 0; i < stretch.size(); ++i) {
        TSecRecord& r = all[stretch[i]];
        r.prev = i == 0 ? before : stretch[i - 1];
        r.next = i + 1 == stretch.size() ? after : stretch[i + 1];
        if (int32_t rc = WriteSecRecord(*dir, stretch[i], r, kSecLinks)) return release(rc);
    }
    if (before) { all[before].next = stretch.front(); WriteSecRecord(*dir, before, all[before], kSecLinks); }
    else h.first = stretch.front();
    if (after) { all[after].prev = stretch.back(); WriteSecRecord(*dir, after, all[after], kSecLinks); }
    else h.last = stretch.back();
    return WriteSecHeader(*dir, h);
}

int32_t GetDirectoryVersion(uint8_t directory, KXDBDirectoryVersion& v) {
    std::memset(&v, 0, sizeof v);
    TDirectory* dir;
    if (int32_t rc = UsableDirectory(directory, dir)) return rc;
    TSecHeader h;
    if (int32_t rc = ReadSecHeader(*dir, h, false)) return rc;
    v.size = 8;
    v.needed = static_cast<int16_t>(h.needed_version);
    v.newest = 800;
    return 0;
}

}  // namespace kxdb
