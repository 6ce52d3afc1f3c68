// price_record.h — what the main thread takes out of a connection's queue:
// one fixed-size price record per translated message (live trades and
// quotes, tick answers, the news that a bar packet was stored).
#pragma once
#include <cstdint>

enum TPriceRecordKind : uint8_t {
    kPriceNothingLeft = 0,
    kPriceNothingYet = 1,
    kPriceTrade = 3,
    kPriceQuote = 4,
    kPriceTradeAndQuote = 5,
    kPriceBarDataStored = 6,
    kPriceLiveSuperTick = 7,
    kPriceHistorySuperTick = 8,
};

inline constexpr int kPriceSymbolSize = 32;

struct TPriceRecord {
    uint8_t kind = 0;
    int32_t request_id = 0;
    char symbol[kPriceSymbolSize + 1] = {};   // zero-terminated
    double time = 0;                          // days since 30 December 1899
    float open = 0, high = 0, low = 0, close = 0;   // of a super tick
    float size = 0;                           // trade size, or a super tick's summed volume
    float net_change = 0;
    float spare = 0;
    float bid = 0, ask = 0, bid_size = 0, ask_size = 0;
    float last = 0;
    float day_open = 0, day_high = 0, day_low = 0;
    uint8_t quote_flag = 0;
    uint8_t more_packets = 0;                 // a tick answer has more packets to come
};
