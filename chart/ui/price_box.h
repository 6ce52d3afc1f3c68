// price_box.h — the panes right of the chart pane: the price axis, the
// price-label column and the price-study columns. They take the chart pane's
// price scale, log flag and chart, and use their own x coordinate as a plain
// pixel column, so every price lands on the same row as in the chart pane.
// The chart pane repaints them as part of its own paint.
#pragma once
#include "chart/ui/graph_box.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

// What the price-label column asks of the chart's drawn objects: write the
// price labels of the objects into the column's canvas.
class TPriceLabelPainter {
public:
    virtual ~TPriceLabelPainter() = default;
    virtual void PaintPriceLabels(TCanvas& canvas, int left, int top) = 0;
};

// What a price-study column asks of its analysis: paint itself into the
// column against the chart's price scale.
class TPriceStudyAnalysis {
public:
    virtual ~TPriceStudyAnalysis() = default;
    virtual void Paint(TCanvas& canvas, TQVGraphBox& column) = 0;
    // The saved histogram it shows (a price histogram); -1 for none.
    virtual int HistogramNumber() const { return -1; }
    // The column's detail command is offered.
    virtual bool HasDetails() const { return true; }
    // Appends its workspace element under `parent`; nothing when it has none to keep.
    virtual void WriteElement(pugi::xml_node /*parent*/) const {}
};

class TQvPriceBox : public TQVGraphBox {
    Q_OBJECT
public:
    explicit TQvPriceBox(QWidget* parent = nullptr);

    float GetTopPrice() const override;
    float GetPriceSpan() const override;
    float GetLogTop() const override;
    float GetLogSpan() const override;
    TChart* GetChart() const override;
    bool IsLogScale() const override;
    // The x value is a pixel column of this pane.
    int XToPixel(double x) const override { return GetDrawLeft() + RoundOr0(x); }
    double XToPixelF(double x) const override { return GetDrawLeft() + x; }

    // The font of QV.INI [price axis font]; the pane becomes as wide as
    // "-888.888888 " written where the axis writes its prices.
    virtual void LoadFont();
    void DrawContent(TCanvas& canvas) override;
    // " " + the price as the chart writes it from the double it is given (a
    // cross-hair's price lies between the grid's), cut to 21 characters and
    // padded with blanks to 29; empty without a chart.
    std::string PriceLabelText(double price) const;
    // PriceLabelText on `background` at column x, half a text line above the
    // price's row.
    void DrawPriceLabel(TCanvas& canvas, const QColor& text_color, double price, int x, const QColor& background);
    // The axis drawn again (removing an earlier marker), then the price in white on navy.
    void ShowPriceMarker(double price);
    // The close of the last visible bar (or the last real bar) on yellow, on red
    // while the chart is busy, or on grey when the view ends before the last bar.
    void DrawLastPrice(TCanvas& canvas, int x);
};

class TQvPriceLabelBox : public TQvPriceBox {
    Q_OBJECT
public:
    explicit TQvPriceLabelBox(QWidget* parent = nullptr) : TQvPriceBox(parent) {}
    // The font of QV.INI [price labels font]; as wide as "999 123/256 HHexp 2.000".
    void LoadFont() override;
    void DrawContent(TCanvas& canvas) override;
    void SetLabelPainter(TPriceLabelPainter* painter) { label_painter_ = painter; }

private:
    TPriceLabelPainter* label_painter_ = nullptr;
};

class TQvPriceStudyBox : public TQvPriceBox {
    Q_OBJECT
public:
    explicit TQvPriceStudyBox(QWidget* parent = nullptr) : TQvPriceBox(parent) {}
    void DrawContent(TCanvas& canvas) override;
    void SetAnalysis(std::unique_ptr<TPriceStudyAnalysis> analysis) { analysis_ = std::move(analysis); }
    TPriceStudyAnalysis* Analysis() const { return analysis_.get(); }

private:
    std::unique_ptr<TPriceStudyAnalysis> analysis_;
};
