// portfolio_program.h — what the portfolio manager program decides before
// any window: its mode from the command line, the one instance per user,
// the chart counter of QV.INI [sequence] and the portfolio caption text.
#pragma once
#include "platform/local_channel.h"
#include "platform/named_mutex.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// 0 the "Portfolio Manager" window; 2 the setup scanner; 3 the alert scanner.
enum class TPortfolioMode : int { kManager = 0, kSetupScan = 2, kAlertScan = 3 };

// The mode from the program's arguments (without the program's name): the
// second one, "SCAN" or "ALERTSCAN" exactly; anything else or none is the
// manager. The first (the caller's channel name) is accepted and not used.
TPortfolioMode ParsePortfolioMode(const std::vector<std::string>& args);
// "SCAN", "ALERTSCAN" or "" for a mode.
const char* PortfolioModeText(TPortfolioMode mode);

// "Portfolio - [" + the name without leading and trailing blanks + "]".
std::string PortfolioCaption(std::string_view name);

// The name of the program's mutex and of the channel a second start sends its
// request through.
inline constexpr const char* kPortfolioInstanceName = "qv4quovane";
// What a second start sends: come to the front.
inline constexpr const char* kComeForwardRequest = "forward";

// The one running instance: the first start holds the mutex and owns the
// channel; a later start finds the mutex held, asks the first to come forward
// and must end.
class TPortfolioInstance {
public:
    explicit TPortfolioInstance(std::string_view name = kPortfolioInstanceName);
    // False when another instance runs (the request has then been sent).
    bool IsFirst() const { return first_; }
    // The channel's descriptor to watch (-1 when no channel could be had).
    int Descriptor() const { return channel_ ? channel_->Descriptor() : -1; }
    // Reads every waiting message; true when one asked to come forward.
    bool TakeRequests();

private:
    std::unique_ptr<platform::TNamedMutex> mutex_;
    std::unique_ptr<platform::TLocalChannel> channel_;
    bool first_ = true;
};

// QV.INI [sequence] charts: the last chart number given out.
int32_t ReadChartSequence(const std::string& iniPath);
void SaveChartSequence(const std::string& iniPath, int32_t value);
// Brings [sequence] charts in line with the chart table at start: the largest
// number the table ever gave (so a deleted highest chart keeps its number
// taken). Raises a text naming "charts.cds" when the table cannot be read.
int32_t SyncChartSequence(const std::filesystem::path& dbFolder, const std::string& iniPath);
