// outside_links.cpp — see outside_links.h.
#include "shell/outside_links.h"

#include "platform/file_lookup.h"

#include <cerrno>

// Starts an outside program and keeps a registration with a quote collector. A role picks both the
// extra argument and the wording of a failure, and StartPortfolioManager passes the command to the
// caller's launcher and turns its result into an empty string or a message. TQuoteCollectorLink
// works through the collector interface, and its Unregister does nothing until Register has found
// a collector.
std::string WinExecErrorText(int code) {
    switch (code) {
    case 0: return "Out of memory, or file corrupt.";
    case 2: return "File not found.";
    case 3: return "Path not found.";
    case 8: return "Insufficient memory";
    default: return "Error #" + std::to_string(code);
    }
}

std::vector<std::string> PortfolioManagerArguments(TPortfolioRole role, const std::string& channel) {
    std::vector<std::string> args{channel};
    if (role == TPortfolioRole::kSetupScanner) args.emplace_back("SCAN");
    if (role == TPortfolioRole::kAlertScanner) args.emplace_back("ALERTSCAN");
    return args;
}

const char* PortfolioRoleText(TPortfolioRole role) {
    switch (role) {
    case TPortfolioRole::kSetupScanner: return " Setup Scanner";
    case TPortfolioRole::kAlertScanner: return " Alert Scanner";
    default: return " Portfolio Manager";
    }
}

std::string StartPortfolioManager(TPortfolioRole role, const std::string& channel,
                                  const std::filesystem::path& program_folder, const TProgramLauncher& launch) {
    std::filesystem::path program = kPortfolioProgram;
    if (!program_folder.empty()) {
        const auto local = platform::FindInFolderNoCase(program_folder, kPortfolioProgram);
        std::error_code ec;
        // The bare name stays unless a regular file is found, so a folder of that name is not
        // launched; with the error_code, a failed check counts as no file instead of throwing.
        if (local && std::filesystem::is_regular_file(*local, ec)) program = *local;
    }
    const platform::TLaunchResult result = launch(program, PortfolioManagerArguments(role, channel));
    if (result.Ok()) return {};
    return std::string("Error loading ") + PortfolioRoleText(role) + ". " +
           platform::LaunchFailureText(program, result.error, program_folder);
}

void TQuoteCollectorLink::Register() {
    // Leaves the flags as they were, so a later call can still register.
    if (!collector_.FindCollector()) return;
    file_updates_ = collector_.RegisterForFileUpdates(channel_) > 0;
    record_updates_ = collector_.RegisterForRecordUpdates(channel_) > 0;
    registered_ = true;
}

void TQuoteCollectorLink::Unregister() {
    if (!registered_) return;
    registered_ = false;
    if (collector_.FindCollector()) collector_.UnregisterForFileUpdates(channel_);
}
