// portfolio_choices.cpp — see portfolio_choices.h.
#include "portfolio/portfolio_choices.h"

#include "common/utf8_text.h"

#include <algorithm>

namespace {

void SortPortfolioCharts(TChartRecList& list) {
    // The sort is stable, so charts of equal name keep the order they came in.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
}

}  // namespace

int PortfolioDataTypeIndex(std::string_view name) {
    const std::string cut = Utf8Prefix(name, 25);
    for (int i = 0; i < kPortfolioDataTypeCount; ++i)
        if (cut == kPortfolioDataTypes[i].name) return i;
    // An unlisted name still gives a valid index, so a caller can look up the table without
    // checking for -1.
    return kDefaultDataTypeIndex;
}

void TPortfolioChoices::SetAvailable(TChartRecList charts) {
    available_ = std::move(charts);
    SortPortfolioCharts(available_);
}

// The list holds its own copies, so later edits here leave the caller's charts alone. An earlier
// pending change stays pending, as changed_ is not touched.
void TPortfolioChoices::SetChosen(const TChartRecList& charts) {
    chosen_.clear();
    for (const auto& c : charts) chosen_.push_back(std::make_unique<TChartRec>(*c));
    SortPortfolioCharts(chosen_);
}

int TPortfolioChoices::IndexOfChosen(std::string_view name) const {
    for (size_t i = 0; i < chosen_.size(); ++i)
        if (chosen_[i]->GetName() == name) return static_cast<int>(i);
    return -1;
}

// Indexes are walked from the highest down, so of two picked charts sharing a name the one listed
// first is added last and stays. Indexes out of range are skipped. Replacing a chart of the same
// name counts as a change too.
void TPortfolioChoices::Add(const std::vector<int>& indexes) {
    std::vector<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(available_.size())) continue;
        const TChartRec& source = *available_[static_cast<size_t>(*it)];
        if (const int old = IndexOfChosen(source.GetName()); old >= 0) chosen_.erase(chosen_.begin() + old);
        chosen_.push_back(std::make_unique<TChartRec>(source));
        changed_ = true;
    }
    // Sorting waits until the loop ends; the name search inside it is linear and needs no order.
    SortPortfolioCharts(chosen_);
}

void TPortfolioChoices::AddAll() {
    std::vector<int> all(available_.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    Add(all);
}

void TPortfolioChoices::Remove(const std::vector<int>& indexes) {
    std::vector<int> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    // Repeats must go, and erasing must run from the back, because each erase shifts what follows.
    // With A, B, C, D and indexes {2, 0, 2}, C goes and then A, leaving B and D; a second 2 would
    // have taken D as well.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it < 0 || *it >= static_cast<int>(chosen_.size())) continue;
        chosen_.erase(chosen_.begin() + *it);
        changed_ = true;
    }
}

void TPortfolioChoices::RemoveAll() {
    // Emptying a list that is already empty is no change.
    if (!chosen_.empty()) changed_ = true;
    chosen_.clear();
}

TPortfolioChoiceStates TPortfolioChoices::States() const {
    TPortfolioChoiceStates s;
    s.add = s.addAll = !available_.empty();
    s.remove = s.removeAll = !chosen_.empty();
    // Saving does not ask for charts: a stored portfolio emptied by RemoveAll can be saved, but
    // not saved under another name.
    s.save = changed_ && !new_;
    s.saveAs = !chosen_.empty();
    return s;
}
