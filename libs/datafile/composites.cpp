// composites.cpp — pairing a composite's components and combining their records.
#include "libs/datafile/composites.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "libs/datafile/data_records.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/security_locks.h"

namespace kxdb {
namespace {

// Builds the records of a composite from two locked components. SetUpComposite matches the
// components' records once and keeps the resulting pairs of record numbers in a slot found by the
// composite's handle, while the count, fields and dates go into the lock entry. ReadCompositeRange
// needs that slot: it fetches the component records named by the pairs and passes each pair
// through CombineRecords. A slot whose handle is 0 is free, and the release functions return slots
// to that state.
struct TCompositeSlot {
    KXDBSecurityHandle handle = 0;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;  // record numbers in component 1 and 2
};

TCompositeSlot* Slots() {
    static auto* slots = new TCompositeSlot[kCompositeSlots];  // never destroyed, see api_lock.cpp
    return slots;
}

TCompositeSlot* SlotOf(KXDBSecurityHandle h) {
    for (TCompositeSlot* s = Slots(); s != Slots() + kCompositeSlots; ++s)
        if (s->handle == h) return s;
    return nullptr;
}

// A zero divisor gives 0 instead of infinity, and so does an operator outside the four, so one odd
// record does not stop a range read.
float Combine(float a, float b, char op) {
    switch (op) {
        case '+': return a + b;
        case '-': return a - b;
        case '*': return a * b;
        case '/': return b == 0.0f ? 0.0f : a / b;
        default: return 0.0f;
    }
}

}  // namespace

void CombineRecords(const KXDBPriceRecord& a, const KXDBPriceRecord& b, char op, float factor1, float factor2,
                    uint16_t mask, KXDBPriceRecord& c) noexcept {
    // Fields outside the mask stay 0, because the code below fills optional fields by mask bit.
    std::memset(&c, 0, sizeof c);
    c.date = a.date;
    c.fields = mask;
    if (mask & KXDB_FIELD_TIME) c.time = a.time;
    // One empty side makes the whole result empty: prices get the empty mark, while volume and
    // open interest keep the 0 from the memset.
    if (IsEmptyPriceRecord(a) || IsEmptyPriceRecord(b)) {
        c.close = kEmptyPrice;
        if (mask & KXDB_FIELD_OPEN) c.open = kEmptyPrice;
        if (mask & KXDB_FIELD_HIGH) c.high = kEmptyPrice;
        if (mask & KXDB_FIELD_LOW) c.low = kEmptyPrice;
        return;
    }
    auto f = [&](float x, float y) {
        const float l = static_cast<float>(x * factor1);
        const float r = static_cast<float>(y * factor2);
        return Combine(l, r, op);
    };
    c.close = f(a.close, b.close);
    // Subtraction can push a volume below zero, so it is held at 0: 100 - 250 with both factors 1
    // gives 0, not -150.
    c.volume = std::max(0.0f, f(a.volume, b.volume));
    // The difference or ratio of two highs need not be the high of the difference or ratio, so for
    // '-' and '/' open, high and low repeat the combined close. Closes 10 and 7 with '-' and
    // factors 1 give 3 in all four.
    const bool prices = op == '+' || op == '*';
    if (mask & KXDB_FIELD_OPEN) c.open = prices ? f(a.open, b.open) : c.close;
    if (mask & KXDB_FIELD_HIGH) c.high = prices ? f(a.high, b.high) : c.close;
    if (mask & KXDB_FIELD_LOW) c.low = prices ? f(a.low, b.low) : c.close;
    if (mask & KXDB_FIELD_OI) c.open_interest = std::max(0.0f, f(a.open_interest, b.open_interest));
}

int32_t SetUpComposite(TDirectory& dir, TLockEntry& e) {
    TCompositeSlot* slot = SlotOf(e.handle);
    // A composite set up before reuses its own slot; otherwise handle 0 finds a free one. The slot
    // is not touched until the end, so an error on the way leaves it as it was.
    if (!slot) slot = SlotOf(0);
    if (!slot) return kErrNoReadBuffer;
    TLockEntry* c1 = FindLockEntry(e.components[0]);
    TLockEntry* c2 = FindLockEntry(e.components[1]);
    if (!c1 || !c2) return kErrNotLocked;
    if (RecordWidth(c1->rec.mask) < 8 || RecordWidth(c2->rec.mask) < 8) return kErrFieldsMask;
    std::vector<KXDBPriceRecord> a(c1->count), b(c2->count);
    if (!a.empty())
        if (int32_t rc = ReadRange(dir, *c1, 1, c1->count, a.data())) return rc;
    if (!b.empty())
        if (int32_t rc = ReadRange(dir, *c2, 1, c2->count, b.data())) return rc;
    const bool intraday = e.rec.periodicity == 'I';
    // With interval 0 the range ends at component 1's last record, whatever the last one of
    // component 2 is.
    const bool ticks = intraday && e.rec.interval == 0;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    if (!a.empty() && !b.empty()) {
        // The common range: from the later first record to the earlier last one.
        const KXDBPriceRecord& start = CompareRecords(a.front(), b.front(), intraday) >= 0 ? a.front() : b.front();
        const KXDBPriceRecord& end =
            ticks ? a.back() : (CompareRecords(a.back(), b.back(), intraday) <= 0 ? a.back() : b.back());
        // Both lists are walked once in date order. j stays put after a match, so equal records in
        // component 1 share one partner: dates 10, 10, 12 against 10, 12, 13 give pairs (1,1),
        // (2,1), (3,2).
        size_t j = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (CompareRecords(a[i], start, intraday) < 0) continue;
            if (CompareRecords(a[i], end, intraday) > 0) break;
            while (j < b.size() && CompareRecords(b[j], a[i], intraday) < 0) ++j;
            if (j < b.size() && CompareRecords(b[j], a[i], intraday) == 0)
                pairs.emplace_back(static_cast<uint16_t>(i + 1), static_cast<uint16_t>(j + 1));
        }
    }
    TSecRecord r = e.rec;
    // A composite can offer no field that one of its components lacks.
    r.mask = c1->rec.mask & c2->rec.mask;
    r.session_start = c1->rec.session_start;
    r.session_end = c1->rec.session_end;
    if (pairs.empty()) {
        // Without a common date the composite is still set up, with count 0 and both ends on the
        // later of the two first dates.
        const int32_t d = MaxOf<int32_t>(c1->rec.first_date, c2->rec.first_date);
        r.first_date = r.last_date = d;
        r.first_time = r.last_time = 0;
    } else {
        const KXDBPriceRecord& f = a[pairs.front().first - 1];
        const KXDBPriceRecord& l = a[pairs.back().first - 1];
        r.first_date = f.date;
        r.first_time = intraday ? f.time : 0;
        r.last_date = l.date;
        r.last_time = intraday ? l.time : 0;
    }
    if (std::memcmp(&r, &e.rec, kSecLinkOffset) != 0) {
        e.rec = r;
        e.flags |= kEntryRecordChanged;
    }
    e.count = static_cast<uint16_t>(pairs.size());
    e.composite_start[0] = pairs.empty() ? 0 : pairs.front().first;
    e.composite_start[1] = pairs.empty() ? 0 : pairs.front().second;
    slot->handle = e.handle;
    slot->pairs = std::move(pairs);
    return 0;
}

void ReleaseComposite(KXDBSecurityHandle handle) noexcept {
    if (TCompositeSlot* s = SlotOf(handle)) {
        s->handle = 0;
        s->pairs.clear();
        s->pairs.shrink_to_fit();
    }
}

void ReleaseAllComposites() noexcept {
    for (TCompositeSlot* s = Slots(); s != Slots() + kCompositeSlots; ++s) {
        s->handle = 0;
        s->pairs.clear();
    }
}

// Expects n of at least 1, since the last pair is taken at first + n - 2; ReadRange answers n = 0
// before coming here.
int32_t ReadCompositeRange(TDirectory& dir, const TLockEntry& e, uint32_t first, uint32_t n, KXDBPriceRecord* out) {
    const TCompositeSlot* slot = SlotOf(e.handle);
    if (!slot) return kErrNoReadBuffer;
    if (first < 1 || first + n - 1 > slot->pairs.size()) return kErrEndOfFile;
    const TLockEntry* c1 = FindLockEntry(e.components[0]);
    const TLockEntry* c2 = FindLockEntry(e.components[1]);
    if (!c1 || !c2) return kErrNotLocked;
    const auto& p0 = slot->pairs[first - 1];
    const auto& p1 = slot->pairs[first + n - 2];
    // One contiguous block is read per component, including records between the pairs that have no
    // partner. Pairs (3,1), (5,2), (6,4) load records 3 to 6 and 1 to 4; the second pair is then
    // a[2] and b[1].
    std::vector<KXDBPriceRecord> a(p1.first - p0.first + 1u), b(p1.second - p0.second + 1u);
    if (int32_t rc = ReadRange(dir, *c1, p0.first, static_cast<uint32_t>(a.size()), a.data())) return rc;
    if (int32_t rc = ReadRange(dir, *c2, p0.second, static_cast<uint32_t>(b.size()), b.data())) return rc;
    for (uint32_t k = 0; k < n; ++k) {
        const auto& p = slot->pairs[first - 1 + k];
        KXDBPriceRecord c;
        CombineRecords(a[p.first - p0.first], b[p.second - p0.second], e.rec.op, e.rec.factor1, e.rec.factor2,
                       e.rec.mask, c);
        std::memcpy(&out[k], &c, sizeof c);
    }
    return 0;
}

}  // namespace kxdb
