// The names of a price-database folder's securities and how the user reads
// them: a composite's marked name is shown as its symbols around its
// operator, every other text as it is, and a name stored before composites
// were named apart is known for the composite it meant.
#include "common/item_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
    std::string item, shown;
};

const ShownCase kShown[] = {
    {"\xDB" "AAA\xB3" "BBB/ D", "AAA/BBB D"},
    {"\xDB" "ES\xB3" "NQ- 5", "ES-NQ 5"},
    {"\xDB" "A\xB3" "B* W", "A*B W"},
    {"\xDB" "GC\xB3" "SI+ 15", "GC+SI 15"},
    {"\xDB" "A B\xB3" "C D? M", "A B?C D M"},  // a symbol with a blank; an operator no component combines by
    // Plain securities, however their symbols read.
    {"IBM D", "IBM D"},
    {"EUR/USD D", "EUR/USD D"},
    {"BRK/B 5", "BRK/B 5"},
    {"", ""},
    // Not a composite's name: shown as it is.
    {"\xDB" "AAA\xB3" "BBB/", "\xDB" "AAA\xB3" "BBB/"},          // no period
    {"\xDB" "AAA\xB3" "BBB/ ", "\xDB" "AAA\xB3" "BBB/ "},        // an empty period
    {"\xDB" "AAA\xB3" "BBB% D", "\xDB" "AAA\xB3" "BBB% D"},      // no operator
    {"\xDB\xB3" "BBB/ D", "\xDB\xB3" "BBB/ D"},                 // no first symbol
    {"\xDB" "AAA\xB3/ D", "\xDB" "AAA\xB3/ D"},                 // no second symbol
    {"\xDB" "AAA/ D", "\xDB" "AAA/ D"},                         // no separator
    {"\xDB" "AAA\xB3" "B\xB3" "B/ D", "\xDB" "AAA\xB3" "B\xB3" "B/ D"},  // two separators
    {"\xDB" "AAA\xB3" "BBB/ D.", "\xDB" "AAA\xB3" "BBB/ D."},  // a period of other characters
    // A file name in UTF-8 beginning with the mark's byte is a file name.
    {"\xDB\x80\xD8\xB3/ D", "\xDB\x80\xD8\xB3/ D"},
};

TEST(ItemName, ACompositeIsShownByItsSymbolsAroundItsOperatorAndOtherTextAsItIs) {
    for (const auto& c : kShown) EXPECT_EQ(ShownItemName(c.item), c.shown) << "item '" << c.item << "'";
}

TEST(ItemName, ACompositesNameSplitsIntoWhatItWasMadeOf) {
    struct MadeCase {
        const char *first, *second;
        char op;
        const char* period;
        char kept;
    };
    const MadeCase kMade[] = {{"AAA", "BBB", '/', "D", '/'}, {"ES", "NQ", '-', "5", '-'},
                              {"GC", "SI", '+', "15", '+'},  {"A", "B", '*', "W", '*'},
                              {"A", "B", '\0', "D", '?'},    {"A", "B", 'x', "D", '?'}};
    for (const auto& c : kMade) {
        const std::string item = CompositeItemName(c.first, c.second, c.op, c.period);
        SCOPED_TRACE(item);
        EXPECT_EQ(item.front(), '\xDB');
        const auto parts = SplitCompositeItemName(item);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->first, c.first);
        EXPECT_EQ(parts->second, c.second);
        EXPECT_EQ(parts->op, c.kept);
        EXPECT_EQ(parts->period, c.period);
    }
    EXPECT_FALSE(SplitCompositeItemName("AAA/BBB D").has_value());
}

TEST(ItemName, ANameStoredBeforeIsTheCompositeItWasShownAs) {
    const std::string composite = CompositeItemName("AAA", "BBB", '/', "D");
    EXPECT_TRUE(SameShownItem(composite, "AAA/BBB D"));
    EXPECT_FALSE(SameShownItem(composite, "AAA/BBB W")) << "another period";
    EXPECT_FALSE(SameShownItem(composite, "AAA*BBB D")) << "another operator";
    EXPECT_FALSE(SameShownItem(composite, composite)) << "its own name is no name stored before";
    EXPECT_FALSE(SameShownItem("AAA/BBB D", "AAA/BBB D")) << "a plain security is itself, not stored before";
    EXPECT_FALSE(SameShownItem(CompositeItemName("AAA", "BBB", '-', "D"), "AAA/BBB D"));
}

}  // namespace
