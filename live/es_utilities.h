// es_utilities.h — the small questions the data-manager feed answers about
// symbols and trading weeks, the base-code letters as price formats, and the
// local time zone's offset from feed time.
//
// Feed time is UTC: the data manager stamps every trade and bar in UTC, and
// the program's "zoned" times (ZonedNow, the converters' zoned side) are the
// local clock moved by the offset hours computed here.
#pragma once
#include "core/time_converter.h"

#include <string>

// The last three characters, upper-cased, are "-FX".
bool IsForexSymbol(const std::string& symbol);

// Friday after the week's end, all of Saturday, Sunday before the week's
// start. Forex ends 20:00 and starts 16:00; every other symbol ends 15:15
// and starts 17:00.
bool IsOutsideWeekSession(const std::string& symbol, double time);

// The price-format code of a base-code letter ("A" 10000 ... "W" 32); 4 for
// any other letter.
int BaseCodeToPriceFormat(char letter);
// List position and letter of the base-code list (position 19 is 'W'); the
// one table of core/base_codes.h serves both.
char BaseCodeFromIndex(int index);
int IndexFromBaseCode(char letter);

// Hours from local time to feed time: the bias (UTC minus local, minutes)
// divided by 60, plus the daylight bias divided by 60 while daylight time is
// in effect, each division truncated.
int LocalOffsetHoursFrom(int bias_minutes, int daylight_bias_minutes, bool daylight);
// The same for the system's time zone now.
int SystemLocalOffsetHours();

// The program-wide default offset hours (core's), as the feed last set it.
inline int DefaultOffsetHours() { return GetDefaultOffsetHours(); }
