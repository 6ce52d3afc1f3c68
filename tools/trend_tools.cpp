#include "tools/trend_tools.h"

#include "chart/line_set.h"
#include "chart/trend.h"
#include "tools/line_tool_factory.h"

TTrendTool::TTrendTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {}
int TTrendTool::Click1(const TChartPoint&) { return State; }
int TTrendTool::Click2(const TChartPoint&) { return State; }
void TTrendTool::Move1(const TChartPoint&) {}
void TTrendTool::Move2(const TChartPoint&) {}

TParallelTool::TParallelTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {}
TParallelTool::~TParallelTool() = default;
std::unique_ptr<TParallelTool> TParallelTool::CreateForLine(TChartView& view, ILineToolServices& services,
                                                            const TLine&) {
    return std::make_unique<TParallelTool>(view, services);
}
int TParallelTool::Click1(const TChartPoint&) { return State; }
int TParallelTool::Click2(const TChartPoint&) { return State; }
int TParallelTool::Click3(const TChartPoint&) { return State; }
void TParallelTool::Move2(const TChartPoint&) {}
void TParallelTool::Move3(const TChartPoint&) {}
void TParallelTool::Redraw3() {}
std::unique_ptr<TTrend> TParallelTool::NewTrend(const TChartPoint&) const { return nullptr; }
std::unique_ptr<TLine> TParallelTool::CopyModel(const TLine&, const TChartPoint&) const { return nullptr; }

TRegressionLineTool::TRegressionLineTool(TChartView& view, ILineToolServices& services) : TLineTool(view, services) {}
int TRegressionLineTool::Click1(const TChartPoint&) { return State; }
int TRegressionLineTool::Click2(const TChartPoint&) { return State; }
int TRegressionLineTool::Click3(const TChartPoint&) { return State; }
void TRegressionLineTool::Move2(const TChartPoint&) {}
std::unique_ptr<TTrend> TRegressionLineTool::NewTrend(const TChartPoint&) const { return nullptr; }

void RegisterTrendTools() {
    RegisterLineToolMaker(TLineToolKind::kTrend, [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
        return std::make_unique<TTrendTool>(v, s);
    });
    RegisterLineToolMaker(TLineToolKind::kParallel,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TParallelTool>(v, s);
                          });
    RegisterLineToolMaker(TLineToolKind::kRegression,
                          [](TChartView& v, ILineToolServices& s) -> std::unique_ptr<TLineTool> {
                              return std::make_unique<TRegressionLineTool>(v, s);
                          });
}
