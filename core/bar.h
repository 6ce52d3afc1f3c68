// bar.h — one price bar and the small functions that read its prices and the
// parts of its date. Every chart, indicator, tool and live update works on
// TBar; a bar is a plain value (no virtual operations) so lists can copy it.
#pragma once
#include <cstddef>
#include <cstdint>

// Selector of a bar value. Only the low 7 bits count: bit 7 is ignored by
// every reader of a selector.
using TBarPriceField = uint8_t;
enum : TBarPriceField {
    kFieldOpen = 0,
    kFieldHigh = 1,
    kFieldLow = 2,
    kFieldClose = 3,
    kFieldOpenInterest = 4,
    kFieldVolume = 5,
    kFieldMidpoint = 6,     // (H+L)/2
    kFieldTypical = 7,      // (H+L+C)/3
    kFieldBody = 8,         // C-O
    kFieldRange = 9,        // H-L
};

// Set in builds with AddressSanitizer: GCC says so with a macro of its own,
// clang through __has_feature (which GCC before 14 cannot even parse).
#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif

class TBar {
public:
    // Bars made one by one come from the bar pool (core/bar_pool.h). The
    // sanitizer builds keep the general allocator, so that a bar used after
    // it was freed is still caught there.
#if !defined(QV_ADDRESS_SANITIZER)
    // Classes built on TBar with members of their own use the general
    // allocator: the sizes tell them apart.
    static void* operator new(std::size_t size);
    static void operator delete(void* bar, std::size_t size) noexcept;
#endif

    int32_t Number = 0;     // 1-based position in its list; 0 in the placeholder bar
    double Date = 0;        // days since 30 Dec 1899, time of day as the fraction
    float Open = 0;
    float High = 0;
    float Low = 0;
    float Close = 0;
    float Volume = 0;
    float OpenInterest = 0;
};

inline float BarOpen(const TBar& b) { return b.Open; }
inline float BarHigh(const TBar& b) { return b.High; }
inline float BarLow(const TBar& b) { return b.Low; }
inline float BarClose(const TBar& b) { return b.Close; }
inline float BarRange(const TBar& b) { return b.High - b.Low; }

// The value a selector names; an unlisted selector reads the close.
float BarPrice(const TBar& b, TBarPriceField field);
// The same numbering, but an unlisted selector reads `fallback` instead.
float BarPriceOr(const TBar& b, TBarPriceField field, TBarPriceField fallback);

int BarDay(const TBar& b);
int BarMonth(const TBar& b);
int BarYear(const TBar& b);
int BarQuarter(const TBar& b);          // 1..4
int BarDayOfWeek(const TBar& b);        // 1 Sunday .. 7 Saturday
bool IsFridayBar(const TBar& b);
bool IsMonthEndBar(const TBar& b);      // last calendar day of its month

// Copies number, date and the six values.
void CopyBar(TBar& destination, const TBar& source);

// Makes the bar whole again after one of its open, high, low or close
// (`kept`, a selector 0 to 3) was set: that price stays, and the others give
// way so that the high is the highest price and the low the lowest. A new
// open or close stretches the high and low to take it in; a new high or low
// takes the other prices with it where they would stand beyond it. Any other
// selector keeps the open and close and stretches the high and low.
void KeepBarWhole(TBar& bar, TBarPriceField kept);

// Sets the number and rounds the time of day to the minute (30 seconds and
// more round up). A time from 23:59:30 on rounds down to 23:59 so that a bar
// never moves to the next day.
void SetBarNumberRoundTime(TBar& b, int32_t n);
// The rounding alone, on a date-time.
double RoundTimeToMinute(double date_time);

// Quarter of a month 1..12.
inline int QuarterOfMonth(int month) { return month <= 3 ? 1 : month <= 6 ? 2 : month <= 9 ? 3 : 4; }
