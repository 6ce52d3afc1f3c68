// dbc.h — the program's data-manager client: starts the data manager,
// initializes the client library, opens the four connections (data manager,
// tick, international tick, history), places the symbol, tick, bar and
// history requests, and hands out what the connections' queues hold. Main
// thread only; the message threads behind the connections post to it.
#pragma once
#include "core/time_converter.h"
#include "live/esignal/connection.h"
#include "live/esignal/dbc_context.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// What the client needs of the system, replaceable in tests.
struct TDbcHooks {
    // Starts the data-manager program and answers as the system's "open"
    // verb does: above 32 started; 2 (file) or 3 (folder) not found; other
    // values a failure. Null: the program is started without a shell.
    std::function<int(const std::filesystem::path& program)> launch;
    // Sleeps between the polls of a connection's state. Null: the thread sleeps.
    std::function<void(int milliseconds)> sleep;
    // The data manager's settings file. Empty: FindWinRosIni().
    std::filesystem::path winros_ini;
};

// The default launcher: the program found without regard to case, started
// with no arguments and left to run. A failure's reason in words, with the
// program's path, goes to `reason` when given (platform::LaunchFailureText).
int LaunchDataManagerProgram(const std::filesystem::path& program, std::string* reason = nullptr);

// The number yyyymmdd of a serial date's day.
int32_t YyyymmddOfDate(double date);

class TDBC {
public:
    static constexpr int kConnectionPolls = 1200;
    static constexpr int kConnectionPollMs = 50;

    explicit TDBC(IDbcApi& api, TDbcHooks hooks = {});
    ~TDBC();   // CloseAll
    TDBC(const TDBC&) = delete;
    TDBC& operator=(const TDBC&) = delete;

    TDbcContext& Context() { return context_; }

    // Reads the settings file and starts the data manager; false (and one
    // error line) when it could not be started.
    bool StartDataManager();
    // Starts, initializes and connects; true when the data manager, tick and
    // history connections are up. Refusals other than "service not offered"
    // raise their connection error.
    bool Initialize(int offset_hours);
    // Polls the connection's state every 50 ms, at most 1200 times, until it
    // reads connected; on time-out tells the user and answers false.
    bool WaitForConnection(TConnection& connection, const std::string& name);
    // Stops every connection's thread (data manager, tick, international
    // tick, history), then releases the library when it was initialized.
    void CloseAll();

    // The data manager's status 0..5; 3 when the library cannot tell.
    int16_t GetStatus();

    bool IsInternationalSymbol(const std::string& symbol);
    void AddSymbol(const std::string& symbol);
    void RemoveSymbol(const std::string& symbol);
    void RequestBars(const std::string& symbol, int bar_minutes, int32_t request_id);
    void RequestTicks(const std::string& symbol, int32_t request_id);
    // kind: 2 daily, 3 weekly, other monthly.
    void RequestHistory(const std::string& symbol, int kind, bool history_flag, bool extra_flag,
                        int32_t request_id);
    // Waits for "QVTickReady" in 10 ms steps, calling `process` between them,
    // at most `wait_count` times; true when it timed out.
    bool WaitTicks(int wait_count, const std::function<void()>& process);

    // The next price record of a connection's queue (kind 0: none); writes
    // the threads' pending log lines first.
    void GetRecord(TConnection* connection, TPriceRecord& record);
    // Writes the threads' pending log lines and connection news.
    int PollNotices() { return context_.DrainNotices(); }

    TConnection* DataManager() { return data_manager_.get(); }
    TConnection* TickServer() { return tick_.get(); }
    TConnection* IntlTickServer() { return intl_tick_.get(); }
    TConnection* HistoryServer() { return history_.get(); }
    // The request window: start and end of the next request.
    TTimeConverter& StartConverter() { return start_; }
    TTimeConverter& EndConverter() { return end_; }
    const std::string& TickServerAddress() const { return address_; }

private:
    std::unique_ptr<TConnection> Open(int32_t type, const std::string& host, int capacity);
    void Sleep(int milliseconds);

    TDbcContext context_;
    TDbcHooks hooks_;
    std::string launch_reason_;   // the default launcher's last failure
    std::string address_, user_, password_;
    bool initialized_ = false;   // the library was initialized and not yet released
    std::unique_ptr<TConnection> data_manager_, tick_, intl_tick_, history_;
    TTimeConverter start_ = TTimeConverter::CreateWithOffset(0, 0);
    TTimeConverter end_ = TTimeConverter::CreateWithOffset(0, 0);
};
