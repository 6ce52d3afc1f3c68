// time_study_pane.h — a pane under the chart in which one indicator analysis
// draws in a value scale of its own while sharing the chart pane's x axis; it
// can also show a time band (two bars of bar ranges after two reference
// dates, with a caption of their dates and overlap) and a vertical cross-hair
// line following the chart's. The analyses belong to the studies subsystem
// and are reached through TTimeStudyAnalysis.
#pragma once
#include "chart/ui/time_box.h"
#include "core/kept_elements.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

class TQvTimeStudyBox;

// What a time-study pane asks of the analysis it shows.
class TTimeStudyAnalysis {
public:
    virtual ~TTimeStudyAnalysis() = default;
    // The element tag the analysis is saved under ("rsi", "histogram", "trz", ...).
    virtual std::string Tag() const = 0;
    // True for a technical indicator, which scales the pane to its values.
    virtual bool IsIndicator() const { return false; }
    // The low and high of its values over bars first..last (indicators).
    virtual void GetLowHigh(int /*first*/, int /*last*/, float& low, float& high) const { low = high = 0; }
    // The histogram number a projection-report histogram shows; -1 otherwise.
    virtual int HistogramNumber() const { return -1; }
    virtual void Recompute() = 0;
    virtual void Paint(TCanvas& canvas, TQvTimeStudyBox& pane) = 0;
    // Writes its values of the bar from row `top`.
    virtual void PaintValues(int /*bar*/, TCanvas& /*canvas*/, int /*top*/) {}
    // Adds its element (tag and settings) under `parent` and returns it.
    virtual pugi::xml_node WriteXml(pugi::xml_node parent) const = 0;
    virtual void MarkerMoved(int /*bar*/) {}
    // The pane popup's first two items: the properties caption and command,
    // and the details caption (empty hides an item); whether it has details.
    virtual std::string PropertiesCaption() const { return "Properties..."; }
    virtual std::string DetailsCaption() const { return "Details..."; }
    virtual bool HasDetails() const { return true; }
    virtual void ShowProperties(QWidget* /*owner*/) {}
};

struct TTimeBand {
    bool shown = false;
    bool is_high = true;
    double time = 0, previous_time = 0;
    int32_t top_left = 0, top_right = 0, bottom_left = 0, bottom_right = 0;
    std::string name;
};

class TQvTimeStudyBox : public TQvTimeBox {
    Q_OBJECT
public:
    explicit TQvTimeStudyBox(QWidget* parent = nullptr);
    ~TQvTimeStudyBox() override;

    // The value scale replaces the time axis's rows.
    float GetTopPrice() const override { return value_top_; }
    float GetPriceSpan() const override { return value_span_; }
    int PriceToPixel(double v) const override { return ValueToY(v); }
    bool IsLogScale() const override { return false; }
    int ValueToY(double v) const;
    void SetScale(float low, float high);
    void ComputeScale();
    float ValueTop() const { return value_top_; }
    float ValueSpan() const { return value_span_; }

    // An analysis replaces whatever element the pane kept unread.
    void SetAnalysis(std::unique_ptr<TTimeStudyAnalysis> analysis);
    TTimeStudyAnalysis* Analysis() const { return analysis_.get(); }
    // The saved element of an analysis that no maker could make: the pane
    // stays empty and writes the element back as it was read.
    void KeepUnread(const pugi::xml_node& element) {
        unread_.Clear();
        unread_.Keep(element, {});
    }
    bool HasUnread() const { return !unread_.Empty(); }
    void WriteUnread(pugi::xml_node parent) const {
        for (const pugi::xml_node& n : unread_.Elements()) parent.append_copy(n);
    }

    // ---- a change on trial ----
    // An option dialog rebuilds the pane's analysis as the user tries its
    // settings. From BeginTrial on, what the pane held (its analysis or the
    // element it kept unread) is set aside rather than freed when it is
    // replaced, so that EndTrial(true) can put it back as it was; EndTrial(false)
    // keeps what was built and frees what was set aside.
    void BeginTrial();
    void EndTrial(bool put_back);

    // ---- time band ----
    void SetTimeBand(bool is_high, double time, double previous_time, int32_t top_left, int32_t top_right,
                     int32_t bottom_left, int32_t bottom_right, const std::string& name);
    // Hides a band whose dates lie outside the chart's bars.
    void ValidateTimeBand();
    const TTimeBand& TimeBand() const { return band_; }
    // The pane stops showing its time band.
    void HideTimeBand() { band_.shown = false; }
    void WriteTimeBand(pugi::xml_node parent) const;

    // ---- painting ----
    void Paint() override;
    void DrawContent(TCanvas& canvas) override;
    void PaintValues(int bar, TCanvas& canvas);

    // ---- cross-hair line ----
    void MoveCrosshairLine(int x, int y);
    void DrawCrosshairLine();
    void HideCrosshairLine();
    void RedrawCrosshairLine();
    void ResetCrosshairLine() { crosshair_not_placed_ = true; }
    bool CrosshairLineShown() const { return crosshair_shown_; }

private:
    void DrawTimeBand(TCanvas& canvas);
    void DrawTimeBandText(TCanvas& canvas);

    std::unique_ptr<TTimeStudyAnalysis> analysis_;
    TKeptElements unread_;
    // What the pane held when a trial began, once the trial replaced it.
    bool on_trial_ = false;
    bool set_aside_ = false;
    std::unique_ptr<TTimeStudyAnalysis> held_analysis_;
    TKeptElements held_unread_;
    float value_top_ = 105;
    float value_span_ = 110;
    TTimeBand band_;
    int crosshair_x_ = 0, crosshair_y_ = 0;
    bool crosshair_not_placed_ = true;
    bool crosshair_shown_ = false;
};
