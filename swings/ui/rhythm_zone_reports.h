// rhythm_zone_reports.h — the price (PRZ) and time (TRZ) rhythm-zone
// reports. Each projects the coming swing from one primary pivot (the
// project-from pivot) with two candidate lists built from the primary
// pivots between a first pivot and that one: retracements and alternates.
// From each it takes LWR, MED and UPR, draws both ranges and shades their
// overlap: the PRZ as price ranges in the chart window's PRZ column, the TRZ
// as date ranges in a time-study pane. A report is made whole and replaced,
// never updated. The TRZ is saved with the workspace as its six projected
// dates only; a restored one (Computed false) has no lists and only
// repaints those dates.
//
// Both are chart analyses (TQvAnalysis) drawing through TAnalysisCanvas;
// they are also what their pane holds: the PRZ a price-study column's
// analysis, the TRZ a time-study pane's.
#pragma once
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane.h"
#include "studies/qv_analysis.h"
#include "swings/pivot_info.h"
#include "swings/rhythm_zone_stat.h"

#include <memory>
#include <string>

class TSwingsManager;

// The pivots of a report: 4 all primary swings, 5 those in bear, 6 those in
// bull reference swings, from `first` to `last`.
std::unique_ptr<TPivotInfoList> MakeRhythmZonePivots(int selection, int first, int last, TSwingsManager& manager);
// "Bear" for 5, "Bull" for 6, "All" otherwise.
std::string RhythmZoneSelectionText(int selection);

class TPRZReport : public TQvAnalysis, public TPriceStudyAnalysis {
public:
    // Reads the project-from pivot, builds the pivot list and the two lists.
    TPRZReport(TChartView& view, TQVGraphBox* pane, int first_index, int project_from_index, int discard_percent,
               bool retrace_by_percent, uint8_t alternate_method, uint8_t selection);

    int32_t FirstIndex = 0;
    int32_t ProjectFromIndex = 0;
    int32_t DiscardPercent = 0;
    bool RetraceByPercent = false;
    uint8_t AlternateMethod = 2;   // 3 percent change, 2 price range
    uint8_t Selection = 4;
    std::unique_ptr<TPivotInfoList> Pivots;
    double ProjectFromDate = 0;
    int ProjectFromBar = 0;
    char ProjectFromType = ' ';
    std::unique_ptr<TRZStatList> Alternates;
    std::unique_ptr<TRZStatList> Retracements;
    float OverlapTop = 0;
    float OverlapBottom = 0;
    TQVGraphBox* Pane = nullptr;
    TSwingsManager* Manager = nullptr;

    // ---- texts of the detail windows ----
    std::string ChartNameText() const;
    std::string SwingFileText() const;
    std::string SelectionText() const { return RhythmZoneSelectionText(Selection); }
    std::string ProjectFromDateText() const;
    char GetProjectFromType() const { return ProjectFromType; }
    std::string OverlapTopText() const;
    std::string OverlapBottomText() const;
    std::string RetraceTitle() const { return RetraceByPercent ? "Ret%" : "RetR"; }
    std::string AlternateTitle() const { return AlternateMethod == 3 ? "Alt%" : "AltR"; }
    std::string RetraceMethodText() const { return RetraceByPercent ? "%Change Projection" : "Range Projection"; }
    std::string AlternateMethodText() const {
        return AlternateMethod == 3 ? "%Change Projection" : "Range Projection";
    }
    // The target of "Min", "Lwr", "Med", "Upr" or "Max" (any case) as a price;
    // another name gives the price 0, a list without that item an empty text.
    std::string RetraceValueText(const std::string& name) const;
    std::string AlternateValueText(const std::string& name) const;
    int RetraceCount() const;
    int AlternateCount() const;
    // The target of a candidate of a list by the method the list is ordered by.
    float RetraceValue(const TRZSwingStat& s) const;
    float AlternateValue(const TRZSwingStat& s) const;

    // ---- TQvAnalysis ----
    int GetAreaLeft() const override;
    int GetAreaTop() const override;
    int GetAreaRight() const override;
    int GetAreaBottom() const override;
    std::string GetAnalysisTag() const override { return "prz"; }
    void Paint(TAnalysisCanvas& canvas) override;

    // ---- TPriceStudyAnalysis ----
    void Paint(TCanvas& canvas, TQVGraphBox& column) override;
    bool HasDetails() const override { return HasProperties(); }

private:
    void Build();
    // A price's row in the column drawn in (the chart view's without one).
    int PriceRow(double price) const;
    std::string ValueText(const TRZStatList& list, bool percent, const std::string& name) const;
};

class TTRZReport : public TQvAnalysis, public TTimeStudyAnalysis {
public:
    TTRZReport(TChartView& view, TQvTimeStudyBox* pane, int first_index, int project_from_index,
               int discard_percent, uint8_t selection);
    // A report restored from its element: the six dates, no lists.
    static std::unique_ptr<TTRZReport> CreateFromXml(TChartView& view, TQvTimeStudyBox* pane,
                                                     const pugi::xml_node& element);

    TQvTimeStudyBox* Pane = nullptr;
    int32_t FirstIndex = 0;
    int32_t ProjectFromIndex = 0;
    int32_t DiscardPercent = 0;
    uint8_t Selection = 4;
    std::unique_ptr<TPivotInfoList> Pivots;
    double ProjectFromDate = 0;
    int ProjectFromBar = 0;
    char ProjectFromType = ' ';
    std::unique_ptr<TRZStatList> Alternates;
    std::unique_ptr<TRZStatList> Retracements;
    double OverlapEnd = 0;
    double OverlapStart = 0;
    double RetraceMin = 1, RetraceMax = 1, RetraceMedian = 1;
    double AlternateMin = 1, AlternateMax = 1, AlternateMedian = 1;
    bool Computed = false;
    double PreviousPivotDate = 0;
    int PreviousPivotBar = 0;
    TSwingsManager* Manager = nullptr;

    // ---- texts of the detail windows ----
    std::string ChartNameText() const;
    std::string SwingFileText() const;
    std::string SelectionText() const { return RhythmZoneSelectionText(Selection); }
    std::string ProjectFromDateText() const;
    std::string PreviousPivotDateText() const;
    char GetProjectFromType() const { return ProjectFromType; }
    std::string DateText(double date) const;
    std::string OverlapStartText() const { return DateText(OverlapStart); }
    std::string OverlapEndText() const { return DateText(OverlapEnd); }
    // A length projected from the project-from pivot (retracements) or from
    // the pivot before it (alternates): calendar days, else bars, which may
    // run into the future bars and stop at the last of them.
    double ProjectedDate(int n) const;
    double AlternateProjectedDate(int n) const;
    std::string ProjectedDateText(int n) const { return DateText(ProjectedDate(n)); }
    std::string AlternateProjectedDateText(int n) const { return DateText(AlternateProjectedDate(n)); }
    int RetraceCount() const;
    int AlternateCount() const;
    bool Overlaps() const { return OverlapStart < OverlapEnd; }

    // ---- TQvAnalysis ----
    int GetAreaLeft() const override;
    int GetAreaTop() const override;
    int GetAreaRight() const override;
    int GetAreaBottom() const override;
    void WriteElementAttributes(pugi::xml_node element) override;
    void ReadElementAttributes(const pugi::xml_node& element) override;
    // Nothing to recompute: a report is replaced, never updated (also the pane's Recompute).
    void Recompute() override {}
    std::string GetAnalysisTag() const override { return "trz"; }
    void Paint(TAnalysisCanvas& canvas) override;
    bool QueryAfterPaint() const override { return false; }

    // ---- TTimeStudyAnalysis ----
    std::string Tag() const override { return GetAnalysisTag(); }
    void Paint(TCanvas& canvas, TQvTimeStudyBox& pane) override;
    pugi::xml_node WriteXml(pugi::xml_node parent) const override;
    std::string PropertiesCaption() const override { return GetPropertiesCaption(); }
    std::string DetailsCaption() const override { return GetDetailsCaption(); }
    bool HasDetails() const override { return HasProperties(); }

private:
    TTRZReport(TChartView& view, TQvTimeStudyBox* pane);
    void Build();
    void Draw(TAnalysisCanvas& canvas);
    // A date's column in the pane drawn in (the chart view's without one).
    int DateColumn(double date) const;
    // The six dates (and the overlap) from the lists; false without the needed items.
    bool ComputeDates();
    double ProjectFrom(double date, int bar, int n) const;
};

// The maker of restored "trz" elements for the time-study panes (once).
void RegisterRhythmZoneReports();
