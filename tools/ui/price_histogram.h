// price_histogram.h — the price histogram: the bins of a custom price
// projection painted as horizontal bars in the chart window's CPP column,
// right-aligned, as long as the column is wide for the largest count (drawn
// maroon, the others silver). It keeps the number of the saved projection
// it shows and writes it as the workspace's "cpp" element, so a reopened
// workspace loads that projection again.
#pragma once
#include "chart/ui/price_box.h"
#include "tools/cpp_projection.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

// What the price histogram answers as an analysis of a chart: whether it has
// something to keep, its element's tag and attributes, and the element
// appended under a parent. It stands in for the analysis base of the chart
// analyses until the price histogram derives from that.
class IPriceStudyAnalysisBase {
public:
    virtual ~IPriceStudyAnalysisBase() = default;
    virtual bool IsValid() const = 0;
    virtual void WriteElementAttributes(pugi::xml_node element) const = 0;
    virtual std::string GetAnalysisTag() const = 0;
    // Appends an element named by the tag and writes the attributes into it.
    void WriteToXml(pugi::xml_node parent) const;
};

class TPriceHistogram : public TPriceStudyAnalysis, public IPriceStudyAnalysisBase {
public:
    // Paints the bins of `projection`, which it shares with its grid window.
    explicit TPriceHistogram(std::shared_ptr<const TCppProjection> projection);

    // The "histogramNumber" of a "cpp" element; -1 when missing or unreadable.
    static int ReadHistogramNumber(const pugi::xml_node& cpp);

    int HistogramNumber() const override { return number_; }
    void SetHistogramNumber(int number) { number_ = number; }
    void Paint(TCanvas& canvas, TQVGraphBox& column) override;
    void WriteElement(pugi::xml_node parent) const override { WriteToXml(parent); }

    bool IsValid() const override { return number_ >= 0; }
    void WriteElementAttributes(pugi::xml_node element) const override;
    std::string GetAnalysisTag() const override { return "cpp"; }

private:
    std::shared_ptr<const TCppProjection> projection_;
    int number_ = -1;
};
