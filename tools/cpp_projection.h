// cpp_projection.h — a custom price projection: the price levels the Fib
// price tools report, kept sorted by price, and the bins that show where
// they cluster (each price widened by the bin size in percent on both
// sides; overlapping neighbours merge into one bin). A bin can be
// highlighted, and the rows inside it removed or kept alone.
//
// Rows are 0-based here; the grid window shows them from its row 1 under
// the title row, so "grid row" below means index + 1.
//
// A tool commits its levels one after another, each commit followed by a
// sort and a binning, and a projection holds thousands of rows of thirteen
// texts: the rows therefore never move once added. The order is an index of
// (price, row) pairs into which a commit's few rows are merged, and the bins
// are rebuilt only from the bin before the lowest price a commit added.
#pragma once
#include "tools/projection_grid.h"

#include <cstdint>
#include <array>
#include <memory>
#include <functional>
#include <string>
#include <vector>

// One bin: the price band and how many levels fall in it.
struct TCppBin {
    double Low = 0;
    double High = 0;
    int Count = 0;
};

// How an edit of the highlighted rows ended.
enum class TCppRowEdit { kNothingToDelete, kDeclined, kDone };

inline constexpr const char* kNothingToDelete = "Nothing to delete";

class TCppProjection {
public:
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The row shown at a place of the list (0 = the first under the titles).
    const TProjectionRow& Row(int index) const { return rows_[order_[static_cast<size_t>(index)].Row]; }
    double RawPriceAt(int index) const { return order_[static_cast<size_t>(index)].Price; }
    // Every row in the order shown (a copy: for saving).
    std::vector<TProjectionRow> SortedRows() const;

    // Appends a row and sets the changed mark; neither sorts nor bins.
    void AddRow(TProjectionRow row);
    // Replaces every row (a loaded projection); the mark stays as it is.
    void SetRows(std::vector<TProjectionRow> rows);
    // Sorts by raw price in the current direction; rows whose price is not a
    // number go last, and equal prices keep their order. Only the rows added
    // since the last sort are sorted and merged in, so a tool's commit costs
    // one pass over the list, not a full sort.
    void SortByPrice();
    bool Ascending() const { return ascending_; }
    void SetAscending(bool ascending);

    // Rebuilds the bins from the rows visited in rising price order. Nothing
    // happens (false) while the bin size is 0.
    bool BuildBins();
    const std::vector<TCppBin>& Bins() const { return bins_; }
    double BinSize() const { return bin_size_; }
    // Stores the size and rebuilds; false when nothing was built.
    bool SetBinSize(double size);

    // No rows, no bins, no name, no highlight, not changed.
    void Clear();
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool Changed() const { return changed_; }
    void SetChanged(bool changed) { changed_ = changed; }

    // ---- the highlighted bin ----
    // The first bin holding the price becomes the highlighted one; none
    // clears the highlight. Finds the first and last rows inside it.
    bool HighlightBinAt(double price);
    void ClearHighlight();
    bool HasHighlight() const { return highlighted_; }
    double HighlightLow() const { return low_; }
    double HighlightHigh() const { return high_; }
    int FirstHighlightedRow() const { return first_; }
    int LastHighlightedRow() const { return last_; }
    // "Remove highlighted rows..." and "Keep only highlighted rows..." may run.
    bool CanEditHighlighted() const { return highlighted_ && first_ >= 0 && last_ >= 0; }
    // The row is drawn on yellow: a bin is highlighted and its price lies in it.
    bool IsRowHighlighted(int row) const;
    // The grid row to show at the top so the highlighted rows come into sight,
    // for a grid of `visible_rows` rows (title row included in the count of
    // rows); -1 when nothing is highlighted or every row fits.
    int ScrollTopRow(int visible_rows) const;

    // Ask first (the delete question), then remove the highlighted rows, or
    // every row but them, and rebuild the bins; both edits end the row
    // range so the buttons go dim. "Nothing to delete" without such rows.
    TCppRowEdit RemoveHighlightedRows();
    TCppRowEdit KeepHighlightedRows();

private:
    // A row's place in the order: its raw price (NaN when not a number) and
    // where it is kept.
    struct TKey {
        double Price;
        uint32_t Row;
    };
    void FindHighlightedRows();
    // Removes the shown rows first..last (inclusive), or all but them.
    void EraseShownRows(int first, int last, bool keep);
    // Bins the rows from a place of the rising order on, after the bins
    // kept; `old_bins` are the bins that stood from there, opened at
    // `old_first`, taken over once the new bins meet them again.
    void BinFrom(size_t from, const std::vector<TCppBin>& old_bins, const std::vector<double>& old_first);
    // The price at a place of the rising order of the rows that are numbers.
    double RisingPrice(size_t i) const;

    // Rows kept in blocks of a fixed number, so that growing never moves
    // the rows already kept and a row costs no allocation of its own.
    class TRowStore {
    public:
        size_t size() const { return size_; }
        TProjectionRow& operator[](size_t i) { return (*blocks_[i / kBlock])[i % kBlock]; }
        const TProjectionRow& operator[](size_t i) const { return (*blocks_[i / kBlock])[i % kBlock]; }
        void push_back(TProjectionRow row);
        void clear();

    private:
        static constexpr size_t kBlock = 256;
        std::vector<std::unique_ptr<std::array<TProjectionRow, kBlock>>> blocks_;
        size_t size_ = 0;
    };
    TRowStore rows_;   // in the order they were added
    std::vector<TKey> order_;            // the order shown
    std::vector<TCppBin> bins_;
    std::vector<double> bin_first_;      // the price that opened each bin
    std::vector<TKey> merging_;          // room for the places being merged in
    std::vector<TCppBin> old_bins_;      // room for the bins being rebuilt
    std::vector<double> old_first_;
    size_t sorted_ = 0;   // the leading places known to be in order
    size_t numbered_ = 0; // of those, the rows whose price is a number
    // The bins match the sorted order but for the rows merged in since,
    // which lie from `merged_low_` to `merged_high_`.
    bool bins_follow_ = false;
    bool merged_ = false;
    double merged_low_ = 0;
    double merged_high_ = 0;
    double bin_size_ = 10;
    bool ascending_ = true;
    std::string name_;
    bool changed_ = false;
    bool highlighted_ = false;
    double low_ = 0, high_ = 0;
    int first_ = -1, last_ = -1;
};

// The raw price of a stored text (cell 12) as the float it was written
// from; NaN when it is not a number.
double ParseRawPrice(const std::string& text);

// One bar of the price histogram as the column paints it: filled from
// (Left, Top) to (Right, Bottom) without outline, then outlined on its left,
// top and bottom sides from the column's right edge. The largest count is
// drawn maroon, the others silver.
struct TCppBarRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Edge = 0;        // the column's right edge, where the outline starts
    bool Largest = false;
};
// The bars of the bins in a column whose drawing area starts at `draw_left`
// and is `draw_width` wide; lengths in proportion to the counts (the largest
// fills the width). Nothing without a count above 0.
std::vector<TCppBarRect> LayoutPriceHistogram(const std::vector<TCppBin>& bins, int draw_left, int draw_width,
                                              const std::function<int(double price)>& price_to_y);
