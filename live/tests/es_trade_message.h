// es_trade_message.h — a live trade of the scripted data manager for the
// feed's tests: the message the data-manager connection delivers for one
// trade at a time of 14 December 2026 (price in hundredths).
#pragma once
#include "live/esignal/dbc_payload_writer.h"
#include "live/esignal/fake_dbc_api.h"

#include <string>

inline TFakeDbcMessage EsTradeMessage(const std::string& symbol, int hour, int minute, int second, int32_t last,
                                      int32_t size) {
    TDbcLiveValues trade;
    trade.has_trade = trade.has_time = true;
    trade.year = 2026, trade.month = 12, trade.day = 14;
    trade.hour = hour, trade.minute = minute, trade.second = second;
    trade.last = last;
    trade.size = size;
    return {kDbcMsgLiveUpdate, 0, symbol, MakeDbcLiveUpdate({}, trade)};
}
