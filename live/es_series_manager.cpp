// es_series_manager.cpp — see es_series_manager.h.
#include "live/es_series_manager.h"

#include "core/bar_list.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "live/es_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns a request for price bars into history in the caller's list and a builder that goes on
// receiving live data. SendRequest runs the steps in a fixed order: add the builder to its
// symbol's chain, fetch the current minute's ticks, read and write the history, then merge the
// stretch up to now. Bars completed meanwhile are parked in TTemporaryBars. The steps share the
// client's two time converters, request events and streams, so the converters are set just before
// a request is placed. A caller that disappears surfaces as TCallerGone from the waits.
IESignalPump* installed_es_pump = nullptr;

double EsDateOf(double t) { return std::floor(t); }

// Hours and minutes of a span of time, as whole minutes.
int EsSpanMinutes(double span) {
    // Times count in days, so a 6.5-hour session of about 0.270833 becomes 390 minutes. A negative
    // span ends up as 0 and one above a day as 1440.
    const double minutes = std::round(span * 1440.0);
    return static_cast<int>(std::clamp(minutes, 0.0, 1440.0));
}

// Whether a history record lies in its date's session: an all-day symbol
// always; otherwise its time of day in [start + 1 s, end + 1 s).
bool EsRecordInSession(const TESignalRequestRecord& record, double time) {
    if (record.all_day) return true;
    const double date = EsDateOf(time);
    const double start = ApplyDaylightSaving(false, record.session, date + record.session_start) - date;
    const double end = ApplyDaylightSaving(false, record.session, date + record.session_end) - date;
    const double time_of_day = time - date;
    // With a session of 14:30 to 21:00, a record at 14:30:00 is out and one at 21:00:00 is in,
    // which suits records stamped with the end of their bar. The 1e-9 of a day, under a tenth of a
    // millisecond, absorbs floating-point rounding at both limits.
    return time_of_day >= start + kOneSecond - 1e-9 && time_of_day < end + kOneSecond - 1e-9;
}

TBar EsBarOf(int number, double date, double open, double high, double low, double close, double volume) {
    TBar b;
    b.Number = number;
    b.Date = date;
    b.Open = static_cast<float>(open);
    b.High = static_cast<float>(high);
    b.Low = static_cast<float>(close == 0 ? 0 : low);
    b.Close = static_cast<float>(close);
    b.Volume = static_cast<float>(volume);
    return b;
}

}  // namespace

// Cuts before trimming, so leading blanks count toward the 33 characters. Builder chains, feed
// calls and stream names use this result as their key, so lookups must go through it too.
std::string ESignalFeedSymbol(const TESignalRequestRecord& record) {
    return UpperCase(Trim(record.symbol.substr(0, std::min<std::size_t>(record.symbol.size(), 33))));
}

IESignalPump* ESignalPump() { return installed_es_pump; }

// Returns the previous pump so that a caller can put it back. No ownership is taken: an installed
// pump must stay alive until it is replaced.
IESignalPump* SetESignalPump(IESignalPump* pump) {
    IESignalPump* previous = installed_es_pump;
    installed_es_pump = pump;
    return previous;
}

int& ESignalWaitCount() {
    static int count = 6000;
    return count;
}

namespace esig {

// Checked on each access, because the caller may clear target->bars while a wait is pumping
// messages.
TBarList& TSeries::CallerBars() const {
    if (CallerGone()) throw TCallerGone();
    return *target->bars;
}

// The number stays 0 because the count of history bars is not known yet; SendRequest numbers the
// bars when it appends them.
void TTemporaryBars::Add(const TBuildBar& builder) {
    const TFormingBar& f = builder.Bar();
    bars_.push_back(EsBarOf(0, f.time, f.open, f.high, f.low, f.close, f.volume));
}

// The symbol manager receives a raw pointer to the client, and members initialize in declaration
// order, so dbc_ must stay declared ahead of symbols_.
TSeriesManager::TSeriesManager(IDbcApi& api, TDbcHooks hooks, const TESignalTimerMaker& make_timer)
    : dbc_(std::make_unique<TDBC>(api, std::move(hooks))),
      symbols_(std::make_unique<TSymbolManager>(dbc_.get(), make_timer)),
      now_([] { return ZonedNow(); }) {}

// Close stops the connections and timers before the series go. The symbol manager is freed ahead
// of the client because its destructor calls Close again, which reaches the connections through
// the raw client pointer.
TSeriesManager::~TSeriesManager() {
    symbols_->Close();
    series_.clear();
    symbols_.reset();
    dbc_.reset();
}

bool TSeriesManager::Connect(int offset_hours) {
    try {
        if (!dbc_->Initialize(offset_hours)) return false;
        symbols_->StartCapture();
        for (TConnection* tick : {dbc_->TickServer(), dbc_->IntlTickServer()})
            if (tick && tick->Connected()) tick->RequestSegments(dbc_->StartConverter(), dbc_->EndConverter());
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(e.what());
        return false;
    }
}

int TSeriesManager::AddRequest(const TESignalRequestRecord& record, std::shared_ptr<TESignalBarTarget> target) {
    TSeries& series = CreateSeries(record);
    series.target = std::move(target);
    const int handle = series.handle;
    if (SendRequest(series)) return handle;
    // A failed request leaves nothing behind: a builder left in its chain
    // would go on calling back a caller that was told the request failed.
    if (TSeries* s = FindSeries(handle)) Remove(*s);
    return -1;
}

// The series lives behind a unique_ptr, so the returned reference survives growth of the vector.
// Handles count up from 1 and are not reused, which leaves -1 free to mean failure.
TSeries& TSeriesManager::CreateSeries(const TESignalRequestRecord& record) {
    auto series = std::make_unique<TSeries>();
    series->handle = next_handle_++;
    series->record = record;
    const double today = EsDateOf(Now());
    series->today_start = ApplyDaylightSaving(false, record.session, today + record.session_start) - today;
    series->today_end = ApplyDaylightSaving(false, record.session, today + record.session_end) - today;
    series_.push_back(std::move(series));
    return *series_.back();
}

TSeries* TSeriesManager::FindSeries(int handle) {
    for (const auto& s : series_)
        if (s->handle == handle) return s.get();
    return nullptr;
}

// An all-day request gets a plain 0, not a date. An unknown session is anchored at the full hour:
// 14:30 is 0.604167, times 24 gives 14.5, floored to 14, which is 14:00.
double TSeriesManager::SessionStartFor(const TESignalRequestRecord& record, double time) {
    if (record.all_day) return 0;
    double start = record.session_start;
    if (!record.session_known) start = std::floor(start * 24.0) / 24.0;
    return ApplyDaylightSaving(false, record.session, EsDateOf(time) + start);
}

// The offset is subtracted, so an offset of 5 hours takes 14:30 to 09:30. The daylight-saving step
// then works on that shifted time, not on the feed time.
double TSeriesManager::FeedToExchange(const TESignalRequestRecord& record, double time) {
    const TTimeConverter offset = TTimeConverter::CreateWithOffset(record.session.OffsetHours, record.session.OffsetMinutes);
    return ApplyDaylightSaving(true, record.session, time - offset.GetOffset());
}

TBuildBar* TSeriesManager::AddBuilder(TSeries& series, double now) {
    const TESignalRequestRecord& r = series.record;
    int exchange_hours = r.session.OffsetHours;
    if (InDaylightPeriod(r.session, now)) exchange_hours += r.session.DaylightMinutes / 60;
    const std::string symbol = ESignalFeedSymbol(r);
    // Must be read before AddSymbol, after which the chain exists and the symbol would look known.
    // SendRequest uses the flag to subscribe the symbol for its first request and not for later
    // ones.
    series.symbol_was_new = symbols_->FindBuilder(symbol) == nullptr;
    // Offset minutes come before hours, and the session's end before its start. Neighbouring
    // arguments share a type, so a swap would compile unnoticed.
    TBuildBar* builder = symbols_->AddSymbol(symbol, r.interval, series.handle, r.kind, r.session.OffsetMinutes,
                                             exchange_hours, r.all_day, SessionStartFor(r, now), series.today_end,
                                             series.today_start, now);
    if (!builder) {
        char text[160];
        std::snprintf(text, sizeof text, "Symbol %s (interval %d) could not be added.", symbol.c_str(), r.interval);
        throw std::runtime_error(text);
    }
    return builder;
}

// Looks the builder up by symbol and handle, so one removed during the waits is skipped. Running
// it twice is harmless, and SendRequest does so: directly and on leaving the scope.
void TSeriesManager::Unhook(TSeries& series) {
    TSectionLock lock;
    if (TBuildBar* b = symbols_->FindRequestBuilder(ESignalFeedSymbol(series.record), series.handle)) {
        b->SetCollecting(false);
        b->SetTempOnTick(nullptr);
        b->SetCollector(nullptr);
    }
}

void TSeriesManager::Pump(const TSeries& series) {
    if (IESignalPump* pump = ESignalPump()) pump->ProcessMessages();
    else symbols_->PollTicks();
    // Tested after the messages have run, since they are what may clear the target; the exception
    // then leaves through the wait loop.
    if (series.CallerGone()) throw TCallerGone();
}

bool TSeriesManager::SendRequest(TSeries& series) {
    const TESignalRequestRecord& r = series.record;
    const std::string symbol = ESignalFeedSymbol(r);
    try {
        const double now = Now();
        // The test reads bar_count alone, so a by-days request also needs a nonzero bar_count to
        // get history.
        if (r.bar_count == 0) {
            // Live values only (the listeners): no history, the day's values.
            TBuildBar* builder = AddBuilder(series, now);
            builder->SetUseDayValues(true);
            if (series.symbol_was_new) dbc_->AddSymbol(symbol);
            return true;
        }
        TBuildBar* builder = AddBuilder(series, now);
        // Must be declared before unhook_on_exit and so be destroyed after it: the builder's
        // collector refers to this object and has to be detached first, also when a step throws.
        TTemporaryBars temporary(series);
        {
            TSectionLock lock;
            builder->SetTempOnTick([](TBuildBar&, int) {});
            builder->SetCollector([&temporary](TBuildBar& b, int) { temporary.Add(b); });
            builder->SetCollecting(true);
        }
        struct TUnhookOnExit {
            TSeriesManager& manager;
            TSeries& series;
            ~TUnhookOnExit() { manager.Unhook(series); }
        } unhook_on_exit{*this, series};

        // The ticks of the current minute fold into the new builder's bar.
        dbc_->StartConverter().SetFromZonedTime(TruncateToMinute(now));
        dbc_->EndConverter().SetFromZonedTime(now);
        dbc_->RequestTicks(symbol, series.handle);
        if (dbc_->WaitTicks(ESignalWaitCount(), [&] { Pump(series); })) throw std::runtime_error("Tick Server Time Out.");
        if (series.symbol_was_new) dbc_->AddSymbol(symbol);

        const std::string no_data = symbol + " : Invalid Symbol or No Data Available";
        std::vector<TBarStreamRecord> records;
        if (!FetchHistory(series, now, records) && records.empty()) throw std::runtime_error(no_data);
        const double last_end = BuildHistory(series, records);
        if (last_end == 0) throw std::runtime_error(no_data);

        if (r.kind == kBuildIntraday) {
            TBarList& bars = series.CallerBars();
            double latest = bars.EntryCount() > 0 ? bars.Entry(bars.EntryCount()).Date : 0;
            // If history ends at 14:35 and bars for 14:35 and 14:40 were parked, the first is
            // dropped and 14:40 is appended with the next number. Entry counts from 1.
            for (TBar& b : temporary.Bars()) {
                if (b.Date <= latest) continue;   // one bar per time
                b.Number = bars.EntryCount() + 1;
                bars.AddBar(b);
                latest = b.Date;
            }
        } else if (!FillGap(series, IsForexSymbol(symbol), now, last_end) && series.history_bars == 0) {
            // A gap that could not be filled is tolerated as long as history bars were written.
            throw std::runtime_error(no_data);
        }
        Unhook(series);
        if (series.CallerGone()) throw TCallerGone();
        if (builder->Bar().volume > 0 && builder->OnForming()) builder->OnForming()(*builder, 0);
        return true;
    } catch (const TCallerGone&) {
        // TCallerGone is itself a std::exception, so its handler must stand first; otherwise a
        // cancelled request would be logged as an error.
        Log().LogDebug("eSignal request for " + symbol + " cancelled: its window went away");
        return false;
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        return false;
    }
}

double TSeriesManager::DaysBack(const TESignalRequestRecord& record, double session_start, double session_end) {
    // Whole-number conversion of trading days to calendar days: 10 give 14, and fewer than 5 count
    // as 5 and give 7. The margin below is not added here.
    if (record.by_days) return static_cast<double>(std::max(record.days, 5) * 7 / 5);
    const int count = record.bar_count;
    int c = count;
    switch (record.kind) {
    case kBuildIntraday: {
        int session_minutes = EsSpanMinutes(session_end - session_start);
        // An empty session, or one ending before it starts, counts as a full day, which also
        // avoids dividing by zero.
        if (session_minutes <= 0) session_minutes = 1440;
        c = count * record.interval / session_minutes + 1;
        break;
    }
    case kBuildWeekly: c = count * 5; break;
    case kBuildMonthly: c = count * 23; break;
    default: break;
    }
    // Adds two fifths of the days, at least 2, then 10 more per 365. For 100 bars of 5 minutes in
    // a 390-minute session, c is 500 / 390 + 1 = 2, d is 4 and the result about 4.11; 250 daily
    // bars give 350 and then about 359.6.
    const double d = c + std::max(1.0, c / 5.0) * 2;
    return d + d / 365.0 * 10.0;
}

bool TSeriesManager::FetchHistory(TSeries& series, double now, std::vector<TBarStreamRecord>& records) {
    const TESignalRequestRecord& r = series.record;
    const double days_back = DaysBack(r, series.today_start, series.today_end);
    const double start = EsDateOf(now - std::round(days_back)) + series.today_start;
    const double end = std::min(EsDateOf(now) + series.today_end, now);
    dbc_->StartConverter().SetFromZonedTime(start);
    dbc_->EndConverter().SetFromZonedTime(end);
    const int32_t id = NextDataRequestId();
    // A timeout is not yet a failure: records that did arrive are still read and may be enough.
    if (RequestAndWait(series, r.kind, id, false)) Log().LogInfo("Not All Bars Received");
    return ReadStreams(series, id, records);
}

bool TSeriesManager::RequestAndWait(TSeries& series, int kind, int32_t request_id, bool one_minute) {
    const TESignalRequestRecord& r = series.record;
    TDbcRequestEvents& events = dbc_->Context().Events();
    // The answer is translated only by the poll inside the wait below, so
    // clearing before the request loses nothing.
    events.file_ready.Reset();
    events.awaited_id = request_id;
    const std::string symbol = ESignalFeedSymbol(r);
    // The kind may differ from the record's own: FillGap asks for intraday minutes on behalf of
    // daily and longer requests, and one_minute then replaces the record's interval.
    if (kind != kBuildIntraday) dbc_->RequestHistory(symbol, kind, r.history, true, request_id);
    else dbc_->RequestBars(symbol, one_minute ? 1 : r.interval, request_id);
    bool timed_out = true;
    for (int i = 0; i < ESignalWaitCount(); ++i) {
        if (events.file_ready.Wait(std::chrono::milliseconds(10))) {
            timed_out = false;
            break;
        }
        Pump(series);
        if (events.file_ready.IsSet()) {
            timed_out = false;
            break;
        }
    }
    events.file_ready.Reset();
    events.server_error.Reset();
    return timed_out;
}

bool TSeriesManager::ReadStreams(TSeries& series, int32_t request_id, std::vector<TBarStreamRecord>& records) {
    TStreamManager& streams = dbc_->Context().Streams();
    const std::string name = ESignalFeedSymbol(series.record) + std::to_string(request_id);
    TSymbolStream* stream = streams.FindStream(name);
    if (!stream || stream->Count() == 0) {
        const std::string& message = dbc_->Context().Events().last_server_message;
        if (message != "NO DATA") Log().LogError("Data Transfer Failed. " + message);
        if (stream) streams.DeleteStream(name);
        return false;
    }
    for (TPacketStream* p = stream->First(); p; p = stream->Next())
        records.insert(records.end(), p->records.begin(), p->records.end());
    streams.DeleteStream(name);
    // unique compares neighbours, so sorting has to come first. The sort is stable, so of several
    // records with the same time the one that arrived first is kept.
    std::stable_sort(records.begin(), records.end(),
                     [](const TBarStreamRecord& a, const TBarStreamRecord& b) { return a.time < b.time; });
    records.erase(std::unique(records.begin(), records.end(),
                              [](const TBarStreamRecord& a, const TBarStreamRecord& b) { return a.time == b.time; }),
                  records.end());
    return true;
}

double TSeriesManager::BuildHistory(TSeries& series, const std::vector<TBarStreamRecord>& records) {
    if (records.empty()) throw std::runtime_error("No historical Data");
    const TESignalRequestRecord& r = series.record;
    TBarList& bars = series.CallerBars();
    const int n = static_cast<int>(records.size());
    double last_end = 0;
    if (r.kind != kBuildIntraday) {
        // The newest records, as many as asked for, each one completed bar.
        const int wanted = r.by_days ? r.days : r.bar_count;
        const int first = std::max(0, n - std::max(wanted, 0));
        for (int i = first; i < n; ++i) {
            const TBarStreamRecord& rec = records[static_cast<std::size_t>(i)];
            const double end = EsDateOf(rec.time) + series.today_end;
            // Set ahead of the close test, so a record without a close still moves the point from
            // which FillGap continues. It stays in feed time, to be comparable with now.
            last_end = end;
            if (rec.close == 0) continue;
            // The number follows the record's place: if the second of three records has no close,
            // the bars are numbered 1 and 3.
            series.history_bars = i - first + 1;
            bars.AddBar(EsBarOf(series.history_bars, FeedToExchange(r, end), rec.open, rec.high, rec.low, rec.close,
                                rec.volume));
        }
        return last_end;
    }

    // The first record to use: the newest `days` dates, or the newest
    // `bar_count` records of the session.
    int first = 0;
    if (r.by_days) {
        int dates = 0;
        double date = -1;
        first = n;
        // Walks back from the newest record and stops where a further date would begin. With days
        // = 2 and records on three dates, first ends at the oldest record of the second-newest
        // date; with days = 0 it stays n and 0 is returned.
        for (int i = n - 1; i >= 0; --i) {
            const double d = EsDateOf(records[static_cast<std::size_t>(i)].time);
            if (d != date) {
                if (dates == r.days) break;
                ++dates;
                date = d;
            }
            first = i;
        }
    } else {
        int counted = 0;
        // Records outside the session do not use up the count. If none lies inside, first stays 0,
        // the loop below skips them all and 0 is returned.
        for (int i = n - 1; i >= 0 && counted < r.bar_count; --i)
            if (EsRecordInSession(r, records[static_cast<std::size_t>(i)].time)) {
                ++counted;
                first = i;
            }
    }
    if (first >= n) return 0;

    // A builder of the request's values, used only for its bar grid.
    TBuildBar grid(r.interval, r.session.OffsetMinutes, r.session.OffsetHours, r.all_day,
                   SessionStartFor(r, records[static_cast<std::size_t>(first)].time), series.today_end,
                   series.today_start);
    grid.SetSymbol(ESignalFeedSymbol(r));
    grid.SetKind(kBuildIntraday);
    for (int i = first; i < n; ++i) {
        const TBarStreamRecord& rec = records[static_cast<std::size_t>(i)];
        const double date = EsDateOf(rec.time);
        // Anchor and session are set anew for the record's own date, because a daylight-saving
        // change within the history moves both.
        grid.SetAnchor(SessionStartFor(r, rec.time));
        grid.SetSession(ApplyDaylightSaving(false, r.session, date + r.session_start) - date,
                        ApplyDaylightSaving(false, r.session, date + r.session_end) - date);
        if (!EsRecordInSession(r, rec.time)) continue;
        grid.AddSuperTick(2, rec.time, rec.open, rec.high, rec.low, rec.close, rec.volume);
        grid.SetBarEnd(rec.time);
        const double bar_time = r.interval == 1 ? rec.time : grid.BarEnd();
        const TFormingBar& f = grid.Bar();
        if (f.close != 0) {
            ++series.history_bars;
            bars.AddBar(EsBarOf(series.history_bars, FeedToExchange(r, bar_time), f.open, f.high, f.low, f.close,
                                f.volume));
            last_end = bar_time;
        }
        // Keeps one bar per record; without the reset the next record would fold into this bar.
        grid.ResetBar();
    }
    return last_end;
}

bool TSeriesManager::FillGap(TSeries& series, bool forex, double now, double last_end) {
    const TESignalRequestRecord& r = series.record;
    try {
        const double end = now - kOneSecond;
        double start = 0;
        if (r.all_day && forex) start = EsDateOf(last_end) + 0.97917;
        else if (r.all_day) start = EsDateOf(last_end + kOneSecond);
        else start = std::max(last_end + kOneSecond, EsDateOf(end));
        if (end - start < kOneMinute) return true;
        dbc_->StartConverter().SetFromZonedTime(start);
        dbc_->EndConverter().SetFromZonedTime(end);
        const int32_t id = NextDataRequestId();
        if (RequestAndWait(series, kBuildIntraday, id, true)) {
            // ReadStreams, which otherwise deletes the stream, is not reached here. Unlike in
            // FetchHistory, a partial answer is not used.
            dbc_->Context().Streams().DeleteStream(ESignalFeedSymbol(r) + std::to_string(id));
            return false;
        }
        std::vector<TBarStreamRecord> minutes;
        if (!ReadStreams(series, id, minutes)) return false;
        TPriceRecord tick;
        bool any = false;
        for (const TBarStreamRecord& m : minutes) {
            if (!r.all_day && !TimeInSession(m.time, series.today_start, series.today_end)) continue;
            if (!any) {
                tick.open = static_cast<float>(m.open);
                tick.high = static_cast<float>(m.high);
                tick.low = static_cast<float>(m.low);
                any = true;
            }
            // Minutes of open 10, high 12, low 9, close 11, volume 100 and 11, 13, 10, 12, 50 fold
            // into 10, 13, 9, 12, 150.
            tick.high = std::max(tick.high, static_cast<float>(m.high));
            tick.low = std::min(tick.low, static_cast<float>(m.low));
            tick.close = static_cast<float>(m.close);
            tick.size += static_cast<float>(m.volume);
            tick.time = m.time - kOneMinute;
        }
        if (!any) return true;
        tick.kind = kPriceHistorySuperTick;
        // ProcessTrade looks for the builder with this handle, so the gap's volume is not added to
        // other requests on the symbol.
        tick.request_id = series.handle;
        const std::string symbol = ESignalFeedSymbol(r);
        std::strncpy(tick.symbol, symbol.c_str(), kPriceSymbolSize);
        symbols_->ProcessTrade(tick);
        return true;
    } catch (const TCallerGone&) {
        // Passed on so that SendRequest ends the request; the handler below would reduce it to an
        // unfilled gap.
        throw;
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        return false;
    }
}

void TSeriesManager::Remove(TSeries& series) {
    TSectionLock lock;
    // Copied because the erase below destroys the object that the parameter refers to.
    const int handle = series.handle;
    if (symbols_->FindRequestBuilder(ESignalFeedSymbol(series.record), handle))
        symbols_->RemoveSymbol(ESignalFeedSymbol(series.record), handle);
    std::erase_if(series_, [handle](const std::unique_ptr<TSeries>& s) { return s->handle == handle; });
}

void TSeriesManager::DeleteRequest(int handle) {
    // Remove takes this lock again, so TSectionLock has to be re-entrant within a thread.
    TSectionLock lock;
    TSeries* series = FindSeries(handle);
    if (!series) {
        ShowMessageBox("Invalid Handle (" + std::to_string(handle) + "). Can't delete symbol");
        return;
    }
    Remove(*series);
}

int TSeriesManager::ReRequest(int handle, std::shared_ptr<TESignalBarTarget> target, int count) {
    TSeries* series = FindSeries(handle);
    if (!series) return -1;
    TESignalRequestRecord record = series->record;
    TBuildBarCallback on_bar = symbols_->BarCallback(), on_forming = symbols_->FormingBarCallback(),
                      on_quote = symbols_->QuoteCallback();
    if (TBuildBar* b = symbols_->FindRequestBuilder(ESignalFeedSymbol(record), handle)) {
        on_bar = b->OnCompleted();
        on_forming = b->OnForming();
        on_quote = b->OnQuote();
    }
    DeleteRequest(handle);
    if (record.by_days) record.days = count;
    else record.bar_count = count;
    // AddSymbol copies the manager's callbacks into a new builder, so they must be in place before
    // AddRequest. They stay set afterwards and reach builders added later.
    symbols_->SetBarCallback(on_bar);
    symbols_->SetFormingBarCallback(on_forming);
    symbols_->SetQuoteCallback(on_quote);
    return AddRequest(record, std::move(target));
}

}  // namespace esig
