// price_histogram.h — the price histogram: the bins of a custom price
// projection painted as horizontal bars in the chart window's CPP column,
// right-aligned, as long as the column is wide for the largest count (drawn
// maroon, the others silver). It keeps the number of the saved projection
// it shows and writes it as the workspace's "cpp" element, so a reopened
// workspace loads that projection again.
//
// A chart analysis (TQvAnalysis) drawing through TAnalysisCanvas, held by
// the column as its price-study analysis.
#pragma once
#include "chart/ui/price_box.h"
#include "studies/qv_analysis.h"
#include "tools/cpp_projection.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

class TPriceHistogram : public TQvAnalysis, public TPriceStudyAnalysis {
public:
    // Paints the bins of `projection`, which it shares with its grid window,
    // in `column` (the column it is painted in when none is given yet).
    TPriceHistogram(TChartView* view, std::shared_ptr<const TCppProjection> projection,
                    TQVGraphBox* column = nullptr);

    // The "histogramNumber" of a "cpp" element; -1 when missing or unreadable.
    static int ReadHistogramNumber(const pugi::xml_node& cpp);

    void SetHistogramNumber(int number) { number_ = number; }

    // ---- TQvAnalysis ----
    int GetAreaLeft() const override;
    int GetAreaTop() const override;
    int GetAreaRight() const override;
    int GetAreaBottom() const override;
    bool IsValid() const override { return number_ >= 0; }
    void WriteElementAttributes(pugi::xml_node element) override;
    std::string GetAnalysisTag() const override { return "cpp"; }
    void Paint(TAnalysisCanvas& canvas) override;

    // ---- TPriceStudyAnalysis ----
    int HistogramNumber() const override { return number_; }
    void Paint(TCanvas& canvas, TQVGraphBox& column) override;
    bool HasDetails() const override { return TQvAnalysis::HasDetails(); }
    void WriteElement(pugi::xml_node parent) const override;

private:
    std::shared_ptr<const TCppProjection> projection_;
    TQVGraphBox* column_;
    int number_ = -1;
};
