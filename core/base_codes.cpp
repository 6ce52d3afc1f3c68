// base_codes.cpp — the base-code letters and their formats.
#include "core/base_codes.h"

const std::vector<std::string>& BaseCodeFormats() {
    static const std::vector<std::string> formats = {
        "10000", "1000", "100",   "10",   "1",     "1/2",    "1/4",   "1/8",
        ".1",    "1/16", "1/32",  "1/64", ".01",   ".001",   ".0001", ".00001",
        "1/128", "1/256", "32nds and tenths of 32nds", "32nds and half of 32nds"};
    return formats;
}

char BaseCodeLetter(int index) {
    const int n = static_cast<int>(BaseCodeFormats().size());
    if (index < 0 || index >= n) return '\0';
    // With 20 formats, index 19 gives 'W' where counting on would give 'T'. A format appended to
    // the list would take over 'W' and move the old last one to 'T'.
    return index == n - 1 ? 'W' : static_cast<char>('A' + index);
}

int BaseCodeIndex(char letter) {
    if (letter == '\0') letter = 'O';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const int n = static_cast<int>(BaseCodeFormats().size());
    // Searching through BaseCodeLetter keeps both directions in step: 'w' gives 19, while 'T'
    // matches nothing and gives -1.
    for (int i = 0; i < n; ++i)
        if (BaseCodeLetter(i) == letter) return i;
    return -1;
}
