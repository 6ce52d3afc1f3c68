// tick_bar_walk.cpp — see tick_bar_walk.h.
#include "libs/tickfile/tick_bar_walk.h"

#include "libs/tickfile/tick_bar_builder.h"
#include "libs/tickfile/tick_bar_set.h"
#include "libs/tickfile/tick_dates.h"
#include "libs/tickfile/tick_decoder.h"
#include "libs/tickfile/tick_file.h"
#include "libs/tickfile/tick_file_name.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tmtick {
namespace {

// Answers the two reading requests over chained tick files: the raw ticks of one part of a day,
// and bars over a range of dates. Both look up a day through FindDayInChain and, when ticks are
// needed, read and decode its blocks. The bar walk steps from weekday to weekday, rewriting year
// digits and contract letters in the caller's path as it goes. Tick and minute bars then pass
// through TTickBarBuilder, while daily and longer bars are made from the day headers alone.
int Minutes(int hhmm) noexcept { return hhmm / 100 * 60 + hhmm % 100; }

// Writes an entry's contract into the name of the path buffer: two year
// digits at name characters 3-4 and the month letter at 5.
void PutContract(char* path, size_t length, const RolloverEntry& e) noexcept {
    const size_t start = NameStart(std::string_view(path, length));
    // A name too short for the contract, or an entry without a month letter, leaves the path as it
    // is.
    if (start + 6 > length || e.month == 0) return;
    PutTwoDigits(path, start + 3, e.year);
    path[start + 5] = e.month;
}

// The most entries a caller's table is searched through for its end entry.
constexpr size_t kMaxRolloverEntries = 100000;

// Tells whether a day belongs to the bar whose latest day is last_date. For types not listed here
// the answer is no, so each day gets its own bar.
bool SamePeriod(int type, int last_date, int date) noexcept {
    switch (type) {
    case TT_BARS_WEEKLY: {
        const int64_t a = DayNumberOf(last_date), b = DayNumberOf(date);
        // Less than seven days apart and no step back in the week: Monday to Wednesday is 1 to 3
        // and joins, Friday to Monday is 5 to 1 and starts a new bar. Day numbers keep this right
        // across month ends.
        return b - a < 7 && b >= a && WeekdaySunday0(b) >= WeekdaySunday0(a);
    }
    case TT_BARS_MONTHLY: return last_date / 100 == date / 100;
    case TT_BARS_QUARTERLY:
        // Months 1 to 3 give 0 and 4 to 6 give 1, so March and April of one year fall into
        // different quarters.
        return last_date / 10000 == date / 10000 && (last_date / 100 % 100 - 1) / 3 == (date / 100 % 100 - 1) / 3;
    case TT_BARS_YEARLY: return last_date / 10000 == date / 10000;
    default: return false;
    }
}

// The bar of one day from its day header: the sessions taken, evening first.
bool DayBar(const TDayRecord& day, const TickBarSet& set, int mode, TBar& bar) noexcept {
    // A negative start time switches a session off; a start of 0 leaves it on.
    const bool use_evening = set.eveningStart >= 0 && day.evening.present && day.evening.ticks > 0;
    const bool use_day = set.dayStart >= 0 && day.day.present && day.day.ticks > 0;
    if (!use_evening && !use_day) return false;
    bar = TBar{};
    bar.date = day.date;
    bool first = true;
    for (const TPartHeader* p : {use_evening ? &day.evening : nullptr, use_day ? &day.day : nullptr}) {
        if (!p) continue;
        // Each session is priced with its own denominator, so highs and lows are compared as
        // prices and not as units.
        auto price = [&](int64_t units) { return PriceByMode(units, p->denominator, day.price_scale, mode); };
        // The header keeps high, low and close as differences from the open.
        const double high = price(p->open_units + p->high_delta), low = price(p->open_units + p->low_delta);
        if (first) {
            bar.open = price(p->open_units);
            bar.high = high;
            bar.low = low;
        } else {
            bar.high = std::max(bar.high, high);
            bar.low = std::min(bar.low, low);
        }
        bar.close = price(p->open_units + p->close_delta);
        // The whole tick count goes into up and down stays 0, as the header is not split by
        // direction here.
        bar.up += p->ticks;
        bar.volume += p->volume;
        first = false;
    }
    return true;
}

}  // namespace

// Returns the number of ticks written, 0 when the part does not exist, or the lookup or read
// status. Each output array may be null and is then skipped. The day header is cleared first, so
// it holds zeros when the day is not found.
int ReadTicks(const char* path, int date, TickDayHeader* day, int session, int part, int16_t* times,
              float* prices, int32_t* volumes, int mode) {
    if (!path) return TT_ERR_ARGUMENT;
    TickDayHeader local{};
    TickDayHeader& out = day ? *day : local;
    std::memset(&out, 0, sizeof out);
    TDayLookup found = FindDayInChain(path, date);
    if (found.status != 1) return found.status;
    FillDayHeader(found.day, out);

    std::vector<uint64_t> evening, day_blocks;
    if (int e = found.file->BlockOffsets(found.day, evening, day_blocks)) return e;
    struct TItem { const TPartHeader* part; uint64_t offset; };
    std::vector<TItem> items;
    const char s = static_cast<char>(session);
    // D leaves out the evening and E the day session; any other value takes both, evening blocks
    // first.
    if (s != 'D' && s != 'd')
        for (uint64_t o : evening) items.push_back({&found.day.evening, o});
    if (s != 'E' && s != 'e')
        for (uint64_t o : day_blocks) items.push_back({&found.day.day, o});
    // Parts count from 1. The day header is already filled at this point, so a caller gets it even
    // with a part out of range.
    if (part < 1 || static_cast<size_t>(part) > items.size()) return 0;

    std::vector<TItem> chosen{items[static_cast<size_t>(part - 1)]};
    const bool both = s != 'D' && s != 'd' && s != 'E' && s != 'e';
    // When each session is a single block and both fit in one result, part 1 returns the two
    // together. Part 2 still returns the day session alone. The sum is made in 64 bits so that it
    // cannot overflow.
    if (both && part == 1 && evening.size() == 1 && day_blocks.size() == 1 &&
        static_cast<int64_t>(found.day.evening.ticks) + found.day.day.ticks < kMaxBlockTicks)
        chosen.push_back({&found.day.day, day_blocks[0]});

    if (mode == 0) mode = TT_MODE_SCALED;
    int count = 0;
    TBlock block;
    std::vector<TTick> ticks;
    for (const TItem& item : chosen) {
        if (int e = found.file->ReadBlock(item.offset, item.part->ticks, volumes != nullptr, block)) return e;
        if (int e = DecodeBlock(block, *item.part, volumes != nullptr, ticks)) return e;
        // Checked before any tick of the block is stored, so the caller's arrays never receive
        // more than kMaxBlockTicks entries.
        if (count + static_cast<int>(ticks.size()) > kMaxBlockTicks) return TT_ERR_STREAM;
        for (const TTick& t : ticks) {
            if (times) times[count] = TimeByMode(t.minute, mode);
            if (prices) prices[count] = ToFloat(PriceByMode(t.units, item.part->denominator, found.day.price_scale, mode));
            if (volumes) volumes[count] = ToInt32(t.volume);
            ++count;
        }
    }
    return count;
}

// Fills the set with bars for the weekdays from first to last and returns their count, or an
// error. The path is edited in place without changing its length, and on return it names the last
// file tried.
int FillTickBars(char* path, int first, int last, TickBarSet& set, TickDayHeader* work) {
    const size_t length = std::strlen(path);
    const int capacity = WorkingCapacity(set);
    NormalizeRange(first, last);
    // Kept because last may be cut to the file's range below, while the closing date of an empty
    // set counts from the date asked for.
    const int requested_last = last;
    // A negative count asks to continue after bars already in the set: -5 keeps the first five.
    // The clamp holds it to capacity - 1, so -200 in a set of 100 becomes 99. Zero or a positive
    // count starts afresh.
    int filled = set.filled < 0 ? std::clamp(-static_cast<int>(set.filled), 0, std::max(capacity - 1, 0)) : 0;
    int side = set.lastSide ? 1 : 0;
    const int mode = set.mode == 0 ? TT_MODE_SCALED : set.mode;
    const int type = set.barType;

    // The rollover table, when given: start at the first roll date not before
    // the first date; the end entry never names a contract.
    const RolloverEntry* table = set.rollover && set.rollover[0].date > 0 ? set.rollover : nullptr;
    size_t entry = 0;
    if (table) {
        while (entry < kMaxRolloverEntries && table[entry].date != kEndDate && table[entry].date < first) ++entry;
        if (entry >= kMaxRolloverEntries) table = nullptr;
        else if (table[entry].date == kEndDate) {
            // The first date lies after every roll date, so the last real entry applies. With
            // rolls at 19980312 and 19980611 and a start of 19980701, the search stops at the end
            // entry, index 2, and steps back to 1.
            if (entry == 0) table = nullptr;
            else --entry;
        }
        if (table) PutContract(path, length, table[entry]);
    }

    // A per-year file is read from the first date's year on, so its header
    // is that year's file's.
    const size_t first_digits = PerYearDigits(std::string_view(path, length));
    if (first_digits != std::string_view::npos) PutTwoDigits(path, first_digits, first / 10000);
    TickFileHeader header{};
    bool header_read = ReadFileHeader(path, header);
    // Zero session times are taken from the file header and times set by the caller stay. Types
    // above 10000 skip this, since they use the start times only to tell whether a session is
    // switched off.
    auto fill_sessions = [&] {
        if (type > 10000) return;
        if (set.dayStart == 0) set.dayStart = header.dayStart;
        if (set.dayEnd == 0) set.dayEnd = header.dayEnd;
        if (set.eveningStart == 0) set.eveningStart = header.eveningStart;
        if (set.eveningEnd == 0) set.eveningEnd = header.eveningEnd;
    };
    if (header_read) fill_sessions();

    bool walk = true;
    if (IsContractMonthFile(path) && first != last) {
        // Without a usable header the range cannot be bounded, so nothing is walked and only bars
        // kept from before remain.
        if (!header_read || header.level == 0) {
            walk = false;
        } else {
            if (header.firstDate > 0) first = std::max(first, WidenDate(header.firstDate));
            // With a rollover table later contracts run past this file's last date, so the end is
            // not cut.
            if (!table) last = std::min(last, WidenDate(header.lastDate));
        }
    }

    TickDayHeader local{};
    TickDayHeader& day_out = work ? *work : local;
    // The builder holds references to filled and side, so both must outlive it, and setting filled
    // back below also rewinds the builder.
    TTickBarBuilder builder(set, capacity, type, mode, set.mergePercent, filled, side);
    std::vector<uint64_t> evening_blocks, day_blocks;
    std::vector<TTick> ticks;
    TBlock block;
    int error = 0;
    int year_read = -1;
    int date = IsWeekend(first) ? AddDays(first, 1, true) : first;
    TChainFiles chain_files;

    while (walk && date <= last) {
        const size_t digits = PerYearDigits(std::string_view(path, length));
        const int year = date / 10000;
        // year_read starts at -1, so the first pass also checks that its file exists.
        if (digits != std::string_view::npos && year != year_read) {
            PutTwoDigits(path, digits, year);
            year_read = year;
            if (!TickFileExists(path)) {
                // A missing year is skipped in one step: from 19981231 the next weekday is
                // 19990101.
                date = AddDays(year * 10000 + 1231, 1, true);
                continue;
            }
            // If the first year had no readable header, the first later file that has one supplies
            // the session times.
            if (!header_read && (header_read = ReadFileHeader(path, header))) fill_sessions();
        }
        if (table) {
            // The roll date itself still belongs to the old contract: with an entry dated
            // 19980312, the next one takes over on the 13th. The last entry before the end entry
            // stays in use for all later dates.
            while (table[entry].date < date && table[entry + 1].date != kEndDate) {
                ++entry;
                PutContract(path, length, table[entry]);
            }
        }
        const float adjustment = table ? table[entry].adjustment : 0.0f;
        const int day_start = filled;

        TDayLookup found = FindDayInChain(path, date, &chain_files);
        // Only a link error stops the walk; a date with any other status but 1 is passed over.
        if (found.status == TT_ERR_LINK) {
            error = found.status;
            break;
        }
        if (found.status == 1) {
            FillDayHeader(found.day, day_out);
            if (type <= 10000) {
                int e = found.file->BlockOffsets(found.day, evening_blocks, day_blocks);
                struct TSession { const TPartHeader* part; const std::vector<uint64_t>* blocks; int start, end; };
                const TSession sessions[2] = {
                    {&found.day.evening, &evening_blocks, set.eveningStart, set.eveningEnd},
                    {&found.day.day, &day_blocks, set.dayStart, set.dayEnd}};
                for (const TSession& s : sessions) {
                    // Once an error is set the remaining session is skipped too, so the first
                    // error is the one kept.
                    if (e || !s.part->present || s.part->ticks <= 0 || s.start < 0) continue;
                    builder.BeginSession(found.day.date, Minutes(s.start), Minutes(s.end), *s.part, found.day.price_scale);
                    for (uint64_t offset : *s.blocks) {
                        e = found.file->ReadBlock(offset, s.part->ticks, set.volumes != nullptr, block);
                        if (!e) e = DecodeBlock(block, *s.part, set.volumes != nullptr, ticks);
                        if (!e) e = builder.AddTicks(ticks);
                        if (e) break;
                    }
                    if (!e) e = builder.EndSession();
                }
                if (e) {
                    // The day is dropped whole: the set keeps the days before it.
                    filled = day_start;
                    // A full set is not an error: the walk ends and the whole days stored so far
                    // are returned.
                    if (e != TT_ERR_SET_FULL) error = e;
                    break;
                }
                if (adjustment != 0.0f) {
                    // Applied once the day is complete, and from day_start on, so bars of earlier
                    // days are not shifted again.
                    for (int i = day_start; i < filled; ++i) {
                        if (set.opens) set.opens[i] += adjustment;
                        if (set.highs) set.highs[i] += adjustment;
                        if (set.lows) set.lows[i] += adjustment;
                        if (set.closes) set.closes[i] += adjustment;
                    }
                }
            } else {
                TBar bar;
                if (DayBar(found.day, set, mode, bar)) {
                    // The day is adjusted before it joins a longer bar, so a
                    // bar built across a roll is adjusted once per day.
                    bar.open += adjustment;
                    bar.high += adjustment;
                    bar.low += adjustment;
                    bar.close += adjustment;
                    // The last bar may also be one kept from an earlier call, which lets a week or
                    // month go on growing. Its open stays, and its date moves to the newest day,
                    // which is what the next comparison uses.
                    if (filled > 0 && set.dates && SamePeriod(type, set.dates[filled - 1], bar.date)) {
                        TBar into = LoadBar(set, filled - 1);
                        into.high = std::max(into.high, bar.high);
                        into.low = std::min(into.low, bar.low);
                        into.up += bar.up;
                        into.volume += bar.volume;
                        into.close = bar.close;
                        into.date = bar.date;
                        into.minute = 0;
                        StoreBar(set, filled - 1, into, mode);
                    } else {
                        // Only a new bar needs a free slot; joining a day to the last bar works
                        // even when the set is full.
                        if (filled >= capacity - 1) break;
                        StoreBar(set, filled, bar, mode);
                        ++filled;
                    }
                }
            }
        }
        date = AddDays(date, 1, true);
    }

    if (filled < capacity && set.dates) {
        // The slot after the last bar gets the next weekday: after 19980313 it holds 19980316. The
        // builder and the check above keep this slot free.
        set.dates[filled] = filled > 0 ? AddDays(set.dates[filled - 1], 1, true) : AddDays(requested_last, 1, true);
    }
    set.filled = static_cast<int16_t>(filled);
    set.lastSide = static_cast<int16_t>(side);
    // Even when an error is returned, set.filled counts the whole days stored before it.
    return error ? error : filled;
}

}  // namespace tmtick
