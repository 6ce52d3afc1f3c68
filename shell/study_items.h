// study_items.h — the study items of the Setups submenu and the indicator
// items of the Indicators menu, as data: each study item's caption and tag
// (the tag chooses the study), the tags whose studies take no option store,
// and the study name a caption gives.
#pragma once
#include <span>
#include <string>
#include <string_view>

struct TStudyItem {
    const char* name;      // the menu item's object name
    const char* caption;
    int tag;
    bool hidden;
};

// The study items in menu order, the headings between them left out.
std::span<const TStudyItem> StudyItems();
// The submenu headings, which run no command, and the study item each comes
// before; a hidden heading heads a group of hidden items.
struct TStudyHeading {
    const char* caption;
    const char* before;
    bool hidden;
};
std::span<const TStudyHeading> StudyHeadings();

// The caption cut before its first "-", trimmed, every "&" removed:
// "   IB/NR- Inside Bar and Narrow Range..." gives "IB/NR".
std::string StudyNameFromCaption(std::string_view caption);
// False for the studies made without the option store (the candles, the
// fifty-two-week study, the formula study and the tag-21 study).
bool StudyTakesOptionStore(int tag);

// The price-overlay items of the Indicators menu, in menu order; `which` 0..4
// is the overlay analysis of the pane (ATR bands, moving-average lines,
// dynamic moving average, moving-average percent bands, standard-deviation bands).
struct TOverlayItem {
    const char* name;
    const char* caption;
    const char* dialog;    // the option dialog's caption
};
std::span<const TOverlayItem> OverlayItems();

// The pane-indicator items: the chart window's option dialog of the
// indicator named, for a new time-study pane.
struct TPaneIndicatorItem {
    const char* name;
    const char* caption;
    const char* indicator;   // the indicator's tag in the chart window's table
    bool hidden;
};
std::span<const TPaneIndicatorItem> PaneIndicatorItems();
