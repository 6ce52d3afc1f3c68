// kept_elements.cpp — see kept_elements.h.
#include "core/kept_elements.h"

#include <algorithm>
#include <set>
#include <string_view>

// Holds deep copies of XML elements in a document of its own, next to a list of the keys that
// preceded each one, and later inserts the copies among a parent's newly written children.
// KeepUnclaimedChildren fills the store while reading, and WriteInto empties nothing, so the same
// copies serve several saves. The two containers are matched by position and must grow and clear
// together. Assignment copies node by node because a pugixml document cannot be copied.
TKeptElements& TKeptElements::operator=(const TKeptElements& other) {
    if (this == &other) return *this;
    Clear();
    before_ = other.before_;
    for (pugi::xml_node n : other.copies_.children()) copies_.append_copy(n);
    return *this;
}

void TKeptElements::Keep(const pugi::xml_node& element, std::vector<std::string> before) {
    // Other node types are turned away before either container is touched, which keeps the two in
    // step.
    if (element.type() != pugi::node_element) return;
    copies_.append_copy(element);
    before_.push_back(std::move(before));
}

void TKeptElements::Clear() {
    copies_.reset();
    before_.clear();
}

// The nodes are handles into this object's own document and become invalid on Clear, assignment or
// destruction.
std::vector<pugi::xml_node> TKeptElements::Elements() const {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n : copies_.children()) out.push_back(n);
    return out;
}

void TKeptElements::WriteInto(pugi::xml_node parent,
                              const std::vector<std::pair<pugi::xml_node, std::string>>& written) const {
    // Position of a child of `parent` as it now stands (children are few).
    auto position = [&parent](const pugi::xml_node& child) {
        int i = 0;
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling(), ++i)
            if (n == child) return i;
        return -1;
    };
    pugi::xml_node previous_kept;
    size_t k = 0;
    for (pugi::xml_node copy : copies_.children()) {
        const std::vector<std::string>& before = before_[k++];
        // Starting from the previous kept element preserves read order. Read as A, K1, K2, B and
        // written as A, B, K1 goes after A; K2 then finds A at 0, before K1 at 1, and goes after
        // K1.
        pugi::xml_node after = previous_kept;
        int after_at = after ? position(after) : -1;
        for (const auto& [node, key] : written) {
            if (std::find(before.begin(), before.end(), key) == before.end()) continue;
            // Positions are looked up afresh because each insertion shifts the children behind it.
            if (const int at = position(node); at > after_at) {
                after = node;
                after_at = at;
            }
        }
        previous_kept = after ? parent.insert_copy_after(copy, after) : parent.prepend_copy(copy);
    }
}

void TKeptElements::WriteIntoByName(pugi::xml_node parent) const {
    // Collected before anything is inserted, so the kept copies are not mistaken for written
    // children.
    std::vector<std::pair<pugi::xml_node, std::string>> written;
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element) written.emplace_back(n, n.name());
    WriteInto(parent, written);
}

void KeepUnclaimedChildren(const pugi::xml_node& parent, const std::vector<std::string>& claimed,
                           TKeptElements& kept) {
    kept.Clear();
    std::vector<std::string> before;
    std::set<std::string, std::less<>> seen;
    for (pugi::xml_node n : parent.children()) {
        if (n.type() != pugi::node_element) continue;
        const std::string_view name = n.name();
        const bool known = std::find(claimed.begin(), claimed.end(), name) != claimed.end();
        // A repeated claimed name fails the insert and is kept: with A claimed, the children A, X,
        // A keep X and the second A.
        if (known && seen.insert(std::string(name)).second) before.emplace_back(name);
        else kept.Keep(n, before);
    }
}
