// cpp_projection.cpp — rows, bins and the highlighted bin of a custom price projection.
#include "tools/cpp_projection.h"

#include "core/message_dialogs.h"
#include "core/text_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

double ParseRawPrice(const std::string& text) {
    try {
        // Prices travel as single floats: the text is the shortest one of the
        // float, and reads back to the same value only as a float.
        const double d = StrToFloatAnySep(text);
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return std::numeric_limits<double>::quiet_NaN();
        return static_cast<float>(d);
    } catch (...) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

void TCppProjection::AddRow(TProjectionRow row) {
    rows_.push_back(std::move(row));
    changed_ = true;
}

void TCppProjection::SetRows(std::vector<TProjectionRow> rows) {
    rows_ = std::move(rows);
    sorted_ = 0;
    FindHighlightedRows();
}

void TCppProjection::SetAscending(bool ascending) {
    if (ascending != ascending_) sorted_ = 0;
    ascending_ = ascending;
}

void TCppProjection::SortByPrice() {
    const bool up = ascending_;
    auto before = [up](const TProjectionRow& a, const TProjectionRow& b) {
        const bool an = std::isnan(a.RawPrice), bn = std::isnan(b.RawPrice);
        if (an || bn) return !an && bn;  // prices that are not numbers go last
        return up ? a.RawPrice < b.RawPrice : a.RawPrice > b.RawPrice;
    };
    const auto mid = rows_.begin() + static_cast<std::ptrdiff_t>(std::min(sorted_, rows_.size()));
    std::stable_sort(mid, rows_.end(), before);
    std::inplace_merge(rows_.begin(), mid, rows_.end(), before);
    sorted_ = rows_.size();
    FindHighlightedRows();
}

bool TCppProjection::BuildBins() {
    if (bin_size_ == 0) return false;
    bins_.clear();
    auto visit = [this](const TProjectionRow& row) {
        const double p = row.RawPrice;
        if (std::isnan(p)) return;
        const double low = p - p * bin_size_ / 100, high = p + p * bin_size_ / 100;
        if (!bins_.empty()) {
            TCppBin& last = bins_.back();
            if (low < last.High && last.High <= high) {
                ++last.Count;
                last.High = high;
                return;
            }
        }
        bins_.push_back({low, high, 1});
    };
    // Rising prices: from the top when ascending, from the bottom when not.
    if (ascending_)
        for (const TProjectionRow& row : rows_) visit(row);
    else
        for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) visit(*it);
    return true;
}

bool TCppProjection::SetBinSize(double size) {
    bin_size_ = size;
    return BuildBins();
}

void TCppProjection::Clear() {
    rows_.clear();
    sorted_ = 0;
    bins_.clear();
    name_.clear();
    changed_ = false;
    ClearHighlight();
}

void TCppProjection::ClearHighlight() {
    highlighted_ = false;
    low_ = high_ = 0;
    first_ = last_ = -1;
}

bool TCppProjection::HighlightBinAt(double price) {
    ClearHighlight();
    for (const TCppBin& bin : bins_)
        if (bin.Low <= price && price <= bin.High) {
            highlighted_ = true;
            low_ = bin.Low;
            high_ = bin.High;
            break;
        }
    FindHighlightedRows();
    return highlighted_;
}

void TCppProjection::FindHighlightedRows() {
    first_ = last_ = -1;
    if (!highlighted_) return;
    for (int i = 0; i < RowCount(); ++i)
        if (IsRowHighlighted(i)) {
            if (first_ < 0) first_ = i;
            last_ = i;
        }
}

bool TCppProjection::IsRowHighlighted(int row) const {
    if (!highlighted_ || row < 0 || row >= RowCount()) return false;
    const double p = rows_[static_cast<size_t>(row)].RawPrice;
    return low_ <= p && p <= high_;  // false for a price that is not a number
}

int TCppProjection::ScrollTopRow(int visible_rows) const {
    const int grid_rows = RowCount() + 1;
    if (!highlighted_ || grid_rows <= visible_rows) return -1;
    int r = -1;
    for (int i = 0; i < RowCount() && r < 0; ++i) {
        const double p = rows_[static_cast<size_t>(i)].RawPrice;
        if (ascending_ ? p >= low_ : p <= high_) r = i + 1;
    }
    if (r < 0) return -1;
    const int last_top = grid_rows - visible_rows + 1;
    if (r == 1) return 1;
    if (r > last_top) return last_top;
    return r - 1;
}

TCppRowEdit TCppProjection::RemoveHighlightedRows() {
    if (!CanEditHighlighted()) {
        ShowMessageBox(kNothingToDelete);
        return TCppRowEdit::kNothingToDelete;
    }
    if (!ConfirmDelete("the selected row(s)")) return TCppRowEdit::kDeclined;
    const bool in_order = sorted_ == rows_.size();
    rows_.erase(rows_.begin() + first_, rows_.begin() + last_ + 1);
    sorted_ = in_order ? rows_.size() : 0;
    first_ = last_ = -1;
    // The edit is unsaved work like an added row.
    changed_ = true;
    BuildBins();
    return TCppRowEdit::kDone;
}

TCppRowEdit TCppProjection::KeepHighlightedRows() {
    if (!CanEditHighlighted()) {
        ShowMessageBox(kNothingToDelete);
        return TCppRowEdit::kNothingToDelete;
    }
    if (!ConfirmDelete("all bins except for the selected bin")) return TCppRowEdit::kDeclined;
    const bool in_order = sorted_ == rows_.size();
    rows_.erase(rows_.begin() + last_ + 1, rows_.end());
    rows_.erase(rows_.begin(), rows_.begin() + first_);
    sorted_ = in_order ? rows_.size() : 0;
    first_ = last_ = -1;
    changed_ = true;
    BuildBins();
    return TCppRowEdit::kDone;
}

std::vector<TCppBarRect> LayoutPriceHistogram(const std::vector<TCppBin>& bins, int draw_left, int draw_width,
                                              const std::function<int(double)>& price_to_y) {
    std::vector<TCppBarRect> bars;
    int largest = 0;
    for (const TCppBin& bin : bins) largest = std::max(largest, bin.Count);
    if (largest == 0) return bars;
    const int edge = draw_left + draw_width;
    bars.reserve(bins.size());
    for (const TCppBin& bin : bins) {
        if (bin.Count <= 0) continue;
        const int y_high = price_to_y(bin.High), y_low = price_to_y(bin.Low);
        const int length = static_cast<int>(std::nearbyint(static_cast<double>(draw_width) * bin.Count / largest));
        bars.push_back({edge - length, y_high, edge + 1, y_low + 1, edge, bin.Count == largest});
    }
    return bars;
}
