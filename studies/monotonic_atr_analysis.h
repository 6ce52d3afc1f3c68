// monotonic_atr_analysis.h — the trailing ATR stop drawn over the prices
// ("monotonicATR"): from a chosen start bar on, a line a multiple of the
// average true range below the lows (bull) or above the highs (bear) that
// only ever moves in the trade's direction, with its last value written
// beside it.
//
// It is the one analysis that owns an alert: creating it registers an
// indicator alert in the main alert list (armed, or fired at the stored
// time), destroying it deletes that alert, and deleting the alert in the
// list frees the analysis through its owner (SetReleaseHandler). The pane
// that holds it is told when it goes (SetDestroyHandler), so the pane's
// slot never keeps a freed stop.
#pragma once
#include "studies/ti_analysis.h"

#include <functional>
#include <memory>
#include <string>

// The four settings that travel together.
struct TMonotonicATRSettings {
    int32_t Length = 10;     // average-true-range length
    double Factor = 1;       // multiple of the average true range
    double StartBar = 0;     // date and time of the bar where the stop starts
    bool IsBull = true;      // below a long position; false: above a short one
    bool operator==(const TMonotonicATRSettings&) const = default;
};

class TTIMonotonicATRAnalysis : public TTIMainWindowAnalysis {
public:
    static constexpr const char* kTag = "monotonicATR";

    // Computes the stop, then registers its alert: re-armed when
    // alert_settings.Active, else fired at alert_settings.TriggerTime.
    TTIMonotonicATRAnalysis(TChartView* view, const TMonotonicATRSettings& settings,
                            const TAlertParameters& alert_settings, bool alert_test_suspended);
    // Deletes the alert, then tells the destroy handler.
    ~TTIMonotonicATRAnalysis() override;

    // The element's settings and alert state read first, then constructed
    // with the alert test running.
    static std::unique_ptr<TTIMonotonicATRAnalysis> CreateForXml(TChartView* view, const pugi::xml_node& element);
    // Length 10, factor 1, start date 0 and bull where the element holds
    // nothing usable. "startBar" reads as "yyyy-mm-dd hh:nn:ss", else as the
    // short date and time of older workspaces.
    static TMonotonicATRSettings ReadSettings(const pugi::xml_node& element);

    // New settings: recomputed, and the alert takes the new formula text.
    void SetParameters(const TMonotonicATRSettings& settings);
    const TMonotonicATRSettings& Settings() const { return settings_; }
    const TPriceArray* Series() const { return series_.get(); }

    // Called from the destructor, once; the pane empties its slot there.
    void SetDestroyHandler(std::function<void(TQvAnalysis&)> handler) { on_destroyed_ = std::move(handler); }

    bool SupportsAlert() const override { return true; }
    // The stop in force for the last bar (the one computed at the bar
    // before it) has reached that bar: at or above its low (bull), at or
    // below its high (bear). Never with fewer than 3 bars or no stop there.
    bool AlertTriggered() const override;
    std::string GetAlertNamePrefix() const override { return "Trailing ATR "; }
    QWidget* CreateAlertForm(QWidget* owner) override;
    // "low <= Prev low - 2.00 * ATR(10)" for a bull stop.
    std::string GetAlertFormulaText() const override;
    std::string GetAlertCaption() const override { return settings_.IsBull ? "ATR (Bull)" : "ATR (Bear)"; }
    bool HasVisibleLines() const override { return true; }
    void DisplayValues(int, TAnalysisCanvas&, int&) override {}
    std::string GetAnalysisTag() const override { return kTag; }
    void Recompute() override;
    // The line in fuchsia and its last value at the last drawn bar, under
    // the line for a bull stop, above it for a bear one.
    void Paint(TAnalysisCanvas& canvas) override;
    void WriteElementAttributes(pugi::xml_node element) override;
    void ReadElementAttributes(const pugi::xml_node& element) override;

private:
    TMonotonicATRSettings settings_;
    std::unique_ptr<TPriceArray> series_;
    std::function<void(TQvAnalysis&)> on_destroyed_;
};

// A stored date-time: "yyyy-mm-dd hh:nn:ss" first, then the user's short
// date and time of older files; 0 for an empty text or any other.
double MonotonicATRTimeFromText(const std::string& text);

// How the stop's "ATR Alert" window is made for its alert's setup road; the
// windows install it. Without it CreateAlertForm makes none.
using TMonotonicATRFormMaker = std::function<QWidget*(TTIMonotonicATRAnalysis& analysis, QWidget* owner)>;
void SetMonotonicATRFormMaker(TMonotonicATRFormMaker maker);
