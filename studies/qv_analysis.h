// qv_analysis.h — the base of everything that computes over the bars of one
// chart and paints into a pane of that chart's window: the indicator
// analyses, the stored histograms, the rhythm-zone reports and the price
// histogram. It fixes what the panes, the workspace writer and the alert list
// call on any analysis (the virtual operations below, in their fixed order),
// and supplies what they share: the chart view, the bar count taken at the
// last refresh, the pop-up captions, the value box, the XML element and the
// optional indicator alert.
//
// Ownership of the alert: the alert list owns it and the alert refers to the
// analysis. Deleting the alert from the list calls AlertDestroyed, which has
// the analysis's owner free the analysis (SetReleaseHandler); destroying the
// analysis first deletes the alert, which then leaves the analysis alone.
// Either way each is freed once.
#pragma once
#include "studies/analysis_alerts.h"
#include "studies/analysis_canvas.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
class TChart;
class TChartView;

// The settings of an analysis's alert, kept also while no alert exists.
struct TAlertParameters {
    bool Active = false;  // armed, that is not triggered
    std::string TriggerTime;  // "yyyy-mm-dd hh:nn:ss" when fired; older files hold a short date
    std::string Sound;
    std::string Comment;
    bool Email = false;
    bool operator==(const TAlertParameters&) const = default;
};

class TQvAnalysis {
public:
    // Keeps the view (not owned; may be null in tests of the settings alone)
    // and takes the bar count; the captions "Properties..." and "Details...".
    explicit TQvAnalysis(TChartView* view);
    // Deletes the alert when the analysis supports one.
    virtual ~TQvAnalysis();
    TQvAnalysis(const TQvAnalysis&) = delete;
    TQvAnalysis& operator=(const TQvAnalysis&) = delete;

    // ---- virtual operations, in their fixed order ----
    virtual bool AlertCompleteBarOnly() const { return false; }
    virtual bool AlertHasBhlOption() const { return false; }
    // The pane pop-up's "Properties..." command.
    virtual void PropertiesClick() {}
    // The analysis's drawing area in pixels.
    virtual int GetAreaLeft() const { return 0; }
    virtual int GetAreaTop() const { return 0; }
    virtual int GetAreaRight() const { return 0; }
    virtual int GetAreaBottom() const { return 0; }
    virtual bool IsValid() const { return true; }
    // Every override first calls its parent's. The base writes the alert
    // attributes only when an alert exists and reads them with their defaults.
    virtual void WriteElementAttributes(pugi::xml_node element);
    virtual void ReadElementAttributes(const pugi::xml_node& element);
    // The alert attributes of an element, with their defaults.
    static TAlertParameters ReadAlertSettings(const pugi::xml_node& element);
    virtual void Recompute() {}
    virtual bool SupportsAlert() const { return false; }
    virtual bool AlertTriggered() const { return false; }
    virtual std::string GetAlertNamePrefix() const { return {}; }
    virtual std::string GetAnalysisTag() const { return "TQvAnalysis"; }
    virtual void Paint(TAnalysisCanvas& /*canvas*/) {}
    // Asked after painting; the time rhythm-zone report answers false.
    virtual bool QueryAfterPaint() const { return true; }
    // The value lines of one bar from row y; y advances by each line drawn.
    virtual void DisplayValues(int /*bar*/, TAnalysisCanvas& /*canvas*/, int& /*y*/) {}
    virtual bool IsBarInRange(int bar) const;
    virtual bool HasVisibleLines() const { return true; }
    // The setup window of the analysis's alert; none in the base.
    virtual QWidget* CreateAlertForm(QWidget* /*owner*/) { return nullptr; }
    virtual std::string GetAlertFormulaText() const { return {}; }
    virtual std::string GetAlertCaption() const { return {}; }

    // ---- shared by every analysis ----
    // BarCount := the chart's last bar index, then Recompute.
    void Refresh();
    TChartView* View() const { return view_; }
    TChart* GetChart() const;
    int BarCount() const { return bar_count_; }

    const std::string& GetPropertiesCaption() const { return properties_caption_; }
    const std::string& GetDetailsCaption() const { return details_caption_; }
    bool HasDetails() const { return details_enabled_; }
    // The properties flag: gates the details commands of a pane's pop-up.
    bool HasProperties() const { return has_properties_; }
    // The PropertiesClick of the analysis's own class, bound to it.
    std::function<void()> GetPropertiesHandler();

    // One line of the value box: "  Name = " and the value, in Tahoma 8 on white.
    void DrawValueBox(const std::string& name, const std::string& value_text, int32_t name_color,
                      int32_t value_color, TAnalysisCanvas& canvas, int& y) const;
    // DisplayValues when the bar is in range.
    void ShowValuesAt(int bar, TAnalysisCanvas& canvas, int& y);
    // The value in the chart's price format (at most 20 characters).
    std::string PriceText(double value) const;
    // The chart bar at a date.
    int BarIndexOfDate(double date) const;
    // Appends the element named by the tag under parent, with its attributes.
    pugi::xml_node WriteToXml(pugi::xml_node parent);

    // ---- the alert ----
    void CreateAlert();
    void ApplyAlertSettings();
    // Deletes the alert from the alert list (nothing when there is none or
    // it is being destroyed); RemovingAlert is cleared even when that raises.
    void RemoveAlert();
    // RemoveAlert for a destructor: a failure is logged, not raised.
    void RemoveAlertQuietly() noexcept;
    void SuspendAlertTest() { alert_test_suspended_ = true; }
    void ResumeAlertTest() { alert_test_suspended_ = false; }
    void RearmAlert();
    bool IsAlertHit() const { return SupportsAlert() && !alert_test_suspended_ && AlertTriggered(); }
    std::string GetAlertTriggerTimeText() const;
    // The date-time the alert fired at; 0 when it has not (or there is none).
    double GetAlertTriggerTime() const;
    IIndicatorAlert* Alert() const { return alert_; }
    bool RemovingAlert() const { return removing_alert_; }
    bool AlertTestSuspended() const { return alert_test_suspended_; }
    TAlertParameters AlertSettings;
    // Called by the alert while it is destroyed. Unless the analysis is
    // deleting it itself, the analysis then has its owner free it.
    void AlertDestroyed();
    // How the owner (a pane) frees the analysis when its alert goes first.
    void SetReleaseHandler(std::function<void(TQvAnalysis&)> release) { release_ = std::move(release); }

protected:
    std::string properties_caption_ = "Properties...";
    std::string details_caption_ = "Details...";
    bool details_enabled_ = true;
    bool has_properties_ = true;
    int bar_count_ = 0;

private:
    TChartView* view_;
    IIndicatorAlert* alert_ = nullptr;
    bool removing_alert_ = false;
    bool alert_test_suspended_ = false;
    std::function<void(TQvAnalysis&)> release_;
};
