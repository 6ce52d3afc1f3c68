// security_check.cpp — the checks every road into the security file shares.
#include "libs/datafile/security_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "libs/datafile/data_file.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/master_files.h"
#include "libs/datafile/security_file.h"
#include "libs/datafile/symbol_index.h"

namespace kxdb {

std::string SecRecordFault(const TSecRecord& r) {
    if (r.in_use != 1) return "is marked " + std::to_string(r.in_use) + " for in use";
    if (r.deleted > 1) return "has deleted mark " + std::to_string(r.deleted);
    if (r.composite > 1) return "has composite flag " + std::to_string(r.composite);
    if (r.deleted) return {};
    // A symbol as the library gives one: 1 to 14 characters ended within
    // its field, none a control character, not all blank (an empty one is
    // named "INVALID..." when made).
    const size_t length = strnlen(r.symbol, sizeof r.symbol);
    bool control = false;
    for (size_t i = 0; i < length; ++i) control |= static_cast<unsigned char>(r.symbol[i]) < 0x20;
    if (length == 0 || length > 14 || control || TrimmedField(r.symbol, length).empty()) return "has no symbol";
    if (r.composite)
        if (std::string fault = CompositeFault(r.op, r.component1_file, r.component2_file); !fault.empty())
            return fault;
    const char p = r.periodicity;
    if (p != 'I' && p != 'D' && p != 'W' && p != 'M')
        return "has periodicity byte " + std::to_string(static_cast<uint8_t>(p));
    if (r.interval < 0 || r.interval > (p == 'I' ? 60 : 0)) return "has interval " + std::to_string(r.interval);
    if (r.file_number < 1 || r.file_number > kMaxFileNumber)
        return "names data file number " + std::to_string(r.file_number);
    if (!IsStandardMask(r.mask, p == 'I')) return "has fields mask " + std::to_string(r.mask);
    return {};
}

namespace {

// What keeps the list links of the security file's records (slot k + 1 at
// index k) from running once through every slot, from the header's first
// slot to its last, each record naming the one before it; empty when
// nothing does.
std::string ListFault(const std::vector<TSecRecord>& records, const TSecHeader& h) {
    const uint32_t n = static_cast<uint32_t>(records.size());
    if (n == 0) return {};
    std::vector<bool> seen(n + 1, false);
    uint32_t before = 0, s = h.first;
    for (uint32_t visited = 0; visited < n; ++visited) {
        if (s < 1 || s > n)
            return (before ? "leads from slot " + std::to_string(before) : std::string("begins")) + " to slot " +
                   std::to_string(s) + ", of " + std::to_string(n);
        if (seen[s]) return "leads from slot " + std::to_string(before) + " back to slot " + std::to_string(s);
        seen[s] = true;
        if (records[s - 1].prev != before)
            return "leads to slot " + std::to_string(s) + ", which names slot " + std::to_string(records[s - 1].prev) +
                   " before it";
        before = s;
        s = records[s - 1].next;
    }
    if (s != 0) return "leads from its last slot " + std::to_string(before) + " on to slot " + std::to_string(s);
    if (h.last != before) return "ends at slot " + std::to_string(before) + ", its header names slot " + std::to_string(h.last);
    return {};
}

// What keeps the chains of composites of the plain security in `slot` from
// holding each composite of it once, and only those; empty when nothing does.
std::string ChainFault(const std::vector<TSecRecord>& records, const std::vector<bool>& sound, uint32_t slot) {
    const uint32_t n = static_cast<uint32_t>(records.size());
    for (int side = 0; side < 2; ++side) {
        const char* const which = side == 0 ? "first" : "second";
        std::vector<bool> seen(n + 1, false);
        const TSecRecord* at = &records[slot - 1];
        for (uint32_t steps = 0; steps <= n; ++steps) {
            const uint32_t t = FieldOf<uint32_t>(side == 0, at->next_of_first, at->next_of_second);
            if (t == 0) break;
            const std::string link = "chains as a " + std::string(which) + " component slot " + std::to_string(t);
            if (t > n) return link + ", of " + std::to_string(n);
            if (seen[t]) return link + " twice";
            seen[t] = true;
            const TSecRecord& c = records[t - 1];
            if (!sound[t - 1] || c.deleted || !c.composite ||
                FieldOf<uint32_t>(side == 0, c.component1_slot, c.component2_slot) != slot)
                return link + ", which is no composite of it";
            at = &c;
        }
    }
    return {};
}

std::string SlotName(const std::vector<TSecRecord>& records, uint32_t slot) {
    return SlotText(slot, records[slot - 1]);
}

// What keeps a composite out of the chain of composites of one of its
// components (a chain cut short, or turned aside): the first such, as
// "slot 2 (BBB D) leaves its composite slot 5 out of its chain as a second
// component"; empty when every sound composite stands in both its chains.
// With ChainFault, the chains hold each composite of a security once and
// only those: a delete that follows them leaves none behind.
std::string UnchainedFault(const std::vector<TSecRecord>& records, const std::vector<bool>& sound) {
    const uint32_t n = static_cast<uint32_t>(records.size());
    for (uint32_t k = 1; k <= n; ++k) {
        const TSecRecord& c = records[k - 1];
        if (!sound[k - 1] || c.deleted || !c.composite) continue;
        for (int side = 0; side < 2; ++side) {
            const uint32_t p = FieldOf<uint32_t>(side == 0, c.component1_slot, c.component2_slot);
            // A component slot that holds no component is told on its own.
            if (p < 1 || p > n || !sound[p - 1] || records[p - 1].deleted || records[p - 1].composite) continue;
            bool chained = false;
            uint32_t t = p;
            for (uint32_t steps = 0; steps <= n && !chained; ++steps) {
                t = FieldOf<uint32_t>(side == 0, records[t - 1].next_of_first, records[t - 1].next_of_second);
                if (t < 1 || t > n) break;
                chained = t == k;
            }
            if (!chained) {
                return SlotName(records, p) + " leaves its composite slot " + std::to_string(k) + " out of its chain as a " +
                       (side == 0 ? "first" : "second") + " component";
            }
        }
    }
    return {};
}
// The securities the master files list, by data file number. The master
// files change only at a first open and a last close, so one reading serves
// every lock until they do (a folder of thousands of securities is not read
// again at each). Master files that cannot be read decide nothing (the open
// that takes securities back from them tells their damage itself).
struct TMasterList {
    std::string signature;
    bool loaded = false;
    std::map<uint32_t, TSecRecord> by_file;
};

// What tells one state of the master files from another: each file's
// inode, size and time of change (a rewrite replaces the file whole).
std::string MasterSignature(TDirectory& dir) {
    std::string out;
    for (int kind : {kKindMaster, kKindEMaster, kKindXMaster}) {
        const std::string name = FileName(dir, kind);
        struct stat st;
        if (::stat(name.c_str(), &st) != 0) {
            out += "-;";
            continue;
        }
        out += std::to_string(st.st_ino) + "," + std::to_string(st.st_size) + "," + std::to_string(st.st_mtim.tv_sec) +
               "." + std::to_string(st.st_mtim.tv_nsec) + ";";
    }
    return out;
}

const TMasterList& MasterList(TDirectory& dir) {
    static auto* lists = new std::map<std::string, TMasterList>;  // never destroyed, as the lock table
    const std::string signature = MasterSignature(dir);
    TMasterList& list = (*lists)[dir.path];
    if (list.loaded && list.signature == signature) return list;
    list = TMasterList{};
    list.signature = signature;
    list.loaded = true;
    std::vector<TSecRecord> listed;
    if (const int32_t rc = ReadMasterFiles(dir, listed, nullptr); rc != 0) {
        if (rc < 0) ForgetFailedFile();  // their damage is not what is told here
        return list;
    }
    for (const TSecRecord& m : listed)
        if (!m.deleted) list.by_file.emplace(uint32_t{m.file_number}, m);
    return list;
}

// The fields of a security no export changes while it lives: a plain
// security's symbol, a composite's operator and components, and the
// periodicity, interval and kind of both. (A composite's symbols are its
// components', set again whenever it is linked.)
bool SameIdentity(const TSecRecord& a, const TSecRecord& b) {
    if ((a.composite != 0) != (b.composite != 0) || a.periodicity != b.periodicity || a.interval != b.interval)
        return false;
    if (a.composite)
        return a.op == b.op && a.component1_file == b.component1_file && a.component2_file == b.component2_file;
    return TrimmedField(a.symbol, 14) == TrimmedField(b.symbol, 14);
}

class TMasterOwners {
public:
    explicit TMasterOwners(TDirectory& dir) : dir_(dir) {}
    // Of the slots `claims` (1-based, into `records`), the one whose key the
    // master files list with data file `file`; 0 when none is.
    uint32_t Owner(uint32_t file, const std::vector<TSecRecord>& records, const std::vector<uint32_t>& claims) {
        const TSecRecord* m = Listed(file);
        if (!m) return 0;
        for (uint32_t s : claims)
            if (CompareIndexKeys(KeyOf(records[s - 1]), KeyOf(*m)) == 0) return s;
        return 0;
    }
    // Whether the master files list the security of `r` with its data file.
    bool ListsAsItIs(const TSecRecord& r) {
        const TSecRecord* m = Listed(r.file_number);
        return m && CompareIndexKeys(KeyOf(*m), KeyOf(r)) == 0;
    }
    // The security the master files list with data file `file`, if any.
    const TSecRecord* Listed(uint32_t file) {
        const auto& listed = MasterList(dir_).by_file;
        const auto it = listed.find(file);
        return it == listed.end() ? nullptr : &it->second;
    }
    // The security the master files list as `r` is, whatever its data file.
    const TSecRecord* Alike(const TSecRecord& r) {
        for (const auto& [file, m] : MasterList(dir_).by_file)
            if (SameIdentity(m, r)) return &m;
        return nullptr;
    }

private:
    TDirectory& dir_;
};

struct TKeyLess {
    bool operator()(const TIndexEntry& a, const TIndexEntry& b) const { return CompareIndexKeys(a, b) < 0; }
};

// The symbol index, as a witness of what the exports did: every export that
// gives a slot a key (an add, a rename) writes the key into the index at
// that slot, which damage of the security file alone leaves as it was. Read
// when first asked; an index that cannot be read witnesses nothing.
class TIndexWitness {
public:
    explicit TIndexWitness(TDirectory& dir) : dir_(dir) {}
    // Whether the index lists the key of `r` at `slot`.
    bool Lists(const TSecRecord& r, uint32_t slot) {
        Load();
        const auto it = slots_.find(KeyOf(r));
        return it != slots_.end() && it->second == slot;
    }

private:
    void Load() {
        if (loaded_) return;
        loaded_ = true;
        const int fd = OpenWorkingFile(dir_, kKindIndex);
        if (fd < 0) {
            ForgetFailedFile();
            return;
        }
        const int64_t rec = static_cast<int64_t>(sizeof(TIndexEntry));
        const int64_t size = FileLength(fd);
        TIndexHeader h;
        if (size < rec || ReadAt(fd, 0, &h, sizeof h) != 0 || h.magic != kIndexMagic || h.folder_id != dir_.folder_id)
            return;
        const int64_t count = std::min<int64_t>({h.count, size / rec - 1, kMaxSecurities});
        std::vector<TIndexEntry> entries(static_cast<size_t>(count));
        if (count && ReadAt(fd, rec, entries.data(), entries.size() * sizeof(TIndexEntry)) != 0) return;
        for (const TIndexEntry& e : entries) slots_.emplace(e, uint32_t{e.slot});
    }
    TDirectory& dir_;
    bool loaded_ = false;
    std::map<TIndexEntry, uint32_t, TKeyLess> slots_;
};

// The record width a data file shows by itself: its header's count (records
// plus one) and its length agreeing on one width a fields mask gives (16 to
// 32 bytes); 0 when they agree on none or the file is not there. `length`
// receives the file's length.
int DataFileWidth(TDirectory& dir, uint32_t file_number, int64_t& length) {
    const std::string name = DataFileName(dir, file_number);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    int width = 0;
    struct stat st;
    uint8_t head[4];
    if (::fstat(fd, &st) == 0 && ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)) {
        length = st.st_size;
        const int64_t count = head[2] | (head[3] << 8);
        if (count >= 1 && st.st_size % count == 0) {
            const int64_t w = st.st_size / count;
            if (w >= 16 && w <= 32 && w % 4 == 0) width = static_cast<int>(w);
        }
    }
    ::close(fd);
    return width;
}

// What the master files say of the live security of `slot`: empty when they
// list it as it is, do not list its data file number, or an export made it
// what it is (a rename, or a security added on a number a deleted one left:
// the index names its key at its slot). Else what differs, and `mended`, the
// slot with what they list taken back field by field: the identity they give
// its data file number (its own key damaged), or the data file number they
// give its key (the number damaged: another slot holds the security they
// list with it, and that slot's number is wrong too or the same). The fields
// mask must give the record width the data file's header and length agree
// on, unless its own width describes the file as well (a record being added
// when a program died). `can_mend` is false when the master files cannot
// give the slot whole.
struct TMasterVerdict {
    std::string fault;
    TSecRecord mended;
    bool can_mend = true;
};

void TakeIdentity(TSecRecord& to, const TSecRecord& m) {
    if ((to.composite != 0) != (m.composite != 0)) to.mask = m.mask;
    std::memcpy(to.symbol, m.symbol, sizeof to.symbol);
    std::memcpy(to.second_symbol, m.second_symbol, sizeof to.second_symbol);
    to.periodicity = m.periodicity;
    to.interval = m.interval;
    to.composite = m.composite;
    to.op = m.op;
    to.component1_file = m.component1_file;
    to.component2_file = m.component2_file;
}

TMasterVerdict CompareWithMasters(TDirectory& dir, TMasterOwners& owners, TIndexWitness& index,
                                  const std::vector<TSecRecord>& records, uint32_t slot, bool with_data_file) {
    TMasterVerdict v;
    const TSecRecord& r = records[slot - 1];
    v.mended = r;
    TSecRecord& to = v.mended;
    const TSecRecord* m = owners.Listed(r.file_number);
    if (m && !SameIdentity(r, *m)) {
        // Another live slot holding what the master files list with this
        // number, on a number they give it nowhere else: two numbers changed
        // places, or one was copied.
        bool elsewhere = false;
        for (uint32_t t = 1; t <= records.size() && !elsewhere; ++t) {
            const TSecRecord& o = records[t - 1];
            if (t == slot || o.in_use != 1 || o.deleted || !SameIdentity(o, *m)) continue;
            const TSecRecord* own = owners.Listed(o.file_number);
            elsewhere = o.file_number == r.file_number || (own && !SameIdentity(o, *own));
        }
        const std::string listed = "has file number " + std::to_string(r.file_number) +
                                   ", which the master files give " + SecKeyText(*m);
        if (!index.Lists(r, slot)) {
            v.fault = listed;
            TakeIdentity(to, *m);
        } else if (elsewhere) {
            v.fault = listed;
            if (const TSecRecord* alike = owners.Alike(r)) {
                to.file_number = alike->file_number;
                v.fault += ", and give it file number " + std::to_string(alike->file_number);
            } else {
                v.can_mend = false;
            }
        }
    }
    // A composite is named after its components, found by their data files;
    // names the index does not give it at its slot are damage (a component
    // renamed leaves the composite's key in the index as it was).
    if (to.composite && !index.Lists(to, slot)) {
        std::string names[2];
        const uint32_t files[2] = {to.component1_file, to.component2_file};
        for (int side = 0; side < 2; ++side)
            for (uint32_t t = 1; t <= records.size() && names[side].empty(); ++t) {
                const TSecRecord& p = records[t - 1];
                if (t != slot && p.in_use == 1 && !p.deleted && !p.composite && p.file_number == files[side] &&
                    p.periodicity == to.periodicity)
                    names[side] = TrimmedField(p.symbol, 14);
            }
        const std::string own[2] = {TrimmedField(to.symbol, 14), TrimmedField(to.second_symbol, 14)};
        if (!names[0].empty() && !names[1].empty() && (own[0] != names[0] || own[1] != names[1])) {
            v.fault += (v.fault.empty() ? "" : "; it ") + std::string("is named ") + own[0] + " and " + own[1] +
                       ", its components " + names[0] + " and " + names[1];
            PutField(to.symbol, sizeof to.symbol, names[0]);
            PutField(to.second_symbol, sizeof to.second_symbol, names[1]);
        }
    }
    if (with_data_file && !to.composite) {
        int64_t length = 0;
        const int width = DataFileWidth(dir, to.file_number, length);
        const int own = RecordWidth(to.mask);
        if (width && own && width != own && length % own != 0) {
            const bool intraday = to.periodicity == 'I';
            const uint16_t mask = StandardMask(width / 4, intraday);
            v.fault += (v.fault.empty() ? "" : "; it ") + std::string("has fields mask ") + std::to_string(to.mask) +
                       " of " + std::to_string(own) + "-byte records, its data file " +
                       std::to_string(to.file_number) + " holds " + std::to_string(width) + "-byte records";
            if (IsStandardMask(mask, intraday) && RecordWidth(mask) == width) to.mask = mask;
            else v.can_mend = false;
        }
    }
    return v;
}

// A composite scales each component's prices by its factor: one that is no
// finite number, or beyond a billion in size, gives prices no reader can
// use (products past the range of a single, or no number at all).
constexpr float kMaxFactor = 1e9f;

std::string FactorFault(const TSecRecord& r) {
    const float factors[2] = {r.factor1, r.factor2};
    for (int side = 0; side < 2; ++side) {
        const float f = factors[side];
        if (std::isfinite(f) && std::fabs(f) <= kMaxFactor) continue;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(f));
        return std::string("has ") + (side == 0 ? "first" : "second") + " factor " + shown +
               (std::isfinite(f) ? ", beyond what its prices can be scaled by" : ", which is no number");
    }
    return {};
}

}  // namespace

int32_t JudgeSecurityFile(TDirectory& dir, int sfd, const TSecHeader& sh, int64_t size, TSecFileJudgement& out) {
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    out = TSecFileJudgement{};
    const uint32_t held = static_cast<uint32_t>(std::clamp<int64_t>(size / rec - 1, 0, kMaxSecurities));
    std::vector<TSecRecord>& records = out.records;
    records.resize(held);
    if (held)
        if (int32_t rc = ReadAt(sfd, rec, records.data(), records.size() * sizeof(TSecRecord))) return rc;
    std::vector<bool>& sound = out.sound;
    sound.assign(held, true);
    std::vector<bool> named(kMaxFileNumber + 1, false);
    // What was wrong first, for the caller to be told.
    auto mend = [&](const std::string& what) {
        if (out.fault.empty()) out.fault = what;
    };
    if (size < rec)
        mend("it is shorter than its header");
    else if (size % rec != 0)
        mend("it ends inside a slot, at byte " + std::to_string(size));
    else if (held != sh.slots)
        mend("it holds " + std::to_string(held) + " slots, its header " + std::to_string(sh.slots));
    auto slot_name = [&](uint32_t k) { return SlotName(records, k + 1); };
    // Each live record on its own, then against the master files, then the
    // data files they name: two securities of one data file would read one's
    // prices under the other's name, and the last close would write them so
    // into the master files. A slot the master files list otherwise (a key
    // or a file number no export gave it, a fields mask its data file does
    // not have) is taken back from them field by field, judged against the
    // file as it stands; its other fields stay as they are. Of slots naming
    // one data file, the one the master files list with it keeps it (else
    // the first); the other is damage, taken back from the master files as
    // other damage is.
    TMasterOwners owners(dir);
    TIndexWitness index(dir);
    std::vector<std::string> why(held), shown(held);
    for (uint32_t k = 0; k < held; ++k) {
        const TSecRecord& r = records[k];
        if (r.deleted == 1) continue;  // judged below, once the live ones have named their files
        if (std::string fault = SecRecordFault(r); !fault.empty()) {
            sound[k] = false;
            why[k] = fault;
        }
    }
    {
        const std::vector<TSecRecord> as_read = records;
        for (uint32_t k = 0; k < held; ++k) {
            if (as_read[k].deleted == 1 || !sound[k]) continue;
            TMasterVerdict v = CompareWithMasters(dir, owners, index, as_read, k + 1, true);
            if (v.fault.empty()) continue;
            shown[k] = SlotName(as_read, k + 1);
            why[k] = v.fault;
            if (v.can_mend) records[k] = v.mended;
            else sound[k] = false;
        }
    }
    std::map<uint32_t, std::vector<uint32_t>> claims;
    for (uint32_t k = 0; k < held; ++k)
        if (records[k].deleted != 1 && sound[k]) claims[uint32_t{records[k].file_number}].push_back(k + 1);
    for (const auto& [file, slots] : claims) {
        if (slots.size() < 2) continue;
        uint32_t keeper = owners.Owner(file, records, slots);
        if (!keeper) keeper = slots.front();
        for (uint32_t s : slots)
            if (s != keeper) {
                sound[s - 1] = false;
                if (shown[s - 1].empty()) shown[s - 1] = SlotName(records, s);
                why[s - 1] = "names data file " + std::to_string(file) + " as " + SlotName(records, keeper) + " does";
            }
    }
    for (uint32_t k = 0; k < held; ++k) {
        const TSecRecord& r = records[k];
        if (r.deleted == 1 || !sound[k]) continue;
        // A data file that is gone, of a security the master files list with
        // it, is made anew when the security is locked; a number they do not
        // give it is damage.
        if (!r.composite && !FileExists(DataFileName(dir, r.file_number)) && !owners.ListsAsItIs(r)) {
            sound[k] = false;
            why[k] = "names data file " + std::to_string(r.file_number) + ", which is not there";
        } else {
            named[r.file_number] = true;
        }
    }
    for (uint32_t k = 0; k < held; ++k)
        if (!why[k].empty()) mend((shown[k].empty() ? slot_name(k) : shown[k]) + " " + why[k]);
    // A security leaves the folder only when a caller deletes it, which
    // removes its data file (a plain one) or takes it out of its components'
    // chains (a composite). A slot marked deleted that is still one of those
    // is a security whose mark is damage: it is kept.
    auto still_chained = [&](uint32_t slot) {
        const TSecRecord& c = records[slot - 1];
        for (int side = 0; side < 2; ++side) {
            const uint32_t component = FieldOf<uint32_t>(side == 0, c.component1_slot, c.component2_slot);
            if (component < 1 || component > held) continue;
            uint32_t t = component;
            for (uint32_t guard = 0; guard <= held; ++guard) {
                const TSecRecord& p = records[t - 1];
                t = FieldOf<uint32_t>(side == 0, p.next_of_first, p.next_of_second);
                if (t == slot) return true;
                if (t < 1 || t > held) break;
            }
        }
        return false;
    };
    for (uint32_t k = 0; k < held; ++k) {
        TSecRecord& r = records[k];
        if (r.deleted != 1) continue;
        if (std::string fault = SecRecordFault(r); !fault.empty()) {
            sound[k] = false;
            mend(slot_name(k) + " " + fault);
            continue;
        }
        TSecRecord live = r;
        live.deleted = 0;
        if (!SecRecordFault(live).empty() || named[r.file_number]) continue;
        if (r.composite ? still_chained(k + 1) : FileExists(DataFileName(dir, r.file_number))) {
            r.deleted = 0;
            named[r.file_number] = true;
            mend(slot_name(k) + " was marked deleted while " +
                 (r.composite ? std::string("still chained to its components")
                              : "its data file " + std::to_string(r.file_number) + " is there") +
                 "; it is kept");
        }
    }
    // Two live securities of one key: the index holds one, and the master
    // files the last close wrote would be refused by every open. The one
    // the master files list as it is, or the index names, keeps the key
    // (else the first); the other is damage, taken back from the master files as other damage is.
    {
        std::map<TIndexEntry, uint32_t, TKeyLess> first;
        for (uint32_t k = 0; k < held; ++k) {
            if (!sound[k] || records[k].deleted) continue;
            const auto [it, fresh] = first.emplace(KeyOf(records[k]), k + 1);
            if (fresh) continue;
            uint32_t keep = it->second, drop = k + 1;
            auto rightful = [&](uint32_t t) { return owners.ListsAsItIs(records[t - 1]) || index.Lists(records[t - 1], t); };
            if (!rightful(keep) && rightful(drop)) {
                std::swap(keep, drop);
                it->second = keep;
            }
            sound[drop - 1] = false;
            mend(SlotName(records, drop) + " repeats the security of " + SlotName(records, keep));
        }
    }
    // A composite is made of two plain securities of its periodicity, found
    // by their data files: one whose component files name no such security
    // cannot be read, and would refuse the whole folder once linked; it is
    // damage, taken back from the master files as other damage is.
    for (uint32_t k = 0; k < held; ++k) {
        const TSecRecord& c = records[k];
        if (!sound[k] || c.deleted || !c.composite) continue;
        for (uint32_t file : {c.component1_file, c.component2_file}) {
            bool found = false;
            for (uint32_t t = 0; t < held && !found; ++t) {
                const TSecRecord& p = records[t];
                found = sound[t] && !p.deleted && !p.composite && p.file_number == file &&
                        p.periodicity == c.periodicity;
            }
            if (!found) {
                sound[k] = false;
                mend(slot_name(k) + " is a composite of data file " + std::to_string(file) +
                     ", which no security of its periodicity has");
                break;
            }
        }
    }
    // A composite's components never change while it lives: one whose
    // component files are not those the master files list for it (by its
    // data file number and key) would read other securities under its name.
    for (uint32_t k = 0; k < held; ++k) {
        const TSecRecord& c = records[k];
        if (!sound[k] || c.deleted || !c.composite) continue;
        const TSecRecord* m = owners.Listed(c.file_number);
        if (!m || !m->composite || CompareIndexKeys(KeyOf(*m), KeyOf(c)) != 0) continue;
        if (m->component1_file != c.component1_file || m->component2_file != c.component2_file) {
            sound[k] = false;
            mend(slot_name(k) + " is a composite of data files " + std::to_string(c.component1_file) + " and " +
                 std::to_string(c.component2_file) + ", the master files list it of " +
                 std::to_string(m->component1_file) + " and " + std::to_string(m->component2_file));
        }
    }
    // A composite reads its components at the slots it names: slots that do
    // not hold them are found again from the data file numbers when linked.
    for (uint32_t k = 0; k < held; ++k) {
        const TSecRecord& c = records[k];
        if (!sound[k] || c.deleted || !c.composite) continue;
        const uint32_t slots[2] = {c.component1_slot, c.component2_slot};
        const uint32_t files[2] = {c.component1_file, c.component2_file};
        for (int side = 0; side < 2; ++side) {
            const uint32_t s = slots[side];
            const bool there = s >= 1 && s <= held && sound[s - 1] && records[s - 1].deleted == 0 &&
                               !records[s - 1].composite && records[s - 1].file_number == files[side] &&
                               records[s - 1].periodicity == c.periodicity;
            if (!there) {
                mend(slot_name(k) + " names its components at slots that do not hold them");
                break;
            }
        }
    }
    // A record names its own slot, from which its handle is made; the walks
    // follow the list and the chains of composites. A record that names
    // another slot, or links that do not run once through every slot, would
    // hand a walk a security twice or lead it round for ever: the records
    // are numbered and linked again in slot order.
    for (uint32_t k = 0; k < held; ++k)
        if (records[k].slot != k + 1) mend(slot_name(k) + " names itself slot " + std::to_string(records[k].slot));
    if (std::string fault = ListFault(records, sh); !fault.empty()) mend("its list of securities " + fault);
    for (uint32_t k = 0; k < held; ++k)
        if (sound[k] && !records[k].deleted && !records[k].composite)
            if (std::string fault = ChainFault(records, sound, k + 1); !fault.empty()) mend(slot_name(k) + " " + fault);
    if (std::string fault = UnchainedFault(records, sound); !fault.empty()) mend(fault);
    return 0;
}

int32_t CheckHeldSecurity(TDirectory& dir, uint32_t slot, const TSecRecord& r, bool need_data_file) {
    const std::string file = FileName(dir, kKindSecurities);
    auto damage = [&](const std::string& what) { return NoteDamage(kErrSecMagic, file, SlotText(slot, r) + " " + what); };
    if (std::string fault = SecRecordFault(r); !fault.empty()) return damage(fault);
    if (r.composite)
        if (std::string fault = FactorFault(r); !fault.empty()) return damage(fault);
    // Every slot the file holds, one being added past the header's count among them.
    const int fd = OpenWorkingFile(dir, kKindSecurities);
    if (fd < 0) return fd;
    const int64_t rec = static_cast<int64_t>(sizeof(TSecRecord));
    const int64_t size = FileLength(fd);
    if (size < 0) return static_cast<int32_t>(size);
    const uint32_t held = static_cast<uint32_t>(std::clamp<int64_t>(size / rec - 1, 0, kMaxSecurities));
    std::vector<TSecRecord> records(held);
    if (held)
        if (int32_t rc = ReadAt(fd, rec, records.data(), records.size() * sizeof(TSecRecord))) return rc;
    std::vector<uint32_t> others;
    for (uint32_t s = 1; s <= held; ++s) {
        const TSecRecord& o = records[s - 1];
        if (s != slot && o.in_use == 1 && o.deleted == 0 && o.file_number == r.file_number) others.push_back(s);
    }
    if (!others.empty()) {
        // While others hold the folder nobody mends it: a security reads a
        // file another names too only when the master files list it with it.
        std::vector<uint32_t> claims = others;
        uint32_t owner = 0;
        if (slot <= held) {
            records[slot - 1] = r;
            claims.push_back(slot);
            owner = TMasterOwners(dir).Owner(r.file_number, records, claims);
        }
        if (owner != slot)
            return damage("names data file " + std::to_string(r.file_number) + " as " +
                          SlotName(records, others.front()) + " does");
    }
    TMasterOwners owners(dir);
    if (need_data_file && !r.composite && !FileExists(DataFileName(dir, r.file_number)) && !owners.ListsAsItIs(r))
        return damage("names data file " + std::to_string(r.file_number) + ", which is not there");
    // What the master files list otherwise, and a key another slot holds
    // too (unless the master files or the index give it this one), is told
    // as the open alone would take it back: never read on
    // another security's prices, never written into the master files.
    if (slot > held) return 0;  // a slot being added has been judged by its add
    records[slot - 1] = r;
    TIndexWitness index(dir);
    if (TMasterVerdict v = CompareWithMasters(dir, owners, index, records, slot, need_data_file); !v.fault.empty())
        return damage(v.fault);
    if (owners.ListsAsItIs(r) || index.Lists(r, slot)) return 0;
    for (uint32_t s = 1; s <= held; ++s) {
        const TSecRecord& o = records[s - 1];
        if (s != slot && o.in_use == 1 && o.deleted == 0 && CompareIndexKeys(KeyOf(o), KeyOf(r)) == 0)
            return damage("repeats the security of " + SlotName(records, s));
    }
    return 0;
}

}  // namespace kxdb
