// iso_date_time.h — a date-time as "yyyy-mm-dd hh:nn:ss", the one form the
// program stores times in where older files used the locale's text: it
// reads back the same on every machine.
#pragma once
#include <string>
#include <string_view>

// Seconds rounded; a date-time outside the calendar is clamped to it.
std::string FormatIsoDateTime(double date_time);
// "yyyy-mm-dd", optionally followed by " hh:nn" or " hh:nn:ss"; false for any
// other text or an invalid date or time.
bool ParseIsoDateTime(std::string_view text, double& date_time);
