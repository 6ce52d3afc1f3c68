// tool_trends.h — the trends the channel, fan and square tools start their
// rubber bands and copies from, made one way: both points at the point the
// tool has already snapped by its own rule (never snapped again), the pen
// given, extension 0.
#pragma once
#include "chart/chart_point.h"

#include <cstdint>
#include <memory>

class TChartView;
class TLine;

inline constexpr uint8_t kPenDot = 2;

std::unique_ptr<TLine> NewToolTrend(TChartView& view, const TChartPoint& point, int32_t color,
                                    uint8_t pen_style = 0);
// A copy of the model's shape through the point in the colour: solid, the extension given.
std::unique_ptr<TLine> CopyOfShape(const TLine& model, const TChartPoint& point, int32_t color, uint8_t extension);
