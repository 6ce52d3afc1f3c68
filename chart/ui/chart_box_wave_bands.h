// chart_box_wave_bands.h — what the chart pane asks of its wave bands: the
// target boxes drawn for a wave count of the primary swings. The swings
// subsystem makes them (SetWaveBandsMaker at start-up); a pane makes its
// bands on first use and owns them; without a maker a pane has none and its
// wave-band commands do nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCanvas;
class TQvChartBox;

// One box of a band: two bars, two prices, its colour (0x00BBGGRR) and caption.
struct TPriceTimeRect {
    int32_t FirstBar = 0;
    float FirstPrice = 0;
    int32_t SecondBar = 0;
    float SecondPrice = 0;
    int32_t Color = 0;
    std::string Caption;
    bool Visible = false;
};

// The bands by index: W2, W3, W4, W5, WC, Gartley, Butterfly.
inline constexpr int kWaveBandCount = 7;

class TChartBoxWaveBands {
public:
    virtual ~TChartBoxWaveBands() = default;
    // Every shown band, computed afresh on the pane's swings.
    virtual void Paint(TCanvas& canvas) = 0;
    // The first band in index order with a box at the pixel (edges included).
    virtual bool HitTest(int x, int y, TPriceTimeRect& rect) = 0;
    virtual void SetBandVisible(int index, bool visible) = 0;
    virtual bool IsBandVisible(int index) const = 0;
    virtual void ToggleBand(int index) = 0;
    virtual void ShowBand(int index) = 0;
    // The price ranges of a band (and their boxes) that take part.
    virtual void SetRangeSelected(int index, int range, bool selected) = 0;
    virtual bool IsRangeSelected(int index, int range) const = 0;
    // The colours again from QV.INI.
    virtual void LoadColors() = 0;
};

using TWaveBandsMaker = std::function<std::unique_ptr<TChartBoxWaveBands>(TQvChartBox& box)>;
// Installs the maker panes make their bands with (nullptr: none).
void SetWaveBandsMaker(TWaveBandsMaker maker);
const TWaveBandsMaker& WaveBandsMaker();
