// outside_links_ui.cpp — see outside_links_ui.h.
#include "shell/ui/outside_links_ui.h"

#include "chart/ui/chart_window_services.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/message_dialogs.h"
#include "live/alerts.h"
#include "live/ui/alert_service.h"
#include "platform/library_loader.h"
#include "platform/local_channel.h"
#include "platform/named_mutex.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"

#include <QSocketNotifier>

#include <cstring>

#include <unistd.h>

namespace {

// Connects the main window to other processes: it starts the portfolio manager, passes bar
// messages from a local channel to a bridge receiver, and keeps a quote collector registered. The
// constructor wires everything, giving the receiver callbacks that reach the mutex, the screen
// manager and the alert list at the time of each call. Afterwards a socket notifier drives
// ReadBarChannel, which feeds the receiver one message at a time. The destructor undoes the
// registration and the chart windows' service entry.
platform::TLaunchResult LaunchDetached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    const platform::TLaunchResult result = platform::LaunchProgram(program, args);
    if (result.Ok()) platform::ReapWhenDone(result.pid);
    return result;
}

}  // namespace

// The process id keeps the names of copies running at the same time apart: process 4321 gets
// "QV6-4321".
std::string MainProgramChannelName() { return "QV6-" + std::to_string(::getpid()); }

TOutsideLinks::TOutsideLinks(TQuovaneMainForm& main, std::unique_ptr<IQuoteCollector> collector,
                             const std::string& channel)
    : QObject(&main), main_(main), launcher_(LaunchDetached) {
    setObjectName("OutsideLinks");
    const std::pair<TCommandId, TPortfolioRole> roles[] = {
        {TCommandId::mnuGoToPortfolioManager, TPortfolioRole::kManager},
        {TCommandId::QVSetupScannerItem, TPortfolioRole::kSetupScanner},
        {TCommandId::QVAlertScannerItem, TPortfolioRole::kAlertScanner}};
    // The init-capture gives each command its own copy of the role, which it needs because the
    // roles array ends with the constructor.
    for (const auto& [id, role] : roles) main.SetCommandEntry(id, [this, role = role] { StartPortfolioManager(role); });
    ChartWindowServices().PortfolioManager.Fill([this] { StartPortfolioManager(TPortfolioRole::kManager); });

    TBridgeHost host;
    host.table = [this] { return BridgeTable(); };
    // Separates a mutex that is absent or not open (kFailed) from one still held elsewhere when
    // the wait runs out (kTimedOut).
    host.wait_mutex = [this](int milliseconds) {
        platform::TNamedMutex* mutex = main_.BridgeMutex();
        if (!mutex || !mutex->IsOpen()) return TBridgeWait::kFailed;
        return mutex->Lock(milliseconds) ? TBridgeWait::kTaken : TBridgeWait::kTimedOut;
    };
    host.release_mutex = [this] {
        if (platform::TNamedMutex* mutex = main_.BridgeMutex()) mutex->Unlock();
    };
    host.show_message = [](const std::string& text) { ShowMessageBox(text); };
    host.distribute_bar = [this](const std::string& key, const TBar& bar) {
        TScreenManager* screens = main_.ScreenManager();
        return screens && screens->DistributeBar(key, bar, false);
    };
    host.check_bar_update = [](bool forming, const std::string& symbol, const std::string& interval, const TBar& bar) {
        if (TAlertList* alerts = ProgramAlertList()) alerts->CheckBarUpdate(forming, symbol, interval, bar, nullptr);
    };
    // Must exist before the notifier is connected, because ReadBarChannel uses bridge_ without a
    // null check.
    bridge_ = std::make_unique<TBridgeReceiver>(std::move(host));

    channel_ = std::make_unique<platform::TLocalChannel>(channel);
    if (channel_->IsOpen()) {
        notifier_ = new QSocketNotifier(channel_->Descriptor(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadBarChannel(); });
    } else {
        // Another copy of the program has the bridge's bars.
        Log().LogDebug("The bar update channel " + channel + " is not open: " + std::strerror(channel_->Error()));
    }

    // A null collector is replaced, so the link can always be built on *collector_. Members are
    // destroyed in reverse order of declaration, so the link goes before the collector it was
    // given.
    collector_ = collector ? std::move(collector) : std::make_unique<TNoQuoteCollector>();
    collector_link_ = std::make_unique<TQuoteCollectorLink>(*collector_, MainProgramChannelName());
    collector_link_->Register();
}

TOutsideLinks::~TOutsideLinks() {
    // Done in the destructor body, while the link and the collector are both still alive.
    collector_link_->Unregister();
    // The entry filled in the constructor holds this object's pointer and must not outlive it.
    ChartWindowServices().PortfolioManager.Clear();
}

bool TOutsideLinks::ChannelOpen() const { return channel_ && channel_->IsOpen(); }

void TOutsideLinks::SetLauncher(TProgramLauncher launcher) {
    // An empty launcher restores LaunchDetached, so launcher_ can always be called.
    launcher_ = launcher ? std::move(launcher) : TProgramLauncher(LaunchDetached);
}

void TOutsideLinks::StartPortfolioManager(TPortfolioRole role) {
    // The leading :: picks the free function; without it the name would resolve to this
    // one-argument member. An empty result means the start succeeded.
    const std::string error =
        ::StartPortfolioManager(role, MainProgramChannelName(), std::filesystem::path(GetExeFolder()), launcher_);
    if (!error.empty()) ShowMessageBox(error);
}

const unsigned char* TOutsideLinks::BridgeTable() {
    // Once obtained, the table pointer is reused for this object's life. library_ stays loaded
    // beside it and is declared before bridge_, so the receiver that asks for the table is
    // destroyed first.
    if (table_) return table_;
    // Until the library hands over its table, every message tries again.
    if (!library_) library_ = platform::TLibrary::LoadFrom(GetExeFolder(), "Relaybox.dll");
    if (!library_) return nullptr;
    using TGetDLLData = void (*)(void** table);
    auto get_data = library_->Function<TGetDLLData>("GetDLLData");
    if (!get_data) return nullptr;
    void* table = nullptr;
    get_data(&table);
    table_ = static_cast<const unsigned char*>(table);
    return table_;
}

void TOutsideLinks::ReadBarChannel() {
    std::string message;
    bool truncated = false;
    while (channel_ && channel_->Receive(message, &truncated)) {
        if (truncated) {
            Log().LogWarning("Bar update message cut at " + std::to_string(message.size()) + " bytes ignored");
            continue;
        }
        // Caught for each message, so one that fails is logged and the loop goes on to the next,
        // and the exception does not pass into Qt's event loop.
        try {
            bridge_->ChannelMessage(message);
        } catch (const std::exception& e) {
            Log().LogError(e.what());
        }
    }
}
