// chart.cpp — TChart: bar access, searches by date, changes, live updates
// and the texts of prices and dates.
#include "core/chart.h"

#include "common/civil_date.h"
#include "common/utf8_text.h"
#include "core/date_locale.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/open_chart_dialog.h"
#include "core/prompt.h"
#include "core/price_format.h"
#include "core/swing_source.h"
#include "core/text_utils.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace {

// Chart ids only need to be unique within a run: a random start, then counted.
uint32_t NewChartId() {
    static std::atomic<uint32_t> next{std::random_device{}()};
    return next.fetch_add(1);
}

// The texts of a chart hold at most 20 characters, counted as characters:
// a month's or a day's name of the user's language may take two bytes a
// letter ("März"), and a byte count would cut the time's last digit.
std::string Cut20(const std::string& s) { return Utf8Prefix(s, 20); }

}  // namespace

std::string MonthCode(int month) {
    static const char* const kCodes[] = {"Ja", "Fb", "Mr", "Ap", "My", "Jn", "Jl", "Ag", "Sp", "Oc", "Nv", "Dc"};
    return month >= 1 && month <= 12 ? kCodes[month - 1] : "";
}

namespace {

// How far the names of a date text are shortened: each loses the dot that
// ends an abbreviation when its flag is set, then keeps at most its limit
// of characters.
struct TNameCut {
    bool day_dot = false, month_dot = false;
    std::size_t day_limit = std::string::npos, month_limit = std::string::npos;
};

// The characters of a UTF-8 text: every byte that does not continue one.
std::size_t Utf8Length(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string CutName(const std::string& name, bool drop_dot, std::size_t limit) {
    std::string n = name;
    if (drop_dot && n.size() > 1 && n.back() == '.') n.pop_back();
    return Utf8Prefix(n, limit);
}

// FormatDatePattern with each month's or day's name shortened by `cut`.
std::string FormatDateNamesWithin(const std::string& pattern, double date_time, const TNameCut& cut) {
    const civil::Ymd d = civil::YmdFromSerial(date_time);
    const civil::Hms t = civil::HmsFromSerial(date_time);
    const int dow = civil::DayOfWeek(date_time);
    const TDateLocale& names = CurrentDateLocale();
    auto two = [](int v) {
        std::string s = std::to_string(v % 100);
        return s.size() < 2 ? "0" + s : s;
    };
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        size_t run = 1;
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == c)
            ++run;
        switch (c) {
        case 'd':
            if (run == 1) out += std::to_string(d.day);
            else if (run == 2) out += two(d.day);
            else if (run == 3) out += CutName(names.ShortDayNames[static_cast<size_t>(dow - 1)], cut.day_dot, cut.day_limit);
            else out += CutName(names.LongDayNames[static_cast<size_t>(dow - 1)], cut.day_dot, cut.day_limit);
            break;
        case 'm':
            if (run == 1) out += std::to_string(d.month);
            else if (run == 2) out += two(d.month);
            else if (run == 3)
                out += CutName(names.ShortMonthNames[static_cast<size_t>(d.month - 1)], cut.month_dot, cut.month_limit);
            else out += CutName(names.LongMonthNames[static_cast<size_t>(d.month - 1)], cut.month_dot, cut.month_limit);
            break;
        case 'y':
            if (run <= 2) {
                out += two(d.year);
            } else {
                std::string year = std::to_string(d.year);
                if (year.size() < 4) year.insert(0, 4 - year.size(), '0');  // years before 1000
                out += year;
            }
            break;
        case 'h': out += run == 1 ? std::to_string(t.hour) : two(t.hour); break;
        case 'n': out += run == 1 ? std::to_string(t.minute) : two(t.minute); break;
        default: out.append(run, pattern[i]);
        }
        i += run;
    }
    return out;
}

// The fewest characters at which the names, without their dots, still read
// apart (as many as the longest name when two never do).
template <std::size_t N>
std::size_t FewestApart(const std::array<std::string, N>& names) {
    std::size_t longest = 1;
    for (const std::string& n : names) longest = std::max(longest, Utf8Length(CutName(n, true, std::string::npos)));
    for (std::size_t k = 1; k < longest; ++k) {
        bool apart = true;
        for (std::size_t i = 0; i < N && apart; ++i)
            for (std::size_t j = i + 1; j < N && apart; ++j)
                apart = CutName(names[i], true, k) != CutName(names[j], true, k);
        if (apart) return k;
    }
    return longest;
}

// How far the names of a date pattern give way to keep its texts within
// `limit` characters: where the names of the user's language make it
// longer, they give way only as far as needed, never the digits of the date
// or the time: first the dots that end their abbreviations, then the day's
// name letter by letter (the date's digits tell the day already) and then
// the month's, each only down to the letters that still tell it from every
// other day or month (juin and juil. stay apart); only then the day's and
// the month's name further. The cut is the one that fits the pattern's
// widest text (every month and every day of the week, on a day and at an
// hour of two digits), so that every date of the pattern shows a name in
// one form: a Tuesday reads alike at 9:50 and at 15:20.
TNameCut NameCutWithin(const std::string& pattern, std::size_t limit) {
    std::vector<double> widest;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)  // seven days in a row: every day of the week
            widest.push_back(civil::SerialDateTime(civil::SerialFromYmd(2026, month, day), (23 * 60 + 59) / 1440.0));
    TNameCut cut;
    std::size_t longest = 0;
    const auto again = [&] {
        longest = 0;
        for (const double d : widest) longest = std::max(longest, Utf8Length(FormatDateNamesWithin(pattern, d, cut)));
        return longest <= limit;
    };
    if (again()) return cut;
    cut.month_dot = true;
    if (again()) return cut;
    cut.day_dot = true;
    if (again()) return cut;
    const TDateLocale& names = CurrentDateLocale();
    const bool long_day = pattern.find("dddd") != std::string::npos || pattern.find("DDDD") != std::string::npos;
    const bool long_month = pattern.find("mmmm") != std::string::npos || pattern.find("MMMM") != std::string::npos;
    const std::size_t day_apart = long_day ? FewestApart(names.LongDayNames) : FewestApart(names.ShortDayNames);
    const std::size_t month_apart = long_month ? FewestApart(names.LongMonthNames) : FewestApart(names.ShortMonthNames);
    // No name is longer than the whole text.
    const std::size_t whole = longest;
    const auto shorten = [&](std::size_t& name_limit, std::size_t down_to) {
        for (std::size_t k = whole; k >= down_to && k >= 1; --k) {
            name_limit = k;
            if (again()) return true;
        }
        return false;
    };
    if (shorten(cut.day_limit, day_apart)) return cut;
    if (shorten(cut.month_limit, month_apart)) return cut;
    if (shorten(cut.day_limit, 1)) return cut;
    shorten(cut.month_limit, 1);
    return cut;
}

// The text of a date pattern within `limit` characters: its names cut as
// NameCutWithin says, worked out once for each pattern under the names in
// use; a text still too long is cut at its end.
std::string FormatDatePatternWithin(const std::string& pattern, double date_time, std::size_t limit) {
    static std::mutex guard;
    static std::map<std::pair<std::string, std::size_t>, TNameCut> cuts;
    static unsigned names_in_use = 0;
    TNameCut cut;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (names_in_use != DateLocaleGeneration()) {
            cuts.clear();
            names_in_use = DateLocaleGeneration();
        }
        const auto key = std::make_pair(pattern, limit);
        auto found = cuts.find(key);
        if (found == cuts.end()) found = cuts.emplace(key, NameCutWithin(pattern, limit)).first;
        cut = found->second;
    }
    return Utf8Prefix(FormatDateNamesWithin(pattern, date_time, cut), limit);
}

// A date text of a chart: within the 20 characters, the names of the user's
// language give way before any digit of the date or the time does.
std::string DateText(const std::string& pattern, double date_time) {
    return FormatDatePatternWithin(pattern, date_time, 20);
}

}  // namespace

std::string FormatDatePattern(const std::string& pattern, double date_time) {
    return FormatDateNamesWithin(pattern, date_time, TNameCut{});
}

TChart::TChart() : chart_id_(NewChartId()) {}

TChart::~TChart() = default;

std::unique_ptr<TChart> TChart::CreateFromBar(char interval, double date, float open, float high, float low,
                                              float close, float volume, float open_interest) {
    auto chart = std::make_unique<TChart>();
    chart->bar_list_ = TBarList::CreateFromBar(interval, date, open, high, low, close, volume, open_interest);
    return chart;
}

std::unique_ptr<TChart> TChart::CreateFromBars(char interval, int32_t price_type, const std::vector<TBar>& bars,
                                               const THolidayCheck* holidays) {
    auto chart = std::make_unique<TChart>();
    auto list = std::make_unique<TBarList>();
    list->SetHolidayCheck(holidays);
    list->SetFormat(interval, price_type);
    list->ReserveBars(static_cast<int>(bars.size()) + kMaxFutureBars);
    int n = 0;
    for (TBar b : bars) {
        b.Number = ++n;
        list->AddBar(b);
    }
    if (!bars.empty()) list->Settings().StartDate = bars.front().Date;
    list->AfterLoad();
    chart->bar_list_ = std::move(list);
    return chart;
}

// ---- the chart record ----

char TChart::RecordType() const { return rec_ ? rec_->Type : '\0'; }
std::string TChart::GetName() const { return rec_ ? rec_->GetName() : std::string(); }
std::string TChart::GetVendor() const { return rec_ ? rec_->Vendor : std::string(); }
std::string TChart::GetDataDirectory() const { return rec_ ? rec_->Dir : std::string(); }
std::string TChart::GetDataFileName() const { return rec_ ? rec_->File : std::string(); }

std::unique_ptr<TChart> TChart::CreateFromRecord(int32_t chart_no, const TBarListSettings& settings, bool& loaded,
                                                 const std::filesystem::path& db_folder) {
    auto chart = std::make_unique<TChart>();
    loaded = false;
    for (;;) {
        chart->chart_no_ = chart_no;
        try {
            chart->rec_ = std::make_unique<TChartRec>(TChartRec::CreateByKey(db_folder, chart_no));
            break;
        } catch (const std::exception& e) {
            const std::string message = e.what();
            if (message.find("Unable to find record in") == std::string::npos) {
                // A damaged or unreadable table: asking again would fail again.
                chart->load_error_ = message;
                Log().LogError(message);
                return chart;
            }
            chart->load_error_ = message;
            if (!ConfirmYesNo("Could not find specified chart in your current Portfolio database.\n"
                              " Do you want to select a chart from your current portfolios?"))
                return chart;
            auto dialog = MakeOpenChartDialog();
            if (!dialog || dialog->ShowModal() != kMrOk) return chart;
            chart_no = dialog->GetChartNo();
        }
    }
    chart->load_error_.clear();
    chart->provisional_ = false;
    chart->bar_list_ = TBarList::CreateForChart(chart.get(), settings, loaded);
    if (!loaded) {
        chart->load_error_ = chart->bar_list_->LoadError();
        // A chart that could not load shows no bars at all.
        chart->bar_list_.reset();
    }
    return chart;
}

// ---- virtual operations ----

int TChart::GetIntervalMinutes() { return GetIntervalCode() == 'I' ? -1 : 0; }

bool TChart::ReloadBars() { return bar_list_ && bar_list_->ReloadStored(); }

bool TChart::IsLive() { return false; }

std::string TChart::GetSymbol() { return GetName(); }

std::string TChart::GetInterval() { return std::string(1, GetIntervalCode()); }

std::string TChart::GetIntervalText() {
    std::string s = GetInterval();
    if (s == "I" && bar_list_) return std::to_string(bar_list_->FindBarMinutes());
    return s;
}

bool TChart::GetAllSessions() { return false; }

int TChart::GetDataFeed() { return 0; }

bool TChart::MatchesRequest(const std::string& text) {
    const std::string t = Trim(text);
    long long v = 0;
    const char* b = t.data();
    const char* e = t.data() + t.size();
    if (!t.empty() && (*b == '+' || *b == '-')) ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (!t.empty() && ec == std::errc() && p == e) return false;
    return UpperCase(GetName()).find(text) != std::string::npos;
}

void TChart::RequestMoreBars(int) {}

double TChart::GetBarTime(const TBar& bar) { return bar.Date; }

// ---- bars ----

int TChart::LastBarIndex() const { return bar_list_ ? bar_list_->RealCount() : 0; }

int TChart::TotalBarCount() const { return bar_list_ ? bar_list_->TotalCount() : 0; }

const TBar& TChart::GetBar(int index) const {
    if (!bar_list_ || bar_list_->EntryCount() == 0) return PlaceholderBar();
    index = std::clamp(index, 1, bar_list_->EntryCount());
    return bar_list_->GetBar(index);
}

const TBar& TChart::GetLastBar() const {
    const int i = LastBarIndex();
    if (bar_list_ && i >= 1 && i <= bar_list_->EntryCount()) return bar_list_->GetBar(i);
    if (i >= 1) Log().LogError("Invalid last bar request");
    return PlaceholderBar();
}

float TChart::GetHighestHigh() const { return bar_list_ ? bar_list_->HighestHigh() : 0; }
float TChart::GetLowestLow() const { return bar_list_ ? bar_list_->LowestLow() : 0; }

void TChart::GetHighLowBetween(int from, int to, float& high, float& low) const {
    high = -1e8f;
    low = 1e8f;
    // Only entries that exist count: a range reaching past the bars (a view
    // scrolled beyond them, a stored index) must neither repeat the last bar
    // billions of times nor stand for prices that are not there.
    const int entries = bar_list_ ? bar_list_->EntryCount() : 0;
    from = std::max(from, 1);
    to = std::min(to, entries);
    if (to < from) return;
    // Started from the first entry, so prices all below -1e8 or above 1e8 still count.
    high = GetBar(from).High;
    low = GetBar(from).Low;
    for (int i = from + 1; i <= to; ++i) {
        const TBar& b = GetBar(i);
        high = std::max(high, b.High);
        low = std::min(low, b.Low);
    }
}

char TChart::GetIntervalCode() const { return bar_list_ ? bar_list_->IntervalLetter() : RecordType(); }

int32_t TChart::GetPriceType() const { return bar_list_ ? bar_list_->PriceType() : 2; }
TPriceFormat TChart::GetPriceFormat() const { return PriceFormatOf(GetPriceType()); }
int TChart::GetPriceScale() const { return PriceTypeDenominator(GetPriceType()); }
bool TChart::HasFineFractions() const { return IsFineFraction(GetPriceType()); }
double TChart::GetPriceStep() const { return GetPriceFormat().Step(); }

double TChart::GetFirstBarDate() const { return bar_list_ ? bar_list_->StartDate() : 0; }

double TChart::GetLastFutureDate() const { return GetBar(TotalBarCount()).Date; }

int TChart::FindBarFrom(int start, double t) const {
    int hi = TotalBarCount();
    if (hi < 1) return 1;
    start = std::clamp(start, 1, hi);
    auto date = [this](int i) { return GetBar(i).Date; };
    if (date(start) >= t) return start;
    if (date(hi) <= t) return hi;
    int lo = start;
    int k = start;
    for (int halvings = 0; hi - lo > 1 && halvings < 50; ++halvings) {
        const int mid = (lo + hi) / 2;
        k = mid;
        if (date(mid) > t) {
            hi = mid;
        } else if (date(mid) == t) {
            return mid;
        } else {
            lo = mid;
        }
    }
    if (GetIntervalCode() == 'D') {
        // Any time of a day with a bar finds that bar; the bisection may stop
        // on either side of it.
        const int64_t day = civil::SerialDay(t);
        if (civil::SerialDay(date(k + 1)) == day) return k + 1;
        if (civil::SerialDay(date(k)) == day) return k;
        if (k > start && civil::SerialDay(date(k - 1)) == day) return k - 1;
    }
    const double d = t - date(k);
    if (d > 0) return date(k + 1) - t < d ? k + 1 : k;
    return std::fabs(date(k - 1) - t) < std::fabs(d) ? k - 1 : k;
}

const TBar* TChart::GetBarAtOrBefore(double t) const {
    const int last = LastBarIndex();
    if (last < 1) return nullptr;
    const double last_date = GetBar(last).Date;
    if (t > last_date) t = last_date;
    int n = FindBarIndex(t);
    if (n < last) ++n;
    while (n > 1 && GetBar(n).Date > t) --n;
    return &GetBar(n);
}

bool TChart::PriceBandTouched(double date1, float price1, double date2, float price2) const {
    const double t1 = std::min(date1, date2);
    const double t2 = std::max(date1, date2);
    const float hi = std::max(price1, price2);
    const float lo = std::min(price1, price2);
    for (int i = FindBarIndex(t1); i < LastBarIndex() && GetBar(i).Date <= t2; ++i) {
        const TBar& b = GetBar(i);
        if (b.Low <= hi && b.High >= lo) return true;
    }
    return false;
}

float TChart::GetNetChange(int i) const { return GetBar(std::max(i, 1)).Close - GetNetChangeBase(i); }

float TChart::GetNetChangeBase(int i) const {
    if (i <= 1) return GetBar(1).Open;
    if (bar_list_ && bar_list_->IntervalLetter() == 'I') {
        const int64_t day = civil::SerialDay(GetBar(i).Date);
        int j = i - 1;
        while (j > 1 && civil::SerialDay(GetBar(j).Date) == day) --j;
        return GetBar(j).Close;
    }
    return GetBar(i - 1).Close;
}

float TChart::GetUpClose(int i) const {
    if (i <= 1) return 0;
    const float d = GetBar(i).Close - GetBar(i - 1).Close;
    return d >= 0 ? d : 0;
}

float TChart::GetDownClose(int i) const {
    if (i <= 1) return 0;
    const float d = GetBar(i).Close - GetBar(i - 1).Close;
    return d > 0 ? 0 : std::fabs(d);
}

bool TChart::GetSwingAround(int degree, int index, int& next_pivot_bar, int& pivot_bar) const {
    if (!swings_) {
        next_pivot_bar = -1;
        pivot_bar = -1;
        return false;
    }
    return swings_->GetSwingAtBar(degree, index, next_pivot_bar, pivot_bar);
}

// ---- live updates ----

void TChart::AppendBar(double date, float open, float high, float low, float close, float volume,
                       float open_interest) {
    if (bar_list_) bar_list_->AppendBar(date, open, high, low, close, volume, open_interest);
}

void TChart::AppendCopyOfLastBar() {
    if (!bar_list_ || LastBarIndex() < 1) return;
    const TBar last = GetLastBar();
    const int first_future = LastBarIndex() + 1;
    const double date = first_future <= bar_list_->EntryCount() ? bar_list_->GetBar(first_future).Date
                                                                 : bar_list_->NextBarDate(last.Date);
    bar_list_->AppendBar(date, last.Open, last.High, last.Low, last.Close, last.Volume, last.OpenInterest);
}

void TChart::ReplaceLastBar(const TBar& bar) {
    TBar* last = bar_list_ ? bar_list_->BarAt(LastBarIndex()) : nullptr;
    if (!last) return;
    CopyBar(*last, bar);
    last->Number = LastBarIndex();
}

void TChart::RemoveLastBar() {
    if (bar_list_) bar_list_->RemoveLastBar();
}

bool TChart::AddProvisionalBar() {
    if (provisional_) return false;
    AppendCopyOfLastBar();
    provisional_ = true;
    return true;
}

void TChart::RemoveProvisionalBar() {
    if (!provisional_) return;
    RemoveLastBar();
    provisional_ = false;
}

void TChart::UpdateLastBar(const TBar& s, bool take_prices, bool widen) {
    TBar* b = bar_list_ ? bar_list_->BarAt(LastBarIndex()) : nullptr;
    if (!b) return;
    if (take_prices) {
        if (s.Open != 0) b->Open = s.Open;
        if (s.High != 0) b->High = s.High;
        if (s.Low != 0) b->Low = s.Low;
    }
    if (widen) {
        if (s.High > b->High) b->High = s.High;
        if (s.Low < b->Low && s.Low > 0) b->Low = s.Low;
    }
    b->Close = s.Close;
    if (b->Close < b->Low) b->Low = b->Close;
    if (b->Close > b->High) b->High = b->Close;
    b->Volume = s.Volume;
}

bool TChart::ReloadBarCount(int n) { return bar_list_ && bar_list_->ReloadCount(n); }

// ---- texts ----

std::string TChart::FormatPrice(bool keep_spaces, bool as_units, double value) const {
    return Cut20(::FormatPrice(GetPriceType(), keep_spaces, as_units, value));
}

std::string TChart::FormatOpenText(int i) const { return Cut20("O " + FormatPrice(false, false, GetOpen(i))); }
std::string TChart::FormatHighText(int i) const { return Cut20("H " + FormatPrice(false, false, GetHigh(i))); }
std::string TChart::FormatLowText(int i) const { return Cut20("L " + FormatPrice(false, false, GetLow(i))); }
std::string TChart::FormatCloseText(int i) const { return Cut20("C " + FormatPrice(false, false, GetClose(i))); }
std::string TChart::FormatRangeText(int i) const { return Cut20("R " + FormatPrice(false, false, GetRange(i))); }
std::string TChart::FormatNetChange(int i) const { return FormatPrice(false, false, GetNetChange(i)); }

std::string TChart::FormatBarDate(int i) const { return DateText("dmmmyy", GetBar(i).Date); }

std::string TChart::FormatTimeLabel(double t) const {
    const civil::Ymd d = civil::YmdFromSerial(t);
    return Cut20(Trim(std::to_string(d.day) + MonthCode(d.month) + FormatDatePattern("h:nn", t)));
}

std::string TChart::FormatBarTimeLabel(int i) const { return FormatTimeLabel(GetBar(i).Date); }

std::string TChart::FormatDateLabel(double t) const {
    return IsIntraday() ? FormatTimeLabel(t) : DateText("dmmmyy", t);
}

std::string TChart::FormatBarDateLabel(int i) const { return FormatDateLabel(GetBar(i).Date); }

std::string TChart::FormatBarDateTime(int i) const {
    const double t = GetBar(i).Date;
    // The user's short date, then the time unless it is exactly midnight.
    std::string pattern = CurrentDateLocale().ShortDateFormat;
    if (t != std::trunc(t)) pattern += " h:nn";
    return DateText(pattern, t);
}

std::string TChart::FormatLongDate(double t) const {
    return DateText(IsIntraday() ? "d-mmm-yy ddd h:nn" : "ddd d-mmm-yyyy", t);
}

std::string TChart::FormatBarLongDate(int i) const { return FormatLongDate(GetBar(i).Date); }

std::string TChart::FormatMediumDate(double t) const {
    return DateText(IsIntraday() ? "d-mmm-yy h:nn" : "ddd d-mmm-yy", t);
}
