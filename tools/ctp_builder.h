// ctp_builder.h — the choices of the custom time projection builder apart
// from its window: which pivot spans and which TD and CD pivots are chosen,
// the preview lines they draw on the chart, and the kind flags "Done" hands
// the report. Pivot numbers count primary pivots back from the marker as the
// report counts them, so the preview shows exactly the spans the report uses;
// a line whose pivot does not exist is left out.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TReportChart;
struct TReportRequest;

inline constexpr int kCtpSpanCount = 9;   // TR.1 ... DC:C
inline constexpr int kCtpPivotButtons = 7;  // CD 1..7 and TD 1..7

// One pivot span button: caption, the "from" and "to" pivot, its colour ($00BBGGRR).
struct TCtpSpan {
    const char* Caption;
    int From;
    int To;
    int32_t Color;
};
// The nine spans in button order (which is also the order of the TCR columns 3 to 11).
const std::array<TCtpSpan, kCtpSpanCount>& CtpSpans();

// The pressed buttons of the first group.
struct TCtpChoices {
    std::array<bool, kCtpSpanCount> Spans{};
    std::array<bool, kCtpPivotButtons> Cd{};  // index 0 is "CD 1" (pivot 1)
    std::array<bool, kCtpPivotButtons> Td{};  // index 0 is "TD 1"
};

// A preview line: a span (a trend segment between two pivots) or a pivot
// mark (a full-height time line at one pivot).
struct TCtpPreviewLine {
    bool Mark = false;
    int Bar1 = 0;
    int Bar2 = 0;
    double Date1 = 0;
    float Price1 = 0;
    double Date2 = 0;
    float Price2 = 0;
    int32_t Color = 0;
    int32_t Width = 0;
    uint8_t Extension = 0;
};

inline constexpr int32_t kCtpMarkColor = 0xC0C0C0;  // silver
inline constexpr int32_t kCtpSpanWidth = 3;
inline constexpr int32_t kCtpMarkWidth = 21;

struct TBarHighLow {
    float High = 0;
    float Low = 0;
};

// The lines of the pressed buttons: the spans in button order, then the CD
// marks 1 to 7, then the TD marks 1 to 7. A point sits at the pivot bar's
// date, at its high when the primary pivot nearest that bar is a high, else
// at its low; a mark's second point is the same date, 100 above.
std::vector<TCtpPreviewLine> CtpPreviewLines(const TReportChart& chart, int marker_bar, const TCtpChoices& choices,
                                             const std::function<TBarHighLow(int bar)>& bar_prices);

// "Done": the TCR flags of columns 3 to 11 from the spans, the TD and CD
// flags of columns 3 to 9 from buttons 7 down to 1, and columns 10 to 14 on.
void ApplyCtpFlags(const TCtpChoices& choices, TReportRequest& request);
