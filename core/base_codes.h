// base_codes.h — the letters an exchange group stores for the feed's price
// format, and the format each stands for, in the order the dialogs list them.
// List position n is the letter 'A' + n, except the last ('W'); 'T' is never
// used, and an empty code counts as 'O'.
#pragma once
#include <string>
#include <vector>

// The formats as the user sees them, in list order.
const std::vector<std::string>& BaseCodeFormats();
// The letter of list position `index`; '\0' outside the list.
char BaseCodeLetter(int index);
// The list position of a letter ('\0' counts as 'O'), or -1 for a letter not in the list.
int BaseCodeIndex(char letter);
