// keyed_list.h — a list of owned items, each under a text key, that stays in
// the order items were added until it is re-sorted by its keys. Keys are
// fixed-width number texts or date and time texts; keys that both read
// wholly as numbers compare by value (so a value too wide for its width, or
// a negative one, still sorts in numeric order), others as text. Equal keys
// keep their order. A sorted list (the statistics lists) inserts in order.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

bool KeyLess(const std::string& a, const std::string& b);
// The value of a key that reads wholly as a number (blanks after it allowed),
// as KeyLess reads it; false for any other key.
bool KeyNumber(const std::string& key, double& value);
// The date and time key "yyyy-mm-dd hh:nn" of a date.
std::string DateTimeKey(double date);

template <class TItem>
class TKeyedList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Key(int i) const { return items_.at(static_cast<size_t>(i)).first; }
    const TItem& Item(int i) const { return *items_.at(static_cast<size_t>(i)).second; }
    TItem& Item(int i) { return *items_.at(static_cast<size_t>(i)).second; }
    // Appended, or after the last item with a key not above it while sorted.
    void Add(std::string key, std::unique_ptr<TItem> item) {
        auto at = items_.end();
        if (Sorted)
            at = std::upper_bound(items_.begin(), items_.end(), key,
                                  [](const std::string& k, const auto& e) { return KeyLess(k, e.first); });
        items_.emplace(at, std::move(key), std::move(item));
    }
    // Kept in key order as items are added; every re-sort turns it on.
    bool Sorted = false;
    // Every key replaced by key_of(item), then the list sorted by the keys.
    void Resort(const std::function<std::string(const TItem&)>& key_of) {
        // Each key is read as a number once, not at every comparison; the
        // comparisons answer as KeyLess does, so the order is KeyLess's.
        struct TReadKey {
            bool is_number;
            double value;
        };
        std::vector<TReadKey> read(items_.size());
        std::vector<size_t> order(items_.size());
        for (size_t i = 0; i < items_.size(); ++i) {
            items_[i].first = key_of(*items_[i].second);
            read[i].is_number = KeyNumber(items_[i].first, read[i].value);
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [this, &read](size_t a, size_t b) {
            if (read[a].is_number && read[b].is_number) return read[a].value < read[b].value;
            return items_[a].first < items_[b].first;
        });
        std::vector<std::pair<std::string, std::unique_ptr<TItem>>> sorted;
        sorted.reserve(items_.size());
        for (size_t i : order) sorted.push_back(std::move(items_[i]));
        items_ = std::move(sorted);
        Sorted = true;
    }

    // Every key replaced by key_of(item), then the list ordered by `less`
    // of the items (for keys whose text does not sort like their value).
    void ResortBy(const std::function<std::string(const TItem&)>& key_of,
                  const std::function<bool(const TItem&, const TItem&)>& less) {
        for (auto& [key, item] : items_) key = key_of(*item);
        std::stable_sort(items_.begin(), items_.end(),
                         [&less](const auto& a, const auto& b) { return less(*a.second, *b.second); });
        Sorted = true;
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TItem>>> items_;
};
