// ctp_builder.cpp — see ctp_builder.h.
#include "tools/ctp_builder.h"

#include "tools/report_engine.h"
#include "tools/report_rows.h"

namespace {

// The point of a pivot bar: high or low by the nearest primary pivot.
float CtpPivotPrice(const TReportChart& chart, int bar, const std::function<TBarHighLow(int)>& bar_prices) {
    // An empty bar_prices leaves both prices at 0, so the lines keep their bars and dates but lie
    // at price 0.
    const TBarHighLow p = bar_prices ? bar_prices(bar) : TBarHighLow{};
    return chart.NearestPivotType(bar) == 'H' ? p.High : p.Low;
}

// Runs once for the CD group and once for the TD group with the same look, so a pivot pressed in
// both yields two identical marks.
void AddCtpMarks(const TReportChart& chart, int before, const std::array<bool, kCtpPivotButtons>& pressed,
                 const std::function<TBarHighLow(int)>& bar_prices, std::vector<TCtpPreviewLine>& lines) {
    for (int n = 1; n <= kCtpPivotButtons; ++n) {
        int bar = 0;
        // Pivot numbers start at 1 and the array at 0, hence n - 1. An unpressed button skips the
        // pivot lookup.
        if (!pressed[static_cast<size_t>(n - 1)] || !chart.PivotBar(before, n, bar)) continue;
        TCtpPreviewLine l;
        l.Mark = true;
        l.Bar1 = l.Bar2 = bar;
        l.Date1 = l.Date2 = chart.BarDate(bar);
        l.Price1 = CtpPivotPrice(chart, bar, bar_prices);
        // Both points share one date, so this price offset is what gives the mark its vertical
        // direction.
        l.Price2 = l.Price1 + 100;
        l.Color = kCtpMarkColor;
        l.Width = kCtpMarkWidth;
        l.Extension = 2;
        lines.push_back(l);
    }
}

}  // namespace

const std::array<TCtpSpan, kCtpSpanCount>& CtpSpans() {
    static const std::array<TCtpSpan, kCtpSpanCount> spans{{
        {"TR.1", 2, 1, 0x800000},
        {"TR.3", 4, 1, 0x008000},
        {"TR.5", 6, 1, 0x0000FF},
        {"ATP.1", 3, 2, 0xFF00FF},
        {"ATP.2", 5, 4, 0x800080},
        {"C:C", 3, 1, 0x808000},
        {"C", 4, 2, 0xFF0000},
        {"C:DC", 6, 2, 0x008080},
        {"DC:C", 6, 4, 0x000080},
    }};
    return spans;
}

std::vector<TCtpPreviewLine> CtpPreviewLines(const TReportChart& chart, int marker_bar, const TCtpChoices& choices,
                                             const std::function<TBarHighLow(int bar)>& bar_prices) {
    std::vector<TCtpPreviewLine> lines;
    if (chart.Pivots().empty() || chart.TotalBars() <= 0) return lines;
    // Taken once, so spans and marks number their pivots from the same starting point.
    const int before = chart.PivotsBefore(marker_bar);
    for (int i = 0; i < kCtpSpanCount; ++i) {
        if (!choices.Spans[static_cast<size_t>(i)]) continue;
        const TCtpSpan& s = CtpSpans()[static_cast<size_t>(i)];
        int from = 0, to = 0;
        // Both ends must exist; with one missing, the whole span is dropped.
        if (!chart.PivotBar(before, s.From, from) || !chart.PivotBar(before, s.To, to)) continue;
        TCtpPreviewLine l;
        l.Bar1 = from;
        l.Bar2 = to;
        l.Date1 = chart.BarDate(from);
        l.Price1 = CtpPivotPrice(chart, from, bar_prices);
        l.Date2 = chart.BarDate(to);
        l.Price2 = CtpPivotPrice(chart, to, bar_prices);
        l.Color = s.Color;
        l.Width = kCtpSpanWidth;
        l.Extension = 0;
        lines.push_back(l);
    }
    AddCtpMarks(chart, before, choices.Cd, bar_prices, lines);
    AddCtpMarks(chart, before, choices.Td, bar_prices, lines);
    return lines;
}

void ApplyCtpFlags(const TCtpChoices& choices, TReportRequest& request) {
    for (int i = 0; i < kCtpSpanCount; ++i)
        request.TcrFlags[static_cast<size_t>(i)] = choices.Spans[static_cast<size_t>(i)];
    // Column 3 counts from pivot 7, column 9 from pivot 1.
    for (int c = 3; c <= 14; ++c) {
        const size_t flag = static_cast<size_t>(c - 3);
        // Column 5, for example, gives flag 2 and pivot 5, which is button index 4.
        const int pivot = 9 - c + 1;
        // The column test must come first: column 10 gives pivot 0, whose index of -1 would wrap
        // to a huge size_t and read outside the array.
        const bool on_td = c > 9 || choices.Td[static_cast<size_t>(pivot - 1)];
        const bool on_cd = c > 9 || choices.Cd[static_cast<size_t>(pivot - 1)];
        request.TdFlags[flag] = on_td;
        request.CdFlags[flag] = on_cd;
    }
}
