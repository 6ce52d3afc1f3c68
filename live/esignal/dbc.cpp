// dbc.cpp — starting, connecting and requesting.
#include "live/esignal/dbc.h"

#include "core/global_options.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "core/text_utils.h"
#include "live/esignal/winros_ini.h"
#include "platform/file_lookup.h"
#include "platform/process_launch.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {
// Runs the client's side of the data manager: it launches the program, initializes the library,
// opens the connections one after another and sends requests over them. Launching comes first
// because it also reads the address, user and password that the later connections use. Requests
// for bars, ticks and history take their range from the shared start and end converters, so these
// must be set before each request. Answers arrive through the connections' queues and are taken
// out one record at a time. Closing stops the message threads before the library is released.
constexpr int kHistoryQueueCapacity = 3;
constexpr int kShellStarted = 42;        // any answer above 32
constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellAccessDenied = 5;
constexpr int kShellOutOfResources = 0;
}  // namespace

// Answers in the style of a shell launch, where a value above 32 means started. The path is
// matched without regard to case, and the reason is written only on failure and only when the
// caller passes a string.
int LaunchDataManagerProgram(const std::filesystem::path& program, std::string* reason) {
    const auto found = platform::FindPathNoCase(program);
    if (!found) {
        const bool folder = platform::FindPathNoCase(program.parent_path()).has_value();
        // A missing file in an existing folder is told apart from a missing folder, so the message
        // can say which of the two to look for.
        if (reason) *reason = platform::LaunchFailureText(program, folder ? ENOENT : ENOTDIR);
        return folder ? kShellFileNotFound : kShellPathNotFound;
    }
    const platform::TLaunchResult started = platform::LaunchProgram(*found, {});
    if (!started.Ok()) {
        if (reason) *reason = platform::LaunchFailureText(*found, started.error);
        if (started.error == ENOENT) return kShellFileNotFound;
        return started.error == EACCES ? kShellAccessDenied : kShellOutOfResources;
    }
    platform::ReapWhenDone(started.pid);
    return kShellStarted;
}

int32_t YyyymmddOfDate(double date) {
    using namespace std::chrono;
    // Flooring drops the time of day: 46370.4 becomes 14 December 2026 and returns 20261214.
    const auto day = sys_days(year{1899} / December / 30) + days(static_cast<int64_t>(std::floor(date)));
    const year_month_day ymd(day);
    return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(ymd.day()));
}

TDBC::TDBC(IDbcApi& api, TDbcHooks hooks) : context_(api), hooks_(std::move(hooks)) {
    // The default launcher stores its reason in this object, so it holds the object's address. A
    // launcher supplied through the hooks leaves the reason empty, and the log line then ends
    // after the general text.
    if (!hooks_.launch)
        hooks_.launch = [this](const std::filesystem::path& program) {
            return LaunchDataManagerProgram(program, &launch_reason_);
        };
    if (!hooks_.sleep)
        hooks_.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TDBC::~TDBC() { CloseAll(); }

void TDBC::Sleep(int milliseconds) { hooks_.sleep(milliseconds); }

bool TDBC::StartDataManager() {
    // A path given in the hooks replaces the search for the ini file.
    const std::filesystem::path ini = hooks_.winros_ini.empty() ? FindWinRosIni() : hooks_.winros_ini;
    const std::filesystem::path folder = WinRosStartFolder(ini);
    std::string address = ReadWinRosValue(ini, "winros", "InternetAddress");
    if (!address.empty() && (address[0] == 'D' || address[0] == 'd')) address.erase(0, 1);
    address_ = address;
    user_ = ReadWinRosValue(ini, "Winros", "InternetUserName");
    password_ = ReadWinRosValue(ini, "Winros", "InternetPassword");
    // Cleared first, so a reason from an earlier attempt cannot appear beside this result.
    launch_reason_.clear();
    const int result = hooks_.launch(folder / "WinRos.Exe");
    if (result > 32) return true;
    const char* text = result == kShellFileNotFound || result == kShellPathNotFound ? "Could not find WinRos.exe"
                                                                                  : "Error loading WinRos.EXE";
    // The launcher's reason, when it gave one, says why and where.
    context_.Log(kLogError, "Error: " + std::to_string(result) + " - " + text +
                                (launch_reason_.empty() ? std::string() : ". " + launch_reason_));
    return false;
}

std::unique_ptr<TConnection> TDBC::Open(int32_t type, const std::string& host, int capacity) {
    // User and password are whatever StartDataManager last read; before it has run they are empty.
    // A refusal by the library leaves here as the exception thrown by the connection.
    const TGlobalOptions& o = GlobalOptions();
    return std::make_unique<TConnection>(context_, type, host, user_, password_, capacity,
                                         TDBCMessages::Pacing{o.CPUSharing, o.CPUSleep});
}

// True only when the data manager, tick and history connections are all up. A false return or an
// exception leaves what was already opened in place, and CloseAll releases it.
bool TDBC::Initialize(int offset_hours) {
    if (!StartDataManager()) return false;
    SetDefaultOffsetHours(offset_hours);
    start_ = TTimeConverter::CreateWithOffset(offset_hours, 0);
    end_ = TTimeConverter::CreateWithOffset(offset_hours, 0);
    if (user_.empty() || password_.empty()) {
        context_.Log(kLogError, "Missing User Name or Password");
        return false;
    }
    IDbcApi& api = context_.Api();
    if (!api.Bound(TDbcEntry::InitializeEx)) return false;
    QvDbcAppRecord app{};
    // Four bytes: the three characters and their terminating zero.
    std::memcpy(app.tag, "QV4", 4);
    app.version = kDbcVersion;
    app.day = 7;
    app.month = 11;
    app.year = 2003;
    char version_text[kDbcVersionTextSize] = {};
    int16_t version_number = 0;
    if (api.DbcInitializeEx(kDbcVersion, &app, version_text, &version_number) != 0) {
        ShowMessageBox("DBCAPI.DLL Initialization Failed");
        return false;
    }
    // Set before the first connection is opened, so that CloseAll releases the library even when a
    // later step fails.
    initialized_ = true;
    const TGlobalOptions& o = GlobalOptions();
    // The data manager runs on this machine; the servers below are reached at the address from the
    // ini file.
    data_manager_ = Open(kDbcDataManager, "localhost", o.MessageQueueSize);
    if (!data_manager_->Connected() || !WaitForConnection(*data_manager_, "Data Manager")) return false;
    tick_ = Open(kDbcTickServer, address_, o.TickServerQueueSize);
    if (!tick_->Connected() || !WaitForConnection(*tick_, "Tick Server")) return false;
    // Not every subscription has the international tick server: without it
    // the client still works for the other symbols.
    intl_tick_ = Open(kDbcIntlTickServer, address_, o.TickServerQueueSize);
    // The answer is ignored on purpose of the optional server: a time-out shows its message and
    // the start goes on.
    if (intl_tick_->Connected()) WaitForConnection(*intl_tick_, "International Tick Server");
    history_ = Open(kDbcHistoryServer, address_, kHistoryQueueCapacity);
    return history_->Connected() && WaitForConnection(*history_, "History Server");
}

// Polls until the library reports the connected state, for at most kConnectionPolls rounds with a
// pause after each. This blocks the caller, and a time-out is shown to the user before false is
// returned.
bool TDBC::WaitForConnection(TConnection& connection, const std::string& name) {
    IDbcApi& api = context_.Api();
    // With no status entry there is nothing to poll, so the connection counts as up.
    if (!api.Bound(TDbcEntry::GetStatus)) return true;
    for (int poll = 0; poll < kConnectionPolls; ++poll) {
        uint8_t record[kDbcStatusRecordSize] = {};
        // A failed status call is not final; it uses up one round like a state that is not yet
        // connected.
        if (api.DbcGetStatus(connection.Handle(), record) == 0) {
            int32_t state = 0;
            // The record is plain bytes, so the field is copied out rather than read through a
            // cast pointer.
            std::memcpy(&state, record + kDbcStateOffset, sizeof state);
            if (state == kDbcStateConnected) return true;
        }
        Sleep(kConnectionPollMs);
    }
    ShowMessageBox("Time out waiting for connection to " + name);
    return false;
}

void TDBC::CloseAll() {
    if (data_manager_) {
        data_manager_->Stop();
        data_manager_.reset();
    }
    // Each connection is stopped under its own guard: an exception is shown, and the remaining
    // ones are still stopped and freed.
    for (std::unique_ptr<TConnection>* c : {&tick_, &intl_tick_, &history_}) {
        if (!*c) continue;
        try {
            (*c)->Stop();
        } catch (const std::exception& e) {
            ShowMessageBox(e.what());
        }
        c->reset();
    }
    // Comes after the message threads have been joined, so they can add no more notices behind
    // this call.
    context_.DrainNotices();
    // Released once, and only what was initialized: closing again (as
    // freeing the client does after CloseAll) leaves the library alone.
    IDbcApi& api = context_.Api();
    if (initialized_ && api.Bound(TDbcEntry::Cleanup)) api.DbcCleanup();
    initialized_ = false;
}

int16_t TDBC::GetStatus() {
    IDbcApi& api = context_.Api();
    if (!data_manager_ || !api.Bound(TDbcEntry::GetStatus)) return 3;
    // The call's result is not checked; the zeroed record makes the status 0 if the library writes
    // nothing.
    uint8_t record[kDbcStatusRecordSize] = {};
    api.DbcGetStatus(data_manager_->Handle(), record);
    int16_t status = 0;
    std::memcpy(&status, record + kDbcStatusOffset, sizeof status);
    return status;
}

bool TDBC::IsInternationalSymbol(const std::string& symbol) {
    const std::string upper = UpperCase(symbol);
    // Symbols ending in "-TC" are never international, and the library is not asked. The suffix
    // alone, with nothing before it, does not match.
    if (upper.size() > 3 && upper.ends_with("-TC")) return false;
    IDbcApi& api = context_.Api();
    if (!api.Bound(TDbcEntry::IsInternationalSymbol)) return false;
    uint8_t text[32] = {};
    // The library takes a length byte followed by the characters: "IBM" becomes 3, 'I', 'B', 'M'.
    // Cutting at 30 leaves a zero byte at the end of the 32 even for the longest text.
    const std::size_t n = std::min<std::size_t>(upper.size(), 30);
    text[0] = static_cast<uint8_t>(n);
    std::memcpy(text + 1, upper.data(), n);
    // Zero means yes here, as a success code, not false.
    return api.DbcIsInternationalSymbol(text) == 0;
}

void TDBC::AddSymbol(const std::string& symbol) {
    // Opens the connection if there is none yet, without waiting for it to come up as Initialize
    // does.
    if (!data_manager_) data_manager_ = Open(kDbcDataManager, "localhost", GlobalOptions().MessageQueueSize);
    IDbcApi& api = context_.Api();
    if (api.Bound(TDbcEntry::AddDMSymbol)) api.DbcAddDMSymbol(data_manager_->Handle(), UpperCase(symbol).c_str(), 1);
}

void TDBC::RemoveSymbol(const std::string& symbol) {
    IDbcApi& api = context_.Api();
    // Unlike adding, removing does not open a connection: without one the call does nothing.
    if (data_manager_ && api.Bound(TDbcEntry::DeleteDMSymbol))
        api.DbcDeleteDMSymbol(data_manager_->Handle(), UpperCase(symbol).c_str());
}

void TDBC::RequestBars(const std::string& symbol, int bar_minutes, int32_t request_id) {
    IDbcApi& api = context_.Api();
    if (!api.Bound(TDbcEntry::RequestBarData)) return;
    const std::string upper = UpperCase(symbol);
    const bool international = IsInternationalSymbol(upper);
    // The symbol decides the server. Where the international one is not available, the request is
    // dropped below without a message, so the caller must not count on an answer.
    TConnection* c = international ? intl_tick_.get() : tick_.get();
    if (!c || !c->Connected()) return;
    api.DbcRequestBarData(c->Handle(), upper.c_str(), start_.GetZonedUnixTime(), end_.GetZonedUnixTime(), bar_minutes,
                          international ? "" : "FORMT=T", request_id);
}

void TDBC::RequestTicks(const std::string& symbol, int32_t request_id) {
    IDbcApi& api = context_.Api();
    if (!api.Bound(TDbcEntry::RequestTicDataEx)) return;
    const std::string upper = UpperCase(symbol);
    TConnection* c = IsInternationalSymbol(upper) ? intl_tick_.get() : tick_.get();
    if (!c || !c->Connected()) return;
    api.DbcRequestTicDataEx(c->Handle(), upper.c_str(), start_.GetZonedUnixTime(), end_.GetZonedUnixTime(), nullptr,
                            request_id);
}

void TDBC::RequestHistory(const std::string& symbol, int kind, bool history_flag, bool extra_flag,
                          int32_t request_id) {
    IDbcApi& api = context_.Api();
    if (!history_ || !history_->Connected() || !api.Bound(TDbcEntry::RequestHistDataEx)) return;
    // Kind 2 becomes period 0, kind 3 becomes 1, and every other kind becomes 2.
    const int32_t period = kind == 2 ? 0 : kind == 3 ? 1 : 2;
    // The extra flag is bit 0 and the history flag bit 1, so both together give 3.
    const int32_t flags = (extra_flag ? 1 : 0) | (history_flag ? 2 : 0);
    // History is asked for by whole days: the converters' times of day are lost in the yyyymmdd
    // numbers.
    api.DbcRequestHistDataEx(history_->Handle(), UpperCase(symbol).c_str(), YyyymmddOfDate(start_.GetZonedTime()),
                             YyyymmddOfDate(end_.GetZonedTime()), period, flags, "", request_id);
}

// Returns true on a time-out, not on success. The limit is wait_count waits of 10 ms plus the time
// spent in `process`; a count of zero times out at once.
bool TDBC::WaitTicks(int wait_count, const std::function<void()>& process) {
    TDbcEvent& ready = context_.Events().tick_ready;
    // Drops a signal left from earlier, so only one set after this point ends the wait.
    ready.Reset();
    bool timed_out = true;
    for (int i = 0; i < wait_count; ++i) {
        if (ready.Wait(std::chrono::milliseconds(10))) {
            timed_out = false;
            break;
        }
        if (process) process();
        // `process` may itself lead to the signal. Checking again saves another wait, and in the
        // last round keeps an answer that has just arrived from being reported as a time-out.
        if (ready.IsSet()) {
            timed_out = false;
            break;
        }
    }
    ready.Reset();
    return timed_out;
}

void TDBC::GetRecord(TConnection* connection, TPriceRecord& record) {
    context_.DrainNotices();
    // Reset first, so the caller gets a default record, not its previous contents, when there is
    // no connection or no handler.
    record = TPriceRecord{};
    if (connection && connection->Handler()) connection->Handler()->GetNextPriceRecord(record);
}
