// wave_levels.h — the arithmetic of the end-of-wave price tools, apart from
// the chart so it is tested with plain numbers. Each wave tool projects
// where its wave may end from the primary pivot the trader picked (number a)
// and the pivots before it: one group of levels per named ratio list, each
// level a ratio of an earlier wave's length (signed) added to a base pivot,
// rounded half to even onto the chart's price step.
//
// Pivots are numbered from 1 in date order, as the swings number them.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TRatioList;

// What a level projects: an alternate (App, an earlier wave's length from
// the base) or a retracement (Ret, the swing before the base retraced).
enum class TWaveLevelKind : uint8_t { kApp, kRet };

// One ratio list of a wave tool. Offsets count back from pivot a:
// base = P(a - BaseBack), span = P(a - SpanFrom) - P(a - SpanTo), the level
// dated at pivot a - DateBack, and the three pivots a report row names.
struct TWaveList {
    const char* Section;
    TWaveLevelKind Kind;
    int BaseBack;
    int SpanFrom, SpanTo;
    int DateBack;
    int ReportBack[3];
    bool Defaults236;  // the list whose default rows start at 0.236
};

// A wave tool: its cursor, the wave number its levels carry (6 wave C,
// 7 the Gartley wave), the lowest pivot number it accepts and its lists.
struct TWaveTool {
    const char* Name;
    int Cursor;
    uint8_t Wave;
    int MinPivot;
    std::span<const TWaveList> Lists;
};

// The six tools in button order: W2, W3, W4, W5, WC and the Gartley wave.
std::span<const TWaveTool> WaveTools();
// The tool of a wave number 2..7; nullptr for any other.
const TWaveTool* WaveToolOf(int wave);

// A pivot as the levels need it: its date and the price the tool reads
// (its bar's close, or its high or low by its type).
struct TWavePivot {
    double Date = 0;
    float Price = 0;
};

// One projected level.
struct TWaveLevel {
    float Price = 0;
    float Ratio = 0;
    TWaveLevelKind Kind = TWaveLevelKind::kRet;
    double Date = 0;
    int32_t Pivots[3] = {0, 0, 0};
    float Base = 0, Span = 0;  // the list's base price and signed span
};

// The price rounded half to even onto a multiple of the step; a step that is
// not positive leaves the price as it is.
double RoundToPriceStep(double price, double step);

// The levels of the tool for pivot a, list by list in the tool's order and
// row by row within each list (enabled rows with a ratio other than 0).
// `pivot` gives pivot k (1-based); `load` gives a list's rows. The caller
// checks that a is at least the tool's lowest pivot.
std::vector<TWaveLevel> ComputeWaveLevels(const TWaveTool& tool, int a, double step,
                                          const std::function<TWavePivot(int)>& pivot,
                                          const std::function<TRatioList(const TWaveList&)>& load);
