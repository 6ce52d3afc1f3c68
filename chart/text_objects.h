// text_objects.h — the drawn objects that carry text rather than lines: the
// bar label (a column of figures about a bar above or below the price area,
// with an arrow at the bar), the free text block in its own font, and the
// short pivot label centred on a swing pivot. Bar labels live in a bar-label
// set, which keeps them in date order and has each compare itself with the
// label before it at every paint.
#pragma once
#include "chart/font_surface.h"
#include "chart/line.h"
#include "chart/time_line.h"
#include "core/tool_options.h"

#include <string>
#include <vector>

class TBarLabel : public TTime {
public:
    // Black; on the bar nearest the point; below the bar (type 7) when the
    // bar's high is above the point's price, else above (6); options from
    // the settings; the price the close with ShowClose, else the high
    // (above) or the low (below).
    TBarLabel(TChartView& view, const TChartPoint& point);
    static std::unique_ptr<TBarLabel> CreateAbove(TChartView& view, const TChartPoint& point);
    static std::unique_ptr<TBarLabel> CreateBelow(TChartView& view, const TChartPoint& point);
    static std::unique_ptr<TBarLabel> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "barLabel";

    const char* ElementName() const override { return kElementName; }
    bool AllowsFutureDates() const override { return true; }
    // Nothing when outside, else the label (no line).
    void Paint(TDrawSurface& surface) override;
    void DrawLabel(TDrawSurface& surface) override;
    TLine* HitTest(int x, int y, int& best) override;
    // The lines as they stand on screen, top to bottom.
    std::string HintText() const override;
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;

    // The differences to the previous label (none: all 0).
    void ComputeDeltas(const TBarLabel* previous);
    // The label's lines in drawing order (from the price area's edge inwards).
    std::vector<std::string> BuildLines() const;

    int32_t DeltaCD = 0;
    int32_t DeltaTD = 0;
    float PercentChange = 0;
    float BarPrice = 0;
    float PriceChange = 0;
    TBarLabelOptions Options;
    int32_t ArrowY = 0;  // base of the arrow at the last paint

protected:
    // Options from the settings, for reading.
    explicit TBarLabel(TChartView& view);
    void TakeBarPrice();
};

class TText : public TLine {
public:
    // The font's colour; the box of the given size for hit tests.
    TText(TChartView& view, const TChartPoint& point, int32_t text_width, int32_t text_height,
          std::vector<std::string> lines, const TTextFont& font);
    static std::unique_ptr<TText> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "text";

    const char* ElementName() const override { return kElementName; }
    bool AllowsFutureDates() const override { return true; }
    bool CanShiftSelection() const override { return true; }
    void Paint(TDrawSurface& surface) override;
    void Draw(TDrawSurface& surface) override;
    // Anywhere in its box, whatever the best so far; best becomes 1.
    TLine* HitTest(int x, int y, int& best) override;
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;
    // The lines as one text (carriage return and line feed between them).
    std::string GetLines() const;

    std::vector<std::string> Lines;
    TTextFont Font;
    int32_t TextWidth = 10;
    int32_t TextHeight = 10;

protected:
    explicit TText(TChartView& view) : TLine(view) {}
};

class TPivotLabel : public TLine {
public:
    // The font's colour; the label cut to 8 characters.
    TPivotLabel(TChartView& view, const TTextFont& font, const std::string& label, const TChartPoint& point);
    static std::unique_ptr<TPivotLabel> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "pivotLabel";
    static constexpr size_t kMaxLabel = 8;

    const char* ElementName() const override { return kElementName; }
    bool AllowsFutureDates() const override { return true; }
    bool CanShiftSelection() const override { return true; }
    void Paint(TDrawSurface& surface) override;
    void Draw(TDrawSurface& surface) override;
    TLine* HitTest(int x, int y, int& best) override;
    // The label goes out as the "text" attribute.
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;

    TTextFont Font;
    std::string Label;

protected:
    explicit TPivotLabel(TChartView& view) : TLine(view) {}
};

// The label cut to at most 8 characters (whole UTF-8 characters).
std::string CutPivotLabel(const std::string& label);
