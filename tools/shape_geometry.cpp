// shape_geometry.cpp — the arithmetic of the channel, fan and square tools.
#include "tools/shape_geometry.h"

#include "chart/graph_scale.h"
#include "core/ratio_list.h"

#include <algorithm>
#include <cmath>

namespace {

// Places the lines of the channel, fan and square tools using plain bar numbers and prices,
// keeping nothing between calls. The fork and channel functions copy a line by shifting its first
// point by whole multiples of one displacement. Fractional positions are rounded to a whole bar,
// and the fork also corrects the price along the median's slope so the line itself does not move.
// RepeatSquares only plans corners; its caller turns them into drawn squares.
TBarPoint Shift(const TBarPoint& p, int k, double dp, int db) { return {p.Bar + k * db, p.Price + k * dp}; }

void AddForkRatioLines(std::vector<TForkLine>& out, const TBarPoint& r, const TBarPoint& q,
                       const std::vector<TRatioRow>& rows, double median_dp, int median_db) {
    // A ratio of 0 would land on r itself, where a line of the fork already runs.
    for (const TRatioRow& row : rows)
        if (row.Ratio != 0) out.push_back({ForkLerp(r, q, row.Ratio, median_dp, median_db), row.Row});
}

}  // namespace

std::vector<TRatioRow> EnabledRatioRows(const TRatioList& list) {
    std::vector<TRatioRow> rows;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Row(i).Enabled) rows.push_back({i, list.Row(i).Ratio});
    return rows;
}

// With p1 at bar 10, price 100, and the prongs' middle at bar 20.5, price 110.5, e and f are both
// -10.5. They become -10, so the median ends at bar 20, price 110.
TBarPoint ForkMedianEnd(const TBarPoint& p1, const TBarPoint& p2, const TBarPoint& p3) {
    const int s = p3.Bar + p2.Bar;
    const double mid = s / 2.0;
    double f = p1.Price - (p2.Price + p3.Price) / 2;
    double e = p1.Bar - mid;
    const double fraction = mid - std::trunc(mid);
    if (fraction != 0 && e != 0) {
        // Onto the whole bar half a bar nearer the first point, keeping to
        // the line from it to the exact middle.
        f += fraction * f / e;
        // Rounded only after f has been moved, because that step needs the exact distance to keep
        // the slope.
        e = std::ceil(e);
    }
    return {RoundOr0(p1.Bar - e), p1.Price - f};
}

// From bar 0 at 10 to bar 5 at 20, x = 0.25 gives bar 1.25 at 12.5. On bar 1, with a median rising
// 2 a bar, the price becomes 12.5 - 0.25 * 2 = 12.
TBarPoint ForkLerp(const TBarPoint& a, const TBarPoint& b, double x, double dp, int db) {
    const double m = a.Bar + x * (b.Bar - a.Bar);
    const int n = RoundOr0(m);
    double price = a.Price + x * (b.Price - a.Price);
    if (db != 0) price += (n - m) * (dp / db);
    return {n, price};
}

// The sign of a cross product tells on which side of p1-r the point q lies. With p1 at (0, 0), r
// at (10, 5) and q at (10, -5) it is -100, so they swap; points in one line give 0 and stay.
bool ForkSwapsProngs(double p1_date, double p1_price, double r_date, double r_price, double q_date,
                     double q_price) {
    return (p1_date - r_date) * (p1_price - q_price) - (p1_date - q_date) * (p1_price - r_price) < 0;
}

std::vector<TForkLine> ForkExtraLines(const TBarPoint& r, const TBarPoint& q, const std::vector<TRatioRow>& rows,
                                      int lower, int upper, double median_dp, int median_db) {
    std::vector<TForkLine> out;
    AddForkRatioLines(out, r, q, rows, median_dp, median_db);
    const double dp = q.Price - r.Price;
    const int db = q.Bar - r.Bar;
    for (const auto& [direction, count] : {std::pair{-1, lower}, std::pair{1, upper}}) {
        // The count is of lines, not cells, and leaves out ratio lines: 3 gives the first cell's
        // middle and boundary, then the second cell's middle.
        for (int i = 0; i < count; ++i) {
            // Cells alternate: middle line (with its ratio lines), then far boundary.
            const int j = i / 2 + 1;
            const TBarPoint r2 = Shift(r, direction * j, dp, db);
            const TBarPoint q2 = Shift(q, direction * j, dp, db);
            if (i % 2 == 0) {
                out.push_back({ForkLerp(r2, q2, 0.5, median_dp, median_db), -1});
                AddForkRatioLines(out, r2, q2, rows, median_dp, median_db);
            } else {
                // Going up, the shifted q is the cell's outer edge; going down, it is the shifted
                // r.
                out.push_back({direction > 0 ? q2 : r2, -1});
            }
        }
    }
    return out;
}

std::vector<TBabsonLine> BabsonChannel(const TBarPoint& model, const TBarPoint& parallel, bool parallel_above,
                                       int lower, int upper, const std::vector<TRatioRow>& rows) {
    // d runs from the upper of the two lines to the lower.
    double dp = model.Price - parallel.Price;
    int db = model.Bar - parallel.Bar;
    std::vector<TBabsonLine> lines;
    TBarPoint s1, s2;
    if (parallel_above) {
        s1 = model;
        s2 = parallel;
        lines = {{TBabsonLine::kModel, model}, {TBabsonLine::kParallel, parallel}};
    } else {
        s1 = parallel;
        s2 = model;
        dp = -dp;
        db = -db;
        lines = {{TBabsonLine::kParallel, parallel}, {TBabsonLine::kModel, model}};
    }
    // Copies go in at the front, so the list stays ordered from lowest to highest, which the
    // division lines below rely on.
    for (int i = 0; i < lower; ++i) {
        s1 = Shift(s1, 1, dp, db);
        lines.insert(lines.begin(), {TBabsonLine::kCopy, s1});
    }
    // From here the displacement points upward, for the upper copies and the division lines alike.
    dp = -dp;
    db = -db;
    for (int i = 0; i < upper; ++i) {
        s2 = Shift(s2, 1, dp, db);
        lines.push_back({TBabsonLine::kCopy, s2});
    }
    // Taken before the loop appends to the list, so division lines are not themselves divided.
    // Lines at 90, 100 and 110 with ratio 0.5 gain 95 and 105.
    const size_t parallels = lines.size();
    for (size_t k = 0; k + 1 < parallels; ++k) {
        for (const TRatioRow& row : rows) {
            if (row.Ratio == 0) continue;
            const TBarPoint& at = lines[k].At;
            lines.push_back(
                {TBabsonLine::kDivision, {at.Bar + RoundOr0(db * row.Ratio), at.Price + dp * row.Ratio}, row.Row});
        }
    }
    const auto model_at = std::find_if(lines.begin(), lines.end(),
                                       [](const TBabsonLine& l) { return l.Kind == TBabsonLine::kModel; });
    // Moves the model line to the front and keeps the others in their order.
    std::rotate(lines.begin(), model_at, model_at + 1);
    return lines;
}

double GannAngleEndPrice(double first_price, double second_price, double r) {
    return first_price + r * (second_price - first_price);
}

double GannTicsPrice(double first_price, int bars, double price_step, int tics_per_bar, bool up) {
    return first_price + (up ? 1 : -1) * price_step * bars * tics_per_bar;
}

TBarPoint RetAngleTarget(const TBarPoint& p1, const TBarPoint& p2, double r) {
    return {p1.Bar + RoundOr0(r * (p2.Bar - p1.Bar)), p1.Price + r * (p2.Price - p1.Price)};
}

TSquareRepeat RepeatSquares(double x_a, double price_a, double x_b, double price_b, double high, double low,
                            double last_visible_x, double step, int limit) {
    TSquareRepeat result;
    const double dp = price_b - price_a;
    step = std::fabs(step);
    // Written as negated comparisons so that a NaN height or step also ends here.
    if (!(dp > 0) || !(step > 0)) {
        // Stepping by nothing would never leave the first square.
        result.Repeated = false;
        result.Squares.push_back({x_a, price_a, x_b, price_b});
        return result;
    }
    if (!(std::min(x_a, x_b) < last_visible_x)) return result;
    double top = price_a;
    if (top < high) {
        // From 100 with height 10 and a high of 125, the top goes up 3 whole heights to 130; the
        // next line covers a sum that rounding leaves just short.
        top += std::ceil((high - top) / dp) * dp;
        if (top < high) top += dp;
    }
    double bottom = top - dp;
    while (top >= low) {
        for (double x1 = x_a, x2 = x_b; std::min(x1, x2) < last_visible_x; x1 += step, x2 += step) {
            // Tested before each square is added, so reaching the limit keeps the upper rows and
            // cuts off the rest.
            if (static_cast<int>(result.Squares.size()) >= limit) return result;
            result.Squares.push_back({x1, top, x2, bottom});
        }
        top -= dp;
        bottom -= dp;
    }
    return result;
}
