// shape_geometry.h — the arithmetic of the channel, fan and square tools,
// kept apart from the chart view so it is tested with plain numbers: the
// pitchfork's median end, its ratio and cell lines, the Babson channel's
// parallels and division lines, the Gann fan's slopes, the retracement
// angles' targets and the placing of repeated price-time squares.
//
// Points here are a bar index (or, for the squares in calendar-day mode, a
// day number) and a price. The tools convert dates to bar indexes through the
// view before calling in and back afterwards, so every rule about which bar a
// fractional position lands on lives here, once.
#pragma once
#include <cstdint>
#include <vector>

struct TBarPoint {
    int Bar = 0;
    double Price = 0;
};

// One enabled ratio row of an option list: its index (for colour and width)
// and its ratio.
struct TRatioRow {
    int Row = 0;
    double Ratio = 0;
};
class TRatioList;
// The enabled rows of an option list, in row order.
std::vector<TRatioRow> EnabledRatioRows(const TRatioList& list);

// ---- Andrews pitchfork ----

// Where the median ends for the first point p1 and the prongs' points p2 and
// p3: on the bar of the middle of p2 and p3, or, when that middle falls on a
// half bar, on the whole bar half a bar nearer p1, still on the line from p1
// to the exact middle.
TBarPoint ForkMedianEnd(const TBarPoint& p1, const TBarPoint& p2, const TBarPoint& p3);

// The point at fraction x of the way from a to b, moved onto a whole bar
// along the parallel to the median (price difference dp over bar difference
// db). A vertical median (db 0) gets no correction: the price stays the
// exact fraction's.
TBarPoint ForkLerp(const TBarPoint& a, const TBarPoint& b, double x, double dp, int db);

// True when the prongs' first points r and q must exchange so that the
// displacement from r to q runs the same way round the first point p1 for
// every fork (dates in days, as the chart stores them).
bool ForkSwapsProngs(double p1_date, double p1_price, double r_date, double r_price, double q_date,
                     double q_price);

// A line of the pitchfork beyond its median, prongs and trigger: a copy of
// the median through At, dotted with a ratio row's colour and width (Row >= 0)
// or solid in the tool's colour (Row -1).
struct TForkLine {
    TBarPoint At;
    int Row = -1;
};

// The ratio lines between r and q, then the extra cells: `lower` lines below
// r, then `upper` lines beyond q, alternating a cell's middle line (with its
// ratio lines after it) and its far boundary. Rows with ratio 0 are skipped.
std::vector<TForkLine> ForkExtraLines(const TBarPoint& r, const TBarPoint& q, const std::vector<TRatioRow>& rows,
                                      int lower, int upper, double median_dp, int median_db);

// ---- Babson channel ----

// A line of the channel, in the set's final order, by its first point.
struct TBabsonLine {
    enum TKind { kModel, kParallel, kCopy, kDivision };
    TKind Kind = kCopy;
    TBarPoint At;
    int Row = -1;  // the ratio row of a division line
};

// The channel from the model line's and the parallel's first points:
// `lower` copies below the lower of the two and `upper` above the upper, all
// at the two lines' spacing, division lines at each row's ratio above every
// line but the highest, and the model line first. `parallel_above` is true
// when the parallel lies above the model line (or the model is vertical).
std::vector<TBabsonLine> BabsonChannel(const TBarPoint& model, const TBarPoint& parallel, bool parallel_above,
                                       int lower, int upper, const std::vector<TRatioRow>& rows);

// ---- Gann angles and retracement angles ----

// The price at which the angle of ratio r ends, on the base line's end
// date: its slope is r times the base line's.
double GannAngleEndPrice(double first_price, double second_price, double r);

// The base line's end price when the 1x1 is defined by ticks: it rises (up)
// or falls `tics_per_bar` price steps for each bar from the first point.
double GannTicsPrice(double first_price, int bars, double price_step, int tics_per_bar, bool up);

// The point a retracement line from the fan's origin passes through: the
// leg from p1 to p2 retraced by r in price and in bars (bars rounded).
TBarPoint RetAngleTarget(const TBarPoint& p1, const TBarPoint& p2, double r);

// ---- price-time squares ----

// The lines of one square between (x1, p1) and (x2, p2), in the order the
// square adds them. Positions x are dates; `vertical_x` gives the position
// of a vertical ratio r (its date on daily charts, its bar on intraday ones).
struct TSquareSegment {
    double X1 = 0, Price1 = 0, X2 = 0, Price2 = 0;
    int Row = 0;          // the row whose width (and colour, unless fixed) it takes
    int32_t FixedColor = -1;  // -1: the row's colour
    enum TList { kHorizontal, kVertical, kAngle } List = kHorizontal;  // which rows Row is in
};
inline constexpr int32_t kSquareAngleFromLow = 0x0000FF;   // angles from the first corner
inline constexpr int32_t kSquareAngleFromHigh = 0x008000;  // angles from the opposite corner
struct TSquareRows {
    std::vector<TRatioRow> horizontal, vertical, angle;
};
template <class VerticalX>
std::vector<TSquareSegment> SquareSegments(double x1, double p1, double x2, double p2, const TSquareRows& rows,
                                           VerticalX vertical_x) {
    std::vector<TSquareSegment> out;
    const double dp = p2 - p1;
    for (const TRatioRow& h : rows.horizontal)
        out.push_back({x1, p1 + h.Ratio * dp, x2, p1 + h.Ratio * dp, h.Row, -1, TSquareSegment::kHorizontal});
    for (const TRatioRow& v : rows.vertical) {
        const double x = vertical_x(v.Ratio);
        out.push_back({x, p1, x, p2, v.Row, -1, TSquareSegment::kVertical});
    }
    for (const TRatioRow& a : rows.angle) {
        if (a.Ratio == 0) continue;
        const double x = vertical_x(a.Ratio);
        const double level = p1 + a.Ratio * dp;
        out.push_back({x1, p1, x2, level, a.Row, kSquareAngleFromLow, TSquareSegment::kAngle});
        out.push_back({x1, p1, x, p2, a.Row, kSquareAngleFromLow, TSquareSegment::kAngle});
        out.push_back({x1, p2, x2, level, a.Row, kSquareAngleFromHigh, TSquareSegment::kAngle});
        out.push_back({x1, p2, x, p1, a.Row, kSquareAngleFromHigh, TSquareSegment::kAngle});
    }
    return out;
}

// The two corners of one square.
struct TSquareCorners {
    double X1 = 0, Price1 = 0, X2 = 0, Price2 = 0;
};
struct TSquareRepeat {
    // False when the square has no height or no width: it is then drawn once
    // between its own corners, with no test of the bars, and not repeated.
    bool Repeated = true;
    std::vector<TSquareCorners> Squares;
};
// The squares repeating the one from A (x_a, price_a) to B (x_b, price_b)
// (price_b the higher) over the visible prices high..low and up to
// last_visible_x. Positions x are day numbers in calendar-day mode (step the
// square's width in days) or bar indexes (step its width in bars), both
// doubled when the squares are mirrored. Each repeated square runs from its
// top-left corner (x_a, top) to (x_b, top - height), rows from the top down,
// columns from left to right. At most `limit` squares are placed, so a tiny
// square on a wide chart cannot hold the program up.
TSquareRepeat RepeatSquares(double x_a, double price_a, double x_b, double price_b, double high, double low,
                            double last_visible_x, double step, int limit);
inline constexpr int kMaxRepeatedSquares = 20000;
