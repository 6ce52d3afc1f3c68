// key_shortcut_list.h — the text of the keyboard shortcut list: a heading
// over a dashed line, then one line per key, the key in brackets padded with
// blanks to 21 characters and then what it does, with a blank line between
// the groups. The keys themselves are the main window's key map; this is
// only what the list shows.
#pragma once
#include <string>
#include <vector>

inline constexpr int kShortcutKeyWidth = 21;
inline constexpr const char* kShortcutHeading = "Press this key(s)    To do this";

// The lines of the list, the heading and dashed line first.
std::vector<std::string> KeyShortcutLines();
// The lines joined with line feeds.
std::string KeyShortcutText();
