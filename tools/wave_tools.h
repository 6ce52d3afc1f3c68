// wave_tools.h — the end-of-wave price tools: one click near the primary
// pivot where the previous wave ended shows where the next wave may end, as
// horizontal levels computed from that pivot and the ones before it (waves 2
// to 5, wave C and the last leg of the Gartley pattern; tools/wave_levels.h
// holds their lists). A second click commits the levels, or in report mode
// offers them to the custom price projection.
#pragma once
#include "tools/price_line_tool.h"
#include "tools/primary_pivots.h"
#include "tools/wave_levels.h"

#include <cstdint>
#include <functional>

// The choices the Fib price window hands a wave tool.
struct TWaveToolOptions {
    int32_t AppColor = 0x0000FF;
    int32_t RetColor = 0xFF0000;
    bool ReportMode = false;
    bool HideReached = true;   // the opposite of "Show all proj."
    bool LabelsOn = true;
    bool UseCloses = false;    // the "Closes" price basis
    IProjectionGrid* Grid = nullptr;  // the custom price projection in report mode
};

class TFibWave2Tool : public TPriceLineTool {
public:
    TFibWave2Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options);
    ~TFibWave2Tool() override;

    // Without primary swings, or near a pivot below the lowest number, a
    // message and the tool keeps waiting; else the levels are built and shown.
    int Click1(const TChartPoint& point) override;
    // Commits the levels (reached ones dropped unless all are shown), or in
    // report mode offers them to the grid; ends the tool.
    int Click2(const TChartPoint& point) override;
    // The set does not follow the mouse.
    void Move2(const TChartPoint&) override {}

    // The levels of pivot a into a new TempSet.
    virtual void BuildSet(const TChartPoint& point, int a);
    virtual int MinPivotIndex() const { return Wave().MinPivot; }
    // Levels the last real bar already passed: below its low after a low
    // pivot, above its high after a high one.
    virtual void RemoveReachedLevels(TLineSet& set);

    // Pivot k (1-based) with its bar's close, or its high or low by its type.
    TChartPoint PivotPoint(int k) const;
    const TWaveTool& Wave() const { return *wave_; }

    int32_t RetColor = 0;
    int32_t AppColor = 0;
    bool UseCloses = false;
    float Base = 0;
    float Span = 0;
    bool LabelsOn = false;
    bool HideReached = false;
    IProjectionGrid* Grid = nullptr;  // not owned
    bool PivotIsLow = false;

protected:
    TFibWave2Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options, int wave);

private:
    const TWaveTool* wave_;
    TPrimaryPivots pivots_;  // the primary pivots of the last first click
};

class TFibWave3Tool : public TFibWave2Tool {
public:
    TFibWave3Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
        : TFibWave2Tool(view, services, options, 3) {}
};
class TFibWave4Tool : public TFibWave2Tool {
public:
    TFibWave4Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
        : TFibWave2Tool(view, services, options, 4) {}
};
class TFibWave5Tool : public TFibWave2Tool {
public:
    TFibWave5Tool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
        : TFibWave2Tool(view, services, options, 5) {}
};
class TFibWaveCTool : public TFibWave2Tool {
public:
    TFibWaveCTool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
        : TFibWave2Tool(view, services, options, 6) {}
};
class TFibWaveGartleyTool : public TFibWave2Tool {
public:
    TFibWaveGartleyTool(TChartView& view, ILineToolServices& services, const TWaveToolOptions& options)
        : TFibWave2Tool(view, services, options, 7) {}
};

// The wave tool of a wave number 2..7 (6 wave C, 7 Gartley); nullptr for any other.
std::unique_ptr<TLineTool> CreateWaveTool(int wave, TChartView& view, ILineToolServices& services,
                                          const TWaveToolOptions& options);

// Where the wave tools the factory makes by kind (RegisterWaveTools) take
// their options: the Fib price window installs its own choices; without one
// (or with an empty source) they come from QvDesk.Ini [FibPrice], on H-L
// prices, outside report mode.
void SetWaveToolOptionsSource(std::function<TWaveToolOptions()> source);
TWaveToolOptions CurrentWaveToolOptions();
TWaveToolOptions WaveToolOptionsFromDesk();
