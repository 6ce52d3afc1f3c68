// Cutting UTF-8 text by characters, and the byte-order mark at a text file's start.
#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

TEST(Utf8Text, PrefixCountsCharactersNeverCuttingOne) {
    struct Case { const char* text; size_t count; const char* cut; };
    const Case cases[] = {
        {"abc", 2, "ab"},
        {"März", 2, "Mä"},
        {"März", 4, "März"},
        {"€uro", 1, "€"},
        {"𝄞x", 1, "𝄞"},
        {"ab", 5, "ab"},
        {"\xC3", 1, "\xC3"},  // a character cut short by the end of the text stays as it is
        {"", 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8Prefix(c.text, c.count), c.cut) << c.text << " " << c.count;
}

TEST(Utf8Text, AStreamSkipsOnlyAWholeByteOrderMarkAtItsStart) {
    struct Case { std::string text; std::string left; };
    const Case cases[] = {
        {"\xEF\xBB\xBF" "1,20", "1,20"},
        {"\xEF\xBB\xBF", ""},
        {"1,20", "1,20"},
        {"", ""},
        {"\xEF\xBB", "\xEF\xBB"},                  // cut short: no mark, kept
        {"\xEF\xBBx1", "\xEF\xBBx1"},
        {"\xC3\xA4rz", "\xC3\xA4rz"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},   // only the file's first mark is none of the text
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        SkipUtf8ByteOrderMark(in);
        EXPECT_FALSE(in.bad());
        const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(left, c.left) << testing::PrintToString(c.text);
    }
}
