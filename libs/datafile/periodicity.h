// periodicity.h — reading a security's records converted into a longer
// periodicity: weekly, monthly, quarterly or yearly bars from daily data,
// daily and longer bars or bars of N minutes from intraday data, or bars of
// every N records. Weeks, months and quarters are calendar periods with their
// years: a gap in the data never merges two weeks, and the Januaries of two
// years are two months.
#pragma once
#include <cstdint>

#include "libs/datafile/kxdb91.h"

namespace kxdb {

// 0 read as stored, 1 convert, -1 refused (for 'N' the interval difference decides).
int ConversionTest(char requested, int requested_interval, char stored, int stored_interval) noexcept;

int32_t ReadConverted(KXDBSecurityHandle h, KXDBPriceRecord* out, const KXDBDateTime* first,
                      const KXDBDateTime& last, uint16_t& count, int mode, char letter, int interval, bool fill);

int32_t IntradayBarTimes(int32_t start, int32_t end, int32_t interval, const KXDBDateTime& record,
                         KXDBDateTime& bar_start, KXDBDateTime& trading_end, KXDBDateTime& bar_end, bool hour);

}  // namespace kxdb
