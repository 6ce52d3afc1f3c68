// periodicity.cpp — periodicity conversion on read and intraday bar times.
#include "libs/datafile/periodicity.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "libs/datafile/data_records.h"
#include "libs/datafile/date_time.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/security_locks.h"

namespace kxdb {
namespace {

// Times are whole numbers whose last three digits are ignored here: 930000 gives 9 hours and 30
// minutes, so 570 minutes after midnight.
int Minutes(int32_t time) { return time / 100000 * 60 + time / 1000 % 100; }

struct TSession {
    int start = 0, end = 0;
    bool ticks = false;
    bool Inside(int m) const {
        // Equal start and end mean a session of the whole day. Otherwise a tick belongs to the
        // range from start up to but not including end, while a stored bar carries its closing
        // time, so start is out and end is in.
        if (start == end) return true;
        if (start < end) return ticks ? (m >= start && m < end) : (m > start && m <= end);
        return ticks ? (m >= start || m < end) : (m > start || m <= end);
    }
    // Slot number and the date of the trading day the time belongs to.
    int64_t Slot(int m, int n) const {
        // Ticks round down and bars round up. With start 570 and n 5, ticks at 570 to 574 fall in
        // slot 0 and bars at 571 to 575 in slot 1; both end at 575. n must be at least 1.
        int rel = m - start;
        if (rel < 0) rel += 1440;
        return ticks ? rel / n : (rel + n - 1) / n;
    }
};

// A calendar key: records with equal keys belong to one bar.
int64_t CalendarKey(const KXDBPriceRecord& r, char letter) {
    const int y = r.date / 10000, m = r.date / 100 % 100;
    switch (letter) {
        case 'D': return r.date;
        case 'W': return DayNumber(r.date) / 7;  // day numbers count Mondays as multiples of 7
        // The year is part of the key, so December 2023 gives 24288 and January 2024 gives 24289.
        case 'M': return static_cast<int64_t>(y) * 12 + m;
        case 'Q': return static_cast<int64_t>(y) * 4 + (m - 1) / 3;
        case 'Y': return y;
        default: return 0;
    }
}

}  // namespace

int ConversionTest(char R, int r, char S, int s) noexcept {
    R = static_cast<char>(std::toupper(static_cast<unsigned char>(R)));
    S = static_cast<char>(std::toupper(static_cast<unsigned char>(S)));
    if (R == 'I') R = 'N';
    if (R == S) return 0;
    // strchr also finds the terminating zero of the set, so a zero letter has to be excluded
    // separately.
    auto among = [R](const char* set) { return std::strchr(set, R) != nullptr && R != 0; };
    switch (S) {
        case 'D': return among("WMQYO") ? 1 : -1;
        case 'W': return among("MQYO") ? 1 : -1;
        case 'M': return among("QYO") ? 1 : -1;
        case 'Q': return among("YO") ? 1 : -1;
        case 'I':
            // Only the difference counts: 15 minutes from 5 converts, 5 from 15 is refused. Ticks
            // are stored with interval 0, so every positive interval converts them.
            if (R == 'N') return r - s > 0 ? 1 : (r - s == 0 ? 0 : -1);
            return among("DWMQY") ? 1 : -1;
        default: return -1;
    }
}

int32_t ReadConverted(KXDBSecurityHandle h, KXDBPriceRecord* out, const KXDBDateTime* first,
                      const KXDBDateTime& last, uint16_t& count, int mode, char letter, int interval, bool fill) {
    const uint16_t asked = count;
    // Cleared first, so that the error returns below report no records; `asked` keeps the caller's
    // capacity.
    count = 0;
    TDirectory* dir = FindDirectory(HandleDirectory(h));
    if (!dir) return kErrDirNotOpen;
    TLockEntry* e = nullptr;
    if (int32_t rc = RequireLock(h, 16, e)) return rc;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (letter == 'I') letter = 'N';
    const int test = ConversionTest(letter, interval, e->rec.periodicity, e->rec.interval);
    // Bars of the stored interval are read as stored, unless gaps are to be filled.
    const bool fill_same = test == 0 && letter == 'N' && fill;
    // A group of fewer than two records is the record itself, so this comes before the refusal
    // below and holds whatever the test said.
    if ((test == 0 && !fill_same) || (letter == 'O' && interval < 2)) {
        count = asked;
        return first ? ReadByDates(h, out, *first, last, count, mode) : ReadBack(h, out, last, count, mode);
    }
    if (test < 0) return kErrPeriodicity;
    if (asked == 0 || asked > kMaxRecords) return kErrCount;
    if (letter != 'O' && letter != 'N' && interval < 1) interval = 1;
    // Slots are found by dividing by the interval. Filling gaps in ticks at interval 0 passes the
    // test as equal and is stopped here.
    if (interval < 1) return kErrPeriodicity;
    const bool intraday = e->rec.periodicity == 'I';
    TSession session;
    session.start = Minutes(e->rec.session_start);
    session.end = Minutes(e->rec.session_end);
    session.ticks = intraday && e->rec.interval == 0;

    KXDBDateTime end_at = last;
    uint16_t end_record = 0;
    int32_t rc = FindDate(h, end_at, end_record, kFindAtOrBefore, false);
    // Nothing at or before `last` is an empty result, not an error.
    if (rc == kErrBeforeFirst || rc == kErrNoRecords) return 0;
    if (rc < 0) return rc;

    std::vector<KXDBPriceRecord> bars;  // newest first
    bool have_bar = false;
    KXDBPriceRecord bar{};
    int64_t bar_key = 0;
    int in_bar = 0;
    bool reached_first = false;
    // The newest record not yet read, counted from 1; 0 means the series is used up.
    uint32_t next = end_record;
    std::vector<KXDBPriceRecord> batch(100);
    auto finish = [&]() {
        if (!have_bar) return;
        if (letter == 'N') {
            // The key holds day * 100000 + slot, so the remainder is the slot. With start 570 and
            // interval 15, slot 2 of stored bars ends at 600, which is 10:00.
            const int64_t slot_end = session.start + bar_key % 100000 * interval + (session.ticks ? interval : 0);
            int64_t m = slot_end;
            // The last slot may run past the session: from 570 to 960 by 60, slot 7 would end at
            // 990 and is cut to 960.
            if (session.start != session.end) {
                const int end_m = session.end <= session.start ? session.end + 1440 : session.end;
                m = std::min<int64_t>(m, end_m);
            }
            int32_t d = bar.date;
            if (m >= 1440) {
                d = DateFromDayNumber(DayNumber(d) + static_cast<int32_t>(m / 1440));
                m %= 1440;
            }
            bar.date = d;
            bar.time = static_cast<int32_t>(m / 60 * 100000 + m % 60 * 1000);
        }
        if (fill && letter == 'N' && !bars.empty()) {
            // Flat bars for the slots missing between this bar and the newer one of the same day.
            const KXDBPriceRecord& newer = bars.back();
            if (newer.date == bar.date) {
                // Bars at 600 and 620 by 5 leave a gap of 3, filled at 615, 610 and 605, newest
                // first like the list. It is computed before the loop because push_back may
                // invalidate `newer`.
                const int gap = (Minutes(newer.time) - Minutes(bar.time)) / interval - 1;
                for (int k = gap; k >= 1; --k) {
                    if (bars.size() >= asked) break;
                    KXDBPriceRecord flat = bar;
                    const int m = Minutes(bar.time) + k * interval;
                    flat.time = m / 60 * 100000 + m % 60 * 1000;
                    flat.open = flat.high = flat.low = flat.close = bar.close;
                    flat.volume = 0;
                    bars.push_back(flat);
                }
            }
        }
        if (bars.size() < asked) bars.push_back(bar);
        have_bar = false;
    };
    while (next >= 1 && bars.size() < asked && !reached_first) {
        // Blocks are read from the end backwards: with `next` at 250, records 151 to 250, then 51
        // to 150, then 1 to 50.
        const uint32_t n = std::min<uint32_t>(100, next);
        const uint32_t start = next - n + 1;
        if ((rc = ReadRange(*dir, *e, start, n, batch.data()))) return rc;
        for (uint32_t i = n; i-- > 0 && bars.size() < asked;) {
            const KXDBPriceRecord& r = batch[i];
            // Only ticks are compared by time on the first day; other series take that day whole.
            if (first && (r.date < first->date ||
                          (session.ticks && r.date == first->date && r.time < first->time))) {
                reached_first = true;
                break;
            }
            // Skipped records neither close the open bar nor count towards an 'O' group.
            if (IsEmptyPriceRecord(r)) continue;
            if (intraday && !session.Inside(Minutes(r.time))) continue;
            int64_t key = 0;
            if (letter == 'N') {
                int32_t day = r.date;
                const int m = Minutes(r.time);
                // In a session over midnight the early hours belong to the day before, so 23:00
                // and the following 01:00 share one day in the key.
                if (session.start > session.end && m <= session.end) day = DateFromDayNumber(DayNumber(day) - 1);
                key = static_cast<int64_t>(day) * 100000 + session.Slot(m, interval);
            } else if (letter != 'O') {
                key = CalendarKey(r, letter);
            }
            const bool same = have_bar && (letter == 'O' ? in_bar < interval : key == bar_key);
            if (same) {
                // Records arrive newest first, so each older one replaces the open, while close
                // and date stay those of the newest. A tick's price is its close.
                bar.open = session.ticks ? r.close : r.open;
                bar.high = MaxOf<float>(bar.high, session.ticks ? r.close : r.high);
                bar.low = MinOf<float>(bar.low, session.ticks ? r.close : r.low);
                bar.volume += r.volume;
                ++in_bar;
                continue;
            }
            finish();
            // finish() may have used the last place; a bar begun now would have no room.
            if (bars.size() >= asked) break;
            bar = r;
            if (intraday) {
                // The bar gets open, high and low of its own even where the stored records carry
                // only a close.
                bar.fields = static_cast<uint16_t>(bar.fields | KXDB_FIELD_OPEN | KXDB_FIELD_HIGH | KXDB_FIELD_LOW);
                if (letter != 'N') {
                    bar.fields = static_cast<uint16_t>(bar.fields & ~KXDB_FIELD_TIME);
                    bar.time = 0;
                }
            }
            if (session.ticks) {
                if (bar.open == 0) bar.open = bar.close;
                if (bar.high == 0) bar.high = bar.close;
                if (bar.low == 0) bar.low = bar.close;
            }
            bar_key = key;
            in_bar = 1;
            have_bar = true;
        }
        next = start - 1;
    }
    // Closes the oldest bar, still open when the records ran out or the first date was reached; it
    // does nothing if no bar is open.
    finish();
    const bool more_before = next >= 1 && !reached_first;
    std::reverse(bars.begin(), bars.end());
    // `out` needs room for the count asked for, which `bars` never exceeds.
    std::memcpy(out, bars.data(), bars.size() * sizeof(KXDBPriceRecord));
    count = static_cast<uint16_t>(bars.size());
    if (first) {
        if (bars.size() >= asked && more_before) return kCountFilled;
        if (!bars.empty() && bars.back().date < last.date) return kFewerRead;
        return 0;
    }
    // Without a first date, the loop ends short of the count only when no older records remain.
    return bars.size() < asked ? kFewerRead : 0;
}

int32_t IntradayBarTimes(int32_t start, int32_t end, int32_t interval, const KXDBDateTime& record,
                         KXDBDateTime& bar_start, KXDBDateTime& trading_end, KXDBDateTime& bar_end, bool hour) {
    if (interval < 1) interval = 1;
    int S = Minutes(start), E = Minutes(end);
    const int t = Minutes(record.time);
    // Moves the session to the days around the record. For 22:00 to 05:00 and a record at 01:00, S
    // becomes -120 and E stays 300.
    if (S < E) {
        if (t < S) {
            S -= 1440;
            E -= 1440;
        }
    } else {
        if (t <= E) S -= 1440;
        else E += 1440;
    }
    const int base = hour ? t - t % 60 : S;
    int bs, be;
    const bool inside = t >= S && t < E;
    if (!inside) {
        // With `hour`, base can lie past E and the remainder be negative, so the interval is
        // added. For E 960, base 1020 and interval 25, -10 becomes 15 and the bar starts at 945.
        bs = E - (((E - base) % interval) + interval) % interval;
        be = E + interval;
    } else {
        // For a record at 605, base 570 and interval 15, the remainder is 5, so the bar runs from
        // 600 to 615, or to E if that is earlier.
        bs = t - (((t - base) % interval) + interval) % interval;
        be = std::min(bs + interval, E);
    }
    // Bars restart at each clock hour: at 655 by 25, the bar from 650 ends at 660, not 675.
    if (hour) be = std::min(be, base + 60);
    auto put = [&](int m, KXDBDateTime& o) {
        int32_t d = record.date;
        int days = 0;
        // The shifted session can give minutes below 0 or past 1439; whole days are carried into
        // the date, so -120 becomes 22:00 of the day before.
        while (m >= 1440) { m -= 1440; ++days; }
        while (m < 0) { m += 1440; --days; }
        if (days) d = DateFromDayNumber(DayNumber(d) + days);
        o.date = d;
        o.time = m / 60 * 100000 + m % 60 * 1000;
    };
    put(bs, bar_start);
    put(inside ? bs : E, trading_end);
    put(be, bar_end);
    return 0;
}

}  // namespace kxdb
