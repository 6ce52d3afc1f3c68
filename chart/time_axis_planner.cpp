// time_axis_planner.cpp — the tick and label rules per interval.
#include "chart/time_axis_planner.h"

#include "chart/graph_scale.h"
#include "common/civil_date.h"
#include "common/utf8_text.h"
#include "core/chart.h"

#include <algorithm>
#include <cctype>

namespace {

// Chooses which bars of a chart's time axis get a tick and what each tick says. PlanTimeAxis turns
// away input without a usable chart, then a short-lived planner works out the pixels per bar and
// the bar range, and picks the rules for the chart's interval. Those rules measure sample texts
// against the room a bar, day, month or year has, and step down from labels on single bars to
// coarser ones as room shrinks. The ticks gather in one list in bar order, which is handed over at
// the end, so a planner serves for one plan.
struct TDateParts {
    int year, month, day, weekday, hour;
};

TDateParts PartsOf(double date) {
    const civil::Ymd ymd = civil::YmdFromSerial(date);
    return {static_cast<int>(ymd.year), static_cast<int>(ymd.month), static_cast<int>(ymd.day),
            civil::DayOfWeek(date), civil::HmsFromSerial(date).hour};
}

std::string Fmt(const char* pattern, double date) { return FormatDatePattern(pattern, date); }

// The weekday's initial, lower-cased ("t" for Tuesday).
std::string WeekdayInitial(double date) {
    std::string first = Utf8Prefix(Fmt("ddd", date), 1);
    // Lower-casing works on one byte, so an initial that takes several bytes in UTF-8 is left as
    // it is; changing its first byte would break the character.
    if (first.size() == 1) first[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(first[0])));
    return first;
}

// The first character of the month's short name, whatever its language.
std::string MonthInitial(double date) { return Utf8Prefix(Fmt("mmm", date), 1); }

class TPlanner {
public:
    explicit TPlanner(const TTimeAxisInput& in) : in_(in), chart_(*in.chart) {
        w_ = TimeAxisPixelsPerBar(in);
        // The rules compare bar n with bar n - 1. Starting at 2 when bar 1 is visible keeps bar 1
        // as the lowest one read.
        first_ = in.first_visible == 1 ? 2 : in.first_visible;
        // The plan ends before the last bar of all. A view may reach past it
        // (a training chart cut back to a few bars keeps the width it had):
        // those places have no bar, so no date to label.
        last_ = std::min(in.last_visible, chart_.TotalBarCount() - 1);
    }

    std::vector<TTimeTick> Plan() {
        switch (std::toupper(static_cast<unsigned char>(chart_.GetIntervalCode()))) {
            case 'D': Daily(); break;
            case 'I': Intraday(); break;
            case 'W': Weekly(); break;
            case 'M': Monthly(); break;
            case 'Q': Quarterly(); break;
            default: break;
        }
        // A member isn't moved by a plain return, so the move is spelled out; it leaves ticks_
        // without its contents.
        return std::move(ticks_);
    }

private:
    // Without a measuring function each sample counts as 0 wide, so with a positive width per bar
    // the rules take their most detailed form.
    int TW(const char* sample) const { return in_.text_width ? in_.text_width(sample) : 0; }
    double Date(int n) const { return chart_.GetBar(n).Date; }
    TDateParts P(int n) const { return PartsOf(Date(n)); }
    void Tick(int bar, std::string label, bool thick = false) {
        label = Utf8Prefix(label, kMaxTimeLabel);
        ticks_.push_back({bar, std::move(label), thick});
    }

    void MonthTicks() {
        for (int n = first_; n <= last_; ++n) {
            const TDateParts a = P(n - 1), b = P(n);
            // The tick goes on the first bar of a new month. January shows the year instead of its
            // name, so a run reads like Nov, Dec, 98, Feb.
            if (b.month != a.month) Tick(n, b.month == 1 ? Fmt("yy", Date(n)) : Fmt("mmm", Date(n)));
        }
    }
    void YearTicks() {
        for (int n = first_; n <= last_; ++n)
            if (P(n).year != P(n - 1).year) Tick(n, Fmt("yy", Date(n)));
    }
    void DecadeTicks(bool thick = false) {
        for (int n = first_; n <= last_; ++n)
            if (P(n).year / 10 != P(n - 1).year / 10) Tick(n, Fmt("yy", Date(n)), thick);
    }

    void Daily() {
        const float w = w_;
        if (TW("00m ") < w) {
            for (int n = first_; n <= last_; ++n) {
                const double d = Date(n);
                // Room for a label on each bar. Where the month changes, the month takes the place
                // of the day, in the longest form that fits.
                if (P(n).month == P(n - 1).month)
                    Tick(n, Fmt("d", d) + WeekdayInitial(d));
                else if (TW("Oct97 ") < w)
                    Tick(n, Fmt("mmmyy", d));
                else if (TW("Oct ") <= w)
                    Tick(n, Fmt("mmm", d));
                else
                    Tick(n, MonthInitial(d));
            }
        } else if (5 * w > TW("00m ")) {
            for (int n = first_; n <= last_; ++n) {
                // A weekday that falls from this bar to the next marks the last bar of a week,
                // such as Friday before Monday. Reading n + 1 relies on last_ stopping short of
                // the final bar. Days 1 to 7 carry the month, later ones the number: Friday the
                // 6th shows the month, the 13th shows 13.
                if (P(n).weekday <= P(n + 1).weekday) continue;
                const double d = Date(n);
                if (P(n).day >= 8)
                    Tick(n, Fmt("d", d));
                else if (5 * w < TW("Oct "))
                    Tick(n, MonthInitial(d));
                else
                    Tick(n, Fmt("mmm", d));
            }
        } else if (20 * w > TW("Oct ")) {
            // From here the factors stand for bars in a longer span: about 20 trading days to a
            // month and 200 to a year.
            MonthTicks();
        } else if (200 * w > TW("97 ")) {
            YearTicks();
        } else {
            DecadeTicks();
        }
    }

    void Intraday() {
        const float w = w_;
        const int b = in_.bars_per_day;
        // Pixels for a whole day and for an hour: 78 bars a day at 0.5 pixels each give 39.
        const int ppd = RoundOr0(b * static_cast<double>(w));
        const int pph = RoundOr0(in_.bars_per_hour * static_cast<double>(w));
        // Starting values for the bar counts. The loops below raise the first when a longer day
        // has gone by, and it never drops under 5.
        int max_per_day = 5;
        int week_length = 20;
        if (TW("Mar14t ") < w) {
            for (int n = first_; n <= last_; ++n) {
                const double d = Date(n);
                if (P(n).weekday == P(n - 1).weekday)
                    Tick(n, Fmt("h:nn", d));
                else if (TW("8:45Mar14t ") >= w)
                    Tick(n, Fmt("mmmd", d) + WeekdayInitial(d));
                else
                    Tick(n, Fmt("h:nnmmmd", d) + WeekdayInitial(d));
            }
        } else if (TW("h:mm ") < pph) {
            bool any = false;
            int last_end = 0;
            for (int n = first_; n <= last_; ++n) {
                if (P(n).hour == P(n - 1).hour) continue;
                const std::string label = Fmt("h:nn", Date(n));
                const int left = (in_.tick_column ? in_.tick_column(n) : 0) + 2;
                // A label is written when it starts beyond the end of the last one; otherwise the
                // hour gets a tick with no text. After a label from 102 to 132, an hour at 130
                // stays blank and one at 150 is labelled. The flag lets the first label through
                // whatever its column.
                if (!any || left > last_end) {
                    Tick(n, label);
                    last_end = left + TW(label.c_str());
                    any = true;
                } else {
                    Tick(n, "");
                }
            }
        } else if (TW("23m ") < ppd) {
            int count = 0;
            for (int n = first_; n <= last_; ++n) {
                const TDateParts a = P(n - 1), c = P(n);
                if (c.weekday != a.weekday) {
                    // The day just ended is counted before its length is used in the width test
                    // below. Taking the maximum keeps a day cut short by the view's edge from
                    // lowering the estimate.
                    max_per_day = std::max(max_per_day, count);
                    count = 0;
                    const double d = Date(n);
                    // A higher weekday number means the same week goes on, so the day is enough; a
                    // lower one starts a week and brings in the month, with the day if there is
                    // room.
                    if (c.weekday > a.weekday)
                        Tick(n, Fmt("d", d) + WeekdayInitial(d));
                    else if (max_per_day * w > TW("Feb20f "))
                        Tick(n, Fmt("mmmd", d) + WeekdayInitial(d));
                    else
                        Tick(n, Fmt("mmm", d));
                }
                ++count;
            }
        } else if (week_length * w > TW("27 ")) {
            int count = 0;
            for (int n = first_; n <= last_; ++n) {
                const TDateParts a = P(n - 1), c = P(n);
                if (c.weekday != a.weekday) {
                    max_per_day = std::max(max_per_day, count);
                    week_length = 4 * max_per_day;
                    count = 0;
                    // Counting goes on for each day, but ticks go only to days with this weekday
                    // number. Such a day falls once within days 1 to 7 of a month, and there the
                    // month is shown.
                    if (c.weekday == 6) {
                        const double d = Date(n);
                        if (c.day > 7)
                            Tick(n, Fmt("d", d));
                        else if (week_length * w > TW("Oct20 "))
                            Tick(n, Fmt("mmmd", d));
                        else if (week_length * w > TW("Oct "))
                            Tick(n, Fmt("mmm", d));
                        else
                            Tick(n, MonthInitial(d));
                    }
                }
                ++count;
            }
        } else if (20.0 * b * w > TW("Oct ")) {
            MonthTicks();
        } else if (200.0 * b * w > TW("97 ")) {
            YearTicks();
        }
    }

    void Weekly() {
        const float w = w_;
        if (TW("30 ") < w) {
            for (int n = first_; n <= last_; ++n) {
                const double d = Date(n);
                // Weekly bars stand seven days apart, so one date a month normally falls in days 1
                // to 7 and carries the month's name.
                if (P(n).day >= 8)
                    Tick(n, Fmt("d", d));
                else if (TW("Oct ") > w)
                    Tick(n, MonthInitial(d));
                else if (TW("Oct97 ") < w)
                    Tick(n, Fmt("mmmyy", d));
                else
                    Tick(n, Fmt("mmm", d));
            }
        } else if (4 * w > TW("Oct ")) {
            MonthTicks();
        } else if (52 * w > TW("97 ")) {
            YearTicks();
        } else if (520 * w > TW("97 ")) {
            DecadeTicks();
        }
    }

    void Monthly() {
        const float w = w_;
        if (TW("Oct ") < w) {
            for (int n = first_; n <= last_; ++n) {
                const double d = Date(n);
                // January carries the year, with the month's name too if both fit.
                if (P(n).month == 1)
                    Tick(n, TW("Oct97 ") < w ? Fmt("mmmyy", d) : Fmt("yy", d));
                else
                    Tick(n, Fmt("mmm", d));
            }
        } else if (TW("97 ") < w) {
            for (int n = first_; n <= last_; ++n) {
                const double d = Date(n);
                Tick(n, P(n).month == 1 ? Fmt("yy", d) : MonthInitial(d));
            }
        } else if (12 * w > TW("97 ")) {
            YearTicks();
        } else if (120 * w > TW("97 ")) {
            DecadeTicks(true);
        }
    }

    void Quarterly() {
        const float w = w_;
        for (int n = first_; n <= last_; ++n) {
            const TDateParts p = P(n);
            const bool march = p.month == 3;
            // Four bars make a year. With the sample 24 wide, 5 pixels per bar leaves March of
            // years divisible by five, 10 leaves each March, and 30 labels each quarter.
            if (4 * w < TW("XXXX")) {
                if (!march || p.year % 5 != 0) continue;
            } else if (TW("XXXX") > w) {
                if (!march) continue;
            }
            const double d = Date(n);
            std::string label = TW("mar 08") >= w ? MonthInitial(d) : Fmt("mmm", d);
            if (march) label += Fmt("yy", d);
            Tick(n, label);
        }
    }

    // Held by reference, so the caller's input must outlive the planner.
    const TTimeAxisInput& in_;
    const TChart& chart_;
    float w_ = 0;
    int first_ = 0, last_ = 0;
    std::vector<TTimeTick> ticks_;
};

}  // namespace

float TimeAxisPixelsPerBar(const TTimeAxisInput& in) {
    // One bar more than the visible count: bars 101 to 200 across 1010 pixels give 101 places of
    // 10 pixels. The zero test covers a last bar two before the first.
    const int bars = in.last_visible - in.first_visible + 2;
    return bars == 0 ? 0.0f : static_cast<float>(in.draw_width) / static_cast<float>(bars);
}

std::vector<TTimeTick> PlanTimeAxis(const TTimeAxisInput& in) {
    // The null test must come first, as the planner's constructor dereferences the chart at once.
    if (!in.chart || in.chart->LastBarIndex() < 1) return {};
    return TPlanner(in).Plan();
}
