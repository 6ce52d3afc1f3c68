// key_shortcut_list.cpp — see key_shortcut_list.h.
#include "tools/key_shortcut_list.h"

#include <algorithm>

namespace {

// Both members point at the string literals in kGroups, which live as long as the program, so
// nothing here is owned or freed. The table fills them by position, key first and action second.
struct TShortcut {
    const char* key;
    const char* action;
};

// One group per row of keys that belong together.
const std::vector<std::vector<TShortcut>> kGroups = {
    {{"[+]", "Show more bars"}, {"[-]", "Show fewer bars"}},
    {{"[Up arrow]", "Shift bars up"},
     {"[Down arrow]", "Shift bars down"},
     {"[Left arrow]", "Shift bars left"},
     {"[Right arrow]", "Shift bars right"}},
    {{"[", "Keeps bars to right of marker"}, {"]", "Keeps bars to left of marker"}},
    {{"[Ctrl]+[-]", "Make bars shorter"}, {"[Ctrl]+[+]", "Make bars taller"}},
    {{"[H]", "Make pivot high at marker location"},
     {"[L]", "Make pivot low at marker location"},
     {"[Delete]", "Delete pivot at marker location"}},
    {{"[B]", "Toggle bars"},
     {"[S]", "Toggle swings"},
     {"[M]", "Toggle vertical marker"},
     {"[G]", "Toggle horizontal grid lines"},
     {"[U]", "Update Bars"}},
    {{"[R]", "Reset margins"}, {"[F]", "Freeze price scale"}},
    {{"[F5]", "Load a swing file"}, {"[F4]", "Load a reference swing file"}},
    {{"[Shift]+[Left arrow]", "Move marker to left by pivot"},
     {"[Shift]+[Right arrow]", "Move marker to right by pivot"}},
    {{"[Ctrl]+[Left arrow]", "Move marker to left by bar"},
     {"[Ctrl]+[Right arrow]", "Move marker to right by bar"}},
    {{"[F2]", "Open Workspace"}, {"[F3]", "Toggle menu, tools, and readout"}},
    {{"[Ctrl]+[O]", "Open Workspace"}, {"[Ctrl]+[W]", "New Workspace"}, {"[Ctrl]+[N]", "New Chart"}},
    {{"[PgUp]", "Flip to previous workspace"}, {"[PgDn]", "Flip to next workspace"}},
    {{"[Ctrl]+[H]", "Tile Horizontal"}, {"[Ctrl]+[V]", "Tile Vertical"}},
    {{"[F7]", "Capture chart as GIF"}, {"[F9]", "Print"}},
    {{"[N]", "Normal (OHLC) Bars"},
     {"[J]", "Japanese Candlesticks"},
     {"[C]", "Line Through Closes"},
     {"[O]", "Color Bars"},
     {"[P]", "Color by Period"}},
    {{"[T]", "Toggle time studies tabbed/stacked"}, {"[Ctrl]+[T]", "Toggle time studies visible"}},
    {{"[Z]", "Toggle number of bars displayed"},
     {"[X]", "Display twice as many bars"},
     {"[Shift]+[X]", "Display half as many bars"}},
    {{"[Ctrl]+[A]", "Toggle Alerts window"}, {"[Ctrl]+[Q]", "Toggle Quotes window"}},
    {{"[Shift]+[PgUp]", "Next chart in workspace"}, {"[Shift]+[PgDn]", "Previous chart in workspace"}},
};

// The key is taken by value, so it can be lengthened in place. "[F5]" has 4 characters and gets 17
// blanks to reach 21.
std::string Padded(std::string key) {
    // resize would cut a key longer than the column, so the size is tested first and such a key
    // comes back whole.
    if (key.size() < static_cast<size_t>(kShortcutKeyWidth)) key.resize(kShortcutKeyWidth, ' ');
    return key;
}

}  // namespace

std::vector<std::string> KeyShortcutLines() {
    std::vector<std::string> lines;
    // The width starts at the heading's 31 characters, so the dashes would still span the heading
    // if every row were shorter.
    size_t widest = std::string(kShortcutHeading).size();
    for (const auto& group : kGroups) {
        // The blank line goes in front of a group, and lines is empty only before the first one,
        // so none appears at the top or after the last group. This works because the heading is
        // not in lines yet; with it there, a blank line would follow the dashes.
        if (!lines.empty()) lines.emplace_back();
        for (const TShortcut& s : group) {
            lines.push_back(Padded(s.key) + s.action);
            widest = std::max(widest, lines.back().size());
        }
    }
    // The dashed line needs the widest row, known only after the loop, so both top lines are
    // inserted at the front last. With the present table the longest row has 21 + 34 = 55
    // characters, which gives 55 dashes.
    lines.insert(lines.begin(), {kShortcutHeading, std::string(widest, '-')});
    return lines;
}

std::string KeyShortcutText() {
    std::string text;
    // Each line gets its own line feed, so the text ends with one as well.
    for (const std::string& line : KeyShortcutLines()) text += line + "\n";
    return text;
}
