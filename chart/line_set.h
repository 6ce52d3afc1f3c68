// line_set.h — a drawn object that owns an ordered list of drawn objects,
// sets included, so that what a tool builds in one gesture (a fan of levels,
// a channel, a price-time square) paints, moves, erases and recolours as one
// group; and its kinds. Every chart pane owns one top-level set holding all
// its drawn objects.
//
// Order matters: later objects paint over earlier ones, and on an equal hit
// distance the earlier object wins. A set is written from its last object to
// its first and read back so that the list comes back in the order it was
// saved from (the reader walks the element's children from the last to the
// first), so saving and reloading never reverses a set.
#pragma once
#include "chart/line.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class TBarLabel;
class TBarLabelSet;

class TLineSet : public TLine {
public:
    // Silver, solid, range mode 0, an empty list.
    explicit TLineSet(TChartView& view);
    // Frees the objects from the last to the first.
    ~TLineSet() override;
    static std::unique_ptr<TLineSet> CreateFromXml(TChartView& view, const pugi::xml_node& element);
    static constexpr const char* kElementName = "lineSet";

    // ---- the list ----
    // Appends; the result is the object added, nullptr when the kind of set
    // refuses it (the object is then freed).
    virtual TLine* Add(std::unique_ptr<TLine> object);
    void Insert(int index, std::unique_ptr<TLine> object);
    // Takes the object out of the list without freeing it; nullptr when absent.
    std::unique_ptr<TLine> Extract(const TLine* object);
    TLine* GetLine(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    const std::vector<std::unique_ptr<TLine>>& Items() const { return items_; }
    // Frees every object, last to first.
    void Clear();
    // Frees every object but `object`.
    void KeepOnly(const TLine* object);
    // The set, this one or one nested in it, that holds the object directly;
    // children in order, depth first; nullptr when absent.
    TLineSet* FindOwner(const TLine* object);
    // The first direct child that is a bar-label set, or nullptr.
    TBarLabelSet* FindBarLabelSet() const;
    // The levels the chart pane replaces as groups: every direct child of the kind.
    void RemoveLastDayProjections();
    void RemovePreviousDayLevels();
    // Direct price levels below (above) the price whose value is above 0;
    // the anchors (value 0 or less) stay.
    void RemovePricesBelow(float price);
    void RemovePricesAbove(float price);
    // The set itself and every direct child.
    void SetWidthAll(int32_t width);
    void SetColorAll(int32_t color);
    // The children, last to first, directly under `node` (an undo snapshot).
    void WriteChildren(pugi::xml_node& node) const;

    // ---- drawn-object operations ----
    void Paint(TDrawSurface& surface) override;
    void DrawPriceLabel(TDrawSurface& surface, int left, int top) override;
    void XorDraw() override;
    void XorErase() override;
    bool NeedsPriceLabel() const override;
    // Every child with the same running best; the last child result that
    // was not nullptr, which is the nearest.
    TLine* HitTest(int x, int y, int& best) override;
    // Frees the object wherever it is nested, and a nested set that held
    // objects before and none after.
    void Remove(TLine* object) override;
    // The price of every direct child's own points.
    void SetPrice1(float price) override;
    void SetPrice2(float price) override;
    bool IsOutsideChart() const override;
    void RemoveOutside() override;
    void Recalculate() override;
    void WriteElement(pugi::xml_node& parent) const override;
    void ReadElement(const pugi::xml_node& element) override;
    const char* ElementName() const override;

    // How the set decides it lies outside the chart: 0 when every child
    // does, 1 by its first child's two dates, 2 by its first child's first
    // date. Set by the tools; not stored.
    uint8_t RangeMode = 0;

protected:
    // Frees and removes the object at `index`.
    void EraseAt(int index);
    // The chart pane's first and last real bar dates; false without bars.
    bool RealBarDates(double& first, double& last) const;

    std::vector<std::unique_ptr<TLine>> items_;
};

// Sets nested deeper than this are refused when read (no tool makes them).
inline constexpr int kMaxSetDepth = 64;

// The drawn object of an element by its name (case-sensitive), read from the
// element; nullptr for a name that is no kind. A "time1"/"time2" text that is
// not a date throws TDateTextError.
std::unique_ptr<TLine> CreateLineFromXml(TChartView& view, const pugi::xml_node& element);

class TPriceLineSet : public TLineSet {
public:
    explicit TPriceLineSet(TChartView& view) : TLineSet(view) {}
    static constexpr const char* kElementName = "priceSet";
    const char* ElementName() const override { return kElementName; }
};

class TFibLineSet : public TPriceLineSet {
public:
    explicit TFibLineSet(TChartView& view) : TPriceLineSet(view) {}
    static constexpr const char* kElementName = "fibSet";
    const char* ElementName() const override { return kElementName; }
};

class TFibAppLineSet : public TFibLineSet {
public:
    explicit TFibAppLineSet(TChartView& view) : TFibLineSet(view) {}
    static constexpr const char* kElementName = "fibAppSet";
    const char* ElementName() const override { return kElementName; }
    bool IsFibPriceSet() const override { return true; }
};

class TFibExpLineSet : public TFibLineSet {
public:
    explicit TFibExpLineSet(TChartView& view) : TFibLineSet(view) {}
    static constexpr const char* kElementName = "fibExpSet";
    const char* ElementName() const override { return kElementName; }
    bool IsFibPriceSet() const override { return true; }
};

class TFibRetLineSet : public TFibLineSet {
public:
    explicit TFibRetLineSet(TChartView& view) : TFibLineSet(view) {}
    static constexpr const char* kElementName = "fibRetSet";
    const char* ElementName() const override { return kElementName; }
    bool IsFibPriceSet() const override { return true; }
};

// The sets of the Fibonacci time, time-count and cycle tools: a connector
// line joins the earliest and the latest of the time lines.
class TTimeLineSet : public TLineSet {
public:
    explicit TTimeLineSet(TChartView& view) : TLineSet(view) {}
    static constexpr const char* kElementName = "timeSet";
    const char* ElementName() const override { return kElementName; }
    void Paint(TDrawSurface& surface) override;
    bool NeedsPriceLabel() const override { return false; }
    bool CanShiftVertically() const override { return true; }
    // The set's own points, then every child.
    void MoveBy(int n, int m) override;
    // Not outside without children or when the first child has no label;
    // else outside as soon as one labelled child (of the date-showing label
    // types) is, tested from the last.
    bool IsOutsideChart() const override;
};

// The bar labels of a chart, always in ascending date order (labels on one
// date keep their arrival order); other kinds are refused.
class TBarLabelSet : public TLineSet {
public:
    explicit TBarLabelSet(TChartView& view) : TLineSet(view) {}
    static constexpr const char* kElementName = "barLabelSet";
    const char* ElementName() const override { return kElementName; }
    TLine* Add(std::unique_ptr<TLine> object) override;
    TBarLabel* AddSorted(std::unique_ptr<TBarLabel> label);
    // Each label's differences against the one before it, then the labels.
    void Paint(TDrawSurface& surface) override;
    bool NeedsPriceLabel() const override { return false; }
    // Every label's differences against the label before it in date order.
    void ComputeAllDeltas();
};

// A price-time square: a box between its own two points with the tool's
// angle and ratio lines as children.
class TPTSqrLineSet : public TLineSet {
public:
    // Label shown and border drawn.
    TPTSqrLineSet(TChartView& view, bool ticks);
    // Everything off, for reading.
    explicit TPTSqrLineSet(TChartView& view) : TLineSet(view) {}
    static constexpr const char* kElementName = "PTsqr";
    const char* ElementName() const override { return kElementName; }
    bool IsEmpty() const { return items_.empty(); }
    void Paint(TDrawSurface& surface) override;
    // The square's own dates, future bars allowed.
    bool AllowsFutureDates() const override { return true; }
    bool IsOutsideChart() const override;
    // The children first; else the border: left, right, top, bottom edge.
    TLine* HitTest(int x, int y, int& best) override;
    bool CanMakeAlert() const override { return IsEmpty(); }
    bool CanRecolor() const override { return IsEmpty(); }
    bool CanErase() const override { return IsEmpty(); }
    bool IsGroup() const override { return !IsEmpty(); }
    bool CanThicken() const override { return true; }
    std::string AlertCaption() const override { return "Price-Time"; }
    std::string AlertCondition() const override;
    std::string AlertFormula() const override;
    void WriteAttributes(pugi::xml_node& element) const override;
    void ReadAttributes(const pugi::xml_node& element) override;

    bool Ticks = false;
    bool ShowLabel = false;
    bool DrawBorder = false;
};
