// chart_box.h — the chart pane of a chart window: it holds the chart, its
// display state and its view, answers the scale of every linked pane from
// the view, and paints in a fixed order. The stages that draw what other
// subsystems own (wave bands, swings, analyses, drawn objects, bars,
// overlays, the marker, last values) are filled in with SetPaintStep by
// their owners; the price grid is drawn at its stage unless replaced. Before
// the stages the price-label column and the price axis repaint; after them
// the price-study columns and the time axis. The cross-hair is a transient
// figure drawn through the pane's overlay.
#pragma once
#include "chart/chart_view.h"
#include "chart/ui/graph_box.h"
#include "core/chart.h"
#include "core/qv_state.h"

#include <QColor>

#include <array>
#include <functional>
#include <memory>

class TQvPriceBox;
class TQvPriceLabelBox;
class TQvPriceStudyBox;
class TQvTimeBox;

// The painting stages that other subsystems fill, numbered by their place in the order.
enum class TPaintStage : int {
    kClampHotBar = 5,
    kWaveBands = 7,
    kBacktestHits = 8,
    kSwings = 9,
    kAnalyses = 10,
    kDrawnObjects = 11,
    kMatrixCycles = 12,
    kFurtherSets = 13,
    kBars = 14,
    kOverlays = 15,
    kGrid = 16,
    kMarker = 17,
    kLastValues = 18,
};

// The colours of QV.INI [Colors], as 0x00BBGGRR integers.
struct TChartColors {
    int32_t SwingUp = 0x008000;
    int32_t SwingDown = 0x0000FF;
    int32_t ReferenceSwing = 0x808080;
    int32_t ColorBarBackground = 0xC0C0C0;
    int32_t ColorBarIncreasing = 0x008080;
    int32_t ColorBarDecreasing = 0xFF0000;
    int32_t Period1 = 0x008080;
    int32_t Period2 = 0xFF0000;
    int32_t CandleDown = 0x000000;
    int32_t CandleUp = 0xC0C0C0;
    int32_t Box = 0xC0C0C0;
    int32_t ChartBackground = 0xFFFFFF;
    int32_t Foreground = 0x000000;
};

class TQvChartBox : public TQVGraphBox, public TChartViewHost {
    Q_OBJECT
public:
    explicit TQvChartBox(QWidget* parent = nullptr);
    ~TQvChartBox() override;

    // ---- chart, state, view ----
    void SetChart(std::unique_ptr<TChart> chart);
    TChart* GetChart() const override { return chart_.get(); }
    TQvState& GetState() override { return state_; }
    TChartView& View() { return view_; }

    // ---- linked panes ----
    void SetPriceBox(TQvPriceBox* box) { price_box_ = box; }
    void SetPriceLabelBox(TQvPriceLabelBox* box) { price_label_box_ = box; }
    void SetPriceStudyBox1(TQvPriceStudyBox* box) { price_study_box_[0] = box; }
    void SetPriceStudyBox2(TQvPriceStudyBox* box) { price_study_box_[1] = box; }
    void SetTimeBox(TQvTimeBox* box) { time_box_ = box; }
    TQvPriceBox* PriceBox() const { return price_box_; }
    TQvTimeBox* TimeBox() const { return time_box_; }

    // ---- the scale, from the view ----
    float GetTopPrice() const override { return view_.TopPrice; }
    float GetPriceSpan() const override { return view_.PriceSpan; }
    float GetLogTop() const override { return view_.LogTop; }
    float GetLogSpan() const override { return view_.LogSpan; }
    float GetXOrigin() const override { return view_.XOrigin; }
    float GetXSpan() const override { return view_.XSpan; }
    bool IsLogScale() const override { return log_scale_; }
    void SetLogScale(bool on) override { log_scale_ = on; }

    // ---- display ----
    bool GridShown() const { return grid_; }
    void SetGrid(bool on) { grid_ = on; }
    bool FreezeScale = false;
    float FrozenLow = -1;
    float FrozenHigh = -1;
    // Set while the chart window loads or updates the chart.
    bool Busy = false;
    void LoadColors();
    void SetColors(int32_t background, int32_t foreground, int32_t swing_up, int32_t swing_down,
                   int32_t reference_swing, int32_t increasing, int32_t decreasing, int32_t color_bar_background);
    const TChartColors& Colors() const { return colors_; }
    QColor BackgroundColor() const;
    QColor ForegroundColor() const;

    // ---- queries ----
    char GetIntervalCode() const { return chart_ ? chart_->GetIntervalCode() : 0; }
    bool IsIntraday() const { return GetIntervalCode() == 'I'; }
    bool IsDaily() const { return GetIntervalCode() == 'D'; }
    int GetFirstVisibleBar() const { return view_.FirstVisibleBar; }
    int GetLastVisibleBar() const { return view_.LastVisibleBar; }
    float BarXValue(int bar) const { return view_.GetBarXValue(bar); }
    int BarToX(int bar) const { return view_.BarToX(bar); }
    double BarToXF(int bar) const { return view_.BarToXF(bar); }
    // Bars of the first whole day after bar 2; 1 unless intraday.
    int BarsPerDay() const;
    // 60 / the interval's minutes; 1 when the interval is no whole number of minutes.
    int BarsPerHour() const;
    // n pixels of this pane's screen in the canvas's resolution.
    int ScaleToCanvas(const TCanvas& canvas, int n) const;

    // ---- TChartViewHost ----
    TGraphScale& Scale() override { return *this; }
    void GetPriceRange(int first, int last, float& low, float& high) override;
    int HotBarNumber() const override { return 0; }     // no hot bar yet
    int MarkerBarNumber() const override { return 0; }  // no keyboard marker yet
    void Invalidate() override { TQVGraphBox::Invalidate(); }
    void Beep() override;
    TXorFigures& XorFigures() override { return Overlay(); }

    // ---- painting ----
    void Paint() override;
    void DrawContent(TCanvas& canvas) override;
    void DrawGrid(TCanvas& canvas);
    void SetPaintStep(TPaintStage stage, std::function<void(TCanvas&)> step);
    // Called after every paint; the chart window redraws its transient figures here.
    std::function<void()> OnAfterPaint;

    // ---- cross-hair ----
    void MoveCrosshair(int x, int y);
    void DrawCrosshair();
    void RedrawCrosshair();
    void HideCrosshair();
    bool CrosshairShown() const { return crosshair_shown_; }
    double CrosshairDate() const { return view_.XToDate(crosshair_.x()); }
    int CrosshairBar() const { return view_.XToBar(crosshair_.x(), 1, ' '); }
    double CrosshairPrice() const { return view_.YToPrice(crosshair_.y()); }
    void ShowPriceMarker(double price);

private:
    void XorCrosshairLines();

    std::unique_ptr<TChart> chart_;
    TQvState state_;
    TChartView view_{*this};
    bool log_scale_ = false;
    bool grid_ = false;
    TChartColors colors_;
    std::array<std::function<void(TCanvas&)>, 19> steps_;
    TQvPriceBox* price_box_ = nullptr;
    TQvPriceLabelBox* price_label_box_ = nullptr;
    std::array<TQvPriceStudyBox*, 2> price_study_box_{nullptr, nullptr};
    TQvTimeBox* time_box_ = nullptr;
    QPoint crosshair_;
    bool crosshair_shown_ = false;
    bool crosshair_not_placed_ = true;
};
