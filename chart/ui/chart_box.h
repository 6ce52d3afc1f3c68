// chart_box.h — the chart pane of a chart window: it loads and holds the
// chart, its display state and its view, answers the scale of every linked
// pane from the view, draws the bars, and paints in a fixed order. The
// stages that draw what other subsystems own (wave bands, backtest hits,
// swings, analyses, drawn objects, matrix cycles, overlays, last values)
// are filled in with SetPaintStep by their owners; the hot-bar clamp, the
// bars, the grid and the keyboard marker are the pane's own and run at their
// stages unless replaced. Before the stages the price-label column and the
// price axis repaint; after them the price-study columns and the time axis.
// The cross-hair and the keyboard marker are transient figures drawn
// through the pane's overlay; the hot bar is highlighted through it too.
#pragma once
#include "chart/backtest_hits.h"
#include "chart/chart_box_swings.h"
#include "chart/chart_view.h"
#include "chart/live_chart_factory.h"
#include "chart/study_hits.h"
#include "chart/ui/bar_columns.h"
#include "chart/ui/chart_box_matrix_cycles.h"
#include "chart/ui/chart_box_wave_bands.h"
#include "chart/ui/graph_box.h"
#include "core/chart.h"
#include "core/kept_elements.h"
#include "core/qv_state.h"

#include <QColor>
#include <QFont>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TLine;
class TLineSet;
class TPriceLabelPainter;
class TQvPriceBox;
class TQvPriceLabelBox;
class TQvPriceStudyBox;
class TQvTimeBox;
class THotBar;
class TMarkee;
class TChartScaleContext;
class TChartOverlayList;
struct TPreviousDay;
struct TDayLevel;
struct TDayLevelSettings;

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

// What other subsystems recompute after the chart window appended or updated bars.
enum class TBarsUpdatedStep : int {
    kDrawnObjects = 0,
    kPreviousDayLines = 1,
    kAnalyses = 2,
    kDayStudy = 3,
    kRhythmZones = 4,   // the open rhythm-zone windows find their pivots again
};

// Who follows the pane's swings when the user changes them (another set
// loaded or cleared, a pivot edited, a set rebuilt or saved, the other kind
// of swings chosen): the day study scanned again, the chart window's panels.
enum class TSwingsChangedStep : int {
    kDayStudy = 0,
    kChartWindow = 1,
};

// Bar types of the display state.
inline constexpr int kBarCandles = 0;
inline constexpr int kBarCloseLine = 1;
inline constexpr int kBarOHLC = 2;
inline constexpr int kBarColor = 3;
inline constexpr int kBarPeriod = 4;

// The hot bar's highlight: a pen in this colour on entry makes every bar
// style draw in it, whatever its own colours.
inline const QColor kHotBarColor{0xFF, 0x00, 0xFF};

// A second chart drawn over the pane in its own price scale; the overlay
// list fills one per visible overlay.
struct TOverlayBars {
    const TChart* chart = nullptr;             // the overlay's chart
    const TChartScaleContext* scale = nullptr;  // its price scale in this pane
    int bar_type = kBarCandles;                 // 0..4 as above
    float price_offset = 0;                     // added to every price
    int32_t bar_offset = 0;                     // added to the bar number found by date
    int first = 1, last = 0;                    // overlay bars to draw
};

// With a solid pen of the colour, one line from left to right on every row
// from the smaller to the larger row, both included; the pen is restored.
void FillBlock(TCanvas& canvas, int left, int row1, int right, int row2, const QColor& color);

// The spread of a second chart merged into the chart.
struct TSpreadRequest {
    bool is_spread = false;
    std::string dir, file, chart_name, vendor;
    char operation = ' ';     // '*' product, '-' spread, other ratio
    double factor1 = 1, factor2 = 1, factor3 = 1;
};

// How bars are built from tick data.
struct TTickBarSettings {
    bool day_session = true;
    bool evening_session = false;
    bool bars_per_day = true;   // else minutes per bar
    int32_t bars = 10;
    int32_t extend_percent = 0;
};

// What the pane asked for when it loaded its chart; saved with the pane.
struct TChartRequest {
    int32_t chart_number = 0;
    char chart_type = 'D';      // interval letter asked for
    bool tick_chart = false;    // built from tick data
    bool live = false;
    bool request_by_days = false;
    int32_t number_of_days = 0;
    bool training = false;
    int32_t training_last_bar = 0;
    TSpreadRequest spread;
    TTickBarSettings tick_bars;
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
    // Takes a chart without the loading steps (charts made in memory).
    void SetChart(std::unique_ptr<TChart> chart);
    TChart* GetChart() const override { return chart_.get(); }
    TQvState& GetState() override { return state_; }
    TChartView& View() { return view_; }
    // The display state's reset; intraday charts colour their bars by period.
    void ResetState();
    // The canvas font from QV.INI [chart font], the bar-date font from [Bar Date font].
    void LoadFonts();
    QFont BarDateFont;
    QColor BarDateFontColor{Qt::black};

    // ---- loading ----
    TChartRequest Request;
    // Bar count (QV.INI [Cutoff] "Auto") and load mode: 2 from a start date when
    // one is given, else 1 (the last count bars).
    void GetBarRequest(bool date_given, uint8_t& load_mode, int32_t& bar_count) const;
    // A chart of the data folder's Charts.cds: 0, or -1 with the failure logged.
    int OpenChart(int32_t chart_number, char chart_type, const TSpreadRequest& spread);
    // The stored request again, from a start date when it is not 0.
    int LoadBars(double start_date);
    int CreateChart(int32_t chart_number, char chart_type, uint8_t load_mode, int32_t bar_count, double date);
    // Why the last CreateChart failed, as the user is told it: the chart it
    // tried, which may be one the user chose in place of a missing one (then
    // `asked`, the name the caller knew, is said too), and what was wrong,
    // naming a data file that could not be read. Empty after a success, or
    // when no chart record was found to try.
    std::string LoadFailure(const std::string& asked) const;
    int OpenLiveChart(const TLiveChartRequest& request, const TSpreadRequest& spread);
    int CreateLiveChart(const TLiveChartRequest& request);
    int OpenBrokerChart(const TBrokerContract& contract, const std::string& request);
    int CreateBrokerChart(const TBrokerContract& contract, const std::string& request);
    // A broker chart read from a workspace waits for its history: until it
    // has come, the pane holds its element and writes it back as read, and
    // the parts read after a load (drawn objects, swings, overlays...) are
    // read only then, as with no bars every drawn object would be out of
    // range. True while it waits.
    bool AwaitsHistory() const { return awaited_element_ != nullptr; }
    // The window live charts of this pane hand their bars to (set by the
    // chart window that holds the pane; none: live bars are dropped).
    void SetLiveChartWindow(TLiveChartWindow* window) { live_window_ = window; }
    // The loaded chart's bars become the pane's: hot bar on bar 1, swings
    // attached, marker on the last primary pivot. Nothing for a chart without bars.
    void AttachChart();
    void FreeChart();
    // After the chart window appended or updated bars.
    void BarsUpdated();
    void SetBarsUpdatedStep(TBarsUpdatedStep step, std::function<void()> fn);
    // The bars read again (all of the stored request, or the first n); on
    // failure the bars shown stay and the log says why.
    bool ReloadBars();
    bool ReloadBarCount(int n);
    // 0 on success, -1 on failure.
    int ReloadWithCount(int n);
    // Moves the training cut-off by n bars; false when the reload failed,
    // which leaves the cut-off where it was.
    bool StepTraining(int n);
    bool IsTraining() const { return Request.training; }
    void SetTraining(bool on) { Request.training = on; }
    int GetTrainingLastBar() const { return Request.training_last_bar; }
    void SetTrainingLastBar(int n) { Request.training_last_bar = n; }
    // The chart's name; for a spread "Spread - (2*A, B)" and the like.
    std::string GetChartCaption() const;

    // ---- linked panes ----
    void SetPriceBox(TQvPriceBox* box) { price_box_ = box; }
    // The column writes the drawn objects' price labels.
    void SetPriceLabelBox(TQvPriceLabelBox* box);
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
    // Whether FrozenLow and FrozenHigh hold a range the pane has shown or was
    // given; until then a frozen scale takes the bars' range first. Files
    // write -1 and -1 for a range not taken.
    bool FrozenRangeTaken = false;
    // Freezes the scale at the given range.
    void FreezeAt(float low, float high);
    // Busy while the chart window loads or updates the chart: repaints and
    // recomputations wait and live bars are parked. Held by a scope, so
    // every way out of the work (a failure, an exception) clears it again.
    bool IsBusy() const { return busy_ > 0; }
    class TBusyScope {
    public:
        explicit TBusyScope(TQvChartBox& box) : box_(box) { ++box_.busy_; }
        ~TBusyScope() { --box_.busy_; }
        TBusyScope(const TBusyScope&) = delete;
        TBusyScope& operator=(const TBusyScope&) = delete;

    private:
        TQvChartBox& box_;
    };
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
    std::string GetInterval() const { return chart_ ? chart_->GetInterval() : std::string(); }
    std::string GetSymbol() const { return chart_ ? chart_->GetSymbol() : std::string(); }
    bool GetAllSessions() const { return chart_ && chart_->GetAllSessions(); }
    float BarXValue(int bar) const { return view_.GetBarXValue(bar); }
    int BarToX(int bar) const { return view_.BarToX(bar); }
    double BarToXF(int bar) const { return view_.BarToXF(bar); }
    // The x value of a dated point: -1 before the first bar, its date in
    // calendar-day mode, else the index of the bar at that date.
    float PointXValue(double date) const;
    // Bars of the first whole day after bar 2; 1 unless intraday.
    int BarsPerDay() const;
    // 60 / the interval's minutes; 1 when the interval is no whole number of minutes.
    int BarsPerHour() const;
    // n pixels of this pane's screen in the canvas's resolution.
    int ScaleToCanvas(const TCanvas& canvas, int n) const;

    // ---- TChartViewHost ----
    TGraphScale& Scale() override { return *this; }
    void GetPriceRange(int first, int last, float& low, float& high) override;
    int HotBarNumber() const override;
    int MarkerBarNumber() const override;
    void Invalidate() override { TQVGraphBox::Invalidate(); }
    void Beep() override;
    TXorFigures& XorFigures() override { return Overlay(); }
    TChartBoxSwings* PaneSwings() override { return swings_.get(); }

    // ---- swings, hot bar, marker ----
    // Takes the manager and listens to it (SwingsChanged).
    void SetSwingsManager(std::unique_ptr<TChartBoxSwings> swings);
    void SetSwingsChangedStep(TSwingsChangedStep step, std::function<void()> fn);
    // Runs the steps; the swings manager calls it after the user changed its sets.
    void SwingsChanged();
    TChartBoxSwings* SwingsManager() const { return swings_.get(); }
    bool HasPrimarySwings() const { return swings_ && swings_->HasPrimarySwings(); }
    bool HasReferenceSwings() const { return swings_ && swings_->HasReferenceSwings(); }
    // The pane holds exactly one swings manager, automatic or manual; these
    // switch between them (see chart_box_swings_kinds.h).
    void UseAutoSwings();
    TChartBoxSwings* GetAutoSwings();
    void UseManualSwings();
    TChartBoxSwings* GetManualSwings();
    bool HasAutoSwings() const;
    bool HasManualSwings() const;
    bool PrimarySwingsModified() const { return swings_ && swings_->IsPrimaryModified(); }
    bool ReferenceSwingsModified() const { return swings_ && swings_->IsReferenceModified(); }
    // Before a command replaces or drops swings: when the sets it touches
    // (primary, reference) hold unsaved edits, kUnsavedSwingsQuestion is
    // asked. True to go on.
    bool MayReplaceSwings(bool primary, bool reference);
    static constexpr const char* kUnsavedSwingsQuestion =
        "Your current swing file(s) has not been saved. Do you want to continue?\n\r"
        " (Click \"yes\" to continue, \"no\" to save.)";
    // Swing file n as the primary (the marker to its last pivot) or the
    // reference, switching to manual swings first.
    void SelectPrimarySwings(int n);
    void SelectReferenceSwings(int n);
    void ClearPrimarySwings();
    void ClearReferenceSwings();
    // True at once unless the swings are automatic; those are converted to
    // manual ones when the user agrees.
    bool ConfirmManualSwings();
    // Pivot editing on the primary (else the reference) set; each first
    // confirms manual swings and does nothing when that is declined.
    bool PivotAtHotBar(bool primary);
    void TogglePivotAtHotBar(bool primary, float price);
    void EditPivotAtMarker(char key, bool primary);
    void ReplaceSwings(int32_t chart_no, char interval, bool primary, const TSwingParams& params);
    void LabelSwings(bool lows, bool highs);
    // Tools snap to pivots.
    bool HotPivots = false;
    bool IsHotPivotsOn() const { return HotPivots && HasPrimarySwings(); }
    THotBar& HotBar() { return *hot_bar_; }
    TMarkee& Marker() { return *marker_; }
    // The marker's first listener: the pane repaints.
    void RepaintFromMarker(int bar);
    // The marker on the last primary pivot, drawn when swings and marker are shown.
    void MarkerToLastPivot();
    void ShowMarkerIfWanted();
    // A hot bar outside the visible bars moves to the nearer end.
    void ClampHotBar();

    // ---- painting ----
    void Paint() override;
    void DrawContent(TCanvas& canvas) override;
    void DrawGrid(TCanvas& canvas);
    void SetPaintStep(TPaintStage stage, std::function<void(TCanvas&)> step);
    // Called after every paint; the chart window redraws its transient figures here.
    std::function<void()> OnAfterPaint;
    // Called when a broker chart read from a workspace has its history, just
    // before the pane reads the rest of its element.
    std::function<void()> OnRestoredHistory;
    bool ShowOverlayAnalyses = true;
    bool ShowBacktestHits = true;
    // Set by the wave bands while they paint; the swings label with them.
    uint8_t WaveType = 0;
    int32_t PivotOffset = 0;

    // ---- wave bands ----
    // The pane's bands, made on first use by the installed maker (nullptr without one).
    TChartBoxWaveBands* WaveBands();
    // The band box at a pixel of the pane; false when none is there.
    bool WaveBandAt(int x, int y, TPriceTimeRect& rect);
    void ToggleWaveBand(int index);
    bool IsWaveBandVisible(int index);
    // Bands counted at the keyboard marker's pivot instead of the last one.
    void SetWaveBandsFollowMarker(bool follow);
    bool WaveBandsFollowMarker() const { return wave_bands_follow_marker_; }

    // ---- matrix cycles ----
    // The pane's matrix cycles, made with the pane (nullptr without a maker).
    TChartBoxMatrixCycles* MatrixCycles() const { return matrix_cycles_.get(); }
    // The matrix-cycle point under the pixel; none when none is (or no cycles).
    std::optional<TMatrixCycleHit> MatrixCycleAt(int x, int y) const;

    // ---- bars ----
    // Every visible bar of `chart` in the display state's bar type.
    void DrawBars(TCanvas& canvas, const TChart& chart);
    // Whether bars are gathered as pixels and painted as one picture (the
    // same pixels, far fewer strokes); off draws every bar, for comparison.
    void SetMergeBarColumns(bool on) { merge_columns_ = on; }
    // One bar on the pane's kept picture in the current bar type, with the
    // canvas pen in the foreground colour; nothing beyond the real bars.
    void DrawBar(int bar);
    // One bar in the current bar type with the canvas's pen (nothing for the close line).
    void DrawBarInStyle(TCanvas& canvas, int bar);
    void DrawOverlay(TCanvas& canvas, const TOverlayBars& overlay);
    // An overlay's own price scale in this pane: its high at the top margin,
    // its low at the bottom margin, on the pane's x axis.
    void InitOverlayScale(TChartScaleContext& scale, float high, float low) const;
    void DrawOHLCBar(TCanvas& canvas, const TBar& bar);
    void DrawCandle(TCanvas& canvas, const TBar& bar);
    void DrawColorBar(TCanvas& canvas, const TBar& bar);
    void DrawPeriodBar(TCanvas& canvas, const TBar& bar);
    void DrawCloseLine(TCanvas& canvas, const TBar& previous, const TBar& bar);
    void DrawDayLine(TCanvas& canvas, const TBar& bar);
    void DrawHitMarker(TCanvas& canvas, const TBar& bar, int kind);
    // Red while the chart's last real bar is provisional and `bar` is it (never over the highlight).
    void ApplyLastBarColor(QPen& pen, int bar) const;
    // The backtest hits shown at their stage unless replaced (nullptr: none).
    void SetBacktestHits(std::unique_ptr<TBacktestHits> hits) { backtest_hits_ = std::move(hits); }
    TBacktestHits* BacktestHits() const { return backtest_hits_.get(); }
    void PaintBacktestHits(TCanvas& canvas);
    // The day study's hits (nullptr: none).
    void SetStudyHits(std::unique_ptr<TStudyHits> hits) { study_hits_ = std::move(hits); }
    const TStudyHits* StudyHits() const { return study_hits_.get(); }
    QColor CurrentPeriodColor;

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

    // ---- drawn objects (chart_box_lines.cpp) ----
    // The top-level set holding every drawn object of the chart; it lives as
    // long as the pane. Painted at TPaintStage::kDrawnObjects.
    TLineSet& Lines() const { return *lines_; }
    // The optional sets painted at TPaintStage::kFurtherSets, in this order,
    // each only while its tool has filled its slot (nullptr empties it).
    enum class TFurtherSet : int { kPreview = 0, kCustomProjection = 1, kCustomPriceLines = 2 };
    void SetFurtherSet(TFurtherSet which, std::unique_ptr<TLineSet> set);
    TLineSet* FurtherSet(TFurtherSet which) const;
    void PaintDrawnObjects(TCanvas& canvas);
    void PaintFurtherSets(TCanvas& canvas);
    // The hint text of the drawn object within 10 pixels of the point; empty when none.
    std::string GetHintAt(int x, int y) const;
    // The drawn object within 10 pixels of the point (the nearest); none when none is.
    TLine* ObjectAt(int x, int y) const;
    // The drawn objects into an undo snapshot, and back from one.
    void WriteUndo(pugi::xml_node node) const;
    void ReadUndo(const pugi::xml_node& element);
    // The "lineSet" element read into the pane's set, then, when QV.INI
    // [options] "AutoDeleteOutOfRangeLines" is on, the objects outside the
    // chart removed; and the element written under "chartbox".
    void ReadLineSet(const pugi::xml_node& element);
    void WriteLineSet(pugi::xml_node chartbox) const;

    // ---- the "chartbox" element (chart_box_element.cpp) ----
    // Appends "chartbox": the chart asked for, the view, the spread, then
    // the children (WriteParts).
    void WriteElement(pugi::xml_node parent);
    // Reads "chartbox" into the pane and loads its chart, then the children
    // that need the chart. False when the chart did not load, or when the
    // element is live and `load_live` is off; `chart_name` gets the chart's
    // name either way, for the user to be told which chart failed: a live
    // element's symbol, else the saved name (the file when it has none).
    bool ReadElement(const pugi::xml_node& element, bool load_live, std::string& chart_name);

    // ---- the children of the "chartbox" element (chart_box_parts.cpp) ----
    // "tamtick": the tick-bar settings.
    void WriteTamtick(pugi::xml_node parent) const;
    void ReadTamtick(const pugi::xml_node& element);
    // "tamtick", then each registered part in its order, then the children
    // that no reader claimed, in their place.
    void WriteParts(pugi::xml_node chartbox);
    // Before the chart loads: "tamtick" and the wave bands; every child that
    // no reader claims is kept as read.
    void ReadPartsBeforeLoad(const pugi::xml_node& chartbox);
    // After a successful load: swings, drawn objects, matrix cycles, overlays.
    void ReadPartsAfterLoad(const pugi::xml_node& chartbox);
    const TKeptElements& UnreadParts() const { return unread_parts_; }

    // ---- day levels (chart_box_day_levels.cpp) ----
    // The day before the last real bar's day; false without one (or without a chart).
    bool FindPreviousDay(TPreviousDay& day) const;
    // A price line at the date of the bar: a previous-day level (kind 1) or a
    // last-day projection (kind 0), labelled only when labels are printed,
    // of width 3 when thick.
    void AddDayLevel(int kind, int bar, float price, bool print_labels, uint8_t label_type, int32_t color,
                     bool thick);
    // The previous day's open, close, low and high, only on intraday charts;
    // rebuilt after new bars while the display shows them.
    void AddPreviousDayLines();
    void ClearDayProjectionLines();
    // R1, S1, R2 and S2 of the previous day, on any interval.
    void AddDailyPivotLevels();
    void ClearDailyPivotLevels();
    // The display state's previous-day-lines and daily-pivot-levels elements
    // follow the lines the object set holds. A workspace keeps the lines but
    // not the elements; with them the lines are built again after new bars,
    // as they were before the workspace was saved.
    void DayLevelStateFollowsLines();

    // ---- chart overlays (chart_box_overlays.cpp) ----
    // The pane's overlays over its chart, painted at TPaintStage::kOverlays
    // and saved as "chartOverlays".
    TChartOverlayList& Overlays() const { return *overlays_; }
    void PaintOverlays(TCanvas& canvas);

private:
    void XorCrosshairLines();
    int AfterLoad(std::unique_ptr<TChart> chart, bool loaded);
    // Keeps what LoadFailure tells of a CreateChart that failed.
    void NoteLoadFailure(const TChart* chart);
    // A broker chart made (result 0) becomes the pane's, without bars yet.
    int TakeBrokerChart(std::unique_ptr<TChart> chart, int result);
    // The broker chart of a "chartbox" element asked for again.
    // `why` says, when the feed said, why the chart did not come.
    int RestoreBrokerChart(const pugi::xml_node& chartbox, const TLiveChartRequest& live, std::string& why);
    // A broker's history has come: the bars become the pane's, and an
    // awaited element's remaining parts are read.
    void BrokerHistoryArrived();
    // What an element gives once its chart has bars: visible range, overlays,
    // swings, the parts read after a load, the marker.
    void ReadElementAfterLoad(const pugi::xml_node& chartbox);
    void LowerTrainingLastBar();
    void AddLevels(int kind, const std::vector<TDayLevel>& levels, const TDayLevelSettings& settings);

    // One bar's pixels in some scale.
    struct TBarPixels {
        int x, open, high, low, close;
    };
    TBarPixels PixelsOf(const TBar& bar) const;
    // As PixelsOf, on the scale's numbers taken once (the pane's own PriceToPixel arithmetic).
    TBarPixels PixelsWith(const TScaleSnapshot& scale, const TBar& bar) const;
    TBarPixels PixelsIn(const TChartScaleContext& scale, const TBar& bar) const;
    void OHLCAt(TCanvas& canvas, const TBarPixels& p, int number);
    void CandleAt(TCanvas& canvas, const TBarPixels& p, const TBar& bar, bool outline_black);
    void ColorBarAt(TCanvas& canvas, const TBarPixels& p, const TBar& bar);
    void PeriodBarAt(TCanvas& canvas, const TBarPixels& p, const TBar& bar, char interval);
    void CloseLineAt(TCanvas& canvas, const TBarPixels& a, const TBarPixels& b, int number);
    int Px(const TCanvas& canvas, int n) const { return ScaleToCanvas(canvas, n); }

    std::unique_ptr<TChart> chart_;
    TLiveChartWindow* live_window_ = nullptr;
    std::unique_ptr<TChartBoxSwings> swings_;
    std::unique_ptr<TChartBoxWaveBands> wave_bands_;
    std::unique_ptr<TChartBoxMatrixCycles> matrix_cycles_;
    bool wave_bands_follow_marker_ = false;
    std::unique_ptr<THotBar> hot_bar_;
    std::unique_ptr<TMarkee> marker_;
    std::unique_ptr<TStudyHits> study_hits_;
    bool merge_columns_ = true;
    TBarColumnPainter column_painter_;
    std::unique_ptr<TBacktestHits> backtest_hits_;
    std::unique_ptr<TLineSet> lines_;
    std::unique_ptr<TChartOverlayList> overlays_;
    std::array<std::unique_ptr<TLineSet>, 3> further_sets_;
    std::unique_ptr<TPriceLabelPainter> label_painter_;
    std::array<std::function<void()>, 5> bars_updated_;
    std::array<std::function<void()>, 2> swings_changed_;
    TQvState state_;
    TChartView view_{*this};
    bool log_scale_ = false;
    bool grid_ = false;
    int busy_ = 0;
    TChartColors colors_;
    std::array<std::function<void(TCanvas&)>, 19> steps_;
    TQvPriceBox* price_box_ = nullptr;
    TQvPriceLabelBox* price_label_box_ = nullptr;
    std::array<TQvPriceStudyBox*, 2> price_study_box_{nullptr, nullptr};
    TQvTimeBox* time_box_ = nullptr;
    QPoint crosshair_;
    bool crosshair_shown_ = false;
    bool crosshair_not_placed_ = true;
    TKeptElements unread_parts_;
    std::unique_ptr<pugi::xml_document> awaited_element_;   // see AwaitsHistory
    // The chart the last CreateChart tried and why it failed (LoadFailure).
    std::string failed_chart_;
    std::string failed_why_;
};

// The drawn objects' part of the chart pane at start-up: the reader and
// writer of "lineSet" and the chart window's hint under the mouse.
void RegisterChartBoxLines();
// The main window's "PDL" and "DPL" switches acting on the active chart pane.
void RegisterDayLevelCommands();
// The overlays' part of the chart pane at start-up: the reader and writer of
// "chartOverlays".
void RegisterChartOverlays();
