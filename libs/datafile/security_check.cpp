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

bool SlotHoldsASecurity(const TSecRecord& r) {
    TSecRecord live = r;
    live.in_use = 1;
    live.deleted = 0;
    return SecRecordFault(live).empty();
}

bool SlotIsLive(const TSecRecord& r) {
    // A delete marks a slot with 1: another mark is damage, of a slot that
    // still holds its security when the rest of it does.
    if (r.deleted == 1) return false;
    if (r.deleted == 0 && r.in_use == 1) return true;
    return SlotHoldsASecurity(r);
}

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
    // An in-use byte or a deleted mark neither of their values: a record
    // that holds a security otherwise is taken as one in use (whose deleted
    // mark, when it has one, is judged below as any deleted mark is); any
    // other holds no security.
    for (uint32_t k = 0; k < held; ++k) {
        TSecRecord& r = records[k];
        if (r.in_use == 1 && r.deleted <= 1) continue;
        const std::string what = r.in_use != 1 ? "is marked " + std::to_string(r.in_use) + " for in use"
                                               : "has deleted mark " + std::to_string(r.deleted);
        mend(slot_name(k) + " " + what);
        if (!SlotHoldsASecurity(r)) {
            sound[k] = false;
            continue;
        }
        r.in_use = 1;
        r.deleted = r.deleted ? 1 : 0;
    }
    // A security leaves the folder only when a caller deletes it, which
    // removes its data file (a plain one) or takes it out of its components'
    // chains (a composite). A slot marked deleted that is still one of those
    // is a security whose mark is damage: it is kept.
    for (uint32_t k = 0; k < held; ++k)
        if (sound[k] && records[k].deleted == 0 && records[k].file_number <= kMaxFileNumber)
            named[records[k].file_number] = true;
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
        if (r.deleted != 1 || !sound[k]) continue;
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
    // Each live security decided by the folder's one rule: a slot's facts
    // that the other copies decide otherwise are taken from them (its links
    // stay), and told; a slot nothing decides does not stand.
    {
        std::vector<TSecRecord> live = records;
        for (uint32_t k = 0; k < held; ++k)
            if (!sound[k]) live[k].in_use = 0;
        out.decisions = DecideSecurities(dir, CurrentMasterFiles(dir), &live);
        for (const TSecurityDecision& d : out.decisions) {
            if (!d.slot) continue;
            const uint32_t k = d.slot - 1;
            if (!d.decided) {
                sound[k] = false;
                mend(d.refused.text);
                continue;
            }
            // The slot keeps every field the rule does not decide.
            TakeDecidedFacts(records[k], d.rec);
            if (!d.told.empty()) mend(d.told.front().text);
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
    if (std::string fault = ListFault(records, sh); !fault.empty()) {
        out.list_sound = false;
        mend("its list of securities " + fault);
    }
    for (uint32_t k = 0; k < held; ++k)
        if (sound[k] && !records[k].deleted && !records[k].composite)
            if (std::string fault = ChainFault(records, sound, k + 1); !fault.empty()) mend(slot_name(k) + " " + fault);
    if (std::string fault = UnchainedFault(records, sound); !fault.empty()) mend(fault);
    return 0;
}

int32_t CheckHeldSecurity(TDirectory& dir, uint32_t slot, TSecRecord& r) {
    const std::string file = FileName(dir, kKindSecurities);
    auto damage = [&](const std::string& what) { return NoteDamage(kErrSecMagic, file, SlotText(slot, r) + " " + what); };
    if (r.in_use != 1) return damage("is marked " + std::to_string(r.in_use) + " for in use");
    if (r.deleted > 1) return damage("has deleted mark " + std::to_string(r.deleted));
    if (int32_t rc = DecideSlot(dir, slot, r)) return rc;
    if (r.composite)
        if (std::string fault = FactorFault(r); !fault.empty()) return damage(fault);
    return 0;
}

}  // namespace kxdb
