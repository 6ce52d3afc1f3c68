// outside_links_ui.h — the main window's side of the links to outside
// programs: the portfolio manager's three commands, the bridge's
// "QV_BAR_UPDATE" channel read on the event loop, and the quote collector's
// registration for as long as the main window lives.
#pragma once
#include "shell/outside_links.h"
#include "shell/outside_links_bridge.h"

#include <QObject>

#include <memory>
#include <string>

class QSocketNotifier;
class TQuovaneMainForm;
namespace platform {
class TLibrary;
class TLocalChannel;
}  // namespace platform

// The bridge's channel; the bridge library sends (kind, slot) to it.
inline constexpr const char* kBarUpdateChannel = "QV_BAR_UPDATE";

// The name other programs reach this copy of the program by (handed to the
// portfolio manager in place of a window handle).
std::string MainProgramChannelName();

class TOutsideLinks : public QObject {
    Q_OBJECT
public:
    // Installs the portfolio manager's commands, opens the bar channel
    // `channel` and registers with the collector (none: no collector runs).
    TOutsideLinks(TQuovaneMainForm& main, std::unique_ptr<IQuoteCollector> collector = nullptr,
                  const std::string& channel = kBarUpdateChannel);
    ~TOutsideLinks() override;

    // Starts the portfolio manager in `role`; a failure is shown.
    void StartPortfolioManager(TPortfolioRole role);
    // Tests start programs through a launcher of their own (none: the system's).
    void SetLauncher(TProgramLauncher launcher);

    // Reads every message waiting on the bar channel.
    void ReadBarChannel();
    TBridgeReceiver& Bridge() { return *bridge_; }
    bool ChannelOpen() const;
    const TQuoteCollectorLink& CollectorLink() const { return *collector_link_; }

private:
    const unsigned char* BridgeTable();

    TQuovaneMainForm& main_;
    TProgramLauncher launcher_;
    std::unique_ptr<platform::TLocalChannel> channel_;
    QSocketNotifier* notifier_ = nullptr;
    std::unique_ptr<platform::TLibrary> library_;
    const unsigned char* table_ = nullptr;
    std::unique_ptr<TBridgeReceiver> bridge_;
    std::unique_ptr<IQuoteCollector> collector_;
    std::unique_ptr<TQuoteCollectorLink> collector_link_;
};
