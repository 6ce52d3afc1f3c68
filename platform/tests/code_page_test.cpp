// Text of the vendors' Windows code page read into UTF-8, and UTF-8 kept.
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace code_page_test {

TEST(CodePage, TextBecomesUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case kCases[] = {
        {"plain", "Gamma 5.25", "Gamma 5.25"},
        {"Latin letters", "Soci\xe9t\xe9", "Soci\xc3\xa9t\xc3\xa9"},
        {"already UTF-8", "Soci\xc3\xa9t\xc3\xa9", "Soci\xc3\xa9t\xc3\xa9"},
        {"euro, quotes, dash", "\x80 \x93\x94 \x96", "\xe2\x82\xac \xe2\x80\x9c\xe2\x80\x9d \xe2\x80\x93"},
        {"unassigned byte", "a\x81z", "a\xef\xbf\xbdz"},
        {"last byte", "\xff", "\xc3\xbf"},
        // One stray byte makes the whole text code-page text.
        {"mixed", "\xc3\xa9\xe9", "\xc3\x83\xc2\xa9\xc3\xa9"},
        {"cut UTF-8", "caf\xc3", "caf\xc3\x83"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::TextAsUtf8(c.in), c.out);
        EXPECT_TRUE(platform::IsUtf8(platform::TextAsUtf8(c.in)));
    }
    for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(platform::IsUtf8(bad)) << "overlong, surrogate, beyond U+10FFFF, stray continuation";
    }
}

}  // namespace code_page_test
