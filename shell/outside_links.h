// outside_links.h — the main window's links to programs outside it: starting
// the portfolio manager in its three roles, and the registration with the
// quote collector. The bars of the trading platform's bridge are in
// outside_links_bridge.h. Nothing here opens a window: the caller shows the
// message a start-up failure returns.
#pragma once
#include "platform/process_launch.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// ---- the portfolio manager ----

enum class TPortfolioRole { kManager = 0, kSetupScanner = 1, kAlertScanner = 2 };

// The program file's name.
inline constexpr const char* kPortfolioProgram = "Folimar5";

// The reason of a start-up result below 32: 0 "Out of memory, or file
// corrupt.", 2 "File not found.", 3 "Path not found.", 8 "Insufficient
// memory", any other "Error #" and the number.
std::string WinExecErrorText(int code);

// The arguments of a role: the calling program's channel name, then
// nothing, "SCAN" or "ALERTSCAN".
std::vector<std::string> PortfolioManagerArguments(TPortfolioRole role, const std::string& channel);
// " Portfolio Manager", " Setup Scanner" or " Alert Scanner".
const char* PortfolioRoleText(TPortfolioRole role);

// Starts a program with its arguments (platform::LaunchProgram in the program).
using TProgramLauncher =
    std::function<platform::TLaunchResult(const std::filesystem::path& program, const std::vector<std::string>& args)>;

// Starts the portfolio manager in `role`: "Folimar5" from `program_folder`
// (found without regard to case) when it is there, else by the system's
// search. Empty on success; otherwise "Error loading " + the role's text +
// ". " + the launcher's reason (platform::LaunchFailureText).
std::string StartPortfolioManager(TPortfolioRole role, const std::string& channel,
                                  const std::filesystem::path& program_folder, const TProgramLauncher& launch);

// ---- the quote collector ----

// The quote collector program as the main window reaches it: found or not,
// and the three registration messages with the main window's channel.
class IQuoteCollector {
public:
    virtual ~IQuoteCollector() = default;
    // Whether a collector runs.
    virtual bool FindCollector() = 0;
    // The answers of the two registrations (above 0: the collector will send updates).
    virtual int RegisterForFileUpdates(const std::string& channel) = 0;
    virtual int RegisterForRecordUpdates(const std::string& channel) = 0;
    virtual void UnregisterForFileUpdates(const std::string& channel) = 0;
};

// No collector runs on this system: nothing is registered and nothing is said.
class TNoQuoteCollector : public IQuoteCollector {
public:
    bool FindCollector() override { return false; }
    int RegisterForFileUpdates(const std::string&) override { return 0; }
    int RegisterForRecordUpdates(const std::string&) override { return 0; }
    void UnregisterForFileUpdates(const std::string&) override {}
};

// The main window's registration: made when it first shows, the file-update
// registration withdrawn when it goes. The update messages themselves are
// given no handling.
class TQuoteCollectorLink {
public:
    TQuoteCollectorLink(IQuoteCollector& collector, std::string channel)
        : collector_(collector), channel_(std::move(channel)) {}
    void Register();
    void Unregister();
    bool Registered() const { return registered_; }
    bool FileUpdatesOffered() const { return file_updates_; }
    bool RecordUpdatesOffered() const { return record_updates_; }

private:
    IQuoteCollector& collector_;
    std::string channel_;
    bool registered_ = false;
    bool file_updates_ = false;
    bool record_updates_ = false;
};
