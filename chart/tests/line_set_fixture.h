// line_set_fixture.h — a top-level set of drawn objects holding every kind
// that the XML knows, nested, each with attributes away from the reading
// defaults, on a chart of weekday bars from Monday 1 January 2024. The
// drawn-object XML tests round-trip it, and its XML is the seed of the
// reader's fuzz target (chart/fuzz/corpus).
#pragma once
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/regression_set.h"
#include "chart/text_objects.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "core/chart.h"

#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>

namespace line_fixture {

// The date comes from the chart, so the bar must be one the chart holds, counted from 1; the price
// is taken as given. The tests' own At helper goes through here too.
inline TChartPoint Point(const TChart& chart, int bar, float price) {
    TChartPoint p;
    p.Date = chart.GetBar(bar).Date;
    p.Price = price;
    return p;
}

// Shared fields away from their defaults; `k` makes each object differ.
inline void Style(TLine& line, int k) {
    // Point2 is shifted here, not set, so a caller that wants its own second point must assign it
    // before calling Style. The trend's 108.75 becomes 110.25 this way, and the round-trip test
    // looks for that figure.
    line.Width = 3;
    line.Color = 0x123456 + k;
    // The result runs from 1 to 5 and so misses the reading default of 0: k = 4 gives 5, k = 5
    // starts again at 1.
    line.PenStyle = static_cast<uint8_t>(1 + k % 5);
    // Multiples of three get 2 and the rest 5, both different from the reading default of 1.
    line.Extension = static_cast<uint8_t>(k % 3 == 0 ? 2 : 5);
    line.LabelType = static_cast<uint8_t>(10 + k);
    // The text carries characters that XML has to escape, so a slip in escaping or decoding shows
    // up as a changed string.
    line.Text = "obj " + std::to_string(k) + " <&\"'>";
    line.Point2.Date += 0.25;  // a time of day
    line.Point2.Price += 1.5f;
}

inline std::unique_ptr<TPrice> Level(TChartView& view, const TChart& chart, int bar, float price, int k) {
    auto p = std::make_unique<TPrice>(view, Point(chart, bar, price));
    Style(*p, k);
    // Read without their attributes these fields come back as 1, false, false and 0, so one that
    // is not stored makes the second save differ.
    p->EndOfWave = 3;
    p->UsePercent = true;
    p->UseClose = true;
    p->Value = 0.618f;
    return p;
}

// Every kind, sets nested three deep, in a known order.
inline void Build(TLineSet& top, TChartView& view, const TChart& chart) {
    // k goes up with each styled object. An object inserted in the middle therefore shifts the
    // fields of those after it and changes the XML that the seed file must match byte for byte.
    // The round-trip test also picks objects by position: 1 is the trend, 4 the text, 5 the pivot
    // label.
    int k = 0;
    top.Width = 2;
    top.Color = 0x0000FF;
    auto plain = std::make_unique<TLine>(view, Point(chart, 3, 101));
    Style(*plain, k++);
    top.Add(std::move(plain));
    auto trend = std::make_unique<TTrend>(view, Point(chart, 5, 104.25f));
    trend->Point2 = Point(chart, 9, 108.75f);
    Style(*trend, k++);
    top.Add(std::move(trend));
    top.Add(Level(view, chart, 6, 105.5f, k++));
    auto time = std::make_unique<TTime>(view, Point(chart, 8, 99));
    Style(*time, k++);
    time->Value = 2.5f;
    top.Add(std::move(time));

    TTextFont font;
    font.Name = "Courier New";
    font.Size = 9;
    font.Bold = font.Italic = font.Underline = font.StrikeOut = true;
    font.Color = 0x00FF00;
    auto text = std::make_unique<TText>(view, Point(chart, 7, 110), 40, 25,
                                        std::vector<std::string>{"first line", "second & last"}, font);
    text->Width = 2;
    top.Add(std::move(text));
    top.Add(std::make_unique<TPivotLabel>(view, font, "P1 <top>", Point(chart, 10, 111)));

    auto ld = std::make_unique<TLastDayProjectionPrice>(view, Point(chart, 12, 102));
    Style(*ld, k++);
    top.Add(std::move(ld));
    auto pdl = std::make_unique<TPreviousDayLevelsPrice>(view, Point(chart, 12, 103));
    Style(*pdl, k++);
    top.Add(std::move(pdl));
    auto regression = std::make_unique<TRegression>(view, Point(chart, 2, 100));
    Style(*regression, k++);
    top.Add(std::move(regression));

    // A group of groups: a plain set holding a price set holding a Fibonacci set.
    auto outer = std::make_unique<TLineSet>(view);
    Style(*outer, k++);
    // Each set is filled before it is moved into its parent, since the local pointer is empty
    // after the move.
    auto prices = std::make_unique<TPriceLineSet>(view);
    prices->Add(Level(view, chart, 4, 100.5f, k++));
    auto fib = std::make_unique<TFibLineSet>(view);
    fib->Add(Level(view, chart, 4, 101.5f, k++));
    fib->Add(Level(view, chart, 4, 102.5f, k++));
    prices->Add(std::move(fib));
    outer->Add(std::move(prices));
    outer->Add(Level(view, chart, 5, 120, k++));
    top.Add(std::move(outer));

    auto app = std::make_unique<TFibAppLineSet>(view);
    app->Add(Level(view, chart, 14, 130, k++));
    top.Add(std::move(app));
    auto exp = std::make_unique<TFibExpLineSet>(view);
    exp->Add(Level(view, chart, 14, 131, k++));
    top.Add(std::move(exp));
    auto ret = std::make_unique<TFibRetLineSet>(view);
    ret->Add(Level(view, chart, 14, 132, k++));
    ret->Add(Level(view, chart, 15, 133, k++));
    top.Add(std::move(ret));

    auto times = std::make_unique<TTimeLineSet>(view);
    // The dates are out of order on purpose of the data: 20, 18, 22. The values differ too and are
    // exact in a float: 2.5, 2.25 and 2.75.
    for (int bar : {20, 18, 22}) {
        auto t = std::make_unique<TTime>(view, Point(chart, bar, 95));
        Style(*t, k++);
        t->Value = static_cast<float>(bar) / 8;
        times->Add(std::move(t));
    }
    top.Add(std::move(times));

    auto labels = std::make_unique<TBarLabelSet>(view);
    // Two labels share bar 16 and the price 116.25, so the set has to keep equal dates side by
    // side.
    for (int bar : {9, 16, 16}) {
        auto l = std::make_unique<TBarLabel>(view, Point(chart, bar, 200));
        l->Color = 0x0080FF;
        l->Value = 3;
        l->BarPrice = 100.25f + static_cast<float>(bar);
        l->Options.Date = l->Options.PercentChange = l->Options.DeltaCD = true;
        labels->AddSorted(std::move(l));
    }
    top.Add(std::move(labels));

    auto reg = std::make_unique<TRegressionLineSet>(view);
    auto line = std::make_unique<TTrend>(view, Point(chart, 30, 125));
    line->Point2 = Point(chart, 40, 135);
    line->Color = 0x808000;
    reg->Add(std::move(line));
    top.Add(std::move(reg));

    auto square = std::make_unique<TPTSqrLineSet>(view, true);
    // The square and its one child run through the same two corners, bar 24 at 110 and bar 28 at
    // 118.
    square->Point1 = Point(chart, 24, 110);
    square->Point2 = Point(chart, 28, 118);
    square->ShowLabel = false;
    auto angle = std::make_unique<TTrend>(view, Point(chart, 24, 110));
    angle->Point2 = Point(chart, 28, 118);
    square->Add(std::move(angle));
    top.Add(std::move(square));
}

// The set as the chart pane writes it under "chartbox", indented.
inline std::string Xml(const TLineSet& set) {
    pugi::xml_document doc;
    // The node is a handle to the document itself, so what the set appends through it becomes the
    // document's top element.
    pugi::xml_node root = doc;
    set.WriteElement(root);
    std::ostringstream out;
    // save puts an XML declaration in front because the document has none. Reading starts at the
    // document element and so passes over it.
    doc.save(out, "  ");
    return out.str();
}

}  // namespace line_fixture
