// tc2000_link.cpp — see tc2000_link.h.
#include "libs/marketdata/tc2000_link.h"

namespace mkt {

namespace {

// No automation server runs on this system: every connection fails.
class AbsentServer : public ITC2000Server {
public:
    bool Connect() override { return false; }
    bool GetAllChartLists(std::vector<std::string>&, std::vector<int32_t>&) override { return false; }
    bool GetSymbolsForChartList(int32_t, std::vector<std::string>&, std::vector<int32_t>&) override { return false; }
    bool WordenNumFromSymbol(const std::string&, int32_t&) override { return false; }
    bool GetPrices(int32_t, std::vector<float>&, std::vector<float>&, std::vector<float>&, std::vector<float>&,
                   std::vector<int32_t>&, std::vector<int32_t>&) override {
        return false;
    }
};

// A failed connect leaves a client with a server but connected false, so the flag, not the
// pointer, tells whether the server may be used. A list of 0 means none is chosen.
struct Client {
    std::unique_ptr<ITC2000Server> server;
    bool connected = false;
    int32_t list = 0;
    TC2000Prices prices;
};

// A local static is built on first use, so a maker can be set even while other files' statics are
// still being initialised.
TC2000ServerMaker& Maker() {
    static TC2000ServerMaker maker;
    return maker;
}

std::unique_ptr<Client>& CurrentClient() {
    static std::unique_ptr<Client> client;
    return client;
}

constexpr const char* kKindTexts[9] = {
    "Global Lists",
    "Chart Scans",
    "HardDriveCharts",
    "Charts With Notes",
    "MediaGeneral Sub Industry Group Component Stocks",
    "MediaGeneral Main Industry Group Component Stocks",
    "Worden Brothers Industry Group Component Stocks",
    "Manually Created Chart List",
    "Worden Brothers Maintained List",
};

}  // namespace

// Dropping the client also drops its chosen list and price arrays, so the link must be opened and
// the list number set again afterwards.
void SetTC2000ServerMaker(TC2000ServerMaker maker) {
    CurrentClient().reset();
    Maker() = std::move(maker);
}

bool TC2000Open() {
    std::unique_ptr<Client>& client = CurrentClient();
    // A repeated open keeps the live server, the chosen list and the prices; the readers rely on
    // this, as they call here before each use.
    if (client && client->connected) return true;
    // A client that failed stays and tries again with a new server.
    if (!client) client = std::make_unique<Client>();
    client->server = Maker() ? Maker()() : std::make_unique<AbsentServer>();
    // A maker may return null, which counts as a failed connection.
    client->connected = client->server && client->server->Connect();
    return client->connected;
}

void TC2000Close() { CurrentClient().reset(); }

bool TC2000ChartLists(const std::function<void(const std::string&)>& report) {
    ITC2000Server* server = TC2000Server();
    if (!server) return false;
    std::vector<std::string> names;
    std::vector<int32_t> kinds;
    if (!server->GetAllChartLists(names, kinds)) return false;
    // Names set the count: with 3 names and 2 kinds, the third gets kind -1 and reads "Other
    // List".
    for (size_t i = 0; i < names.size(); ++i)
        report(names[i] + " - " + ChartListKindText(i < kinds.size() ? kinds[i] : -1));
    return true;
}

// The number is kept only if a client exists, even one whose connection failed; without one it is
// returned but not stored.
int32_t TC2000SetListNumber(int32_t list) {
    if (CurrentClient()) CurrentClient()->list = list;
    return list;
}

int32_t TC2000ListNumber() { return CurrentClient() ? CurrentClient()->list : 0; }

// The client keeps ownership: the pointer dies with TC2000Close, a new maker or a reconnect.
ITC2000Server* TC2000Server() {
    const std::unique_ptr<Client>& client = CurrentClient();
    return client && client->connected ? client->server.get() : nullptr;
}

TC2000Prices& TC2000PriceArrays() {
    static TC2000Prices none;
    return CurrentClient() ? CurrentClient()->prices : none;
}

const char* ChartListKindText(int32_t kind) noexcept {
    return kind >= 0 && kind < 9 ? kKindTexts[kind] : "Other List";
}

}  // namespace mkt
