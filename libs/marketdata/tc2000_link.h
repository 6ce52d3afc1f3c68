// tc2000_link.h — the link to the outside charting program's automation
// server, through which its chart lists, their symbols and a symbol's daily
// prices are read. The server's methods are an interface (ITC2000Server):
// this build has no such server on the machine, so the server it makes
// answers every connection with "not there"; tests and any later bridge hand
// in a server of their own through SetTC2000ServerMaker.
//
// One client exists at most, from the first MktTC2000Open to MktTC2000Close;
// it keeps the chosen chart list and the price arrays of the last symbol read.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mkt {

class ITC2000Server {
public:
    virtual ~ITC2000Server() = default;
    // Finds the server and its methods; false when it is not there.
    virtual bool Connect() = 0;
    // Every chart list: names and kinds (0 to 8), the same length.
    virtual bool GetAllChartLists(std::vector<std::string>& names, std::vector<int32_t>& kinds) = 0;
    // The symbols of chart list `list` (1-based) and their numbers.
    virtual bool GetSymbolsForChartList(int32_t list, std::vector<std::string>& symbols,
                                        std::vector<int32_t>& numbers) = 0;
    virtual bool WordenNumFromSymbol(const std::string& symbol, int32_t& number) = 0;
    // One element per trading day, newest first; dates written YYMMDD or YYYYMMDD.
    virtual bool GetPrices(int32_t number, std::vector<float>& opens, std::vector<float>& highs,
                           std::vector<float>& lows, std::vector<float>& closes, std::vector<int32_t>& volumes,
                           std::vector<int32_t>& dates) = 0;
};

using TC2000ServerMaker = std::function<std::unique_ptr<ITC2000Server>()>;

// Replaces the maker of the server the client connects to; an empty maker
// restores the built-in one (no server). Any client is closed first.
void SetTC2000ServerMaker(TC2000ServerMaker maker);

// The daily prices of the symbol read last, newest first.
struct TC2000Prices {
    std::vector<float> opens, highs, lows, closes;
    std::vector<int32_t> volumes, dates;
};

// The client of the exports: true when it holds a connected server.
bool TC2000Open();
void TC2000Close();
// Calls `report` with "name - kind" for every chart list; false without a server or lists.
bool TC2000ChartLists(const std::function<void(const std::string&)>& report);
int32_t TC2000SetListNumber(int32_t list);
int32_t TC2000ListNumber();
// The server of the open client, or nullptr; and the client's price arrays.
ITC2000Server* TC2000Server();
TC2000Prices& TC2000PriceArrays();

// The text shown after a chart list's name for its kind.
const char* ChartListKindText(int32_t kind) noexcept;

}  // namespace mkt
