// cpp_projection.cpp — rows, bins and the highlighted bin of a custom price projection.
#include "tools/cpp_projection.h"

#include "core/message_dialogs.h"
#include "core/text_utils.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

// Text that StrToFloatAnySep throws on, or a value outside float range, comes back as NaN rather
// than as an error; such a row is kept, sorted last and left out of the bins.
double ParseRawPrice(const std::string& text) {
    try {
        // Prices travel as single floats: the text is the shortest one of the
        // float, and reads back to the same value only as a float.
        const double d = StrToFloatAnySep(text);
        // The range test must come before the cast, because converting a double too large for a
        // float is undefined.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return std::numeric_limits<double>::quiet_NaN();
        return static_cast<float>(d);
    } catch (...) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// A block is added just when the last one is full: rows 0 to 255 share the first, and the next row
// opens the second.
void TCppProjection::TRowStore::push_back(TProjectionRow row) {
    // Default-initialised: the rows' texts are made empty, not zeroed first.
    if (size_ == blocks_.size() * kBlock) blocks_.emplace_back(new std::array<TProjectionRow, kBlock>);
    (*this)[size_++] = std::move(row);
}

void TCppProjection::TRowStore::clear() {
    blocks_.clear();
    // The size must drop together with the blocks, since push_back allocates only when the two
    // agree.
    size_ = 0;
}

void TCppProjection::AddRow(TProjectionRow row) {
    // The key is taken first: the row is moved away on the next line, and its index is the store's
    // size before it grows. The key lands past `sorted_`, which is how the next SortByPrice knows
    // it as new.
    order_.push_back({row.RawPrice, static_cast<uint32_t>(rows_.size())});
    rows_.push_back(std::move(row));
    changed_ = true;
}

std::vector<TProjectionRow> TCppProjection::SortedRows() const {
    std::vector<TProjectionRow> rows;
    rows.reserve(rows_.size());
    for (const TKey& k : order_) rows.push_back(rows_[k.Row]);
    return rows;
}

void TCppProjection::SetRows(std::vector<TProjectionRow> rows) {
    rows_.clear();
    for (TProjectionRow& row : rows) rows_.push_back(std::move(row));
    order_.clear();
    order_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) order_.push_back({rows_[i].RawPrice, static_cast<uint32_t>(i)});
    // With nothing counted as sorted, the next SortByPrice orders the whole list; until then the
    // rows show in the order given, and the old bins stand until BuildBins runs.
    sorted_ = numbered_ = 0;
    bins_follow_ = false;
    FindHighlightedRows();
}

void TCppProjection::SetAscending(bool ascending) {
    if (ascending != ascending_) {
        // The rows are not reordered here, only marked unsorted. Reversing the list would not do,
        // as NaN rows stay last and equal prices keep their adding order in both directions.
        sorted_ = numbered_ = 0;
        bins_follow_ = false;
    }
    ascending_ = ascending;
}

// Works on two runs: the leading `sorted_` keys, already in order, and the keys added since. The
// second is sorted alone and merged into the first, then the merged price range is noted so that
// BuildBins can resume part way.
void TCppProjection::SortByPrice() {
    const bool up = ascending_;
    // Prices that are not numbers go last; equal prices keep the order they
    // were added in.
    auto before = [up](const TKey& a, const TKey& b) {
        // NaN compares false with everything, so it needs its own branch to give std::sort a
        // consistent order. The row number breaks ties because std::sort is not stable.
        const bool an = std::isnan(a.Price), bn = std::isnan(b.Price);
        if (an || bn) {
            if (an != bn) return bn;
            return a.Row < b.Row;
        }
        if (a.Price != b.Price) return up ? a.Price < b.Price : a.Price > b.Price;
        return a.Row < b.Row;
    };
    const size_t from = std::min(sorted_, order_.size());
    const auto mid = order_.begin() + static_cast<std::ptrdiff_t>(from);
    if (mid != order_.end()) {
        double low = std::numeric_limits<double>::infinity(), high = -low;
        size_t numbers = 0;
        for (auto it = mid; it != order_.end(); ++it)
            if (!std::isnan(it->Price)) {
                low = std::min(low, it->Price);
                high = std::max(high, it->Price);
                ++numbers;
            }
        std::sort(mid, order_.end(), before);
        // The few new places merged in from the back: only the places above
        // the lowest new one move, and nothing is allocated.
        merging_.assign(mid, order_.end());
        // With 1, 5, 9 in order and 4, 6 new, 9 moves to place 4, 6 goes to 3, 5 moves to 2 and 4
        // goes to 1; the 1 is never touched. The copy in `merging_` is needed because these writes
        // overwrite the tail.
        ptrdiff_t i = static_cast<ptrdiff_t>(from) - 1, j = static_cast<ptrdiff_t>(merging_.size()) - 1;
        ptrdiff_t w = static_cast<ptrdiff_t>(order_.size()) - 1;
        while (j >= 0) {
            if (i >= 0 && before(merging_[static_cast<size_t>(j)], order_[static_cast<size_t>(i)]))
                order_[static_cast<size_t>(w--)] = order_[static_cast<size_t>(i--)];
            else
                order_[static_cast<size_t>(w--)] = merging_[static_cast<size_t>(j--)];
        }
        if (from == 0) {
            bins_follow_ = false;
        } else if (numbers > 0) {
            // The range widens over several sorts until a binning uses it up. New rows that are
            // all NaN leave it alone, as they change no bin.
            merged_low_ = merged_ ? std::min(merged_low_, low) : low;
            merged_high_ = merged_ ? std::max(merged_high_, high) : high;
            merged_ = true;
        }
        // NaN rows sit at the end, so places 0 to `numbered_` - 1 are exactly the rows with a real
        // price.
        numbered_ = (from == 0 ? 0 : numbered_) + numbers;
    }
    sorted_ = order_.size();
    // Merging shifts places, so the highlighted row range has to be found again.
    FindHighlightedRows();
}

// Needs i below `numbered_`. In a descending list of 5 numbers, i = 0 reads place 4, the lowest
// price, and skips the NaN rows behind it.
double TCppProjection::RisingPrice(size_t i) const {
    return order_[ascending_ ? i : numbered_ - 1 - i].Price;
}

bool TCppProjection::BuildBins() {
    // Bins built earlier stay as they are.
    if (bin_size_ == 0) return false;
    if (sorted_ != order_.size()) {
        // Not in order: the rows as they stand, from the top when ascending,
        // from the bottom when not.
        bins_.clear();
        bin_first_.clear();
        bins_follow_ = merged_ = false;
        auto visit = [this](double p) {
            if (std::isnan(p)) return;
            const double low = p - p * bin_size_ / 100, high = p + p * bin_size_ / 100;
            // At 10 percent, 100 opens 90 to 110; 115 spans 103.5 to 126.5, so it joins and the
            // bin becomes 90 to 126.5 with count 2; 150 starts at 135 and opens a new bin. Low
            // stays that of the opening price.
            if (!bins_.empty() && low < bins_.back().High && bins_.back().High <= high) {
                ++bins_.back().Count;
                bins_.back().High = high;
                return;
            }
            bins_.push_back({low, high, 1});
            bin_first_.push_back(p);
        };
        if (ascending_)
            for (const TKey& k : order_) visit(k.Price);
        else
            for (auto it = order_.rbegin(); it != order_.rend(); ++it) visit(it->Price);
        return true;
    }
    if (bins_follow_ && !merged_) return true;
    size_t from = 0;
    std::vector<TCppBin>& old_bins = old_bins_;
    std::vector<double>& old_first = old_first_;
    old_bins.clear();
    old_first.clear();
    if (bins_follow_) {
        // The bins below the lowest merged price stay, and so does the part
        // of the one open there below that price: the binning resumes at the
        // first row of that price with the bin as it stood before that row.
        const auto open = std::upper_bound(bin_first_.begin(), bin_first_.end(), merged_low_);
        // With bins opened at 100, 150 and 300 and a lowest merged price of 160, the bin of 150 is
        // the open one: the bin of 100 stays and the other two go to `old_bins`. A merged price
        // below every opening leaves `from` at 0, a full rebuild.
        if (open != bin_first_.begin()) {
            const double first = *(open - 1);
            const auto keep = open - bin_first_.begin() - 1;
            old_bins.assign(bins_.begin() + keep, bins_.end());
            old_first.assign(bin_first_.begin() + keep, bin_first_.end());
            bins_.resize(static_cast<size_t>(keep));
            bin_first_.resize(static_cast<size_t>(keep));
            auto rising_lower_bound = [this](double price) {
                size_t lo = 0, hi = numbered_;
                while (lo < hi) {
                    const size_t m = lo + (hi - lo) / 2;
                    if (RisingPrice(m) < price) lo = m + 1;
                    else hi = m;
                }
                return lo;
            };
            // Both searches run on the order after the merge, so the places already count the new
            // rows.
            from = rising_lower_bound(first);
            const size_t resume = rising_lower_bound(merged_low_);
            if (resume > from) {
                // Rows from..resume-1 all fell in this bin; its high is that of the last.
                const double p = RisingPrice(resume - 1);
                // If 100 and 115 shared a bin and 110 was merged in, only 100 lies before it: the
                // bin restarts as 90 to 110 with count 1, and BinFrom then adds 110 and 115.
                bins_.push_back({old_bins.front().Low, p + p * bin_size_ / 100, static_cast<int>(resume - from)});
                bin_first_.push_back(first);
                from = resume;
            }
        }
    }
    if (from == 0) {
        bins_.clear();
        bin_first_.clear();
        old_bins.clear();
        old_first.clear();
    }
    BinFrom(from, old_bins, old_first);
    bins_follow_ = true;
    merged_ = false;
    return true;
}

void TCppProjection::BinFrom(size_t from, const std::vector<TCppBin>& old_bins, const std::vector<double>& old_first) {
    const double b = bin_size_;
    const double merged_high = merged_high_;
    auto run = [&](auto price_at) {
        for (size_t i = from; i < numbered_; ++i) {
            const double p = price_at(i);
            const double low = p - p * b / 100, high = p + p * b / 100;
            if (!bins_.empty()) {
                TCppBin& last = bins_.back();
                // This must stay the same test as in BuildBins, or sorted and unsorted lists would
                // follow different joining rules.
                if (low < last.High && last.High <= high) {
                    ++last.Count;
                    last.High = high;
                    continue;
                }
            }
            // Above every merged price, a bin opening where one opened before
            // starts the same bins as before: the rest are kept.
            if (p > merged_high && !old_first.empty()) {
                const auto same = std::lower_bound(old_first.begin(), old_first.end(), p);
                if (same != old_first.end() && *same == p) {
                    const auto j = same - old_first.begin();
                    // A bin depends only on its opening price and the rows after it, and above the
                    // merged range those rows have not changed. So the old tail, counts included,
                    // is still right and the run can stop.
                    bins_.insert(bins_.end(), old_bins.begin() + j, old_bins.end());
                    bin_first_.insert(bin_first_.end(), same, old_first.end());
                    return;
                }
            }
            bins_.push_back({low, high, 1});
            bin_first_.push_back(p);
        }
    };
    const TKey* keys = order_.data();
    // The direction is settled once, outside the loop. With no numbered rows `last` wraps round,
    // but the loop then never reads a price.
    if (ascending_) run([keys](size_t i) { return keys[i].Price; });
    else run([keys, last = numbered_ - 1](size_t i) { return keys[last - i].Price; });
}

bool TCppProjection::SetBinSize(double size) {
    // Every band depends on the size, so no earlier bin can be resumed from after a change.
    if (size != bin_size_) bins_follow_ = false;
    bin_size_ = size;
    return BuildBins();
}

// The sort direction and the bin size survive, so the next projection uses the same settings.
void TCppProjection::Clear() {
    rows_.clear();
    order_.clear();
    sorted_ = numbered_ = 0;
    bins_.clear();
    bin_first_.clear();
    bins_follow_ = merged_ = false;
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
            // The bounds are copied, not a bin index, so the highlight keeps its band when the
            // bins are later rebuilt.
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
    // The whole list is scanned because this also runs on unsorted rows, where the matching ones
    // need not be adjacent.
    for (int i = 0; i < RowCount(); ++i)
        if (IsRowHighlighted(i)) {
            if (first_ < 0) first_ = i;
            last_ = i;
        }
}

bool TCppProjection::IsRowHighlighted(int row) const {
    if (!highlighted_ || row < 0 || row >= RowCount()) return false;
    const double p = RawPriceAt(row);
    return low_ <= p && p <= high_;  // false for a price that is not a number
}

int TCppProjection::ScrollTopRow(int visible_rows) const {
    const int grid_rows = RowCount() + 1;
    if (!highlighted_ || grid_rows <= visible_rows) return -1;
    int r = -1;
    for (int i = 0; i < RowCount() && r < 0; ++i) {
        const double p = RawPriceAt(i);
        // Takes the first row at or past the edge of the band that the list reaches first: its low
        // when ascending, its high when descending.
        if (ascending_ ? p >= low_ : p <= high_) r = i + 1;
    }
    if (r < 0) return -1;
    // With 100 rows and 20 visible, the grid has 101 rows and the limit is 82: a match at grid row
    // 50 gives 49, leaving one row above it in view, and one at 90 gives 82.
    const int last_top = grid_rows - visible_rows + 1;
    if (r == 1) return 1;
    if (r > last_top) return last_top;
    return r - 1;
}

void TCppProjection::EraseShownRows(int first, int last, bool keep) {
    const bool in_order = sorted_ == order_.size();
    // Indexed by where a row is stored, not where it is shown; `order_` translates the range.
    std::vector<char> gone(rows_.size(), keep ? 1 : 0);
    for (int i = first; i <= last; ++i) gone[order_[static_cast<size_t>(i)].Row] = keep ? 0 : 1;
    // The rows that stay keep their order of adding, and the order shown.
    std::vector<uint32_t> renumber(rows_.size(), 0);
    TRowStore rows;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!gone[i]) {
            // Erasing stored rows 1 and 3 of five maps 0, 2, 4 to 0, 1, 2, and the keys below are
            // rewritten to match.
            renumber[i] = static_cast<uint32_t>(rows.size());
            rows.push_back(std::move(rows_[i]));
        }
    std::vector<TKey> order;
    order.reserve(rows.size());
    numbered_ = 0;
    for (const TKey& k : order_)
        if (!gone[k.Row]) {
            order.push_back({k.Price, renumber[k.Row]});
            if (!std::isnan(k.Price)) ++numbered_;
        }
    rows_ = std::move(rows);
    order_ = std::move(order);
    // Dropping keys keeps a sorted list sorted, so no new sort is needed; an unsorted list counts
    // as wholly unsorted.
    sorted_ = in_order ? order_.size() : 0;
    if (!in_order) numbered_ = 0;
    // The merged range describes added rows only, so after a removal the bins must be built from
    // the start.
    bins_follow_ = merged_ = false;
    // The highlighted band itself stays set, and the next sort looks for rows inside it again.
    first_ = last_ = -1;
    // The edit is unsaved work like an added row.
    changed_ = true;
    BuildBins();
}

TCppRowEdit TCppProjection::RemoveHighlightedRows() {
    if (!CanEditHighlighted()) {
        ShowMessageBox(kNothingToDelete);
        return TCppRowEdit::kNothingToDelete;
    }
    // Declining leaves rows, bins and highlight untouched.
    if (!ConfirmDelete("the selected row(s)")) return TCppRowEdit::kDeclined;
    EraseShownRows(first_, last_, false);
    return TCppRowEdit::kDone;
}

TCppRowEdit TCppProjection::KeepHighlightedRows() {
    if (!CanEditHighlighted()) {
        ShowMessageBox(kNothingToDelete);
        return TCppRowEdit::kNothingToDelete;
    }
    if (!ConfirmDelete("all bins except for the selected bin")) return TCppRowEdit::kDeclined;
    EraseShownRows(first_, last_, true);
    return TCppRowEdit::kDone;
}

std::vector<TCppBarRect> LayoutPriceHistogram(const std::vector<TCppBin>& bins, int draw_left, int draw_width,
                                              const std::function<int(double)>& price_to_y) {
    std::vector<TCppBarRect> bars;
    int largest = 0;
    for (const TCppBin& bin : bins) largest = std::max(largest, bin.Count);
    // Also keeps the division below from meeting a zero.
    if (largest == 0) return bars;
    const int edge = draw_left + draw_width;
    bars.reserve(bins.size());
    for (const TCppBin& bin : bins) {
        if (bin.Count <= 0) continue;
        const int y_high = price_to_y(bin.High), y_low = price_to_y(bin.Low);
        // In a width of 50 with a largest count of 4, a count of 4 gives length 50 and a count of
        // 2 gives 25.
        const int length = static_cast<int>(std::nearbyint(static_cast<double>(draw_width) * bin.Count / largest));
        // Bars grow leftwards from the right edge, and bins that tie for the largest count are all
        // marked.
        bars.push_back({edge - length, y_high, edge + 1, y_low + 1, edge, bin.Count == largest});
    }
    return bars;
}
