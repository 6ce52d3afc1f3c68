// text_objects.cpp — the bar label, the text block and the pivot label.
// See text_objects.h.
#include "chart/text_objects.h"

#include "common/number_text.h"

#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/graph_scale.h"
#include "chart/point_tools.h"
#include "common/utf8_text.h"
#include "core/chart.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Draws and hit-tests three kinds of chart object that show text at a dated point, and works out
// the figures a bar label shows. A bar label takes its price from the side it stands on, is given
// its differences by ComputeDeltas, and turns both into lines in BuildLines, which the painting
// and the hint share. Painting leaves the arrow's base in ArrowY, and the bar label's hit test
// reads it from there. Text blocks and pivot labels draw through one helper that sets their font
// and colour, so whatever they measure is measured in that font.
std::string Formatted(const char* format, double value) { return numtext::Format(format, value); }

// `draw` with the object's font in its colour, both restored after; nothing
// on a surface that shows no text.
template <class TDraw>
void DrawInFont(TDrawSurface& surface, const TTextFont& font, int32_t color, TDraw draw) {
    auto* fonts = dynamic_cast<TFontSurface*>(&surface);
    if (!fonts) return;
    // The scopes have to exist before the two setters run, since they are what puts the surface's
    // earlier font and colour back when the function returns.
    TFontScope keep_font(*fonts);
    TFontColorScope keep_color(surface);
    fonts->SetFont(font);
    surface.SetFontColor(color);
    draw(*fonts);
}

}  // namespace

std::string CutPivotLabel(const std::string& label) { return Utf8Prefix(label, TPivotLabel::kMaxLabel); }

// ---- TBarLabel ----

TBarLabel::TBarLabel(TChartView& view, const TChartPoint& point) : TTime(view, point) {
    Color = 0;
    PenStyle = 0;
    // With a high of 105 and a point at 100 the label goes below (7). A high equal to the price
    // goes above (6). TakeBarPrice reads LabelType, so the side must be settled before it runs.
    LabelType = view.GetBarNearDate(Point1.Date).High > point.Price ? 7 : 6;
    TakeBarPrice();
}

// The bar's price the label shows goes with the side it stands on, so a
// label put above or below by its caller shows that side's price.
void TBarLabel::TakeBarPrice() {
    const TBar& bar = View().GetBarNearDate(Point1.Date);
    BarPrice = Options.ShowClose ? bar.Close : (LabelType == 6 ? bar.High : bar.Low);
}

TBarLabel::TBarLabel(TChartView& view) : TTime(view) {}

std::unique_ptr<TBarLabel> TBarLabel::CreateAbove(TChartView& view, const TChartPoint& point) {
    auto label = std::make_unique<TBarLabel>(view, point);
    // The constructor has already chosen a side and taken that side's price. Forcing the side
    // therefore needs TakeBarPrice again, or a label moved above could still show the low.
    label->LabelType = 6;
    label->TakeBarPrice();
    return label;
}

std::unique_ptr<TBarLabel> TBarLabel::CreateBelow(TChartView& view, const TChartPoint& point) {
    auto label = std::make_unique<TBarLabel>(view, point);
    label->LabelType = 7;
    label->TakeBarPrice();
    return label;
}

std::unique_ptr<TBarLabel> TBarLabel::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    // Plain new, because std::make_unique has no access to the protected constructor used for
    // reading.
    std::unique_ptr<TBarLabel> label(new TBarLabel(view));
    label->ReadElement(element);
    return label;
}

void TBarLabel::ComputeDeltas(const TBarLabel* previous) {
    if (!previous) {
        PriceChange = 0;
        PercentChange = 0;
        DeltaTD = 0;
        DeltaCD = 0;
        return;
    }
    // From 100 to 105 this gives a change of 5 and a percentage of 5. The older label is the base,
    // so a fall comes out negative.
    PriceChange = BarPrice - previous->BarPrice;
    // Against a price of 0 there is no percentage; 0 rather than a figure
    // left over from some other pair of labels.
    PercentChange = previous->BarPrice != 0 ? PriceChange * 100 / previous->BarPrice : 0;
    DeltaTD = DateToBar(Point1.Date) - DateToBar(previous->Point1.Date);
    // Each date loses its time of day before the subtraction, so midnights are counted and not
    // elapsed days: 100.9 to 101.1 gives 1, where truncating the difference of 0.2 would give 0.
    DeltaCD = static_cast<int32_t>(std::trunc(Point1.Date) - std::trunc(previous->Point1.Date));
}

std::vector<std::string> TBarLabel::BuildLines() const {
    std::vector<std::string> lines;
    const TChart* chart = Chart();
    if (!chart) return lines;
    const auto price = [&](float v) { return chart->FormatPrice(false, false, v); };
    if (Options.Date) lines.push_back(chart->FormatDateLabel(Point1.Date));
    if (Options.Price) {
        std::string s = price(BarPrice);
        if (Options.ShowClose) s += "C";
        if (Options.PriceChange) s += ", " + price(PriceChange);
        lines.push_back(s);
    } else if (Options.PriceChange) {
        lines.push_back(price(PriceChange));
    }
    // Price change per bar: 3 over 4 bars gives 0.75. Two labels on the same bar have no distance
    // between them and give 0 instead of a division by zero.
    const double roc = DeltaTD != 0 ? static_cast<double>(PriceChange) / DeltaTD : 0.0;
    if (Options.PercentChange) {
        // The format pads to seven places, so 5 arrives as "   5.00%"; Trim takes the padding off
        // before the parts are joined.
        std::string s = Trim(Formatted("%7.2f%%", PercentChange));
        if (Options.ROC) s += ", " + Trim(Formatted("%7.2f", roc));
        lines.push_back(s);
    } else if (Options.ROC) {
        lines.push_back(Trim(Formatted("%7.2f", roc)));
    }
    if (Options.DeltaTD) {
        std::string s = std::to_string(DeltaTD);
        // The unit follows the chart's interval. Calendar days join this line on daily charts; the
        // separate DeltaCD line below appears when DeltaTD is switched off.
        switch (chart->GetIntervalCode()) {
            case 'A': s += " Yr"; break;
            case 'D':
                s += "TB";
                if (Options.DeltaCD) s += ", " + std::to_string(DeltaCD) + "CD";
                break;
            case 'I': s += " Bars"; break;
            case 'M': s += " Mn"; break;
            case 'W': s += " Wk"; break;
            default: break;
        }
        lines.push_back(s);
    } else if (Options.DeltaCD) {
        lines.push_back(std::to_string(DeltaCD) + "CD");
    }
    if (Options.SwingRatios) {
        // Both ratios start at 0, so a pane without swings still gets its line, as "0.000r,
        // 0.000a".
        double r = 0, a = 0;
        if (TChartBoxSwings* swings = View().Host().PaneSwings())
            swings->GetSwingRatiosAtBar(DateToBar(Point1.Date), r, a);
        lines.push_back(numtext::Fixed(r, 3) + "r, " + numtext::Fixed(a, 3) + "a");
    }
    return lines;
}

void TBarLabel::Paint(TDrawSurface& surface) {
    if (IsOutsideChart()) return;
    EffectiveWidth = Selected ? 3 : Width;
    DrawLabel(surface);
}

void TBarLabel::DrawLabel(TDrawSurface& surface) {
    auto* fonts = dynamic_cast<TFontSurface*>(&surface);
    if (!fonts) return;  // a surface without text shows no label
    const std::vector<std::string> lines = BuildLines();
    TFontScope font(*fonts);
    TPenScope pen(surface);
    TFontColorScope font_color(surface);
    fonts->UseBarLabelFont();
    const bool below = LabelType == 7;
    const int x = DateToX(Point1.Date);
    const int tx = x - 16;
    const int h = surface.TextHeight("X");
    const TGraphScale& scale = View().Host().Scale();
    int step = 0, y = 0;
    if (below) {
        // Lines go up from the bottom of the drawing area.
        step = 1 - h;
        y = scale.GetDrawTop() + scale.GetDrawHeight() + step - 2;
    } else {
        // Lines go down from the top.
        step = h - 1;
        y = scale.GetDrawTop() + 3;
    }
    for (const std::string& line : lines) {
        surface.TextOut(tx, y, line);
        y += step;
    }
    const int a = surface.Scaled(8), b = surface.Scaled(5), w = surface.Scaled(3);
    int tip = 0, wing = 0;
    if (below) {
        // The loop leaves y one row too high, and the arrow must start at the top of the last row
        // drawn. With no lines this gives 2 pixels above the area's bottom.
        y -= step;  // the row of the last line drawn
        tip = y - a;
        wing = y - b;
    } else {
        tip = y + a;
        wing = y + b;
    }
    ArrowY = y;
    surface.SetPenWidth(EffectiveWidth);
    surface.SetPenColor(Color);
    surface.MoveTo(x, y);
    surface.LineTo(x, tip);
    surface.MoveTo(x - w, wing);
    surface.LineTo(x, tip);
    surface.MoveTo(x + w, wing);
    surface.LineTo(x, tip);  // both ends drawn: the tip's pixel too
    // On screen the label asks for a margin reaching 3 pixels past the arrow's tip, measured from
    // the pane edge it hangs on. With a pane 400 high and a tip at 260 that is 143 at the bottom.
    // A printer surface makes no request.
    if (!fonts->IsPrinter()) {
        if (below)
            View().RequestMargins(0, 0, PaneHeight() - tip + 3);
        else
            View().RequestMargins(0, tip + 3, 0);
    }
}

TLine* TBarLabel::HitTest(int x, int y, int& best) {
    // The distance is the larger of the horizontal and vertical offsets from the arrow's base, so
    // a click 3 across and 5 down is 5 away. An equal distance doesn't displace an earlier find.
    const int d = std::max(std::abs(x - PointToX(Point1, View())), std::abs(y - ArrowY));
    if (d >= best) return nullptr;
    best = d;
    return this;
}

std::string TBarLabel::HintText() const {
    std::vector<std::string> lines = BuildLines();
    if (LabelType == 7) std::reverse(lines.begin(), lines.end());  // as they stand on screen
    std::string hint;
    for (const std::string& line : lines) hint += (hint.empty() ? "" : "\n") + line;
    return hint;
}

// ---- TText ----

TText::TText(TChartView& view, const TChartPoint& point, int32_t text_width, int32_t text_height,
             std::vector<std::string> lines, const TTextFont& font)
    : TLine(view, point), Lines(std::move(lines)), Font(font), TextWidth(text_width), TextHeight(text_height) {
    Color = font.Color;
    PenStyle = 0;
}

std::unique_ptr<TText> TText::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TText> text(new TText(view));
    text->ReadElement(element);
    return text;
}

void TText::Paint(TDrawSurface& surface) {
    if (!IsOutsideChart()) Draw(surface);
}

void TText::Draw(TDrawSurface& surface) {
    DrawInFont(surface, Font, Color, [&](TFontSurface& fonts) {
        const int x = DateToX(Point1.Date);
        int y = View().PriceToY(Point1.Price);
        // Font size in points becomes pixels, rounded up: 10 points at 96 per inch is 13.3, so 14,
        // and rows stand 16 apart with the extra 2. The absolute value keeps rows going down for a
        // negative size.
        const int step = static_cast<int>(std::ceil(std::abs(Font.Size) * fonts.PixelsPerInch() / 72.0));
        for (const std::string& line : Lines) {
            surface.TextOut(x, y, line);
            y += step + 2;
        }
    });
}

TLine* TText::HitTest(int x, int y, int& best) {
    const int x1 = PointToX(Point1, View()), y1 = View().PriceToY(Point1.Price);
    // The box hangs right and down from the point, edges included: at x 100 with width 40, both
    // 100 and 140 hit.
    if (x < x1 || x > x1 + TextWidth || y < y1 || y > y1 + TextHeight) return nullptr;
    best = 1;
    return this;
}

std::string TText::GetLines() const {
    std::string text;
    // The separator goes before each line but the first, so the text never ends in a line break of
    // its own.
    for (size_t i = 0; i < Lines.size(); ++i) text += (i ? "\r\n" : "") + Lines[i];
    return text;
}

// ---- TPivotLabel ----

TPivotLabel::TPivotLabel(TChartView& view, const TTextFont& font, const std::string& label, const TChartPoint& point)
    : TLine(view, point), Font(font), Label(CutPivotLabel(label)) {
    Color = font.Color;
    PenStyle = 0;
}

std::unique_ptr<TPivotLabel> TPivotLabel::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    std::unique_ptr<TPivotLabel> label(new TPivotLabel(view));
    label->ReadElement(element);
    return label;
}

void TPivotLabel::Paint(TDrawSurface& surface) {
    if (!IsOutsideChart()) Draw(surface);
}

void TPivotLabel::Draw(TDrawSurface& surface) {
    DrawInFont(surface, Font, Color, [&](TFontSurface& fonts) {
        const int x = DateToX(Point1.Date), y = View().PriceToY(Point1.Price);
        // The size is measured here because the label's font is now set; another font would put
        // the text off centre. Halves round down: 25 wide at x 100 starts at 88.
        const int w = fonts.TextWidth(Label), h = surface.TextHeight(Label);
        surface.TextOut(x - w / 2, y - h / 2, Label);
    });
}

TLine* TPivotLabel::HitTest(int x, int y, int& best) {
    // Measured from the pivot point, which is also the middle of the drawn text, so the label's
    // length plays no part in the hit.
    const int d =
        std::max(std::abs(x - PointToX(Point1, View())), std::abs(y - View().PriceToY(Point1.Price)));
    if (d >= best) return nullptr;
    best = d;
    return this;
}
