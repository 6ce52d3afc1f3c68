// custom_time_projection_builder.h — what the time tools of the custom time
// projection ask of the builder window that starts them: the chart pane's
// custom time projection set, where their anchor lines go instead of the
// pane's drawn objects, and the place they hand their result to. The builder
// implements it; tests record what it is handed.
#pragma once

class TChartView;
class TLine;
class TLineSet;

class ICustomTimeProjectionBuilder {
public:
    virtual ~ICustomTimeProjectionBuilder() = default;
    // The custom time projection set of the pane that owns the view.
    virtual TLineSet& ProjectionSet(TChartView& view) = 0;
    // A tool's anchors: the bars of its first and second anchor, its kind
    // (6 two anchors, 7 three anchors, else the time line's own kind), the
    // object it added to the projection set, and the bar the projection
    // runs from.
    virtual void OfferToolResult(int first_bar, int second_bar, int kind, TLine& set, int origin_bar) = 0;
};
