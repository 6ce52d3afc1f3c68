// live_chart_esignal.cpp — see live_chart_esignal.h.
#include "live/live_chart_esignal.h"

#include "live/es_utilities.h"

#include "chart/live_chart_factory.h"
#include "common/civil_date.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "core/time_converter.h"

#include <charconv>
#include <cmath>
#include <exception>

namespace live_chart_esignal {

// A time equal to the session's end is still inside it.
constexpr double kSessionEndTolerance = 0.000001;

// Dates are day serials whose fraction is the time: 45000.75 gives 0.75, which is 18:00.
double TimeOfDay(double t) { return t - std::trunc(t); }

// The whole trimmed text as an integer.
bool ReadWholeNumber(const std::string& text, long long& value) {
    const std::string t = Trim(text);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // Stricter than LiveLeadingNumber: "5 mins" stops at the blank and is refused, so a text with
    // trailing words never passes as a number.
    return !t.empty() && ec == std::errc() && stop == end;
}

}  // namespace live_chart_esignal

// ---- the bar list ----

TBarListLiveESignal::TBarListLiveESignal(std::string symbol, std::string interval_text)
    : TBarListLive(std::move(symbol), std::move(interval_text)) {}

// Adds one interval and keeps the result if it falls in trading hours. Otherwise it moves on to
// the next opening, taken from the session times when they are set and from the symbol's trading
// week when not.
double TBarListLiveESignal::NextIntradayTime(double date_time) {
    interval_ = LiveLeadingNumber(interval_text_, 1) / 1440.0;
    const double next = date_time + interval_;
    const double end = SessionEnd();
    if (end != 0) {
        const double start_of_day = live_chart_esignal::TimeOfDay(SessionStart());
        const double end_of_day = live_chart_esignal::TimeOfDay(end);
        const double time = live_chart_esignal::TimeOfDay(next);
        const bool after_end = time > end_of_day + live_chart_esignal::kSessionEndTolerance;
        // A session that ends earlier in the day than it starts runs over midnight, so only the
        // gap between is closed: with 17:00 to 16:00, 16:30 is outside but 18:00 and 02:00 are
        // inside. For a day session, a time after the end is outside.
        const bool outside = end_of_day < start_of_day ? after_end && time < start_of_day : after_end;
        if (!outside) return next;
        // Days 7 and 1, Saturday and Sunday, are skipped. The interval is added to the start
        // because bars are stamped with their end: after Friday's 16:00 bar, a session from 9:30
        // with 5-minute bars continues on Monday at 9:35.
        double day = std::trunc(date_time) + 1;
        while (civil::DayOfWeek(day) == 7 || civil::DayOfWeek(day) == 1) day += 1;
        return day + start_of_day + interval_;
    }
    if (IsOutsideWeekSession(symbol_, next)) {
        // The search begins with the day of the computed time itself, so a time already on a
        // Sunday stays on that date.
        double sunday = std::trunc(next);
        while (civil::DayOfWeek(sunday) != 1) sunday += 1;
        return sunday + (IsForexSymbol(symbol_) ? civil::SerialTime(16, 0) : civil::SerialTime(17, 0));
    }
    return next;
}

// Bars are received into a separate list and copied over only once a handle has come back, so a
// failed request leaves the old bars and handle in place. The wait inside ReRequest may free this
// list, which is why the owner's cell is held in a local variable.
bool TBarListLiveESignal::RefreshBars(int count) {
    if (handle_ <= 0) return false;
    IESignalFeed* feed = ESignalFeed();
    if (!feed) return false;
    busy_ = true;
    bool refreshed = false;
    // The chart may be closed while the feed waits: what is ours is touched
    // again only when it is still there.
    const std::shared_ptr<TChartLiveESignal*> alive = owner_alive_;
    try {
        TBarList received;
        const int handle = feed->ReRequest(handle_, &received, count);
        // The chart went during the wait, and its destructor could cancel only the handle it knew.
        // The new one is cancelled here, and the return touches no member, not even busy_.
        if (alive && !*alive) {
            if (handle > 0) feed->CancelRequest(handle);
            return false;
        }
        if (handle > 0) {
            handle_ = handle;
            ClearBars();
            for (int i = 1; i <= received.EntryCount(); ++i) {
                TBar bar = received.Entry(i);
                // Renumbering from 1 keeps Number equal to the bar's position, whatever number it
                // was received with.
                bar.Number = i;
                AddBar(bar);
            }
            AfterLoad();
            refreshed = true;
        }
    } catch (const std::exception& e) {
        Log().LogDebug(std::string("exception while updating bars : ") + e.what());
    }
    // Also reached after an exception, so the flag does not stay set. A list with no owner cell
    // has no chart to outlive and is cleared as well.
    if (!alive || *alive) busy_ = false;
    return refreshed;
}

// ---- the chart ----

TChartLiveESignal::TChartLiveESignal(std::string symbol, std::string interval_text, bool all_sessions, char letter)
    : TChartLive(std::move(symbol), std::move(interval_text), all_sessions, letter),
      alive_(std::make_shared<TChartLiveESignal*>(this)) {}

// Returns a chart in every case; the caller tells success by `result`, which stays -1 until both a
// handle and bars are there. The list and its callbacks are wired up before the request is placed,
// since the feed fills the list through the request.
std::unique_ptr<TChartLiveESignal> TChartLiveESignal::Create(const std::string& symbol, int& result,
                                                             TLiveChartWindow* window, char interval_letter,
                                                             int bar_count, int number_of_days, bool request_by_days,
                                                             bool all_sessions, const std::string& interval_text) {
    result = -1;
    std::unique_ptr<TChartLiveESignal> chart(
        new TChartLiveESignal(symbol, interval_text, all_sessions, interval_letter));
    chart->window_ = window;
    chart->request_by_days_ = request_by_days;
    if (bar_count <= 0) bar_count = GlobalOptions().BarCount;

    IESignalFeed* feed = ESignalFeed();
    if (!feed || !feed->ConfirmConnection()) return chart;

    auto list = std::make_unique<TBarListLiveESignal>(symbol, interval_text);
    TBarListLiveESignal& bars = *list;
    // List and chart share one cell, so clearing it in the chart's destructor is seen by a waiting
    // RefreshBars too.
    bars.owner_alive_ = chart->alive_;
    bars.target_ = std::make_shared<TESignalBarTarget>();
    bars.target_->bars = &bars;
    TESignalRequest request;
    request.symbol = symbol;
    request.interval_text = interval_text;
    request.bar_count = bar_count;
    request.interval_letter = interval_letter;
    request.bars = &bars;
    request.target = bars.target_;
    request.days = number_of_days;
    request.by_days = request_by_days;
    // The callbacks hold the cell weakly and test it twice: lock fails when the cell is gone, and
    // a null inside means the chart is being destroyed while something else still holds the cell.
    const std::weak_ptr<TChartLiveESignal*> alive = chart->alive_;
    request.on_forming_bar = [alive](const TESignalQuoteView& view) {
        if (const auto cell = alive.lock(); cell && *cell) (*cell)->OnBar(view, true);
    };
    request.on_bar = [alive](const TESignalQuoteView& view) {
        if (const auto cell = alive.lock(); cell && *cell) (*cell)->OnBar(view, false);
    };
    // The chart owns the list from here; `bars` still refers to the same object. OnBar drops
    // whatever arrives while the chart has no list.
    chart->SetBarList(std::move(list));

    const TESignalRequestResult answer = feed->RequestData(request);
    bars.handle_ = answer.handle;
    bars.SetSessionTimes(answer.session_start, answer.session_end);
    if (answer.handle <= 0 || bars.EntryCount() == 0) {
        if (answer.handle > 0) feed->CancelRequest(answer.handle);
        // The order matters: the handle is reset and the target detached while the list still
        // exists, because the chart lets go of it in the next step.
        bars.handle_ = -1;
        bars.target_->bars = nullptr;
        chart->SetBarList(nullptr);
        return chart;
    }
    result = 0;
    chart->CreateRecord("ESIGNAL");
    bars.SetFormat(interval_letter, answer.price_format);
    bars.AfterLoad();
    return chart;
}

// The cell and the target are cleared before the cancel, so anything the feed delivers during that
// call finds no chart and no list.
TChartLiveESignal::~TChartLiveESignal() {
    *alive_ = nullptr;
    if (TBarListLiveESignal* bars = LiveBars(); bars && bars->target_) bars->target_->bars = nullptr;
    const int handle = Handle();
    if (handle > 0)
        if (IESignalFeed* feed = ESignalFeed()) feed->CancelRequest(handle);
}

int TChartLiveESignal::Handle() const {
    const TBarListLiveESignal* bars = LiveBars();
    return bars ? bars->Handle() : -1;
}

// Gives 0 for an interval that is not a plain whole number, such as "D" or an empty text.
int TChartLiveESignal::GetIntervalMinutes() {
    long long minutes = 0;
    return live_chart_esignal::ReadWholeNumber(interval_text_, minutes) ? static_cast<int>(minutes) : 0;
}

bool TChartLiveESignal::MatchesRequest(const std::string& text) {
    long long value = 0;
    return live_chart_esignal::ReadWholeNumber(text, value) && value == Handle();
}

void TChartLiveESignal::RequestMoreBars(int count) {
    if (request_by_days_) {
        // By days, the argument is ignored: the count is the days from the first bar's date to
        // today plus 5, so a chart starting 10 days ago asks for 15.
        count = static_cast<int>(std::trunc(NowSerial()) - std::trunc(GetBar(1).Date)) + 5;
    } else {
        // RefreshBars replaces the whole list, so the count must cover the bars already there: 200
        // more on a chart of 500 asks for 700.
        count += LastBarIndex();
    }
    ReloadBarCount(count);
}

// With 5-minute bars the one stamped 10:05 gives 10:00. An interval that is no whole number
// subtracts nothing.
double TChartLiveESignal::GetBarTime(const TBar& bar) { return bar.Date - GetIntervalMinutes() / 1440.0; }

// Common end of both feed callbacks. The handle goes along as text, the form in which
// MatchesRequest compares it.
void TChartLiveESignal::OnBar(const TESignalQuoteView& view, bool forming) {
    if (!BarList() || !window_) return;
    TBar bar;
    bar.Date = view.time;
    bar.Open = static_cast<float>(view.open);
    bar.High = static_cast<float>(view.high);
    bar.Low = static_cast<float>(view.low);
    bar.Close = static_cast<float>(view.close);
    bar.Volume = static_cast<float>(view.volume);
    window_->MergeLiveBar(std::to_string(Handle()), bar, view.flag != 0, true, forming);
}
