// date_alert_bars.h — charts of bars on either side of a day and the bars at
// which an alert's formula is true, as the alerts and the scanner test it:
// the formula compiled into a table bound to the chart and read at each bar.
#pragma once
#include "common/civil_date.h"
#include "core/chart.h"
#include "core/date_locale.h"
#include "core/scripted_prompt.h"
#include "core/tests/chart_fixtures.h"
#include "studies/formula_clauses.h"
#include "studies/formula_table.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace date_alert_bars {

// Daily bars on every weekday from `first` to `last`.
inline std::unique_ptr<TChart> DailyBars(double first, double last) {
    const int count = static_cast<int>(last - first) * 5 / 7 + 2;
    std::vector<TBar> bars = fixtures::Weekdays(first, count);
    while (!bars.empty() && bars.back().Date > last) bars.pop_back();
    return TChart::CreateFromBars('D', 2, bars);
}

// Half-hourly bars of one day from `first_hour` o'clock to `last_hour`.
inline std::unique_ptr<TChart> HalfHourBars(double day, int first_hour, int last_hour) {
    std::vector<TBar> bars;
    for (int minutes = first_hour * 60; minutes <= last_hour * 60; minutes += 30)
        bars.push_back(fixtures::Bar(day + civil::SerialTime(minutes / 60, minutes % 60, 0, 0), 100, 102, 99, 101, 10, 5));
    return TChart::CreateFromBars('I', 2, bars);
}

// The dates of the bars at which `formula` is above 0. A formula that does
// not compile gives no bar and its message in `why`.
inline std::vector<double> HitDates(TChart& chart, const std::string& formula, std::string* why = nullptr) {
    TScriptedPrompt prompt;  // a compile error is shown through the prompt
    std::vector<double> hits;
    try {
        formula::TVariables table;
        table.SetChart(&chart);
        formula::TFormula* f = table.AddFormula("alertformula = " + formula);
        for (int i = 0; i <= chart.LastBarIndex() - 1; ++i) {
            table.SetCurrentBar(i);
            if (f->GetValue() > 0) hits.push_back(chart.GetBar(i + 1).Date);
        }
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        hits.clear();
    }
    return hits;
}

// The dates of the bars of the chart that `is_hit` picks.
template <typename Pick>
std::vector<double> DatesWhere(const TChart& chart, Pick is_hit) {
    std::vector<double> out;
    for (int i = 1; i <= chart.LastBarIndex(); ++i)
        if (is_hit(chart.GetBar(i).Date)) out.push_back(chart.GetBar(i).Date);
    return out;
}

// The short dates the program meets: the C locale names its months, en_US
// writes month first with slashes, de_DE day first with dots, fr_FR day
// first with slashes (and their own month and day names).
struct TUserDates {
    const char* name;
    TDateLocale locale;
};
enum class TNames { kEnglish, kGerman, kFrench };
inline TDateLocale UserDates(const char* format, TNames names) {
    TDateLocale l;
    l.ShortDateFormat = format;
    if (names == TNames::kGerman) {
        l.ShortMonthNames = {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
        l.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    } else if (names == TNames::kFrench) {
        l.ShortMonthNames = {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."};
        l.LongMonthNames = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                            "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
        l.ShortDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."};
        l.LongDayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
    }
    return l;
}
inline const std::vector<TUserDates>& UserDateForms() {
    static const std::vector<TUserDates> forms = {
        {"C", UserDates("d mmm yyyy", TNames::kEnglish)},
        {"en_US", UserDates("M/d/yyyy", TNames::kEnglish)},
        {"de_DE", UserDates("dd.MM.yyyy", TNames::kGerman)},
        {"fr_FR", UserDates("dd/MM/yyyy", TNames::kFrench)},
    };
    return forms;
}
inline const TDateLocale& UserDatesOf(const std::string& name) {
    for (const TUserDates& f : UserDateForms())
        if (name == f.name) return f.locale;
    return UserDateForms().front().locale;
}
// What `write` gives while `writer` is the user's short date.
inline std::string WrittenUnder(const TDateLocale& writer, const std::function<std::string()>& write) {
    const TDateLocale now = CurrentDateLocale();
    SetDateLocale(writer);
    std::string text = write();
    SetDateLocale(now);
    return text;
}

// Date clauses as earlier builds kept them: the date in the short date of
// the writer's locale, a time after it ("hh:nnAM/PM" for a time clause,
// "hh:nn" for a range).
inline std::string EarlierClauseDate(const TDateLocale& writer, double date, bool with_time, bool am_pm) {
    return WrittenUnder(writer, [&] { return clauses::ClauseDateText(date, with_time, am_pm); });
}
inline std::string EarlierTimeClause(const TDateLocale& writer, bool with_time, double date) {
    return clauses::EncodeClause(clauses::kTimeClause, EarlierClauseDate(writer, date, with_time, true),
                                 with_time ? "T" : "F");
}
inline std::string EarlierTimeBetweenClause(const TDateLocale& writer, const std::string& op1, const std::string& op2,
                                            bool with_time, double date1, double date2) {
    const std::string mark(1, clauses::kClausePartMark);
    return clauses::EncodeClause(clauses::kTimeBetweenClause,
                                 EarlierClauseDate(writer, date1, with_time, false) + mark +
                                     EarlierClauseDate(writer, date2, with_time, false) + mark + op1 + mark + op2,
                                 with_time ? "T" : "F");
}

}  // namespace date_alert_bars
