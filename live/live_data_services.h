// live_data_services.h — the live-data dialogs and feed connections that the
// main window calls: the connection questions of the two feeds, the eSignal
// settings and symbol dialogs, the broker's contract dialog, the symbol
// history editor and the quote.com settings. Each is installed by the unit
// that builds it; an empty entry logs "<name> is not built yet" and answers
// false (no contract, no connection). Tests install doubles.
#pragma once
#include <functional>
#include <memory>
#include <string>

class TBrokerContract;  // the broker's contract record, defined by the live data subsystem

struct TLiveDataServices {
    // True without asking while the broker's connection is up; otherwise asks
    // "Connect to Interactive Brokers?\n\r(Trader Workstation must be running)"
    // and connects on Yes.
    std::function<bool()> confirm_ib_connection;
    // True without asking while the eSignal feed object exists; otherwise
    // asks "Connect to eSignal?" and connects on Yes.
    std::function<bool()> confirm_esignal_connection;
    // Creates and connects the eSignal feed without asking (or connects it again).
    std::function<bool()> connect_to_esignal;
    // The data manager's status as text for the "Connect to eSignal..."
    // caption: false while no feed object exists; raises when asking fails.
    std::function<bool(std::string& text)> esignal_status_text;
    // The eSignal settings dialog, modal; true on OK.
    std::function<bool()> show_esignal_settings;
    // The Symbol Settings dialog with no symbol.
    std::function<void()> edit_symbol_settings;
    // "Symbol Data" for one symbol.
    std::function<void(const std::string& symbol)> show_symbol_data;
    // "IB Contract" over an empty contract record, modal: the record on OK, none otherwise.
    std::function<std::shared_ptr<TBrokerContract>()> edit_ib_contract;
    // The contract's bar-size text ("1 day", "5 mins", ...).
    std::function<std::string(const TBrokerContract& contract)> contract_bar_size;
    // "Edit Symbol History" over QV.INI [Symbols], modal; its OK writes the list back.
    std::function<void()> edit_symbol_history;
    // "Quote.Com" settings, modal.
    std::function<void()> quote_com_settings;
};
TLiveDataServices& LiveDataServices();

// Calls of the entries that log their name when the entry is empty.
bool ConfirmIBConnection();
bool ConfirmESignalConnection();
bool ConnectToESignal();
bool ShowESignalSettings();
void EditSymbolSettings();
void ShowSymbolData(const std::string& symbol);
std::shared_ptr<TBrokerContract> EditIBContract();
std::string ContractBarSize(const TBrokerContract& contract);
void EditSymbolHistory();
void ShowQuoteComSettings();
