// chart_element.h — what a chart window keeps in its workspace element and
// in an indicator template, as data: the notes and id attributes, the
// children each part of the window writes ("chartbox", "timeStudies", the
// price-pane indicators, "cpp", "update", "state"), in the order they are
// written. The panes' and analyses' own content is carried as XML fragments
// owned by those parts; this file fixes only the tags, the order and the
// few values the window itself keeps.
#pragma once
#include "core/kept_elements.h"
#include "core/qv_state.h"

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>

// One element kept whole (a copy), for a part that reads and writes its own content.
class TXmlFragment {
public:
    TXmlFragment() = default;
    TXmlFragment(const TXmlFragment& other) { *this = other; }
    TXmlFragment& operator=(const TXmlFragment& other);

    bool Has() const { return static_cast<bool>(Node()); }
    pugi::xml_node Node() const { return doc_ ? doc_->document_element() : pugi::xml_node(); }
    // Copies `element` (nothing when it is null), replacing what was kept.
    void Set(const pugi::xml_node& element);
    void Clear() { doc_.reset(); }
    // Appends a copy under `parent`; an empty fragment appends an empty
    // element named `empty_name` when one is given, else nothing.
    void AppendTo(pugi::xml_node parent, const char* empty_name = nullptr) const;

private:
    std::unique_ptr<pugi::xml_document> doc_;
};

// The price-pane indicators by tag, in the order they are written.
inline constexpr std::array<const char*, 6> kIndicatorTags = {"ma", "trma", "dma", "maPercent", "monotonicATR",
                                                              "bollinger"};

// One slot per tag; an empty slot is an indicator that is off.
struct TIndicatorSet {
    std::array<TXmlFragment, kIndicatorTags.size()> fragments;

    // Children of "indicators" in document order; each known tag fills (or
    // replaces) its slot, other tags are skipped. Slots not named stay as they are.
    void Read(const pugi::xml_node& indicators);
    // The "indicators" element under `parent`, holding the filled fragments in tag order
    // (an empty element when none is on).
    void Write(pugi::xml_node parent) const;
    bool Empty() const;
};

// Automatic update from files: every `frequency` units of `interval` seconds.
// Read values are held to what the options dialog offers: 1 to 9999 units of
// a second (1) or a minute (60).
struct TChartUpdate {
    bool auto_update = false;
    int frequency = 1;
    int interval = 1;
    bool operator==(const TChartUpdate&) const = default;
};

class TChartElement {
public:
    std::string notes;
    std::string id;
    TXmlFragment chartbox;     // the chart pane; none for a window without a chart
    TXmlFragment time_studies; // the time-study panes
    TIndicatorSet indicators;
    TXmlFragment cpp;          // the price histogram of the CPP column, when there is one
    TChartUpdate update;
    TQvState state;
    // False for an element read without "state" (a built or hand-written
    // workspace): the window then keeps the state its chart opens with.
    bool has_state = false;
    // Children no part of the window reads (a later build's, or a second one
    // of a name), written back in their place.
    TKeptElements unread;

    // Adds "notes", "id" and the children in their order to `element` (whose
    // placement attributes the base form has written already).
    void WriteContent(pugi::xml_node element) const;
    // Reads a chart element. `fresh_id` is the id a window without a stored one keeps.
    static TChartElement Read(const pugi::xml_node& element, const std::string& fresh_id);
    static TChartUpdate ReadUpdate(const pugi::xml_node& update);
    static void WriteUpdate(pugi::xml_node parent, const TChartUpdate& update);
};

// A new window id: the signed decimal of 32 random bits.
std::string NewChartWindowId();

// Whether a chart window's element holds the user's work unchanged: two
// elements hold the same work exactly when these texts of them are equal.
// The text is the element without the view settings: the window's placement,
// where the view stands (first and last visible bar, margins, and the price
// range an unfrozen scale takes from the bars in view), the show/hide
// switches (bars, swings, keyboard marker, grid, calendar days, tabbed
// indicator panes and the tab shown, the wave bands shown), the indicator
// panes' size, and what follows the data file rather than the user (the
// first bar's date and the bar count, which grow with every update).
std::string ComparableChartElementText(const pugi::xml_node& element);
