// kept_elements.h — elements of a stored XML file that nothing in this build
// read (a part whose subsystem is not here yet, a window that could not be
// opened, a newer build's addition), kept as they were read and written back
// in their place on the next save, so that saving never loses them.
// "In their place": each kept element remembers the keys of the elements
// read before it; the writer puts it right after the last of those that is
// written again (or after the kept element before it, whichever comes
// later), and first when none is. Keys are the owner's: element names for
// children of a fixed order, a window's number for a workspace's windows.
#pragma once
#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

class TKeptElements {
public:
    TKeptElements() = default;
    TKeptElements(const TKeptElements& other) { *this = other; }
    TKeptElements& operator=(const TKeptElements& other);

    // Keeps a copy of `element`, which came after the elements keyed `before`.
    void Keep(const pugi::xml_node& element, std::vector<std::string> before);
    void Clear();
    bool Empty() const { return before_.empty(); }
    size_t Count() const { return before_.size(); }
    // The kept copies in the order they were read.
    std::vector<pugi::xml_node> Elements() const;

    // The owner has written its own children under `parent`; `written` keys
    // them. Inserts the kept copies among them.
    void WriteInto(pugi::xml_node parent, const std::vector<std::pair<pugi::xml_node, std::string>>& written) const;
    // The same where each written child is keyed by its element name.
    void WriteIntoByName(pugi::xml_node parent) const;

private:
    std::vector<std::vector<std::string>> before_;   // one per kept element, in read order
    pugi::xml_document copies_;                      // the kept elements, in read order
};

// Reads the element children of `parent` in order: the first child of each
// name in `claimed` is the owner's (and its name becomes a key); every other
// element child is kept in `kept`, which is cleared first.
void KeepUnclaimedChildren(const pugi::xml_node& parent, const std::vector<std::string>& claimed,
                           TKeptElements& kept);
