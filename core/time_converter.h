// time_converter.h — conversion between live feeds' Unix seconds and the
// programs' serial date-times (days since 30 December 1899) under a fixed
// time-zone offset, and the small time-of-day helpers of live data and drawn
// objects: minute truncation, the bar grid, comparison within a tenth of a
// second, sessions (also across midnight) and daylight-saving shifts.
//
// Unix seconds are 64-bit here so that times after 2038 never wrap.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr double kUnixEpoch = 25569.0;       // 1 January 1970
inline constexpr double kOneSecond = 1.0 / 86400.0;
inline constexpr double kOneMinute = 1.0 / 1440.0;

// The program-wide default time-zone offset in whole hours that the live-data
// code sets from its settings; 0 until set.
int GetDefaultOffsetHours();
void SetDefaultOffsetHours(int hours);

// The session block of a live-data request record: the exchange's offset and
// daylight-saving periods as the exchange-session lookup gives them.
struct TSessionBlock {
    int32_t OffsetHours = 0;
    int32_t OffsetMinutes = 0;
    int32_t DaylightMinutes = 0;  // 0 when the exchange keeps no daylight time
    int32_t reserved = 0;         // alignment of the periods
    double CurrentStart = 0;
    double CurrentEnd = 0;
    double PreviousStart = 0;
    double PreviousEnd = 0;
};
static_assert(sizeof(TSessionBlock) == 48);
static_assert(offsetof(TSessionBlock, DaylightMinutes) == 8);
static_assert(offsetof(TSessionBlock, CurrentStart) == 16);
static_assert(offsetof(TSessionBlock, PreviousEnd) == 40);

class TTimeConverter {
public:
    // Offset minutes 0 and the default offset hours.
    static TTimeConverter Create();
    static TTimeConverter CreateWithOffset(int hours, int minutes);

    // offset := sign(hours) * (|hours| hours + offset minutes); 0 for hours 0.
    void SetOffset(int hours);

    // Raise std::range_error for a date-time that is not a finite number.
    static int64_t ToUnixSeconds(double t);
    static double FromUnixSeconds(int64_t s) { return static_cast<double>(s) / 86400.0 + kUnixEpoch; }

    int64_t SetTime(double t);
    void SetUnixTime(int64_t s);
    // From a time in the zone; a time of day below the offset wraps to the
    // previous day.
    int64_t SetFromZonedTime(double z);
    int64_t SetFromZonedUnixTime(int64_t s);

    double GetZonedTime() const { return zoned_; }
    int64_t GetZonedUnixTime() const { return ToUnixSeconds(zoned_); }
    double GetBaseTime() const { return base_; }
    int64_t GetUnixSeconds() const { return unix_; }
    double GetOffset() const { return offset_; }
    int32_t GetOffsetSeconds() const { return offsetSeconds_; }

private:
    double offset_ = 0;          // signed fraction of a day
    int32_t offsetMinutes_ = 0;
    int32_t offsetSeconds_ = 0;
    int64_t unix_ = 0;
    double zoned_ = 0;
    double base_ = 0;
};

// The local time now as a serial date-time.
double NowSerial();
// Now plus the default offset hours.
double ZonedNow();

double TruncateToMinute(double t);
// The date of t plus the anchor's time of day plus the whole bar lengths that
// fit between the two times of day; the anchor on an arithmetic failure.
double AlignToBarGrid(int barMinutes, double t, double anchor);
// 0 when the two differ by less than a tenth of a second, 1 when first is
// later, -1 when earlier; only the times of day unless wholeDateTime.
int CompareTimes(bool wholeDateTime, double first, double second);
// t at or after start and before end, on times of day; a start after the
// end is a session across midnight.
bool TimeInSession(double t, double start, double end);
// t shifted by the daylight-saving minutes when it lies in the previous or
// current daylight period (back when subtract).
double ApplyDaylightSaving(bool subtract, const TSessionBlock& block, double t);
bool InDaylightPeriod(const TSessionBlock& block, double t);
// The date of a yyyymmdd number; std::invalid_argument when it is no date.
double DateFromYyyymmdd(int32_t n);
