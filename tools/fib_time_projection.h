// fib_time_projection.h — where the Fibonacci time projections fall: the
// dates of the ratio lines of the two-anchor projection (a swing's length in
// time projected on from its own ends) and of the three-anchor projection
// (the first swing's length projected from a third date). Counting follows
// the tool's mode: signed calendar days in calendar-day mode, else whole bars
// (never negative), with bar projections clamped to the last future bar
// (TLineTool::TimeSpan and TLineTool::ProjectTime).
//
// Every tool that draws these projections (the Fibonacci time tools, the
// combined time-and-price tools, the custom-report variants) goes through
// these functions, so they never disagree on a date.
#pragma once
#include "chart/chart_point.h"

#include <vector>

class TLine;
class TLineSet;
class TLineTool;

// One projected line: its ratio and whether it is an internal line (label
// type 11, measured inside the swing rather than beyond it).
struct TFibTimeRatio {
    double Ratio = 0;
    bool Internal = false;
};

// Base, span and the origin of the internal lines of a two-anchor projection
// with first anchor t1 and second anchor t2 (in click order).
struct TFibTime2Plan {
    double Base = 0;            // where the ordinary lines are measured from
    double Span = 0;            // the swing's length, never negative
    double InternalOrigin = 0;  // where the internal lines are measured from
};
TFibTime2Plan PlanFibTime2(const TLineTool& tool, double t1, double t2);

// The date of each ratio line of the two-anchor projection, in order.
std::vector<double> FibTime2Dates(const TLineTool& tool, double t1, double t2,
                                  const std::vector<TFibTimeRatio>& ratios);
// The date of each ratio line of the three-anchor projection: the span from
// the first to the second anchor (signed in calendar-day mode, so a second
// anchor before the first runs backwards) projected from the third.
std::vector<double> FibTime3Dates(const TLineTool& tool, double t1, double t2, double t3,
                                  const std::vector<double>& ratios);

// The two-anchor projection of a set whose ratio lines are its objects from
// index `first_ratio` on (time lines carrying their ratio as TTrend::Value,
// internal ones with label type 11): `second` moves to p's date, every ratio
// line gets its date, and every line of the set gets p's price as its label
// height.
void RecomputeFibTime2(const TLineTool& tool, TLine& first, TLine& second, TLineSet& set,
                       int first_ratio, const TChartPoint& p);
// The three-anchor projection of such a set: `third` moves to p's date.
void RecomputeFibTime3(const TLineTool& tool, const TLine& first, const TLine& second, TLine& third,
                       TLineSet& set, int first_ratio, const TChartPoint& p);
