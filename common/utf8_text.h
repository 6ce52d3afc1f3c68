// utf8_text.h — cutting UTF-8 text by characters. Every text the programs
// cut to a number of characters (a status panel's 20, a label's 24, a table
// field's width) is cut here, so a letter of two or more bytes ("ä", "€")
// is never split and never counted as more than one: a German month's name
// would otherwise push the last digit of a time out of its text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The first `count` characters of a UTF-8 text, never cutting one. A byte
// that starts no character counts as one, and a character cut short by the
// end of the text is kept as it stands.
inline std::string Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > text.size()) len = text.size() - i;
        i += len;
        ++chars;
    }
    return std::string(text.substr(0, i));
}

// The byte-order mark many programs (spreadsheets among them) write at the
// start of a UTF-8 text file. It is no part of the text: every reader of a
// text file the user may bring drops it from the file's start.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
inline std::string_view WithoutUtf8ByteOrderMark(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}
