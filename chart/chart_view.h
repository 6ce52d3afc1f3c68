// chart_view.h — the visible window of one chart pane: which bars are shown,
// where the x axis begins and how wide it is (in bars, or in calendar days
// when the display state says so), and how prices map to pixel rows, with
// pixel margins kept free above and below the prices. Drawn objects, tools,
// swings and overlays convert chart points to pixels through the view. Every
// change of the visible range goes through SetRange or ScrollTo, which
// recalculate the scale and remember the width; the caller repaints.
// X values, prices and the scale fields are single-precision as stored.
#pragma once
#include <cstdint>
#include <string>

class TChart;
class TQvState;
class TGraphScale;
class TXorFigures;
class TChartBoxSwings;
class TBar;

// What the view asks of the pane that owns it.
class TChartViewHost {
public:
    virtual ~TChartViewHost() = default;
    virtual TChart* GetChart() const = 0;
    virtual TQvState& GetState() = 0;
    // The pane's conversions and its control and draw sizes.
    virtual TGraphScale& Scale() = 0;
    // The low and high that the price scale spans for bars first..last.
    virtual void GetPriceRange(int first, int last, float& low, float& high) = 0;
    // The hot bar's number, 0 when the pane has none.
    virtual int HotBarNumber() const = 0;
    // The keyboard marker's bar, 0 when there is none.
    virtual int MarkerBarNumber() const = 0;
    virtual void Invalidate() = 0;
    virtual void Beep() = 0;
    virtual TXorFigures& XorFigures() = 0;
    // The swings manager of the pane; nullptr when it has none.
    virtual TChartBoxSwings* PaneSwings() { return nullptr; }
};

// The price range the scale spans for bars first..last: the frozen range when
// the scale is frozen and a range has been taken, else the lowest low and
// highest high of the bars. Either way the result becomes the frozen range
// and counts as taken, so that freezing keeps the range last shown. Whether a
// range was taken is kept apart from its prices: a spread's range may lie
// anywhere, -1 and below included.
void TakePriceRange(const TChart& chart, int first, int last, bool freeze, float& frozen_low, float& frozen_high,
                    bool& taken, float& low, float& high);

class TChartView {
public:
    explicit TChartView(TChartViewHost& host);

    TChartViewHost& Host() { return host_; }
    TQvState& GetState() { return host_.GetState(); }
    TChart* GetChart() const { return host_.GetChart(); }

    // ---- range and scale ----
    void SetRange(int first, int last);
    void Recalculate();
    void SetPriceScale(int height, float high, float low);
    int VisibleBarCount() const;
    std::string GetVisibleBarsText() const;
    double GetFirstVisibleDate() const;
    double GetLastVisibleDate() const;

    // ---- conversions; the integer ones give 0 when they fail ----
    double GetBarDate(int n) const;
    float GetBarXValue(int n) const;
    int DateToBar(double date) const;
    const TBar& GetBarNearDate(double date) const;
    float DateToXValue(double date) const;
    int TimeToX(double x_value) const;
    int BarToX(int n) const;
    double BarToXF(int n) const;
    int DateToX(double date) const;
    double DateToXF(double date) const;
    int PriceToY(double price) const;
    double PriceToYF(double price) const;
    double YToPrice(int y) const;
    double PixelToXValue(int x) const;
    double XToDate(int x) const;
    // The bar under a pixel column; kind 'H', 'L', 'C' or another letter.
    int XToBar(int x, int y, char kind) const;
    double GetPixelsPerUnit() const;
    int TopMarginPixels() const;
    int BottomMarginPixels() const;

    // ---- the mapping's stamp ----
    // A number that changes whenever the mapping of dates and prices to
    // pixels may have changed (scale, pane size, log or calendar-day mode,
    // the chart's bars), so that drawn objects can keep their pixels between
    // uses. Each call compares the mapping with the last one, except inside
    // a TGeometryScope, whose walk over many objects changes nothing and
    // takes the stamp once.
    uint64_t GeometryStamp() const { return geometry_scopes_ > 0 ? geometry_stamp_ : RefreshGeometryStamp(); }
    class TGeometryScope {
    public:
        explicit TGeometryScope(const TChartView& view);
        ~TGeometryScope();
        TGeometryScope(const TGeometryScope&) = delete;
        TGeometryScope& operator=(const TGeometryScope&) = delete;

    private:
        const TChartView& view_;
    };

    // ---- scrolling and zooming ----
    void ScrollTo(int first);
    void ScrollBack(int n);
    void ScrollForward(int n);
    void ScrollToEnd();
    void ShowMoreBars(int n);
    void ShowFewerBars(int n);
    void ZoomIn();
    void ZoomOut();
    void ZoomTo(int first, int last);
    void UnZoom();
    void CycleRange();
    void SetFirstToMarker();
    void SetLastToMarker();

    // ---- margins ----
    void SetDefaultMargins();
    void ResetMargins();
    void ShiftBars(int d);
    void ShiftBarsUp() { ShiftBars(4); }
    void ShiftBarsDown() { ShiftBars(-4); }
    void ShorterBarsStep();
    // Beeps and changes nothing when the enlarged margins would reach the limit.
    void ShorterBars(int limit);
    void TallerBars();

    // ---- resize and margin requests ----
    void RememberWidth();
    // The bar count follows the draw width since the range was last set;
    // while a range is kept, a layout keeps it instead.
    void AdjustToWidth();
    // The range set is the one to show at the size the window is on its way
    // to: a restored range, read before the window knows which columns its
    // drawings need, while it passes through other sizes and states as it
    // opens. Every layout keeps it until EndKeepingRange; where none came by
    // then (a hidden window), the next layout does.
    void KeepRange();
    void EndKeepingRange();
    void ClearMarginRequests();
    // Slot 0: bar labels; slot 1: matrix-cycle bands. Margins only grow here.
    void RequestMargins(int slot, int top, int bottom);
    int SumTopRequests(int n) const;
    int SumBottomRequests(int n) const;
    void InvalidateIfMarginsGrew();

    // ---- fields ----
    float TopPrice = 0;
    float PriceSpan = 0;
    float LogTop = 0;
    float LogSpan = 0;
    int32_t TopMargin = 7;
    int32_t BottomMargin = 4;
    int32_t DefaultTopMargin = 6;
    int32_t DefaultBottomMargin = 3;
    float XOrigin = 0;
    float XSpan = 0;
    int32_t FirstVisibleBar = 0;
    int32_t LastVisibleBar = 0;
    int32_t SavedFirstBar = 0;
    int32_t SavedLastBar = 0;
    bool WidthRemembered = false;
    int32_t RememberedWidth = 0;
    int32_t RememberedFirst = 0;
    int32_t RememberedLast = 0;
    enum class TRangeKeep { None, Keeping, NextLayout };
    TRangeKeep RangeKeep = TRangeKeep::None;
    bool RangeKeptAtLayout = false;
    bool MarginsGrew = false;
    struct TMarginRequest {
        int32_t top = 0;
        int32_t bottom = 0;
    };
    TMarginRequest MarginRequests[2];

private:
    // What the pixels of a date and a price depend on.
    struct TGeometryKey {
        float x_origin = 0, x_span = 0, top = 0, span = 0, log_top = 0, log_span = 0;
        int left = 0, top_px = 0, width = 0, height = 0, control_width = 0, control_height = 0;
        bool log = false, calendar = false;
        const void* chart = nullptr;
        const void* bars = nullptr;
        int last_real = 0, total = 0;
        double first_date = 0, last_date = 0, last_future_date = 0;
        bool operator==(const TGeometryKey&) const = default;
    };
    TGeometryKey CurrentGeometry() const;
    uint64_t RefreshGeometryStamp() const;
    mutable TGeometryKey geometry_;
    mutable uint64_t geometry_stamp_ = 1;
    mutable int geometry_scopes_ = 0;

    int LastRealBar() const;
    int TotalBars() const;
    int ControlWidth() const;
    int ControlHeight() const;

    TChartViewHost& host_;
};
