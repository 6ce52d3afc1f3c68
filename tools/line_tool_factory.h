// line_tool_factory.h — the line tools by the main window's button and
// flyout codes. Each tool family registers its makers (its Register...Tools
// function, called by InstallLineTools); the main window's buttons and the
// chart window's commands ask for a tool by kind and put it in the current
// slot. A kind nobody registered makes no tool.
#pragma once
#include <functional>
#include <memory>

class ILineToolServices;
class TChartView;
class TLineTool;

// Codes 0 to 12 are the flyout codes of the line buttons; the others follow.
enum class TLineToolKind : int {
    kOpenLine = 0,
    kHighLine = 1,
    kLowLine = 2,
    kCloseLine = 3,
    kPriceLine = 4,
    kTimeLine = 5,
    kTrend = 6,
    kParallel = 7,
    kAndrews = 8,
    kBabson = 9,
    kGannAngles = 10,
    kRetAngles = 11,
    kRegression = 12,
    kPTSquare = 13,
    kDrawBox = 14,      // the price-time square tool drawing boxes only
    kErase = 15,        // erase kind 0: one object
    kEraseGroup = 16,   // erase kind 1: the object's group
    kEraseKeep = 17,    // erase kind 3: everything but the object ("Keep me")
    kAddText = 18,
    kPivotLabels = 19,
    kBarLabels = 20,
    kTrainingCutoff = 21,
    kTimeCounts,
    kDateFile,
    kCycleAccordion,
    kFibTime2,
    kFibTime3,
    kAutoFibTime,
    // The end-of-wave tools, waves 2 to 5, C and the Gartley wave.
    kFibWave2 = 40,
    kFibWave3,
    kFibWave4,
    kFibWave5,
    kFibWaveC,
    kFibWaveGartley,
    // The combined time-and-price tools, up (0) and down (1).
    kFibTwoTimeAndPriceUp = 50,
    kFibTwoTimeAndPriceDown,
    kFibThreeTimeAndPriceUp,
    kFibThreeTimeAndPriceDown,
    kCount
};

using TLineToolMaker = std::function<std::unique_ptr<TLineTool>(TChartView&, ILineToolServices&)>;

// Replaces the maker of a kind (an empty maker removes it).
void RegisterLineToolMaker(TLineToolKind kind, TLineToolMaker maker);
// A new tool of the kind for the view, or nullptr when none is registered.
std::unique_ptr<TLineTool> CreateLineTool(TLineToolKind kind, TChartView& view, ILineToolServices& services);
// The tool of a flyout code 0 to 12; nullptr for any other code.
std::unique_ptr<TLineTool> CreateFlyoutTool(int code, TChartView& view, ILineToolServices& services);
// The tool of an erase kind 0, 1 or 3; nullptr for any other kind (kind 2
// erases everything at once and makes no tool).
std::unique_ptr<TLineTool> CreateEraseTool(int kind, TChartView& view, ILineToolServices& services);

// Every family's makers; idempotent.
void InstallLineTools();
// The trend, parallel and regression tools (trend_tools.cpp).
void RegisterTrendTools();
// The pitchfork and Babson tools (channel_tools.cpp).
void RegisterChannelTools();
// The Gann and retracement angles, price-time square and box tools (square_tool.cpp).
void RegisterShapeTools();
// The open, high, low, close and plain price lines (price_line_tool.cpp).
void RegisterPriceLineTools();
// The end-of-wave tools (wave_tools.cpp).
void RegisterWaveTools();
// The combined time-and-price tools (combined_tools.cpp).
void RegisterCombinedTools();
// The erase, bar-label and training cut-off tools (label_tools.cpp).
void RegisterEraseAndLabelTools();
// The time line, time counts and cycle accordion tools (time_line_tools.cpp).
void RegisterTimeLineTools();
// The date-file tool (date_file_tool.cpp).
void RegisterDateFileTool();
// The two- and three-anchor and fast Fibonacci time tools (fib_time_tools.cpp).
void RegisterFibTimeTools();
