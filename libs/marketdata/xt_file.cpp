// xt_file.cpp — see xt_file.h.
#include "libs/marketdata/xt_file.h"

#include "common/civil_date.h"
#include "libs/marketdata/tick_library_link.h"
#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace mkt {

namespace {

int32_t MinutesOf(int32_t hhmm) noexcept { return hhmm / 100 * 60 + hhmm % 100; }

// Minutes of a session from its start to its end; one across midnight counts on.
int32_t SessionMinutes(int16_t start, int16_t end) noexcept {
    int32_t minutes = MinutesOf(end) - MinutesOf(start);
    if (minutes < 0) minutes += 24 * 60;
    return minutes;
}

int32_t DayAfter(int32_t yyyymmdd) noexcept {
    const int64_t serial = civil::SerialFromYmd(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100) + 1;
    const civil::Ymd next = civil::YmdFromSerial(static_cast<double>(serial));
    return next.year * 10000 + next.month * 100 + next.day;
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

XTFile::~XTFile() {
    if (set_made_ && free_bars_) free_bars_(&set_);
    ReleaseTickLibrary(library_);
}

size_t XTFile::YearDigitsAt(std::string_view name) noexcept {
    if (name.size() < 2) return std::string_view::npos;
    size_t at = name.size() - 2;
    if (IsLetter(name.back())) {
        if (name.size() < 3) return std::string_view::npos;
        at = name.size() - 3;
    }
    return IsDigit(name[at]) && IsDigit(name[at + 1]) ? at : std::string_view::npos;
}

int32_t XTFile::WideDate(int32_t date) noexcept {
    if (date >= 1 && date <= 999999) return date + (date > 299999 ? 19000000 : 20000000);
    return date;
}

bool XTFile::ReadHeader(TickFileHeader& header) {
    File file;
    if (!file.SetPath(std::string(path_.data())) || file.OpenStream() != 0) return false;
    uint8_t bytes[sizeof(TickFileHeader)];
    if (!file.ReadExact(bytes, sizeof bytes)) return false;
    std::memcpy(&header, bytes, sizeof header);
    return true;
}

std::string XTFile::OpenedFile() const {
    return path_.empty() ? std::string() : std::string(path_.data());
}

int32_t XTFile::Open(std::string_view folder, std::string_view name) {
    if (library_) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    MktFileInfo& info = Info();
    // What the caller asks for, before the record is filled.
    const bool day_wanted = info.FieldFlags[0] == 1;
    const bool evening_wanted = info.FieldFlags[1] == 1;
    const bool per_day = info.FieldFlags[2] == 1;
    const int32_t bar_size = info.BarCount;
    const uint8_t extend = info.FieldFlags[4];

    DiskItem item;
    if (!item.SetPath(folder) || !item.AppendName(name) || !item.AppendExtension("xt")) return MKT_ERR_OPEN;
    const std::string path = item.Path();
    path_.assign(path.begin(), path.end());
    path_.push_back('\0');
    const size_t digits_in_name = YearDigitsAt(name);
    const size_t digits = digits_in_name == std::string_view::npos
                              ? std::string::npos
                              : path.size() - 3 - name.size() + digits_in_name;
    auto exists = [&] {
        File file;
        return file.SetPath(std::string(path_.data())) && file.OpenStream() == 0;
    };
    auto set_year = [&](int year) {
        path_[digits] = static_cast<char>('0' + year / 10);
        path_[digits + 1] = static_cast<char>('0' + year % 10);
    };

    // A yearly file or an index begins with the year before when that file is there.
    int joined = 1;
    const int year = digits == std::string::npos ? -1 : (path_[digits] - '0') * 10 + (path_[digits + 1] - '0');
    if (year >= 0 && (UpperAscii(name.back()) == 'Y' || StartsWithNoCase(name, "$spx") ||
                      StartsWithNoCase(name, "$dj") || StartsWithNoCase(name, "$oex")) && exists()) {
        set_year((year + 99) % 100);
        if (exists()) joined = 2;
        else set_year(year);
    }

    info.Periodicity = 'T';
    SetFieldFlags(true, true, true, true, true, true, true, false);
    TickFileHeader header{};
    if (!ReadHeader(header)) {
        // No tick file: an item without bars.
        info.BarCount = 0;
        info.FirstDate = info.LastDate = 0;
        stopped_ = true;
        return 0;
    }
    if (!FactorShowsPrices(header.priceScale)) {
        SetOpenFailureText(UnshownFactorText(std::string(path_.data()), header.priceScale, "in its header"));
        return MKT_ERR_BAD_TYPE;
    }

    library_ = LoadTickLibrary();
    if (!library_) return MKT_ERR_NO_TICK_LIB;
    allocate_ = reinterpret_cast<PFN_AllocateTickBars>(FindTickFunction(library_, "AllocateTickBars"));
    free_bars_ = reinterpret_cast<PFN_FreeTickBars>(FindTickFunction(library_, "FreeTickBars"));
    if (!allocate_ || !free_bars_) return MKT_ERR_TICK_SETUP;
    if (allocate_(&set_, kCapacity) == 0) return MKT_ERR_TICK_SETUP;
    set_made_ = true;
    get_bars_ = reinterpret_cast<PFN_GetTickBars>(FindTickFunction(library_, "GetTickBars"));
    if (!get_bars_) return MKT_ERR_NO_TICK_LIB;

    // A session start of 0 takes the session from the file, a negative one
    // leaves it out. The ends are taken from the file as well: the library
    // reads an end only when it is 0.
    set_.dayStart = day_wanted ? 0 : -1;
    set_.dayEnd = 0;
    set_.eveningStart = evening_wanted ? 0 : -1;
    set_.eveningEnd = 0;
    set_.mergePercent = extend;
    set_.mode = TT_MODE_DISPLAY;
    int32_t type = bar_size;
    if (per_day) {
        const int32_t minutes = (day_wanted ? SessionMinutes(header.dayStart, header.dayEnd) : 0) +
                                (evening_wanted ? SessionMinutes(header.eveningStart, header.eveningEnd) : 0);
        type = std::max(1, minutes / std::max(1, bar_size));
    }
    set_.barType = static_cast<int16_t>(std::clamp(type, -32768, 32767));

    first_date_ = WideDate(header.firstDate);
    info.FirstDate = static_cast<float>(YmdToDayWindowed(header.firstDate));
    factor_ = header.priceScale;
    info.PriceFormat = FactorToPriceCode(factor_);
    if (joined == 2) {
        set_year(year);
        if (!ReadHeader(header)) header.lastDate = 0;
    }
    last_date_ = WideDate(header.lastDate);
    // The bars are asked for day by day up to the last date: a file indexes
    // ten years at most (one index a last digit of the year), so a last date
    // further on is damage and would keep the reader asking for ever.
    const int64_t last_held = (int64_t{first_date_} / 10000 + 10 * int64_t{joined} - 1) * 10000 + 1231;
    if (last_date_ > last_held) last_date_ = static_cast<int32_t>(std::min<int64_t>(last_held, INT32_MAX));
    info.LastDate = static_cast<float>(YmdToDayWindowed(header.lastDate));

    // The count pass. Bars without ticks that close the last day are not
    // counted, nor delivered.
    RewindBars();
    int32_t total = 0, run = 0, previous_date = 0;
    while (total < INT32_MAX && NextBar()) {
        const int32_t date = set_.dates[index_];
        // A single tick is never empty: the library counts no up or down
        // ticks for it.
        const bool empty = set_.barType != 0 && set_.upTicks[index_] + set_.downTicks[index_] == 0;
        run = (empty && total > 0 && date <= previous_date) ? run + 1 : 0;
        previous_date = date;
        ++total;
    }
    bar_count_ = total - run;
    RewindBars();
    info.BarCount = bar_count_;
    return bar_count_;
}

bool XTFile::GrowSet() {
    if (!allocate_ || set_.capacity >= TT_MAX_CAPACITY) return false;
    TickBarSet bigger{};
    if (allocate_(&bigger, static_cast<int16_t>(std::min(set_.capacity * 4, TT_MAX_CAPACITY))) == 0) return false;
    bigger.barType = set_.barType;
    bigger.mergePercent = set_.mergePercent;
    bigger.dayStart = set_.dayStart;
    bigger.dayEnd = set_.dayEnd;
    bigger.eveningStart = set_.eveningStart;
    bigger.eveningEnd = set_.eveningEnd;
    bigger.mode = set_.mode;
    bigger.rollover = set_.rollover;
    free_bars_(&set_);
    set_ = bigger;
    return true;
}

void XTFile::RewindBars() noexcept {
    index_ = 0;
    bars_in_set_ = 0;
    next_date_ = first_date_;
    delivered_ = 0;
}

bool XTFile::NextBar() {
    if (stopped_ || !get_bars_) return false;
    ++index_;
    while (index_ >= bars_in_set_) {
        if (next_date_ <= 0 || next_date_ > last_date_) return false;
        const int32_t asked = next_date_;
        TickDayHeader day{};
        // The library moves the side of the last tick even through a day it
        // then leaves out; the day asked again starts from the side before it.
        const int16_t side_before = set_.lastSide;
        const int filled = static_cast<int16_t>(get_bars_(path_.data(), asked, asked, &set_, &day));
        index_ = 0;
        // The library leaves out whole a day whose bars do not fit the set,
        // as if it had none: a day with ticks in a session the set reads and
        // no bars is asked again in a larger set. Ticks only in a session left
        // out make no bars in any set.
        const bool had_ticks = day.date != 0 && ((set_.dayStart >= 0 && day.day.ticks > 0) ||
                                                 (set_.eveningStart >= 0 && day.evening.ticks > 0));
        if (filled == 0 && had_ticks && GrowSet()) {
            set_.lastSide = side_before;
            bars_in_set_ = 0;
            continue;
        }
        if (filled < 0) {
            bars_in_set_ = 0;
            if (filled != TT_ERR_STREAM) return false;  // links that loop: nothing further can be read
            next_date_ = DayAfter(asked);               // a damaged day is passed over
            continue;
        }
        bars_in_set_ = std::min<int32_t>(filled, set_.capacity);
        // The library leaves the next trading date after the bars; a set filled
        // to the last element has none, and a date that does not move on is not trusted.
        int32_t next = bars_in_set_ < set_.capacity ? set_.dates[bars_in_set_] : 0;
        if (next <= asked) next = DayAfter(asked);
        next_date_ = next;
    }
    return true;
}

bool XTFile::ReadBar(MktBarRec& bar) {
    if (delivered_ >= bar_count_ || !NextBar()) return false;
    ++delivered_;
    const int i = index_;
    bar.DateTime = YmdToDayWindowed(set_.dates[i]) + HhmmToDayFraction(set_.times[i]);
    bar.Close = static_cast<float>(ScaleByFactor(set_.closes[i], factor_));
    if (set_.barType == 0) {
        // A single tick: the library fills only its price, and it is one tick.
        bar.Open = bar.High = bar.Low = bar.Close;
        bar.Volume = 1;
    } else {
        bar.Open = static_cast<float>(ScaleByFactor(set_.opens[i], factor_));
        bar.High = static_cast<float>(ScaleByFactor(set_.highs[i], factor_));
        bar.Low = static_cast<float>(ScaleByFactor(set_.lows[i], factor_));
        bar.Volume = static_cast<float>(set_.upTicks[i]) + static_cast<float>(set_.downTicks[i]);
    }
    bar.OpenInterest = 0;
    return true;
}

int32_t XTFile::GetItemList(std::string_view folder) { return ListFolder(folder, false, true); }

}  // namespace mkt
