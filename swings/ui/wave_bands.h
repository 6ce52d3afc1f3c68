// wave_bands.h — the seven wave bands of a chart pane (W2, W3, W4, W5, WC,
// Gartley, Butterfly). Each band knows its ranges, geometry and pattern test
// (read from QV.INI [WaveBand] when it is made), computes its boxes on the
// pane's primary swings every time it paints — at the last pivot, or at the
// keyboard marker's pivot when the pane's bands follow the marker — and
// draws them with their captions. While a band shows boxes the pane's
// WaveType and PivotOffset say which count the swings label.
//
// The bands are written into and read from the pane's "waveBands" element.
#pragma once
#include "chart/ui/chart_box_wave_bands.h"
#include "swings/wave_band_computation.h"

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

class TSwingsManager;

// What makes one band differ from another.
struct TWaveBandKind {
    const char* name;
    uint8_t wave_type;
    void (*load)(TRangeParameterList&, TRangeParameterList&, TPivotGeometryList&);
    // The count's pattern test (nullptr: none).
    bool (TWaveBandComputation::*pattern)(int) const;
    std::vector<std::pair<const char*, int32_t>> colors;  // QV.INI [WaveBand] key and default per price range
};

class TWaveBand {
public:
    TWaveBand(TQvChartBox& box, const TWaveBandKind& kind) : box_(box), kind_(kind) {}
    virtual ~TWaveBand() = default;
    TWaveBand(const TWaveBand&) = delete;
    TWaveBand& operator=(const TWaveBand&) = delete;

    // The rectangles, the ranges and the geometry from QV.INI.
    virtual void LoadRanges();
    virtual bool PatternHolds(const TWaveBandComputation& computation, int b) const;
    virtual std::string GetName() const { return kind_.name; }
    virtual uint8_t WaveType() const { return kind_.wave_type; }
    // The colours of the price ranges from QV.INI.
    virtual void LoadColors();

    // The base offset of the count: 0 unless the pane's bands follow the
    // marker; then counted back from the last pivot to the one before the
    // marker's pivot.
    int PivotOffset(TSwingsManager& manager) const;
    // The boxes afresh (all invisible when the count does not hold).
    void ComputeRects();
    void Paint(TCanvas& canvas);
    // The box's pixels on the pane, in order.
    void PixelBounds(const TPriceTimeRect& rect, int& left, int& top, int& right, int& bottom) const;

    bool Selected = false;
    std::vector<TPriceTimeRect> Rects;
    TRangeParameterList PriceRanges;
    TRangeParameterList TimeRanges;
    TPivotGeometryList Geometry;

protected:
    TQvChartBox& box_;
    const TWaveBandKind& kind_;
};

class TW2Band : public TWaveBand {
public:
    explicit TW2Band(TQvChartBox& box);
};
class TW3Band : public TWaveBand {
public:
    explicit TW3Band(TQvChartBox& box);
};
class TW4Band : public TWaveBand {
public:
    explicit TW4Band(TQvChartBox& box);
};
class TW5Band : public TWaveBand {
public:
    explicit TW5Band(TQvChartBox& box);
};
class TWCBand : public TWaveBand {
public:
    explicit TWCBand(TQvChartBox& box);
};
class TGartleyBand : public TWaveBand {
public:
    explicit TGartleyBand(TQvChartBox& box);
};
class TButterflyBand : public TWaveBand {
public:
    explicit TButterflyBand(TQvChartBox& box);
};

class TWaveBands : public TChartBoxWaveBands {
public:
    explicit TWaveBands(TQvChartBox& box);

    void Paint(TCanvas& canvas) override;
    bool HitTest(int x, int y, TPriceTimeRect& rect) override;
    void SetBandVisible(int index, bool visible) override;
    bool IsBandVisible(int index) const override;
    void ToggleBand(int index) override;
    void ShowBand(int index) override { SetBandVisible(index, true); }
    void SetRangeSelected(int index, int range, bool selected) override;
    bool IsRangeSelected(int index, int range) const override;
    void LoadColors() override;

    // Appends "waveBands" with one "band<i>" child per band.
    void WriteXml(pugi::xml_node parent) const;
    // Reads each "band<i>" child there is; a missing one leaves its band as it was.
    void ReadXml(const pugi::xml_node& element);

    TWaveBand* Band(int index) const;

private:
    std::array<std::unique_ptr<TWaveBand>, kWaveBandCount> bands_;
};

// The pane's bands when they are this subsystem's (nullptr otherwise).
TWaveBands* PaneWaveBands(TQvChartBox& box);
// Installs the bands' maker and the reader and writer of "waveBands".
void RegisterWaveBands();
