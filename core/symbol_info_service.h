// symbol_info_service.h — what the live feed can tell about a symbol: its
// exchange, long name, price type and session times. The feed that offers it
// installs one program-wide object; while there is none, windows that show
// symbol information show it as unknown.
#pragma once
#include <string>

class ISymbolInfoService {
public:
    virtual ~ISymbolInfoService() = default;
    virtual std::string GetSymbolExchangeName(const std::string& symbol) = 0;
    virtual std::string GetSymbolLongName(const std::string& symbol) = 0;
    virtual std::string GetSymbolPriceType(const std::string& symbol) = 0;
    // Session open and close as times of day (fractions of a day); 0 when the feed has none.
    virtual double GetSymbolOpenTime(const std::string& symbol) = 0;
    virtual double GetSymbolCloseTime(const std::string& symbol) = 0;
};

// The service in use, or nullptr while there is none.
ISymbolInfoService* SymbolInfoService();
// Installs a service (nullptr: none); the caller keeps ownership.
void SetSymbolInfoService(ISymbolInfoService* service);
