// swings_manager.h — the swings of one chart as every other part of the
// program reads them. A manager holds numbered degrees of swings, of which
// one may be the primary (the swings the user works with) and one the
// reference (a larger degree for context), answers pivot lookups by bar and
// marker, lays out the swings for painting with their wave-count labels,
// and writes its state as the workspace element "swings".
//
// This is the base: the manual and the automatic managers fill in where
// the pivots come from (the abstract operations) and override the answers
// the base gives. Pivots are addressed by a 1-based index from
// FirstPivotIndex (1) to LastPivotIndex (-1 when the degree has none); a
// pivot's price is read from the chart's bar when it is asked for.
#pragma once
#include "chart/chart_box_swings.h"
#include "core/pivot.h"
#include "core/swings_rec.h"
#include "shell/base/swings_status.h"
#include "swings/swings_layout.h"
#include "swings/swings_pane.h"

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TChart;
class TQvState;
class TPivotInfoList;
class TBar;

// One degree of swings.
struct TDegreeInfo {
    bool Valid = false;
    bool Visible = false;
    std::string Name;
    int32_t UpdateMinBars = 1;
    double UpdatePercent = 1.0;
    int32_t MinBars = 1;
    int32_t ATRLength = 1;
    double ATRFactor = 1.0;
};

// A pivot as callers see it: the chart's own bar at the pivot's date, the
// type 'H', 'L' or 'N' (no such pivot), the price kind ('C' close-based,
// else the type) and the price.
struct TPivotPoint {
    const TBar* Bar = nullptr;
    char Type = 'N';
    char PriceKind = 'N';
    float Price = 0;
    int BarNumber() const;
    double Date() const;
};

// Where AddPivotBarLabels puts its labels: the chart's set of bar labels.
class TPivotBarLabelSink {
public:
    virtual ~TPivotBarLabelSink() = default;
    // A bar label of the high kind (else the low kind) at a date and price.
    virtual void AddBarLabel(bool high_kind, double date, float price) = 0;
};

// How SaveSwingsAs asks the user for a swing file name for a chart.
class TSwingNamePrompt {
public:
    virtual ~TSwingNamePrompt() = default;
    // False when the user cancels.
    virtual bool AskName(int32_t chart_no, std::string& name) = 0;
};
// The prompt in use (nullptr: none, and SaveSwingsAs answers -1); the caller keeps ownership.
TSwingNamePrompt* SwingNamePrompt();
TSwingNamePrompt* SetSwingNamePrompt(TSwingNamePrompt* prompt);

class TSwingsManager : public TChartBoxSwings {
public:
    TSwingsManager(std::unique_ptr<TSwingsPane> pane, TQvState* state);
    ~TSwingsManager() override;

    // Binds the chart both ways and runs Setup (nullptr detaches). The chart
    // must outlive its attachment: detach before the chart goes.
    void AttachToChart(TChart* chart);
    TChart* Chart() const { return chart_; }
    TQvState* State() const { return state_; }
    TSwingsPane* Pane() const { return pane_.get(); }
    // Expires when the manager is freed: a caller that waits (a nested event
    // loop) keeps this instead of the manager to learn that it went away.
    std::weak_ptr<const void> LifeToken() const { return life_; }

    // ---- virtual operations ----
    virtual void InitDegrees() = 0;
    virtual int32_t GetUpdateMinBars(int d);
    virtual void SetUpdateMinBars(int d, int32_t n);
    virtual double GetUpdatePercent(int d);
    virtual void SetUpdatePercent(int d, double x);
    virtual int32_t GetPrimarySwingsNo() = 0;
    virtual int32_t GetReferenceSwingsNo() = 0;
    virtual void GetDefaultDegrees(int& primary, int& reference) = 0;
    virtual int32_t GetPrimaryMinBars() { return 1; }
    virtual int32_t GetReferenceMinBars() { return 1; }
    virtual double GetPrimarySwingFraction() { return 1.0; }
    virtual double GetReferenceSwingFraction() { return 1.0; }
    virtual bool GetPrimaryUseCloses() { return false; }
    virtual bool GetReferenceUseCloses() { return false; }
    virtual bool IsATRDegree(int) { return false; }
    virtual int32_t GetMinBars(int) { return 1; }
    virtual int32_t GetATRLength(int) { return 1; }
    virtual double GetATRFactor(int) { return 1.0; }
    virtual void SetMinBars(int, int32_t) {}
    virtual void SetATRLength(int, int32_t) {}
    virtual void SetATRFactor(int, double) {}
    virtual bool CheckUpdateParams(bool) { return true; }
    virtual void WriteXml(pugi::xml_node element);
    virtual void ReadXml(const pugi::xml_node& element);
    // 0 base, 1 manual, 3 automatic.
    int GetKind() override { return 0; }
    void SelectPrimary(int value) override = 0;
    void SelectReference(int value) override = 0;
    virtual void Select(int, int) {}
    void ClearPrimary() override = 0;
    void ClearReference() override = 0;
    bool IsValidDegree(int d) { return d >= FirstDegree() && d <= LastDegree(); }
    virtual void Recompute() {}
    virtual void ClipToDates(double, double) {}
    virtual char GetDegreeInterval(int d);
    virtual bool HasPrimary() = 0;
    virtual bool HasReference() = 0;
    bool IsPrimaryModified() override { return false; }
    bool IsReferenceModified() override { return false; }
    virtual void ClearModified() {}
    virtual int FirstDegree() = 0;
    virtual int LastDegree() = 0;
    virtual void GetDegreeName(int, std::string& text) { text.clear(); }
    int FirstPivotIndex(int) { return 1; }
    virtual int LastPivotIndex(int d) = 0;
    // Fills the record; type 'N' when there is no such pivot. A manager may
    // instead raise for an index outside the degree.
    virtual void GetPivot(int d, int index, TPivotPoint& pivot) = 0;
    virtual int GetPivotBar(int d, int index) = 0;
    virtual bool IsPrimaryChanged() { return false; }
    virtual bool IsReferenceChanged() { return false; }
    virtual void SaveScenario(int) {}
    virtual void LoadScenario(int, int, int) {}
    virtual int32_t SavePrimaryAs(const std::string&) { return 0; }
    virtual int32_t SaveReferenceAs(const std::string&) { return 0; }
    virtual void SavePrimary() {}
    virtual void SaveReference() {}
    virtual bool PrimaryHasFile() { return false; }
    virtual bool ReferenceHasFile() { return false; }
    void ReplaceFromParams(int32_t, char, bool, const TSwingParams&) override {}
    void EditPivot(char, bool, int) override {}
    virtual void LoadAsUnsaved(bool, int32_t) {}
    bool IsPivotAtBar(bool, int) override { return false; }
    void TogglePivotAtBar(bool, int, float) override {}
    int GetFirstATRLength() { return GetATRLength(FirstDegree()); }
    void SetATRLengthAll(int32_t n);
    virtual void SaveDefaults() {}
    virtual void LoadDefaults() {}

    // ---- on top of the virtual operations ----
    void GetPrimaryName(std::string& text) { GetDegreeName(PrimaryDegree, text); }
    void GetReferenceName(std::string& text) { GetDegreeName(ReferenceDegree, text); }
    char GetPrimaryInterval() { return GetDegreeInterval(PrimaryDegree); }
    bool GetSwingsVisible() const;
    void SetSwingsVisible(bool show);
    bool IsDegreeVisible(int d);
    void ShowDegree(int d);
    void HideDegree(int d);
    int32_t GetUpSwingColor(int d);
    int32_t GetDownSwingColor(int d);

    // The strokes of every degree drawn (see swings_layout.h).
    TSwingsLayout Layout(int wave_kind, int offset);
    void LayoutDegree(TSwingsLayout& out, int d, int width, int32_t down_color, int32_t up_color, int wave_kind,
                      int offset);

    // The chart's bar at bar_index as a pivot point.
    void FillPivotPoint(int bar_index, bool is_high, TPivotPoint& pivot, bool close_based);
    void GetPrimaryPivot(int index, TPivotPoint& pivot);
    void GetReferencePivot(int index, TPivotPoint& pivot);
    int GetPrimaryFirstIndex() { return FirstPivotIndex(PrimaryDegree); }
    int GetPrimaryLastIndex() { return LastPivotIndex(PrimaryDegree); }
    void GetFirstPrimaryPivot(TPivotPoint& pivot) { GetPrimaryPivot(GetPrimaryFirstIndex(), pivot); }
    void GetLastPrimaryPivot(TPivotPoint& pivot) { GetPrimaryPivot(GetPrimaryLastIndex(), pivot); }

    int FindPivotNearest(int d, const TBar& bar);
    int FindPivotBefore(int d, const TBar& bar);
    int FindPivotAfter(int d, const TBar& bar);
    int FindLastPivotBefore(int d, const TBar& bar);
    int FindFirstPivotAfter(int d, const TBar& bar);
    int FindPrimaryPivotNearest(const TBar& bar) { return FindPivotNearest(PrimaryDegree, bar); }
    int FindPrimaryPivotBefore(const TBar& bar) { return FindPivotBefore(PrimaryDegree, bar); }
    int FindPrimaryPivotAfterMarker(int marker_bar);
    void GetPrimaryPivotNearBar(const TBar& bar, TPivotPoint& pivot);
    void GetPrimaryPivotBeforeMarker(int marker_bar, TPivotPoint& pivot);
    void GetPrimaryPivotAfterMarker(int marker_bar, TPivotPoint& pivot);
    // Pivot n counted back from the marker (1: the first at or after it).
    bool GetPrimaryPivotBarFromMarker(int marker_bar, int n, int& bar);
    bool IsValidPivotIndex(int d, int index) { return index >= FirstPivotIndex(d) && index <= LastPivotIndex(d); }
    void GetPivotFromEnd(int d, int n, TPivotPoint& pivot) { GetPivot(d, LastPivotIndex(d) - n, pivot); }
    char GetPivotTypeFromEnd(int d, int n);
    int FindPivotIndexByBar(int d, int bar_number);
    void GetVisiblePivotRange(int d, bool exclude_last, int& first, int& last);
    void GetFirstVisibleReferencePivot(TPivotPoint& pivot);
    void AddPivotBarLabels(bool lows, bool highs, TPivotBarLabelSink& labels);
    // nullptr without primary swings or for another kind than 0, 1, 2.
    std::unique_ptr<TPivotInfoList> CreatePivotInfoList(int kind, bool within_reference);
    void GetSwingAround(int d, int bar_index, int& start_bar, int& end_bar, bool& is_up, bool& is_down);
    void GetPrimarySwingAtBar(int bar_index, int& start_bar, int& end_bar, bool& is_up, bool& is_down) {
        GetSwingAround(PrimaryDegree, bar_index, start_bar, end_bar, is_up, is_down);
    }
    float GetSwingPercentAtBar(int d, int bar_index);
    float GetSwingPercent(bool primary, int bar_index) {
        return GetSwingPercentAtBar(primary ? PrimaryDegree : ReferenceDegree, bar_index);
    }
    bool UsesCloses(int d);
    void SetPrimaryUpdateMinBars(int32_t n);
    void SetPrimaryUpdatePercent(double x);
    void SetReferenceUpdateMinBars(int32_t n);
    void SetReferenceUpdatePercent(double x);
    // Asks a name through the swing-name prompt and saves the degree under
    // it; -1 when refused or cancelled.
    int32_t SaveSwingsAs(bool primary);
    void GetSwingDefaults(int d, int& min_bars, double& min_percent);
    void SelectOnlyPrimary(int d);
    void SaveToXml(pugi::xml_node parent);
    void LoadFromXml(const pugi::xml_node& element) { ReadXml(element); }
    bool GetSwingAtBar(int d, int bar_index, int& next_bar, int& pivot_bar) override;
    void GetSwingRatiosAtBar(int d, int bar_index, double& ratio_previous, double& ratio_two_back);
    // The bar labels' ratios: those of the primary swings.
    void GetSwingRatiosAtBar(int bar_index, double& ratio_previous, double& ratio_two_back) override {
        GetSwingRatiosAtBar(PrimaryDegree, bar_index, ratio_previous, ratio_two_back);
    }

    // ---- what the chart pane asks (TChartBoxSwings) ----
    // Each pivot is answered as a copy the caller keeps.
    void AttachChart(TChart* chart) override { AttachToChart(chart); }
    bool HasPrimarySwings() const override { return const_cast<TSwingsManager*>(this)->HasPrimary(); }
    bool HasReferenceSwings() const override { return const_cast<TSwingsManager*>(this)->HasReference(); }
    void RecomputeAndClip(double first_date, double last_date) override;
    std::optional<TPivot> GetFirstPrimaryPivot() override;
    std::optional<TPivot> GetLastPrimaryPivot() override;
    std::optional<TPivot> GetPrimaryPivotBefore(double date) override;
    std::optional<TPivot> GetPrimaryPivotAfter(double date) override;
    std::optional<TPivot> GetPrimaryPivotNearBar(int bar) override;
    int GetPrimaryDegree() const override { return PrimaryDegree; }
    int GetReferenceDegree() const override { return ReferenceDegree; }
    // Names, unsaved edits and the primary ratios at a bar, read live.
    const ISwingsStatus* Status() const override { return status_.get(); }

    bool Loaded = false;
    bool ShowAllDegrees = false;
    std::vector<TDegreeInfo> Degrees;
    int32_t PrimaryDegree = -1;
    int32_t ReferenceDegree = -1;

protected:
    // Runs InitDegrees, and the first time GetDefaultDegrees.
    void Setup();
    // The pivot's date, or throws when the manager has no such pivot.
    double PivotDate(int d, int index);
    // Primary pivot `index` as a TPivot; none when there is no such pivot.
    std::optional<TPivot> PrimaryAnswer(int index);

private:
    std::unique_ptr<TSwingsPane> pane_;
    TQvState* state_;
    TChart* chart_ = nullptr;
    std::unique_ptr<ISwingsStatus> status_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};
