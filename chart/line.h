// line.h — the base of every drawn object on a chart's price pane: two chart
// points, the pen, the label type and the free text, bound to one chart view.
// Objects keep dates and prices and convert them to pixels through the view
// each time they paint or are hit-tested, so they follow scrolling, zooming
// and log scaling without updates. The view's conversions give 0 instead of
// failing; objects draw with whatever pixels they get and never throw out of
// their texts, tests or drawing.
//
// The virtual operations below are in the order the object sets and the
// tools rely on; kinds override them (trend.h, price_line.h, time_line.h, and
// the sets and text objects built on this class).
#pragma once
#include "chart/chart_point.h"
#include "chart/draw_surface.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

class TBar;
class TChart;
class TChartView;

class TLine {
    // First, beside the points, which hit tests read on every mouse move.
    TChartView* view_;

public:
    // The base's creation values: both points at `point`, everything else 0
    // or empty (Width too).
    TLine(TChartView& view, const TChartPoint& point);
    virtual ~TLine();
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    // Expires when this object is freed, so a window that acts on it later
    // (the arrow pad, the popup's commands) can tell it has gone even when a
    // new object has taken its address.
    std::weak_ptr<const void> LifeWatch() const { return alive_; }

    // A plain object like `model` with its first point at `point`: the
    // model's view, then CopyShape.
    static std::unique_ptr<TLine> CreateLike(const TLine& model, const TChartPoint& point);
    // A blank object (width 1) that reads the element.
    static std::unique_ptr<TLine> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "line";

    // ---- virtual operations ----
    // The shape with the surface's current pen; nothing in the base.
    virtual void Draw(TDrawSurface& surface);
    // May lie over the chart's future (empty) bars.
    virtual bool AllowsFutureDates() const;
    // The XML attributes of the kind.
    virtual void WriteAttributes(pugi::xml_node& element) const;
    virtual void ReadAttributes(const pugi::xml_node& element);
    // Points, colour, pen style, box flag, extension, label type, text, width.
    virtual void CopyTo(TLine& target) const;
    // The XML element name of the kind.
    virtual const char* ElementName() const;
    // A blank copy of this object, nullptr when that fails.
    virtual std::unique_ptr<TLine> Clone() const;
    // The chart window offers Copy and Move.
    virtual bool CanCopy() const;
    // The object's entry in the price-label column; nothing in the base.
    virtual void DrawPriceLabel(TDrawSurface& surface, int left, int top);
    // Nothing when outside the chart; else Draw in the object's pen, the
    // selected object 3 pixels wide, the width scaled to the target.
    virtual void Paint(TDrawSurface& surface);
    // The object's own label texts; nothing in the base.
    virtual void DrawLabel(TDrawSurface& surface);
    virtual bool NeedsPriceLabel() const;
    // Hits only when its distance to (x, y) is strictly below `best`; then
    // `best` becomes that distance and the result is this object, else nullptr.
    virtual TLine* HitTest(int x, int y, int& best);
    // Signed pixel distance from the object to a point; 0 in the base.
    virtual int PixelDistance(const TChartPoint& point) const;
    // The point's price minus the object's price at the point's date; 0 in the base.
    virtual double PriceDistance(const TChartPoint& point) const;
    // Frees a contained object (sets); nothing in the base.
    virtual void Remove(TLine* object);
    // Places a vertical object at a point; nothing in the base.
    virtual void SetTimePoint(const TChartPoint& point);
    virtual void SetPrice1(float price);
    virtual void SetPrice2(float price);
    // XOR-erase, take the model's shape at the point, XOR-draw.
    virtual void MoveLike(const TLine& model, const TChartPoint& point);
    // XOR-erase, keep the shape with the point as the first point, XOR-draw.
    virtual void MoveTo(const TChartPoint& point);
    // XOR-erase, Point2 := point, XOR-draw (a tool's rubber band).
    virtual void SetPoint2(const TChartPoint& point);
    // The shape drawn with exclusive or on the pane's figures, in the inverse
    // of the colour; drawing twice removes it, so both do the same.
    virtual void XorDraw();
    virtual void XorErase();
    // A date before the first bar or after the last bar (the last future bar
    // when AllowsFutureDates).
    virtual bool IsOutsideChart() const;
    // Sets: drop children outside the chart, recompute; nothing in the base.
    virtual void RemoveOutside();
    virtual void Recalculate();
    // Alerts made from the object.
    virtual bool CanMakeAlert() const;
    virtual int AlertKind() const;
    virtual std::string AlertCondition() const;
    virtual std::string AlertCaption() const;
    virtual std::string AlertFormula() const;
    virtual bool AlertFlagA() const;
    virtual bool AlertFlagB() const;
    // What the chart window's line menu offers.
    virtual bool CanRecolor() const;
    virtual bool CanErase() const;
    virtual bool IsGroup() const;
    virtual bool IsFibPriceSet() const;
    virtual void FibSetHook();
    virtual bool CanThicken() const;
    virtual bool CanShiftSelection() const;
    virtual bool CanShiftVertically() const;
    // Moves by n time steps and m price steps of 5 pixels (positive m: up).
    virtual void MoveBy(int n, int m);
    // The XML element of the object under `parent`, and reading it back.
    virtual void WriteElement(pugi::xml_node& parent) const;
    virtual void ReadElement(const pugi::xml_node& element);
    virtual std::string HintText() const;

    // ---- other operations ----
    TChartView& View() const { return *view_; }
    TChart* Chart() const;
    double GetDate1() const { return Point1.Date; }
    float GetPrice1() const { return Point1.Price; }
    float GetPriceDelta() const { return Point2.Price - Point1.Price; }
    double GetDateDelta() const { return Point2.Date - Point1.Date; }
    void SetTime(double date);
    void SetPrice(float price);
    // Adds to both points.
    void OffsetBy(float price_diff, double date_diff);
    // Both dates n bars on (ShiftDateByBars), the price difference added to both prices.
    void ShiftBy(int n, float price_diff);
    // True when the two dates are equal; else whether the point's price lies
    // above the straight line through both points at its date.
    bool IsAbove(const TChartPoint& point) const;
    int DateToBar(double date) const;
    // The chart's bar nearest the date (the placeholder bar without a chart).
    const TBar& BarNearDate(double date) const;
    // The pixel column of a date: in calendar-day mode the date itself, else its bar.
    int DateToX(double date) const;
    double FirstBarDate() const;
    double LastBarDate() const;
    double LastFutureBarDate() const;
    int LastBarIndex() const;
    int TotalBarCount() const;
    // Set or clear Selected, then have the pane repaint.
    void Select();
    void Deselect();
    // "count, price": days in calendar-day mode, else bars; the price
    // difference in whole ticks when `ticks`.
    std::string SpanText(bool ticks) const;
    // Takes the model's shape with its first point at `point`.
    void CopyShape(const TLine& model, const TChartPoint& point);

    // ---- fields, in their stored order ----
    TChartPoint Point1;
    TChartPoint Point2;
    int32_t Color = 0;          // 0x00BBGGRR
    uint8_t PenStyle = 0;
    bool AsBox = false;         // a trend draws the rectangle of its points; not stored
    uint8_t Extension = 0;
    uint8_t LabelType = 0;      // 0: no label
    std::string Text;
    int32_t EffectiveWidth = 0; // pen width of the last paint
    bool Selected = false;      // not stored
    int32_t Width = 0;

protected:
    // A blank object: width 1, everything else 0 or empty.
    explicit TLine(TChartView& view);
    // The blank object with this one copied into it; nullptr when that fails.
    std::unique_ptr<TLine> CloneInto(std::unique_ptr<TLine> (*make_blank)(TChartView&)) const;
    // The blank object of a kind, having read the element.
    template <class T>
    static std::unique_ptr<T> ReadNew(std::unique_ptr<T> blank, const pugi::xml_node& element) {
        blank->ReadElement(element);
        return blank;
    }
    // x pixel of the drawing area's right edge and the pane's height.
    int DrawRight() const;
    int PaneHeight() const;

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

// The view's mode: x values are calendar days rather than bar numbers.
bool IsCalendarDayMode(const TChartView& view);
