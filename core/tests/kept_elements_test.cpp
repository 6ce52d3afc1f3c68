// Elements nobody read, kept and written back in their place: the owner
// writes its own children again (perhaps fewer, perhaps more), and the kept
// ones go back after the last of those read before them.
#include "core/kept_elements.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The element names of `parent`'s children, each kept one with its "v".
std::string Names(const pugi::xml_node& parent) {
    std::string out;
    for (pugi::xml_node n : parent.children()) {
        out += n.name();
        if (n.attribute("v")) out += std::string("=") + n.attribute("v").value();
        out += " ";
    }
    return out;
}

struct PlaceCase {
    const char* read;        // the element as read
    const char* rewritten;   // the owner's children written again, by name
    const char* expected;
};

const std::vector<std::string> kClaimed = {"a", "b", "c"};

const PlaceCase kCases[] = {
    // Each kept element after the claimed one it followed.
    {"<p><a/><x v='1'/><b/><y v='2'/><c/></p>", "a b c", "a x=1 b y=2 c "},
    // Before every claimed element: first.
    {"<p><x v='1'/><a/><b/></p>", "a b", "x=1 a b "},
    // Several in a row keep their order.
    {"<p><a/><x v='1'/><y v='2'/><z v='3'/><b/></p>", "a b", "a x=1 y=2 z=3 b "},
    // The element it followed is not written this time: after the one before that.
    {"<p><a/><b/><x v='1'/><c/></p>", "a c", "a x=1 c "},
    // None of its predecessors written: first.
    {"<p><a/><x v='1'/></p>", "c", "x=1 c "},
    // A second element of a claimed name was not read: kept in its place.
    {"<p><a v='first'/><a v='second'/><b/></p>", "a b", "a a=second b "},
    // Claimed children written in another order than read.
    {"<p><c/><x v='1'/><a/></p>", "a b c", "a b c x=1 "},
    // Nothing kept: the owner's children as written.
    {"<p><a/><b/></p>", "a b c", "a b c "},
};

}  // namespace

TEST(KeptElements, WrittenBackAfterWhatCameBeforeThem) {
    for (const auto& c : kCases) {
        pugi::xml_document in;
        ASSERT_TRUE(in.load_string(c.read)) << c.read;
        TKeptElements kept;
        KeepUnclaimedChildren(in.document_element(), kClaimed, kept);
        pugi::xml_document out;
        pugi::xml_node p = out.append_child("p");
        std::istringstream names(c.rewritten);
        for (std::string name; names >> name;) p.append_child(name.c_str());
        kept.WriteIntoByName(p);
        EXPECT_EQ(Names(p), c.expected) << "read " << c.read << ", rewritten " << c.rewritten;
    }
}

TEST(KeptElements, CopiesAreWholeAndIndependentOfTheirSource) {
    TKeptElements kept;
    {
        pugi::xml_document in;
        in.load_string("<p><a/><lineSet n='2'><line x='1'>text</line><!-- c --><line x='2'/></lineSet></p>");
        KeepUnclaimedChildren(in.document_element(), {"a"}, kept);
    }   // the source document is gone
    ASSERT_EQ(kept.Count(), 1u);
    const TKeptElements copy = kept;
    kept.Clear();
    EXPECT_TRUE(kept.Empty());
    pugi::xml_document out;
    pugi::xml_node p = out.append_child("p");
    p.append_child("a");
    copy.WriteIntoByName(p);
    std::ostringstream s;
    p.print(s, "", pugi::format_raw);
    EXPECT_EQ(s.str(), "<p><a/><lineSet n=\"2\"><line x=\"1\">text</line><line x=\"2\"/></lineSet></p>");
    // Text and comments between elements are not elements: never kept on their own.
    pugi::xml_document text;
    text.load_string("<p>loose text<a/></p>");
    KeepUnclaimedChildren(text.document_element(), {"a"}, kept);
    EXPECT_TRUE(kept.Empty());
}
