// ti_analysis.h — the technical-indicator bases between TQvAnalysis and the
// indicators: TTIAnalysis (the Valid flag, the title, leaving out the last
// bar under "Shortcut Computations", the value range, the bars to draw),
// TTIMainWindowAnalysis (indicators drawn over the prices) and
// TTITimeStudyAnalysis (indicators in a time-study pane of their own, with
// lines, histogram bars and level lines drawn on the pane's value scale, the
// pane's tab title, its number in the workspace and the properties command).
//
// Every concrete indicator: its constructor stores the settings, sets its
// properties caption, clears the details caption and ends with Refresh; its
// ForXml maker reads the element first and constructs with what it read.
// Recompute stores in Valid whether its series were built; while Valid is
// false it paints nothing, shows blanks and answers the range 0 to 0.
#pragma once
#include "core/price_array.h"
#include "studies/qv_analysis.h"

#include <memory>
#include <string>

class TGraphScale;

// The program-wide "Shortcut Computations" flag, checked in the main window.
bool ShortcutComputations();

class TTIAnalysis : public TQvAnalysis {
public:
    explicit TTIAnalysis(TChartView* view) : TQvAnalysis(view) {}

    // ---- virtual operations after those of TQvAnalysis, in order ----
    // The title at the top left of the analysis's area.
    virtual void DrawTitle(TAnalysisCanvas& canvas, const std::string& title);
    // True unless "Shortcut Computations" is checked.
    virtual bool UseLastBar() const { return !ShortcutComputations(); }
    // Lowest and highest value to show between two bars; 0 and 0 in the base.
    virtual void GetIndicatorValueRange(int first_bar, int last_bar, float& min, float& max);

    std::string GetAnalysisTag() const override { return "tiAnalysis"; }
    bool IsBarInRange(int bar) const override;

    bool Valid() const { return valid_; }
    // "Did not construct data array..." at the log's debug level.
    static void ReportConstructionFailure();
    // The bars to draw of a series: the visible window cut to the series'
    // computed values and the bar count (less the last bar under the
    // shortcut). Nothing is drawn when first > last.
    void GetDrawRange(const TPriceArray& series, int& first, int& last) const;

protected:
    bool valid_ = false;
};

class TTIMainWindowAnalysis : public TTIAnalysis {
public:
    explicit TTIMainWindowAnalysis(TChartView* view) : TTIAnalysis(view) {}
    // The chart pane's drawing area: its whole control on the screen, its
    // rectangle on a printed page.
    int GetAreaLeft() const override;
    int GetAreaTop() const override;
    // The series as a line over the prices, x values offset by x_offset.
    void DrawSeriesLine(TAnalysisCanvas& canvas, const TPriceArray& series, double x_offset, int32_t color, int style,
                        int width) const;
};

// What a time-study analysis asks of the pane it paints into. The pane owns
// the analysis.
class TTimeStudyPaneLink {
public:
    virtual ~TTimeStudyPaneLink() = default;
    // The pane's conversions: the drawing area, x values and its value scale.
    virtual const TGraphScale& Scale() const = 0;
    // Its 1-based position in the chart window's list of panes; -1 when absent.
    virtual int PaneNumber() const = 0;
    // The pane sits in a chart window (so it has a tab and a properties panel).
    virtual bool InChartWindow() const = 0;
    virtual void SetPaneTitle(const std::string& title) = 0;
    // Opens the option panel of the tag for the pane of that number.
    virtual void ShowIndicatorPanel(int pane_number, const std::string& tag) = 0;
    virtual void Invalidate() = 0;
};

class TTITimeStudyAnalysis : public TTIAnalysis {
public:
    TTITimeStudyAnalysis(TChartView* view, TTimeStudyPaneLink* pane);

    void PropertiesClick() override;
    int GetAreaLeft() const override;
    int GetAreaTop() const override;
    int GetAreaRight() const override;
    int GetAreaBottom() const override;
    void WriteElementAttributes(pugi::xml_node element) override;
    void DrawTitle(TAnalysisCanvas& canvas, const std::string& title) override;

    TTimeStudyPaneLink* Pane() const { return pane_; }
    void SetPane(TTimeStudyPaneLink* pane) { pane_ = pane; }
    const TPriceArray* Series1() const { return series1_.get(); }
    const TPriceArray* Series2() const { return series2_.get(); }
    // The title last drawn (what the pane's tab shows).
    const std::string& LastTitle() const { return last_title_; }

    void DrawLine(TAnalysisCanvas& canvas, const TPriceArray& series, int32_t color, int style, int width) const;
    // Vertical bars from 0 to value x scale, up_color when the value is at
    // least the previous drawn one (compare_to_previous, the first compared
    // with 0) or at least 0, else down_color.
    void DrawHistogram(TAnalysisCanvas& canvas, const TPriceArray& series, double scale, int32_t up_color,
                       int32_t down_color, bool compare_to_previous, int style, int width) const;
    void DrawLevel(TAnalysisCanvas& canvas, const TPriceArray& series, double level, int32_t color, int style,
                   int width) const;

protected:
    // The value text of a series at a bar, or four blanks when the analysis
    // is not Valid or the bar lies outside the computed values.
    std::string ValueText(const TPriceArray* series, int bar, int decimals) const;
    // The same with thousands separators and `precision` significant digits.
    std::string ThousandsText(const TPriceArray* series, int bar, int precision, int decimals) const;
    bool HasValueAt(const TPriceArray* series, int bar) const;
    // Starts the value lines one line below `y`, the drawing area's top: under the title.
    static void StartValueLines(TAnalysisCanvas& canvas, int& y);

    std::unique_ptr<TPriceArray> series1_;
    std::unique_ptr<TPriceArray> series2_;

private:
    TTimeStudyPaneLink* pane_;
    std::string last_title_;
};

// A new array of `count` values (none for a count below 0).
std::unique_ptr<TPriceArray> NewSeries(int count);
