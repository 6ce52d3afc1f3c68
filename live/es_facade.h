// es_facade.h — the data-manager feed as the rest of the program sees it:
// the one feed object (`TESignal`, none until the user connects), the entry
// that turns a live chart's or a listener's wish into a request, and the
// connection questions. The feed object binds the client library, connects,
// and places and cancels requests through the series manager.
//
// Without the vendor's client library (the normal case here) connecting
// tells the user that eSignal data needs a data subscription and the files
// of the eSignal charting program, and the program goes on without the feed.
#pragma once
#include "core/exchange_sessions.h"
#include "live/es_series_manager.h"
#include "live/live_feeds.h"

#include <functional>
#include <memory>
#include <string>

// Shown when the client library cannot be loaded.
inline constexpr const char* kESignalNoLibraryMessage =
    "eSignal data requires an eSignal data subscription.\n\r"
    "The files installed with the eSignal charting program were not found.";
inline constexpr const char* kESignalDivideEvenlyMessage =
    "For 24 hour data, intraday interval must divide a full day evenly.\n\rChoose another interval and try again.";

// Loads the client library; null (and `error` set) when there is none.
using TDbcApiMaker = std::function<std::unique_ptr<IDbcApi>(std::string* error)>;
// The maker the feed object uses: the vendor's library by name unless a
// test installed another.
TDbcApiMaker& ESignalLibraryMaker();
// The client's system hooks (tests replace the launcher and the sleeps).
TDbcHooks& ESignalDbcHooks();
// The dialog the session lookup opens for an unknown symbol (none: not shown).
ISymbolSettingsDialog*& ESignalSymbolSettingsDialog();
// Runs around the connect: the windows show the hourglass (true) and restore
// the cursor (false).
std::function<void(bool busy)>& ESignalBusyCursor();

class TESignal {
public:
    // Binds the client library and creates the series manager; raises
    // std::runtime_error("eSignal") after telling the user when there is no library.
    TESignal();
    ~TESignal();
    TESignal(const TESignal&) = delete;
    TESignal& operator=(const TESignal&) = delete;

    // QV.INI [eSignal] WaitSeconds: a value, held to what the settings dialog
    // takes, sets the wait count (x 100);
    // none writes the current count / 100 back.
    static void ReadWaitSeconds();
    // Reads the wait, computes the local offset and connects.
    bool Connect();
    // -1 at once while another request of the feed runs.
    int RequestData(TESignalRequestRecord record, std::shared_ptr<TESignalBarTarget> target);
    void CancelRequest(int handle);
    int ReRequest(int handle, std::shared_ptr<TESignalBarTarget> target, int count);
    // The callbacks the next request's builder takes.
    void SetBarCallback(TBuildBarCallback cb) { series_->Symbols().SetBarCallback(std::move(cb)); }
    void SetFormingBarCallback(TBuildBarCallback cb) { series_->Symbols().SetFormingBarCallback(std::move(cb)); }
    void SetQuoteCallback(TBuildBarCallback cb) { series_->Symbols().SetQuoteCallback(std::move(cb)); }
    // The data manager's status as text; other values leave `text` as it is.
    void GetStatusText(std::string& text);
    static bool StatusText(int status, std::string& text);

    esig::TSeriesManager& Series() { return *series_; }
    static bool Requesting() { return requesting_; }

private:
    std::unique_ptr<IDbcApi> api_;
    std::unique_ptr<esig::TSeriesManager> series_;
    static bool requesting_;
};

// The program's feed object, or null.
TESignal* ESignalObject();
// Frees the feed object (the main window does at its end).
void FreeESignal();

// The exchange session of the record's symbol into the record; false (and
// the message logged) when it is not known. An empty symbol only asks.
bool FillSymbolSession(TESignalRequestRecord& record, char& base_code);

// The entry of live charts and listeners: the handle, or -1.
struct TESignalEntry {
    std::string symbol;
    std::string interval_text;
    int bar_count = 0;
    char interval_letter = 'D';
    std::shared_ptr<TESignalBarTarget> target;
    int days = 0;
    bool by_days = false;
    TBuildBarCallback on_quote, on_forming_bar, on_bar;
};
int RequestESignalData(const TESignalEntry& entry, double& session_start, double& session_end, int& price_format);
// The record the entry makes (steps 2 of the request): kind and interval
// from the letter and the text.
TESignalRequestRecord MakeESignalRecord(const TESignalEntry& entry);

// Creates and connects the feed object; false (and no object) when it fails.
bool CreateESignalFeed();
// True when the feed exists; otherwise asks "Connect to eSignal?".
bool ConfirmESignalFeed();
// Connects without asking.
bool ConnectESignalFeed();
// The Symbol Settings dialog through the session lookup of an empty symbol.
void EditESignalSymbolSettings();

// Installs the feed into the program: the feed interface of the listeners
// and live charts, and the connection entries of the live-data services.
void InstallESignalFeed();
