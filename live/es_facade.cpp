// es_facade.cpp — see es_facade.h.
#include "live/es_facade.h"

#include "core/bar_list.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "live/es_utilities.h"
#include "live/esignal/dbc_library.h"
#include "live/live_data_services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Sole owner of the feed. The pointers from ESignalObject() are borrowed and end when this is
// reset, so the adapter fetches one anew for each call and checks it for null.
std::unique_ptr<TESignal> es_feed_object;

// The feed as the listeners and live charts reach it.
class TESignalFeedAdapter final : public IESignalFeed {
public:
    bool FeedExists() const override { return ESignalObject() != nullptr; }
    bool ConfirmConnection() override { return ConfirmESignalFeed(); }
    TESignalRequestResult RequestData(const TESignalRequest& request) override;
    void CancelRequest(int handle) override {
        if (TESignal* feed = ESignalObject()) feed->CancelRequest(handle);
    }
    int ReRequest(int handle, TBarList* bars, int count) override {
        TESignal* feed = ESignalObject();
        if (!feed) return -1;
        auto target = std::make_shared<TESignalBarTarget>();
        target->bars = bars;
        return feed->ReRequest(handle, target, count);
    }
};

// A builder's call back as the feed interface's callers take it; nothing
// once the caller cleared its target.
TBuildBarCallback EsViewCallback(TESignalBarCallback cb, std::shared_ptr<TESignalBarTarget> target, bool forming) {
    // An unset callback stays an empty one. Wrapped in the lambda it would look set, and calling
    // it would raise std::bad_function_call.
    if (!cb) return nullptr;
    return [cb = std::move(cb), target = std::move(target), forming](TBuildBar& builder, int flag) {
        // The lambda shares ownership of the target, so this test stays valid after the caller has
        // let go of it. A null target blocks nothing.
        if (target && !target->bars) return;
        const TFormingBar& f = builder.Bar();
        TESignalQuoteView view;
        view.time = forming ? builder.FormingBarTime() : f.time;
        view.open = f.open;
        view.high = f.high;
        view.low = f.low;
        view.close = f.close;
        view.volume = f.volume;
        view.bid = f.bid;
        view.ask = f.ask;
        view.bid_size = f.bid_size;
        view.ask_size = f.ask_size;
        view.net_change = f.net_change;
        view.flag = flag;
        cb(view);
    };
}

TESignalRequestResult TESignalFeedAdapter::RequestData(const TESignalRequest& request) {
    TESignalEntry entry;
    entry.symbol = request.symbol;
    entry.interval_text = request.interval_text;
    entry.bar_count = request.bar_count;
    entry.interval_letter = request.interval_letter;
    entry.target = request.target;
    // A caller without a target of its own gets one around its bar list. The callbacks below take
    // request.target, not this one: a request with neither target nor bars would otherwise have
    // every callback stopped by the null list.
    if (!entry.target) {
        entry.target = std::make_shared<TESignalBarTarget>();
        entry.target->bars = request.bars;
    }
    entry.days = request.days;
    entry.by_days = request.by_days;
    entry.on_quote = EsViewCallback(request.on_quote, request.target, false);
    entry.on_forming_bar = EsViewCallback(request.on_forming_bar, request.target, true);
    entry.on_bar = EsViewCallback(request.on_bar, request.target, false);
    TESignalRequestResult result;
    result.handle = RequestESignalData(entry, result.session_start, result.session_end, result.price_format);
    return result;
}

TESignalFeedAdapter& EsFeedAdapter() {
    static TESignalFeedAdapter adapter;
    return adapter;
}

// The interval text as minutes; `fallback` when it is not a number.
int EsIntervalMinutes(const std::string& text, int fallback) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(trimmed.c_str(), &end, 10);
    // The whole text has to be a number from 1 to 100000: "15" gives 15, while "15m", "0" and "-5"
    // give the fallback. Digits too long for a long do so too, as strtol then returns its largest
    // value.
    if (*end != '\0' || value <= 0 || value > 100000) return fallback;
    return static_cast<int>(value);
}

void EsBusy(bool busy) {
    if (ESignalBusyCursor()) ESignalBusyCursor()(busy);
}

}  // namespace

bool TESignal::requesting_ = false;

TDbcApiMaker& ESignalLibraryMaker() {
    static TDbcApiMaker maker = [](std::string* error) -> std::unique_ptr<IDbcApi> {
        return TDbcLibrary::Load({}, error);
    };
    return maker;
}

TDbcHooks& ESignalDbcHooks() {
    static TDbcHooks hooks;
    return hooks;
}

ISymbolSettingsDialog*& ESignalSymbolSettingsDialog() {
    static ISymbolSettingsDialog* dialog = nullptr;
    return dialog;
}

std::function<void(bool)>& ESignalBusyCursor() {
    static std::function<void(bool)> cursor;
    return cursor;
}

TESignal::TESignal() {
    std::string error;
    // An empty maker counts as no library. In that case `error` stays empty, nothing is logged and
    // only the message box appears.
    api_ = ESignalLibraryMaker() ? ESignalLibraryMaker()(&error) : nullptr;
    if (!api_) {
        if (!error.empty()) Log().LogDebug("eSignal client library: " + error);
        ShowMessageBox(kESignalNoLibraryMessage);
        throw std::runtime_error("eSignal");
    }
    // The callback setters below go through series_, so the manager has to exist before them.
    series_ = std::make_unique<esig::TSeriesManager>(*api_, ESignalDbcHooks());
    SetBarCallback(nullptr);
    SetFormingBarCallback(nullptr);
}

TESignal::~TESignal() {
    // The series manager was built on *api_, so it goes before the library.
    series_.reset();
    api_.reset();
}

void TESignal::ReadWaitSeconds() {
    // A missing key and a stored 0 read the same: the wait count stays and is written to the file
    // in seconds, a count of 3000 as 30.
    const int seconds = ReadIniInteger("QV.INI", "eSignal", "WaitSeconds", 0);
    // Any other value is held to what the settings dialog takes.
    if (seconds != 0) ESignalWaitCount() = kESignalWaitSeconds.Hold(seconds) * 100;
    else WriteIniInteger("QV.INI", "eSignal", "WaitSeconds", ESignalWaitCount() / 100);
}

bool TESignal::Connect() {
    ReadWaitSeconds();
    return series_->Connect(SystemLocalOffsetHours());
}

int TESignal::RequestData(TESignalRequestRecord record, std::shared_ptr<TESignalBarTarget> target) {
    // The waits of a request run the program's messages, which may ask for data again. Such a
    // nested call is turned away here.
    if (requesting_) return -1;
    requesting_ = true;
    // Clears the flag on every way out, also when AddRequest raises. It stands after the early
    // return, so a refused nested call does not clear the flag of the request still running.
    struct TClearOnExit {
        ~TClearOnExit() { TESignal::requesting_ = false; }
    } clear_on_exit;
    // Exchange time to feed time (UTC): the time of day moved by the exchange's offset.
    const double offset = TTimeConverter::CreateWithOffset(record.session.OffsetHours, record.session.OffsetMinutes)
                              .GetOffset();
    // Only the time of day is kept before the offset is added. The sum is not wrapped into one
    // day: 20:00 (0.833) with an offset of 5/24 becomes 1.042.
    record.session_start = record.session_start - std::floor(record.session_start) + offset;
    record.session_end = record.session_end - std::floor(record.session_end) + offset;
    // Has to follow the shift above: the all-day session covers the feed's own day, from 0:00 to
    // one second before midnight, and must not be moved by the exchange's offset.
    if (record.all_day) {
        record.session_start = 0;
        record.session_end = 1 - kOneSecond;
    }
    // Replaces the interval of 1 that MakeESignalRecord gives to daily and longer kinds; the
    // builders expect 1440 minutes for them.
    if (record.kind != kBuildIntraday) record.interval = 1440;
    return series_->AddRequest(record, std::move(target));
}

void TESignal::CancelRequest(int handle) { series_->DeleteRequest(handle); }

int TESignal::ReRequest(int handle, std::shared_ptr<TESignalBarTarget> target, int count) {
    return series_->ReRequest(handle, std::move(target), count);
}

bool TESignal::StatusText(int status, std::string& text) {
    static const char* const kTexts[] = {"OK", "Adjust", "No Data", "No Data Manager", "No Heartbeat", "Wait"};
    // The bound is the last index of kTexts and has to change with that list.
    if (status < 0 || status > 5) return false;
    text = kTexts[status];
    return true;
}

void TESignal::GetStatusText(std::string& text) { StatusText(series_->DBC().GetStatus(), text); }

TESignal* ESignalObject() { return es_feed_object.get(); }

void FreeESignal() { es_feed_object.reset(); }

bool FillSymbolSession(TESignalRequestRecord& record, char& base_code) {
    const TExchangeSession s = GetExchangeSession(GetDbFolder(), record.symbol, ESignalSymbolSettingsDialog());
    // With an empty symbol the lookup runs only for its dialog; the function returns before it
    // writes to the record or base_code.
    if (record.symbol.empty()) return s.Found;
    if (!s.Found) {
        Log().LogError(s.Message);
        return false;
    }
    base_code = s.BaseCode;
    record.session_start = s.OpenTime;
    record.session_end = s.CloseTime;
    record.session_known = true;
    record.all_day = s.AllDay;
    // The lookup's zone offset has the opposite sign: -5 there becomes 5 here.
    record.session.OffsetHours = -s.TimeZoneOffset;
    record.session.OffsetMinutes = s.NseOffset;
    // Zero or negative whatever sign the lookup uses: 60 and -60 both give -60.
    record.session.DaylightMinutes = -std::abs(s.DstOffset);
    record.session.CurrentStart = s.CurrentDstStart;
    record.session.CurrentEnd = s.CurrentDstEnd;
    record.session.PreviousStart = s.PreviousDstStart;
    record.session.PreviousEnd = s.PreviousDstEnd;
    // A session that was found may still carry a message; it is logged as a warning and the
    // request goes on.
    if (!s.Message.empty()) Log().LogWarning(s.Message);
    return true;
}

TESignalRequestRecord MakeESignalRecord(const TESignalEntry& entry) {
    TESignalRequestRecord r;
    // Longer symbols are cut to 39 characters, and the session lookup then works with the cut
    // symbol.
    r.symbol = entry.symbol.substr(0, std::min<std::size_t>(entry.symbol.size(), 39));
    r.bar_count = entry.bar_count;
    r.days = entry.days;
    r.by_days = entry.by_days;
    switch (entry.interval_letter) {
    case 'I':
        r.kind = kBuildIntraday;
        r.interval = EsIntervalMinutes(entry.interval_text, 1);
        break;
    case 'M':
    case 'm': r.kind = kBuildMonthly; break;
    case 'W':
    case 'w': r.kind = kBuildWeekly; break;
    // Any letter not listed above, a lower-case 'i' included, makes a daily request.
    default: r.kind = kBuildDaily; break;
    }
    if (r.kind != kBuildIntraday) r.interval = 1;
    r.history = true;
    return r;
}

int RequestESignalData(const TESignalEntry& entry, double& session_start, double& session_end, int& price_format) {
    session_start = session_end = 0;
    price_format = 0;
    if (!ConfirmESignalFeed()) return -1;
    TESignalRequestRecord record = MakeESignalRecord(entry);
    char base_code = 0;
    if (!FillSymbolSession(record, base_code)) return -1;
    // An interval of 45 passes with 32 bars a day; 7 leaves a remainder of 5 and is refused, as is
    // anything above 1440. The division is sound because EsIntervalMinutes never returns less than
    // 1 for a fallback of 1.
    if (record.all_day && record.kind == kBuildIntraday && 1440 % record.interval != 0) {
        ShowMessageBox(kESignalDivideEvenlyMessage);
        return -1;
    }
    price_format = BaseCodeToPriceFormat(base_code);
    // The caller gets the session in exchange time. RequestData moves its own copy of the record
    // to feed time, so these values are not affected.
    session_start = record.session_start;
    session_end = record.session_end;
    TESignal* feed = ESignalObject();
    if (!feed) return -1;
    // The next request's builder takes whatever callbacks are set, so all three are set before
    // RequestData, empty ones too; otherwise those of an earlier request would remain.
    feed->SetQuoteCallback(entry.on_quote);
    feed->SetFormingBarCallback(entry.on_forming_bar);
    feed->SetBarCallback(entry.on_bar);
    const int handle = feed->RequestData(record, entry.target);
    // Bars were asked for and none came: the request is of no use to the caller.
    if (entry.bar_count > 0 && handle > 0 && entry.target && entry.target->bars &&
        entry.target->bars->EntryCount() == 0) {
        // The caller sees only -1 and could not cancel the request itself, so it is cancelled here
        // while the handle is known.
        feed->CancelRequest(handle);
        return -1;
    }
    return handle;
}

bool CreateESignalFeed() {
    try {
        es_feed_object = std::make_unique<TESignal>();
    } catch (const std::exception&) {
        // No client library: the user was told; the program goes on without the feed.
        es_feed_object.reset();
        return false;
    }
    // The catch below keeps a failed connect from leaving this function, so the cursor is restored
    // in that case too.
    EsBusy(true);
    bool connected = false;
    try {
        connected = es_feed_object->Connect();
    } catch (const std::exception& e) {
        Log().LogError(e.what());
        connected = false;
    }
    EsBusy(false);
    // Dropping the unconnected object lets ConfirmESignalFeed ask again next time instead of
    // taking it for a working feed.
    if (!connected) es_feed_object.reset();
    return connected;
}

bool ConfirmESignalFeed() {
    // Tests only that the object exists, not the state of its connection; GetStatusText reports
    // that.
    if (ESignalObject()) return true;
    if (!ConfirmYesNo("Connect to eSignal?")) return false;
    return CreateESignalFeed();
}

bool ConnectESignalFeed() {
    if (!ESignalObject()) return CreateESignalFeed();
    try {
        // An existing object connects again in place. If that fails it is kept, unlike a new one
        // in CreateESignalFeed.
        return ESignalObject()->Connect();
    } catch (const std::exception&) {
        return false;
    }
}

void EditESignalSymbolSettings() {
    TESignalRequestRecord record;
    char base_code = 0;
    FillSymbolSession(record, base_code);
}

void InstallESignalFeed() {
    // Installing creates no feed and loads no library; that waits for the first connect. The
    // adapter is a static object, so the pointer stays valid while the program runs.
    SetESignalFeed(&EsFeedAdapter());
    TLiveDataServices& services = LiveDataServices();
    services.confirm_esignal_connection = ConfirmESignalFeed;
    services.connect_to_esignal = ConnectESignalFeed;
    services.edit_symbol_settings = EditESignalSymbolSettings;
    services.esignal_status_text = [](std::string& text) {
        TESignal* feed = ESignalObject();
        if (!feed) return false;
        feed->GetStatusText(text);
        // True means that there is a feed. For a status without a text, `text` is left as the
        // caller passed it.
        return true;
    };
}
