// portfolio_program.cpp — see portfolio_program.h.
#include "portfolio/portfolio_program.h"

#include "core/qv_ini_file.h"
#include "core/qv_tab_rec.h"

#include <stdexcept>

namespace {

constexpr TOptionDescriptor kPortfolioChartSequenceKey{kOptionInteger, "charts", 0};

}  // namespace

TPortfolioMode ParsePortfolioMode(const std::vector<std::string>& args) {
    // The mode is the second argument, so "SCAN" given alone opens the manager.
    if (args.size() < 2) return TPortfolioMode::kManager;
    if (args[1] == "SCAN") return TPortfolioMode::kSetupScan;
    if (args[1] == "ALERTSCAN") return TPortfolioMode::kAlertScan;
    return TPortfolioMode::kManager;
}

const char* PortfolioModeText(TPortfolioMode mode) {
    switch (mode) {
    case TPortfolioMode::kSetupScan: return "SCAN";
    case TPortfolioMode::kAlertScan: return "ALERTSCAN";
    default: return "";
    }
}

std::string PortfolioCaption(std::string_view name) {
    const auto first = name.find_first_not_of(' ');
    std::string_view trimmed;
    // Both ends are inclusive, hence the + 1: "  My List " runs from 2 to 8, which gives 7
    // characters. A name of blanks only skips this and shows as "Portfolio - []".
    if (first != std::string_view::npos) trimmed = name.substr(first, name.find_last_not_of(' ') - first + 1);
    return "Portfolio - [" + std::string(trimmed) + "]";
}

TPortfolioInstance::TPortfolioInstance(std::string_view name)
    : mutex_(std::make_unique<platform::TNamedMutex>(name)) {
    // TryLock is asked only of a mutex that opened; otherwise first_ stays true and the program
    // runs without the single-instance check. The lock belongs to mutex_, so this object must live
    // as long as the program runs.
    if (mutex_->IsOpen() && !mutex_->TryLock()) {
        first_ = false;
        platform::SendToLocalChannel(name, kComeForwardRequest);
        return;
    }
    // A mutex that cannot be made is no reason not to run.
    channel_ = std::make_unique<platform::TLocalChannel>(name);
}

// Empties the channel rather than stopping at the first request, so several waiting starts bring
// the window forward once. Other messages are read and dropped; without a channel the answer is
// false.
bool TPortfolioInstance::TakeRequests() {
    bool forward = false;
    std::string message;
    while (channel_ && channel_->IsOpen() && channel_->Receive(message))
        if (message == kComeForwardRequest) forward = true;
    return forward;
}

int32_t ReadChartSequence(const std::string& iniPath) {
    TQVIniFile ini("sequence", iniPath);
    TQVIniBatch batch(ini);
    return ini.ReadOptionInteger(kPortfolioChartSequenceKey);
}

void SaveChartSequence(const std::string& iniPath, int32_t value) {
    TQVIniFile ini("sequence", iniPath);
    TQVIniBatch batch(ini);
    ini.WriteOptionInteger(kPortfolioChartSequenceKey, value);
}

int32_t SyncChartSequence(const std::filesystem::path& dbFolder, const std::string& iniPath) {
    int32_t top = 0;
    try {
        top = GetMaxKey(dbFolder, "charts", "chartNo");
    } catch (const std::exception& e) {
        throw std::runtime_error("Unable to read the chart table charts.cds: " + std::string(e.what()));
    }
    // Reached only when the table was read, so a failed read leaves the stored counter as it was.
    // It stands outside the try, so an error in writing the file is not reported as one of the
    // chart table.
    SaveChartSequence(iniPath, top);
    return top;
}
