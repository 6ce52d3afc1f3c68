// pivot_info.cpp — measuring pivots and the lists of their measures.
#include "swings/pivot_info.h"

#include "common/number_text.h"

#include "common/civil_date.h"
#include "core/chart.h"
#include "swings/swings_manager.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// Accepts a key only when the whole text is one number, trailing blanks allowed: "  12.50 "
// passes, "12 a" and an all-blank key do not. On false, v may still have been written, so callers
// must look at the result first.
bool KeyNumber(const std::string& s, double& v) {
    if (s.find_first_not_of(' ') == std::string::npos) return false;
    // Quick refusals of what could never read whole as a number, so date and
    // time keys cost no conversion: a character no number text holds, or a
    // sign right after a digit or a point (a number's sign stands first or
    // after its exponent letter).
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A colon is refused here, so "09:30" never reaches the conversion. Bytes from 0x80 up are
        // let through for ReadPrefix to judge.
        if (c < 0x80 && !std::isalnum(c) && !std::isspace(c) && !std::strchr("+-.,_()", c)) return false;
        // "2021-03-04" stops at its first dash, which follows a digit, while "-5" and "1e-5" go
        // on.
        if ((c == '-' || c == '+') && i > 0 &&
            (std::isdigit(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '.'))
            return false;
    }
    size_t end = numtext::ReadPrefix(s, v);
    if (end == 0) return false;
    while (end < s.size() && s[end] == ' ') ++end;
    return end == s.size();
}

// Two numeric keys compare by value, so "9" comes before "10". As soon as one of them is not a
// number both compare as text, which suits date keys because their fields have fixed widths.
bool KeyLess(const std::string& a, const std::string& b) {
    double x = 0, y = 0;
    if (KeyNumber(a, x) && KeyNumber(b, y)) return x < y;
    return a < b;
}

std::string DateTimeKey(double date) {
    // Written directly rather than through a date pattern: lists make one
    // for every item on every sort.
    const civil::Ymd d = civil::YmdFromSerial(date);
    const civil::Hms t = civil::HmsFromSerial(date);
    std::string key = std::to_string(d.year);
    // Year 987 becomes "0987". Without the padding, text order would no longer be date order.
    if (key.size() < 4) key.insert(0, 4 - key.size(), '0');
    // Four fields follow, each a separator and two digits, hence 12 more characters.
    key.reserve(key.size() + 12);
    auto two = [&key](char separator, int v) {
        key += separator;
        // The remainder keeps the field at two digits, and the negative branch below keeps the
        // digit arithmetic from producing characters below '0'.
        v %= 100;
        if (v < 0) {
            key += std::to_string(v);
            return;
        }
        key += static_cast<char>('0' + v / 10);
        key += static_cast<char>('0' + v % 10);
    };
    two('-', d.month);
    two('-', d.day);
    two(' ', t.hour);
    two(':', t.minute);
    return key;
}

std::string FormatNumber(const char* format, double value) { return numtext::Format(format, value); }

namespace {

std::string FormatInt(const char* format, int value) { return numtext::Format(format, value); }

// In the default rounding mode halves go to the even number: 2.5 days give 2 and 3.5 give 4.
int RoundDays(double days) { return static_cast<int>(std::nearbyint(days)); }

}  // namespace

// Reads the pivot and then its neighbours from the manager. Measures that need a missing neighbour
// keep their 0 from the class: the first pivot has no Change or Percent, the last no NextChange.
TPivotInfo::TPivotInfo(int index, TSwingsManager& m, int d) {
    const int first = m.FirstPivotIndex(d), last = m.LastPivotIndex(d);
    Interval = m.GetDegreeInterval(d);
    TPivotPoint p;
    m.GetPivot(d, index, p);
    Index = index;
    Date = p.Date();
    Price = p.Price;
    PivotType = p.Type;
    const int bar = p.BarNumber();
    if (index > first) {
        TPivotPoint prev;
        m.GetPivot(d, index - 1, prev);
        Change = Price - prev.Price;
        DaysFromPrevious = RoundDays(Date - prev.Date());
        BarsFromPrevious = bar - prev.BarNumber();
        if (prev.Price != 0) {
            // A rise from 50 to 55 gives 100 * 5 / 50 = 10. The test above avoids dividing by a
            // zero price, and the one below turns an overflow into 0.
            const float pct = 100.0f * Change / prev.Price;
            Percent = std::isfinite(pct) ? pct : 0;
        }
    }
    if (index < last) {
        TPivotPoint next;
        m.GetPivot(d, index + 1, next);
        NextChange = next.Price - Price;
        DaysToNext = RoundDays(next.Date() - Date);
        BarsToNext = next.BarNumber() - bar;
    }
}

std::string TPivotInfo::DateKey() const { return DateTimeKey(Date); }

std::string TPivotInfo::LongDateText() const {
    if (Interval != 'I') return FormatDatePattern("mmm-dd-yy (ddd)", Date);
    // The weekday is cut to two columns so that times line up: "Mon 09:30" loses "on" and becomes
    // "M 09:30", while "Tue 09:30" loses "e " and becomes "Tu09:30". The second letter is kept
    // after T because Tuesday and Thursday share it.
    std::string s = FormatDatePattern("ddd hh:nn dmmmyy ", Date);
    const size_t from = !s.empty() && s[0] == 'T' ? 2 : 1;
    if (s.size() > from) s.erase(from, 2);
    return s;
}

std::string TPivotInfo::ShortDateText() const {
    if (Interval != 'I') return FormatDatePattern("dmmmyy", Date);
    // "d mmmhh:nn" without the two letters after the month's initial.
    std::string s = FormatDatePattern("d mmmhh:nn", Date);
    // The day has one or two digits, so the cut is measured from the blank: "5 Jan09:30" becomes
    // "5 J09:30".
    const size_t blank = s.find(' ');
    if (blank != std::string::npos && s.size() > blank + 2) s.erase(blank + 2, 2);
    return s;
}

std::string TPivotInfo::TypeText() const {
    if (PivotType == 'H') return "High";
    if (PivotType == 'L') return "Low ";
    return "??  ";
}

std::string TPivotInfo::PercentText() const { return FormatNumber("%8.2f%%", Percent); }
std::string TPivotInfo::DaysText() const { return FormatInt("%5d", DaysFromPrevious); }
std::string TPivotInfo::BarsText() const { return FormatInt("%5d", BarsFromPrevious); }

std::string TPivotInfo::ChangePerDayText() const {
    // Two intraday pivots can lie less than half a day apart and round to 0 days; the rate is then
    // shown as 0 instead of being divided.
    return FormatNumber("%8.2f", DaysFromPrevious == 0 ? 0.0 : static_cast<double>(Change) / DaysFromPrevious);
}

std::string TPivotInfo::ChangePerBarText() const {
    return FormatNumber("%8.2f", BarsFromPrevious == 0 ? 0.0 : static_cast<double>(Change) / BarsFromPrevious);
}

// ---- lists ----

std::unique_ptr<TPivotInfoList> TPivotInfoList::Create(int first, int last, TSwingsManager& m, int d) {
    auto list = std::make_unique<TPivotInfoList>();
    first = std::max(first, m.FirstPivotIndex(d));
    // Starts one past first because an item describes the swing that ends at its pivot, and first
    // serves only as the start of the next one. With first 1 and last 4 the list gets pivots 2, 3
    // and 4.
    for (int i = first + 1; i <= last; ++i) {
        auto info = std::make_unique<TPivotInfo>(i, m, d);
        std::string key = info->DateKey();
        list->Add(std::move(key), std::move(info));
    }
    list->FirstIndex = first;
    list->LastIndex = last;
    return list;
}

// Walks both degrees backwards in a single pass; p is never reset, since each window lies before
// the one already handled. Take start 'L', reference pivots low 10, high 20, low 30 and primary
// pivots dated 10, 13, 16, 20, 25. The window becomes 10 to 20, 25 is passed over, and the swings
// ending at 20, 16 and 13 are added.
std::unique_ptr<TPivotInfoList> TPivotInfoList::CreateInSwings(int first, int last, TSwingsManager& m, char start) {
    auto list = std::make_unique<TPivotInfoList>();
    const int pd = m.PrimaryDegree, rd = m.ReferenceDegree;
    auto date = [&](int d, int i, char* type = nullptr) {
        TPivotPoint p;
        m.GetPivot(d, i, p);
        if (type) *type = p.Type;
        return p.Date();
    };
    int p = m.LastPivotIndex(pd);
    int r = m.LastPivotIndex(rd);
    if (r >= 1) {
        double window_end = date(rd, r);
        while (r > 1) {
            --r;
            char type = 'N';
            const double at = date(rd, r, &type);
            // A pivot of the other type closes the swing that precedes it, so its date becomes the
            // end of the next window to be examined.
            if (type != start) {
                window_end = at;
                continue;
            }
            const double window_start = at;
            // Stops at p = 1, because a primary swing needs the pivot before it as its start.
            while (p > 1 && date(pd, p) > window_start) {
                // Both ends of the primary swing must lie in the window, bounds included, and both
                // pivot indexes within first..last. A swing that only partly overlaps the window
                // is dropped.
                if (date(pd, p) <= window_end && date(pd, p - 1) >= window_start && p - 1 >= first && p <= last) {
                    auto info = std::make_unique<TPivotInfo>(p, m, pd);
                    std::string key = info->DateKey();
                    list->Add(std::move(key), std::move(info));
                }
                --p;
            }
        }
    }
    list->FirstIndex = first;
    list->LastIndex = last;
    return list;
}

std::unique_ptr<TPivotInfoList> TPivotInfoList::CreateInBullSwings(int first, int last, TSwingsManager& m) {
    return CreateInSwings(first, last, m, 'L');
}

std::unique_ptr<TPivotInfoList> TPivotInfoList::CreateInBearSwings(int first, int last, TSwingsManager& m) {
    return CreateInSwings(first, last, m, 'H');
}

const TPivotInfo* TPivotInfoList::Earliest() const {
    const TPivotInfo* best = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (!best || Item(i).Date < best->Date) best = &Item(i);
    return best;
}

const TPivotInfo* TPivotInfoList::Latest() const {
    const TPivotInfo* best = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (!best || Item(i).Date > best->Date) best = &Item(i);
    return best;
}

std::string TPivotInfoList::FirstDateText() const { return Earliest() ? Earliest()->ShortDateText() : std::string(); }
std::string TPivotInfoList::LastDateText() const { return Latest() ? Latest()->ShortDateText() : std::string(); }
// An empty list gives just "-".
std::string TPivotInfoList::DateRangeText() const { return FirstDateText() + "-" + LastDateText(); }

void TPivotInfoList::SortByDate() {
    Resort([](const TPivotInfo& i) { return i.DateKey(); });
}
void TPivotInfoList::SortByPercent() {
    // The offset keeps ordinary negative values positive, so the padded keys sort alike as text
    // and as numbers: -12.5 gives 99987.50 and 3 gives 100003.00. Values that print the same to
    // two decimals get equal keys.
    Resort([](const TPivotInfo& i) { return FormatNumber("%12.2f", static_cast<double>(i.Percent) + 100000); });
}
void TPivotInfoList::SortByChange() {
    Resort([](const TPivotInfo& i) { return FormatNumber("%12.2f", static_cast<double>(i.Change) + 100000); });
}
void TPivotInfoList::SortByDays() {
    Resort([](const TPivotInfo& i) { return i.DaysText(); });
}
void TPivotInfoList::SortByBars() {
    Resort([](const TPivotInfo& i) { return i.BarsText(); });
}
// Mode 0 pools the days by clock time. Mode 1 puts the weekday digit in front, as in "209:30", so
// times are ordered within each weekday. Any other mode leads with month and day, which brings the
// same calendar day of different years together.
void TPivotInfoList::SortByTimeOfDay(int mode) {
    Resort([mode](const TPivotInfo& i) {
        if (mode == 0) return FormatDatePattern("hh:nn", i.Date);
        if (mode == 1) return std::to_string(civil::DayOfWeek(i.Date)) + FormatDatePattern("hh:nn", i.Date);
        return FormatDatePattern("mm-dd-yyyy hh:nn", i.Date);
    });
}
