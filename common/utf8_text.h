// utf8_text.h — cutting UTF-8 text by characters. Every text the programs
// cut to a number of characters (a status panel's 20, a label's 24, a table
// field's width) is cut here, so a letter of two or more bytes ("ä", "€")
// is never split and never counted as more than one: a German month's name
// would otherwise push the last digit of a time out of its text.
#pragma once
#include <cstddef>
#include <istream>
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

// The same for a text file read as a stream: moves `in`, a stream at the
// file's start, past the byte-order mark there; any other start is left
// unread. Every reader of a text file the user may bring calls it right
// after opening the file, before it reads a line.
inline std::istream& SkipUtf8ByteOrderMark(std::istream& in) {
    if (in.peek() != static_cast<unsigned char>(kUtf8ByteOrderMark[0])) return in;
    const std::istream::pos_type start = in.tellg();
    char mark[3] = {};
    if (in.read(mark, sizeof mark) && std::string_view(mark, sizeof mark) == kUtf8ByteOrderMark) return in;
    in.clear();
    in.seekg(start);
    return in;
}
