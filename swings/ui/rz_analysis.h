// rz_analysis.h — the part of a chart analysis the rhythm-zone reports
// stand on: the chart view they compute over, the captions and the
// properties flag of a pane's popup, the bar index of a date, the draw area
// of their pane, and the saved element named by their tag. The studies'
// own analysis base serves the same purpose; the reports keep to this
// narrow one so that they can move onto it without changing their callers.
#pragma once
#include <pugixml.hpp>

#include <string>

class TCanvas;
class TChart;
class TChartView;

class TRZAnalysis {
public:
    // Keeps the view and the chart's bar count; the properties flag is set.
    explicit TRZAnalysis(TChartView& view);
    virtual ~TRZAnalysis() = default;
    TRZAnalysis(const TRZAnalysis&) = delete;
    TRZAnalysis& operator=(const TRZAnalysis&) = delete;

    TChartView& View() const { return *view_; }
    TChart* Chart() const;
    int BarCount() const { return bar_count_; }

    // The popup's captions of the pane that shows the analysis.
    std::string PropertiesCaptionText = "Properties...";
    std::string DetailsCaptionText = "Details...";
    // Whether the pane offers the analysis's details; cleared while it cannot draw.
    bool HasProperties() const { return has_properties_; }

    // The chart's bar at a date: the last bar dated at or before it (bar 1
    // for earlier dates), by binary search over all bars, future ones included.
    int BarIndexOfDate(double date) const;
    // Appends the element named by the tag and writes the attributes into it.
    pugi::xml_node WriteToXml(pugi::xml_node parent) const;

    virtual int GetDrawLeft() const = 0;
    virtual int GetDrawTop() const = 0;
    virtual int GetDrawRight() const = 0;
    virtual int GetDrawBottom() const = 0;
    virtual void WriteElementAttributes(pugi::xml_node /*element*/) const {}
    virtual void ReadElementAttributes(const pugi::xml_node& /*element*/) {}
    virtual std::string GetAnalysisTag() const = 0;
    virtual void Paint(TCanvas& canvas) = 0;

protected:
    bool has_properties_ = true;

private:
    TChartView* view_;
    int bar_count_ = 0;
};
