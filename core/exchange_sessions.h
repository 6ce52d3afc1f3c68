// exchange_sessions.h — the exchange session of a live-data symbol, looked up
// in the session tables of the data folder: "Symbols.cds" assigns a symbol
// to an exchange group, "SymbolGroups.cds" holds the group's session, time
// zone and daylight-saving rule, and "Crossovers.cds" the dates on which each
// rule's daylight time starts and ends, one row per year.
//
// Southern rules start daylight time late in a year and end it early in the
// next; their periods are pieced together from two years' rows. The tables
// are read on every call; nothing is cached.
#pragma once
#include <filesystem>
#include <string>

struct TExchangeSession {
    bool Found = false;          // the symbol's group was found
    char BaseCode = '\0';        // the feed's price format letter
    double OpenTime = 0;         // time of day, exchange time
    double CloseTime = 0;
    int TimeZoneOffset = 0;      // hours from GMT
    int NseOffset = 0;           // 30 for the group named NSE
    int DstOffset = 0;           // minutes, 0 when no daylight time is kept
    double CurrentDstStart = 0;
    double CurrentDstEnd = 0;
    double PreviousDstStart = 0;
    double PreviousDstEnd = 0;
    bool AllDay = false;
    std::string Message;         // empty, or what went wrong
};

// The Symbol Settings dialog, through which the user assigns a symbol that is
// not in the table to a group; the windows implement it, tests script it.
class ISymbolSettingsDialog {
public:
    virtual ~ISymbolSettingsDialog() = default;
    virtual void ShowSymbolSettings(const std::string& symbol) = 0;
};

// The session of a symbol (matched without regard to case) at `now` (a local
// serial date-time, whose year picks the crossover rows). When the symbol is
// unknown the dialog (when given) is shown once and the table read again.
// Never raises: failures come back as Found false and a Message.
TExchangeSession GetExchangeSession(const std::filesystem::path& dbFolder, const std::string& symbol,
                                    ISymbolSettingsDialog* dialog, double now);
// The same at the clock's local time.
TExchangeSession GetExchangeSession(const std::filesystem::path& dbFolder, const std::string& symbol,
                                    ISymbolSettingsDialog* dialog);
