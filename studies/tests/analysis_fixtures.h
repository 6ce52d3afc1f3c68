// analysis_fixtures.h — what the analysis tests paint on and show in: a
// canvas that records every line, rectangle and text with the pen or font
// colour it was drawn in, and a time-study pane without windows whose value
// scale is set as the real pane sets it, over a chart pane of the fake kind.
#pragma once
#include "chart/graph_scale.h"
#include "chart/tests/fake_pane.h"
#include "studies/analysis_canvas.h"
#include "studies/ti_analysis.h"
#include "studies/tests/series_fixtures.h"

#include <string>
#include <vector>

namespace analysis_fixtures {

struct TSegment {
    int x1, y1, x2, y2;
    int32_t color;
    int style, width;
};

struct TText {
    int x, y;
    std::string text;
    int32_t color;
    std::string font;
    int size;
};

class TRecordingCanvas : public TAnalysisCanvas {
public:
    int32_t PenColor() const override { return pen_color; }
    int PenStyle() const override { return pen_style; }
    int PenWidth() const override { return pen_width; }
    void SetPen(int32_t c, int s, int w) override {
        pen_color = c;
        pen_style = s;
        pen_width = w;
    }
    void SetPenStyle(int s) override { pen_style = s; }
    void SetPenColor(int32_t c) override { pen_color = c; }
    void MoveTo(int x, int y) override {
        px = x;
        py = y;
    }
    void LineTo(int x, int y) override {
        segments.push_back({px, py, x, y, pen_color, pen_style, pen_width});
        px = x;
        py = y;
    }
    int32_t BrushColor() const override { return brush_color; }
    bool BrushSolid() const override { return brush_solid; }
    void SetBrush(int32_t c, bool solid) override {
        brush_color = c;
        brush_solid = solid;
    }
    void Rectangle(int, int, int, int) override { ++rectangles; }
    std::string FontName() const override { return font_name; }
    int FontSize() const override { return font_size; }
    int32_t FontColor() const override { return font_color; }
    void SetFont(const std::string& n, int s) override {
        font_name = n;
        font_size = s;
    }
    void SetFontColor(int32_t c) override { font_color = c; }
    void TextOut(int x, int y, const std::string& t) override {
        texts.push_back({x, y, t, font_color, font_name, font_size});
    }
    // Every character 6 pixels wide; a line of text 13 pixels high.
    int TextWidth(const std::string& t) const override { return 6 * static_cast<int>(t.size()); }
    int TextHeight(const std::string&) const override { return 13; }

    // The segments drawn in a colour.
    std::vector<TSegment> InColor(int32_t c) const {
        std::vector<TSegment> out;
        for (const TSegment& s : segments)
            if (s.color == c) out.push_back(s);
        return out;
    }

    int32_t pen_color = 0;
    int pen_style = 0, pen_width = 1;
    int32_t brush_color = 0xFFFFFF;
    bool brush_solid = false;
    std::string font_name = "Arial";
    int font_size = 10;
    int32_t font_color = 0;
    int px = 0, py = 0;
    int rectangles = 0;
    std::vector<TSegment> segments;
    std::vector<TText> texts;
};

// A time-study pane: the x axis of the chart pane, a value scale of its own.
class TFakeStudyPane : public TGraphScale, public TTimeStudyPaneLink {
public:
    TFakeStudyPane(TFakePane& chart_pane, int width, int height) : chart_pane_(chart_pane) {
        SetControlSize(width, height);
    }
    // As the real pane: the range fills the height less 6 pixels, 3 from the top.
    void SetValueScale(float low, float high) {
        if (high - low == 0) {
            low = 0;
            high = 100;
        }
        const float f = (high - low) / static_cast<float>(GetDrawHeight() - 6);
        top_ = high + 3 * f;
        span_ = GetDrawHeight() * f;
    }
    float GetTopPrice() const override { return top_; }
    float GetPriceSpan() const override { return span_; }
    float GetXOrigin() const override { return chart_pane_.GetXOrigin(); }
    float GetXSpan() const override { return chart_pane_.GetXSpan(); }

    const TGraphScale& Scale() const override { return *this; }
    int PaneNumber() const override { return number; }
    bool InChartWindow() const override { return in_window; }
    void SetPaneTitle(const std::string& t) override { titles.push_back(t); }
    void ShowIndicatorPanel(int n, const std::string& tag) override { panels.push_back(std::to_string(n) + " " + tag); }
    void Invalidate() override { ++invalidations; }

    int number = 2;
    bool in_window = true;
    std::vector<std::string> titles, panels;
    int invalidations = 0;

private:
    TFakePane& chart_pane_;
    float top_ = 105, span_ = 110;
};

// A chart of wavy daily bars shown whole, with a time-study pane under it.
struct TAnalysisScene {
    explicit TAnalysisScene(int bars = 120, int width = 600, int height = 200) : chart_pane(width, 300), pane(chart_pane, width, height) {
        chart_pane.chart = series_fixtures::WavyChart(bars);
        chart_pane.view.SetRange(1, bars);
    }
    TChartView* View() { return &chart_pane.view; }
    TFakePane chart_pane;
    TFakeStudyPane pane;
};

}  // namespace analysis_fixtures
