// Cutting UTF-8 text by characters.
#include "common/utf8_text.h"

#include <gtest/gtest.h>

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
