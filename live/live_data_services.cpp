// live_data_services.cpp — see live_data_services.h.
#include "live/live_data_services.h"

#include "core/log.h"

namespace {

// The entry when installed; otherwise the log line and `fallback`.
template <typename R, typename Fn, typename... Args>
R CallLiveDataEntry(const Fn& entry, const char* name, R fallback, Args&&... args) {
    // An empty std::function tests false, and calling it would throw std::bad_function_call, hence
    // the test first.
    if (entry) return entry(std::forward<Args>(args)...);
    Log().LogInfo(std::string(name) + " is not built yet");
    return fallback;
}

// The counterpart for entries without an answer, so no fallback is needed.
template <typename Fn, typename... Args>
void RunLiveDataEntry(const Fn& entry, const char* name, Args&&... args) {
    if (entry) entry(std::forward<Args>(args)...);
    else Log().LogInfo(std::string(name) + " is not built yet");
}

}  // namespace

// One table for the whole program, built at the first call, so a unit may install its entry at any
// point, even during static initialization.
TLiveDataServices& LiveDataServices() {
    static TLiveDataServices services;
    return services;
}

bool ConfirmIBConnection() {
    // False may mean a refusal or an empty entry; only the log line tells them apart.
    return CallLiveDataEntry(LiveDataServices().confirm_ib_connection, "ConfirmIBConnection", false);
}
bool ConfirmESignalConnection() {
    return CallLiveDataEntry(LiveDataServices().confirm_esignal_connection, "ConfirmESignalConnection", false);
}
bool ConnectToESignal() { return CallLiveDataEntry(LiveDataServices().connect_to_esignal, "ConnectToESignal", false); }
bool ShowESignalSettings() {
    return CallLiveDataEntry(LiveDataServices().show_esignal_settings, "eSignal Settings", false);
}
void EditSymbolSettings() { RunLiveDataEntry(LiveDataServices().edit_symbol_settings, "Symbol Settings"); }
void ShowSymbolData(const std::string& symbol) {
    RunLiveDataEntry(LiveDataServices().show_symbol_data, "Symbol Data", symbol);
}
std::shared_ptr<TBrokerContract> EditIBContract() {
    // The fallback's type sets the template's return type, so the empty pointer is spelled out; a
    // bare nullptr would not give a shared_ptr.
    return CallLiveDataEntry(LiveDataServices().edit_ib_contract, "IB Contract", std::shared_ptr<TBrokerContract>());
}
std::string ContractBarSize(const TBrokerContract& contract) {
    // Unlike the other calls, an empty entry is not logged here: the caller just gets an empty
    // text.
    const auto& entry = LiveDataServices().contract_bar_size;
    return entry ? entry(contract) : std::string();
}
void EditSymbolHistory() { RunLiveDataEntry(LiveDataServices().edit_symbol_history, "Edit Symbol History"); }
void ShowQuoteComSettings() { RunLiveDataEntry(LiveDataServices().quote_com_settings, "Quote.Com"); }
