// price_line.cpp — price levels: drawing from their date to the right edge,
// the hit test, the label texts and the price alert.
#include "chart/price_line.h"

#include "chart/chart_view.h"
#include "chart/clause_encoders.h"
#include "chart/graph_scale.h"
#include "chart/line_format.h"
#include "common/utf8_text.h"
#include "core/chart.h"
#include "core/text_utils.h"
#include "core/time_converter.h"

#include <cmath>
#include <cstdlib>

namespace {
// Draws horizontal price levels, finds them under the mouse, and words their labels and alerts. A
// level lives in its first point: the date says where it starts and the price which row it takes.
// The label type steers much of the rest, choosing the label's wording, the bar price an alert
// compares, and whether the user may change the line. Alert condition and alert formula are built
// from the same bar price and the same operator, so that both describe one test. The two derived
// classes differ in their element names and in refusing changes whatever the label type.
std::string Cut(const std::string& s, size_t n) { return Utf8Prefix(s, n); }
}  // namespace

TPrice::TPrice(TChartView& view, const TChartPoint& point) : TTrend(view, point) {
    // The trend's snap does not apply to a level.
    Point1 = point;
    // Both points are the same because a level has no second end; drawing and hit test read Point1
    // only.
    Point2 = point;
    Color = 0;
    PenStyle = kPenSolid;
    Extension = 1;
    LabelType = 1;
    EndOfWave = 0;
}

std::unique_ptr<TPrice> TPrice::CreateFromXml(TChartView& view, const pugi::xml_node& element) {
    // The constructor is protected, so std::make_unique could not call it; the new object goes
    // straight into a unique_ptr that is moved to ReadNew.
    return ReadNew(std::unique_ptr<TPrice>(new TPrice(view)), element);
}

void TPrice::Draw(TDrawSurface& surface) {
    const TChartView& view = View();
    if (CompareTimes(true, Point1.Date, view.GetLastVisibleDate()) > 0) return;
    const int y = view.PriceToY(Point1.Price);
    // A level that began before the visible range starts at the pane's left edge; one dated after
    // it was skipped above.
    const int x = CompareTimes(true, Point1.Date, view.GetFirstVisibleDate()) < 0 ? 0 : DateToX(Point1.Date);
    surface.MoveTo(x, y);
    surface.LineTo(DrawRight(), y);
}

bool TPrice::AllowsFutureDates() const { return false; }
const char* TPrice::ElementName() const { return kElementName; }
bool TPrice::CanCopy() const { return false; }

void TPrice::DrawPriceLabel(TDrawSurface& surface, int left, int /*top*/) {
    const int y = View().PriceToY(Point1.Price);
    TFontColorScope font(surface);
    TPenScope pen(surface);
    surface.SetPenColor(Color);
    surface.SetFontColor(Color);
    surface.SetPenWidth(EffectiveWidth);
    surface.MoveTo(left, y);
    surface.LineTo(left + 4, y);
    const int h = surface.TextHeight("X");
    // Half the text height is taken off to centre the label on the level: at row 100 with height
    // 12 the text starts at 94. It begins 4 pixels past the tick's end.
    surface.TextOut(left + 8, y - h / 2, LabelText());
}

bool TPrice::NeedsPriceLabel() const { return true; }

TLine* TPrice::HitTest(int x, int y, int& best) {
    // Nothing is drawn left of the start date, so nothing can be hit there.
    if (x < DateToX(Point1.Date)) return nullptr;
    const int d = std::abs(y - View().PriceToY(Point1.Price));
    // `best` carries the closest distance from line to line, and its first value acts as the
    // reach. With best 5 and a level 3 rows away it becomes 3, and a later line must be nearer
    // than 3; on a tie the earlier line keeps the hit.
    if (!(d < best)) return nullptr;
    best = d;
    return this;
}

int TPrice::PixelDistance(const TChartPoint& point) const {
    // The sign is kept, unlike in HitTest, so the caller can tell on which side of the level the
    // point lies.
    return View().PriceToY(point.Price) - View().PriceToY(Point1.Price);
}

bool TPrice::CanMakeAlert() const { return true; }
int TPrice::AlertKind() const { return 1; }

void TPrice::AlertPrice(float& value, std::string& name) const {
    const TChart* chart = Chart();
    const TBar* bar = chart ? &chart->GetLastBar() : nullptr;
    if (LabelType == 3) {
        value = bar ? bar->High : 0;
        name = "high";
    } else if (LabelType == 4) {
        value = bar ? bar->Low : 0;
        name = "low";
    } else {
        value = bar ? bar->Close : 0;
        name = "close";
    }
}

namespace {
// The operator points from the present price towards the level: with a close of 100, a level at
// 105 gives "close > 105" and one at 95 gives "close < 95". An equal price gives " < ".
std::string AlertOperator(float level, float value) { return level > value ? " > " : " < "; }
}  // namespace

std::string TPrice::AlertCondition() const {
    const TChart* chart = Chart();
    // An empty text stands for no condition, as a level without a finite price cannot be compared.
    if (!chart || !std::isfinite(Point1.Price)) return {};
    float value = 0;
    std::string name;
    AlertPrice(value, name);
    return name + AlertOperator(Point1.Price, value) + chart->FormatPrice(false, false, Point1.Price);
}

std::string TPrice::AlertCaption() const { return "Price"; }

std::string TPrice::AlertFormula() const {
    TClauseEncoders* e = InstalledClauseEncoders();
    const TChart* chart = Chart();
    // The encoders are installed from elsewhere and may be absent; the formula is then empty
    // although AlertCondition can still give a text.
    if (!e || !chart || !std::isfinite(Point1.Price)) return {};
    float value = 0;
    std::string name;
    AlertPrice(value, name);
    // The formula tests the same bar price that the condition names.
    return e->EncodeBarPriceClause(name) + e->EncodeCompareClause(AlertOperator(Point1.Price, value)) +
           e->EncodePriceClause(chart->GetPriceType(), Point1.Price);
}

// Types 30 and 31 are locked against recolouring, erasing and thickening alike, so the three tests
// must stay in step.
bool TPrice::CanRecolor() const { return LabelType != 30 && LabelType != 31; }
bool TPrice::CanErase() const { return LabelType != 30 && LabelType != 31; }
bool TPrice::CanThicken() const { return LabelType != 30 && LabelType != 31; }
std::string TPrice::HintText() const { return LabelText(); }

std::string TPrice::LabelText() const {
    const TChart* chart = Chart();
    const std::string p = chart ? Cut(chart->FormatPrice(false, false, Point1.Price), 31) : std::string();
    const std::string d = chart ? chart->FormatDateLabel(Point1.Date) : std::string();
    // A value that is not finite is shown as 0, which also keeps the rounding and comparisons
    // below on a real number.
    const float value = std::isfinite(Value) ? Value : 0;
    std::string s;
    switch (LabelType) {
        case 1: s = " " + p; break;
        case 2: s = " C " + p + " " + d; break;
        case 3: s = " H " + p + " " + d; break;
        case 4: s = " L " + p + " " + d; break;
        case 14: {
            std::string v = FormatFloat(value, 1);
            // A whole number loses its decimal: "62.0" becomes "62", while "61.8" stays.
            if (v.size() >= 2 && v.compare(v.size() - 2, 2, ".0") == 0) v.resize(v.size() - 2);
            s = " " + p + ",  " + v;
            break;
        }
        case 15: s = " " + p + ",  " + Trim(FormatFloat(value, 3, 6)) + "%"; break;
        case 17: case 19: case 21: case 34: case 35: case 36: case 37: {
            const char* kind = "";
            switch (LabelType) {
                case 17: kind = " App"; break;
                case 19: kind = " Exp"; break;
                // A ratio of 0.618 reads " Ret"; above 1, as with 1.618, it reads " EX Ret".
                case 21: kind = value > 1 ? " EX Ret" : " Ret"; break;
                case 34: kind = " LLexp"; break;
                case 35: kind = " LHexp"; break;
                case 36: kind = " HLexp"; break;
                default: kind = " HHexp"; break;
            }
            s = p + kind;
            if (UsePercent) s += "%";
            if (UseClose) s += "C";
            s += FormatFloat(value, 3, 6);
            static const char* const kWaves[] = {"W1 ", "W2 ", "W3 ", "W4 ", "W5 ", "WC ", "WG "};
            // The range test keeps the table index within 0 to 6: 3 puts "W3 " in front and 6 puts
            // "WC ", while 0 or a number above 7 adds nothing.
            if (EndOfWave >= 1 && EndOfWave <= 7) s = kWaves[EndOfWave - 1] + s;
            break;
        }
        case 22: s = " H " + p; break;
        case 23: s = " L " + p; break;
        case 24: s = " O " + p; break;
        case 25: s = " C " + p; break;
        case 26: s = " PH " + p; break;
        case 27: s = " PL " + p; break;
        case 28: s = " PO " + p; break;
        case 29: s = " PC " + p; break;
        case 30: s = std::to_string(RoundOr0(value)) + "BH " + p; break;
        // The value is a count here, rounded to a whole number: 20 with price text "105.25" gives
        // "20BH 105.25".
        case 31: s = std::to_string(RoundOr0(value)) + "BL " + p; break;
        case 39: s = " S1 " + p; break;
        case 40: s = " R1 " + p; break;
        case 41: s = " S2 " + p; break;
        case 42: s = " R2 " + p; break;
        case 43: s = " O " + p + " " + d; break;
        // An unlisted type gives blanks rather than an empty text.
        default: s = "   "; break;
    }
    return Cut(s, 63);
}

std::unique_ptr<TLastDayProjectionPrice> TLastDayProjectionPrice::CreateFromXml(TChartView& view,
                                                                                const pugi::xml_node& element) {
    // Each class needs its own creator, since the inherited one would build a plain TPrice that
    // reports the element name "price".
    return ReadNew(std::unique_ptr<TLastDayProjectionPrice>(new TLastDayProjectionPrice(view)), element);
}
const char* TLastDayProjectionPrice::ElementName() const { return kElementName; }

std::unique_ptr<TPreviousDayLevelsPrice> TPreviousDayLevelsPrice::CreateFromXml(TChartView& view,
                                                                                const pugi::xml_node& element) {
    return ReadNew(std::unique_ptr<TPreviousDayLevelsPrice>(new TPreviousDayLevelsPrice(view)), element);
}
const char* TPreviousDayLevelsPrice::ElementName() const { return kElementName; }
