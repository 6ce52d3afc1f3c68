// time_line.cpp — vertical time lines: drawing, their two label lines, the
// hit test within their price range and the time alert.
#include "chart/time_line.h"

#include "chart/chart_view.h"
#include "chart/clause_encoders.h"
#include "chart/line_format.h"
#include "chart/point_tools.h"
#include "common/utf8_text.h"
#include "core/chart.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cstdlib>

// Draws and hit-tests a vertical line at one date between two prices, and builds its labels, hint
// and time alert. The points are meant to share a date: construction copies one to the other and
// SetTimePoint moves both. The line, the hit test and the alert then read the first point's date,
// while the labels read the second's. Paint draws the line before the labels, and LabelLines
// supplies the wording for both DrawLabel and HintText.
TTime::TTime(TChartView& view, const TChartPoint& point) : TTrend(view, point) {
    Point2 = Point1;
    // Blue sits in the high byte of a colour here; this replaces the red set by SetTrendDefaults
    // in the base constructor.
    Color = 0xFF0000;
    PenStyle = kPenSolid;
}

std::unique_ptr<TTime> TTime::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    return ReadNew(std::unique_ptr<TTime>(new TTime(view)), element);
}

void TTime::Draw(TDrawSurface& surface) {
    const TChartView& view = View();
    const int x = DateToX(Point1.Date);
    int y2 = view.PriceToY(Point2.Price);
    int y1 = 0;
    if (Extension == 3) {
        // A short tick at the second point, towards the first.
        const int s = surface.Scaled(6);
        // Higher prices have smaller y values, so a first point above the second needs a
        // subtraction: with y2 = 100 and s = 6 the tick ends at 94, otherwise at 106. Equal prices
        // also take the downward tick.
        y1 = Point1.Price > Point2.Price ? y2 - s : y2 + s;
    } else {
        y1 = view.PriceToY(Point1.Price);
    }
    // Extension 2 drops both price positions and spans the pane from top to bottom.
    if (Extension == 2) {
        y1 = 0;
        y2 = PaneHeight();
    }
    surface.MoveTo(x, y1);
    surface.LineTo(x, y2);
}

bool TTime::AllowsFutureDates() const { return LabelType != 5 && LabelType != 8 && LabelType != 9; }
const char* TTime::ElementName() const { return kElementName; }
bool TTime::CanCopy() const { return false; }

void TTime::Paint(TDrawSurface& surface) {
    if (IsOutsideChart()) return;
    TLine::Paint(surface);
    DrawLabel(surface);
}

void TTime::LabelLines(std::string& line1, std::string& line2) const {
    const TChartView& view = View();
    const std::string d = Utf8Prefix(FormatPointDate(Point2, view), 31);
    const std::string ds = FormatPointDateShort(Point2, view);
    switch (LabelType) {
        case 5: case 8: case 9: case 38: line1 = d; break;
        case 10: case 11: case 32: line1 = FormatFloat(Value, 3, 5); break;
        case 12: line1 = FormatFloat(Value, 0, 3) + "CD"; break;
        case 13: {
            const TChart* chart = Chart();
            const char code = chart ? chart->GetIntervalCode() : 0;
            // Without a chart the code is 0, which ends at "TB" like an interval not listed here.
            const char* unit = code == 'A' ? " Yr" : code == 'I' ? " Bars" : code == 'M' ? " Mn" : code == 'W' ? " Wk" : "TB";
            line1 = FormatFloat(Value, 0, 3) + unit;
            break;
        }
        // Blank lines are three spaces rather than empty, so a caller that tests for emptiness has
        // to trim first, as HintText does.
        default: line1 = "   "; break;
    }
    switch (LabelType) {
        case 8: line2 = "ATP"; break;
        case 9: line2 = "TCR"; break;
        case 10: case 12: case 13: line2 = d; break;
        case 32: line2 = ds; break;
        case 38: line2 = Text; break;
        default: line2 = "   "; break;
    }
}

void TTime::DrawLabel(TDrawSurface& surface) {
    std::string line1, line2;
    LabelLines(line1, line2);
    const int x = DateToX(Point2.Date) - 10;
    const int y = View().PriceToY(Point2.Price);
    const int h = surface.TextHeight("0");
    TFontColorScope font(surface);
    surface.SetFontColor(Color);
    // The labels go beyond the second point, away from the line, with line1 nearest to it. For y =
    // 100 and h = 12, line1 is at 88 and line2 at 79 above the point, or at 102 and 111 below it.
    // Equal prices put them below.
    if (Point2.Price > Point1.Price) {
        surface.TextOut(x, y - 2 * h + 3, line2);
        surface.TextOut(x, y - h, line1);
    } else {
        surface.TextOut(x, y + 2, line1);
        surface.TextOut(x, y + h - 1, line2);
    }
}

// On entry best is the tolerance, on a hit it becomes this line's distance, and on a miss it is
// unchanged. Passing it from line to line finds the nearest; the strict comparison leaves a tie
// with the earlier one.
TLine* TTime::HitTest(int x, int y, int& best) {
    const TChartView& view = View();
    const int ya = view.PriceToY(Point1.Price), yb = view.PriceToY(Point2.Price);
    if (y < std::min(ya, yb) - best || y > std::max(ya, yb) + best) return nullptr;
    const int d = std::abs(x - DateToX(Point1.Date));
    if (!(d < best)) return nullptr;
    best = d;
    return this;
}

// Signed: positive when the point lies to the right of the line.
int TTime::PixelDistance(const TChartPoint& point) const { return DateToX(point.Date) - DateToX(Point1.Date); }

// Both dates must move together to keep the line vertical; the first point's price stays, so only
// the second end follows the point vertically.
void TTime::SetTimePoint(const TChartPoint& point) {
    Point1.Date = Point2.Date = point.Date;
    Point2.Price = point.Price;
}

bool TTime::CanMakeAlert() const { return true; }
int TTime::AlertKind() const { return 1; }

std::string TTime::AlertCondition() const {
    const TChart* chart = Chart();
    return chart ? "time >" + chart->FormatDateLabel(Point1.Date) : std::string();
}

std::string TTime::AlertCaption() const { return "Time"; }

// Encodes the condition that AlertCondition words, as type, comparison and time clauses. The same
// intraday flag goes to the type and the time so that they agree; without encoders or a chart the
// result is empty.
std::string TTime::AlertFormula() const {
    TClauseEncoders* e = InstalledClauseEncoders();
    const TChart* chart = Chart();
    if (!e || !chart) return {};
    const bool intraday = chart->IsIntraday();
    return e->EncodeFixedTimeTypeClause(intraday) + e->EncodeCompareClause(">") +
           e->EncodeTimeClause(intraday, Point1.Date);
}

std::string TTime::HintText() const {
    std::string line1, line2;
    LabelLines(line1, line2);
    line1 = Trim(line1);
    line2 = Trim(line2);
    if (line2.empty()) return line1;
    return line1.empty() ? line2 : line1 + "\n" + line2;
}
