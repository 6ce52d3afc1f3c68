// dbc_translate.h — turning one queued message into a price record or into
// bar packets of the stream manager, on the main thread. Each translator gets
// the handler (its stream key, segment block and the shared context), the
// payload and the record, whose symbol is already set. A payload is read only
// as far as its length reaches: a payload shorter than its header, a count
// larger than the payload holds or a negative count is refused with a
// TDbcTranslateError, which the handler logs at debug level, skipping the
// message.
#pragma once
#include "live/esignal/price_record.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

class TMessageHandler;

class TDbcTranslateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bid and ask are not taken from live updates: a quote-only update gives no
// record. One switch, so that turning it on is one change.
inline constexpr bool kDbcBidAskEnabled = false;

inline constexpr const char* kLrtCreateFailed =
    "System Problem: Unable to Create LRT\r\rRestart Program and Try Again";

// By message type: 3, 6, 7, 19 and 23, 28, 38; other types leave the record as it is.
void TranslateMessage(TMessageHandler& handler, int32_t type, const uint8_t* data, std::size_t length,
                      TPriceRecord& record);

void TranslateIntLong(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record);
void TranslateBarData(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record);
void TranslateHistoryData(TMessageHandler& handler, const uint8_t* data, std::size_t length,
                          TPriceRecord& record);
void TranslateHistoryData2(TMessageHandler& handler, const uint8_t* data, std::size_t length,
                           TPriceRecord& record);
void TranslateTicData(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record);
// Raises kLrtCreateFailed (std::runtime_error) when the walker cannot start.
void TranslateSnapshot(TMessageHandler& handler, const uint8_t* data, std::size_t length, TPriceRecord& record);
