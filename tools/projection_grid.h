// projection_grid.h — what the price tools hand the custom price projection
// grid in report mode: one row of 13 cells per ratio level, then a re-sort by
// price and the histogram bins, and the finished set of levels, which the
// chart pane keeps in its report set. The grid window implements it; tests
// record what they are given.
#pragma once
#include <array>
#include <memory>
#include <string>

class TLineSet;

// One row of the grid: 0 the price text, 1 the ratio ("%6.3f"), 2 the kind
// (" App", " Exp" or " Ret"), 3 to 5 date, price and type of the anchor the
// projection starts from (the third), 6 to 8 those of the first anchor, 9 to
// 11 those of the second, 12 the raw price as its shortest number text.
struct TProjectionRow {
    static constexpr int kCells = 13;
    std::array<std::string, kCells> Cells;
    double RawPrice = 0;   // the number behind cell 12
};

// A report anchor as the grid shows it.
struct TProjectionAnchor {
    std::string Date;    // long date
    std::string Price;   // formatted price
    char Type = 'H';     // 'H' or 'L'
};

// The row of a level from its texts and its three anchors (first, second,
// third, as the tool numbers them).
TProjectionRow MakeProjectionRow(const std::string& price_text, const std::string& ratio_text,
                                 const std::string& kind, const TProjectionAnchor& first,
                                 const TProjectionAnchor& second, const TProjectionAnchor& third, float price);

class IProjectionGrid {
public:
    virtual ~IProjectionGrid() = default;
    // Appends a row and marks the projection changed.
    virtual void AddProjectionRow(const TProjectionRow& row) = 0;
    // The rows re-sorted by their raw price, in the grid's current direction.
    virtual void SortByPrice() = 0;
    // The histogram bins rebuilt from the rows.
    virtual void BuildBins() = 0;
    // The levels a report took, for the chart pane's report set; the grid's
    // side owns them from here.
    virtual void AddToReportSet(std::unique_ptr<TLineSet> set) = 0;
};
