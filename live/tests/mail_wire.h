// mail_wire.h — reading a message's headers as they came over the wire, for
// the mail tests: the header block, the longest of its lines, one header
// unfolded, and the text of encoded words decoded back to UTF-8.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>

namespace mail_wire {

// The header lines, up to the blank line before the body.
inline std::string HeaderBlock(const std::string& wire) { return wire.substr(0, wire.find("\r\n\r\n") + 2); }

// The length of the longest line of `text`, line ends not counted.
inline std::size_t LongestLine(const std::string& text) {
    std::size_t longest = 0, start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        longest = std::max(longest, end - start);
    return std::max(longest, text.size() - start);
}

// The lines of a header as they came in `block`, folds included: the
// longest of them (see LongestLine) tells whether it was folded.
inline std::string RawIn(const std::string& block, const std::string& name) {
    const auto at = block.find("\r\n" + name + ":");
    if (at == std::string::npos) return {};
    auto end = at + 2;
    do end = block.find("\r\n", end) + 2;
    while (end < block.size() && (block[end] == ' ' || block[end] == '\t'));
    return block.substr(at + 2, end - at - 2);
}

// Header `name` as it came, its folded lines and their line ends with it
// (empty when the message has no such header).
inline std::string Raw(const std::string& wire, const std::string& name) {
    return RawIn("\r\n" + HeaderBlock(wire), name);
}

// The value of header `name` in `block` with its folds undone.
inline std::string UnfoldedIn(const std::string& block, const std::string& name) {
    const auto at = block.find("\r\n" + name + ":");
    if (at == std::string::npos) return {};
    std::string value;
    std::size_t i = at + name.size() + 3;
    for (; i < block.size(); ++i) {
        if (block.compare(i, 2, "\r\n") == 0) {
            if (i + 2 < block.size() && (block[i + 2] == ' ' || block[i + 2] == '\t')) {
                ++i;
                continue;
            }
            break;
        }
        value += block[i];
    }
    return value.substr(std::min(value.size(), value.find_first_not_of(' ')));
}

// The value of header `name` with its folds undone, as a reader sees it
// (empty when the message has no such header).
inline std::string Unfolded(const std::string& wire, const std::string& name) {
    return UnfoldedIn("\r\n" + HeaderBlock(wire), name);
}

// The same for the first header `name` of the message's parts, past its
// own headers (an attachment's, say).
inline std::string PartUnfolded(const std::string& wire, const std::string& name) {
    const auto body = wire.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : UnfoldedIn(wire.substr(body), name);
}

// A header text with its UTF-8 base64 encoded words decoded; the blanks
// between two adjacent encoded words go, as a reader drops them.
inline std::string Decoded(const std::string& value) {
    static const std::string k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    bool after_word = false;
    while (i < value.size()) {
        if (value.compare(i, 10, "=?UTF-8?B?") == 0) {
            const auto end = value.find("?=", i + 10);
            if (end == std::string::npos) break;
            unsigned bits = 0;
            int count = 0;
            for (std::size_t j = i + 10; j < end && value[j] != '='; ++j) {
                bits = bits << 6 | static_cast<unsigned>(k.find(value[j]));
                count += 6;
                if (count >= 8) {
                    count -= 8;
                    out += static_cast<char>((bits >> count) & 0xFF);
                }
            }
            i = end + 2;
            after_word = true;
            continue;
        }
        const auto blanks = value.find_first_not_of(" \t", i);
        if (after_word && blanks != std::string::npos && blanks > i && value.compare(blanks, 10, "=?UTF-8?B?") == 0) {
            i = blanks;
            continue;
        }
        out += value[i++];
        after_word = false;
    }
    return out;
}

}  // namespace mail_wire
