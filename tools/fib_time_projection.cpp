#include "tools/fib_time_projection.h"

#include "chart/line_set.h"
#include "chart/trend.h"
#include "tools/line_tool.h"

#include <cmath>

TFibTime2Plan PlanFibTime2(const TLineTool& tool, double t1, double t2) {
    const double s = tool.TimeSpan(t2, t1);
    TFibTime2Plan plan;
    if (s > 0) {
        plan.Base = t2;
        plan.Span = s;
        plan.InternalOrigin = t1;
    } else {
        // Only calendar-day mode gets here with two different dates: the
        // second anchor was clicked before the first. The ordinary lines run
        // on from the later anchor (t1); the internal lines are measured from
        // the earlier one (t2), so that they stay inside the swing and the
        // set is the same whichever anchor was clicked first, exactly as
        // when the anchors come in date order.
        plan.Base = t1;
        plan.Span = std::fabs(s);
        plan.InternalOrigin = t2;
    }
    return plan;
}

std::vector<double> FibTime2Dates(const TLineTool& tool, double t1, double t2,
                                  const std::vector<TFibTimeRatio>& ratios) {
    const TFibTime2Plan plan = PlanFibTime2(tool, t1, t2);
    std::vector<double> dates;
    dates.reserve(ratios.size());
    for (const TFibTimeRatio& r : ratios)
        dates.push_back(tool.ProjectTime(r.Ratio, plan.Span, r.Internal ? plan.InternalOrigin : plan.Base));
    return dates;
}

std::vector<double> FibTime3Dates(const TLineTool& tool, double t1, double t2, double t3,
                                  const std::vector<double>& ratios) {
    const double s = tool.TimeSpan(t2, t1);
    std::vector<double> dates;
    dates.reserve(ratios.size());
    for (double r : ratios) dates.push_back(tool.ProjectTime(r, s, t3));
    return dates;
}

namespace {

// The ratio a projected line carries; 0 for an object that carries none.
double RatioOf(const TLine& line) {
    const auto* trend = dynamic_cast<const TTrend*>(&line);
    return trend ? trend->Value : 0.0;
}

}  // namespace

void RecomputeFibTime2(const TLineTool& tool, TLine& first, TLine& second, TLineSet& set, int first_ratio,
                       const TChartPoint& p) {
    second.SetTime(p.Date);
    const TFibTime2Plan plan = PlanFibTime2(tool, first.GetDate1(), second.GetDate1());
    for (int i = first_ratio; i < set.Count(); ++i) {
        TLine* line = set.GetLine(i);
        const double origin = line->LabelType == 11 ? plan.InternalOrigin : plan.Base;
        line->SetTime(tool.ProjectTime(RatioOf(*line), plan.Span, origin));
    }
    set.SetPrice2(p.Price);
}

void RecomputeFibTime3(const TLineTool& tool, const TLine& first, const TLine& second, TLine& third,
                       TLineSet& set, int first_ratio, const TChartPoint& p) {
    third.SetTime(p.Date);
    const double s = tool.TimeSpan(second.GetDate1(), first.GetDate1());
    for (int i = first_ratio; i < set.Count(); ++i) {
        TLine* line = set.GetLine(i);
        line->SetTime(tool.ProjectTime(RatioOf(*line), s, third.GetDate1()));
    }
    set.SetPrice2(p.Price);
}
