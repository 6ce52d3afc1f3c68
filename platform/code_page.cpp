// code_page.cpp — see code_page.h.
#include "platform/code_page.h"

#include <cstdint>

namespace platform {

namespace {

// The characters of 0x80 to 0x9F; 0xFFFD where the code page has none. The
// bytes from 0xA0 on are the characters of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Takes one 16-bit unit as a whole character, so three bytes are the most it writes and surrogate
// pairs are not joined; the only caller passes table entries or byte values, none of them a
// surrogate. 0x20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so lead bytes start at 0xC2.
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else
            return false;
        // A sequence cut off by the end of the text fails here, before the loop reads past it:
        // with E2 82 alone, n is 2 and 2 <= 2 returns false.
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
        }
        i += n + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Only a first guess at the size: a high byte grows to two or three bytes, and the string
    // still grows as needed.
    out.reserve(text.size() + text.size() / 2);
    for (const char byte : text) {
        const auto b = static_cast<unsigned char>(byte);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string TextAsUtf8(std::string_view text) {
    // Empty and pure ASCII text passes unchanged. So do high bytes that happen to form valid
    // UTF-8: C3 A9 stays one character instead of becoming two.
    return IsUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

}  // namespace platform
