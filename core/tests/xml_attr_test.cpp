/*
 * Checks that attribute readers return the caller's default for missing or unusable values, and
 * that a document built with the writers survives saving and loading.
 */
#include "core/xml_attr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// The node returned is only a handle into doc, so doc must outlive it.
pugi::xml_node Element(pugi::xml_document& doc, const char* xml) {
    doc.load_string(xml);
    return doc.first_child();
}
}  // namespace

TEST(XmlAttr, ReadersGiveTheDefaultWhenUnusable) {
    pugi::xml_document doc;
    auto e = Element(doc, R"(<c i="-7" f="12.5" g="1,25" b1="TRUE" b2="yes" b3="0" t="W" d="Daily" empty=""/>)");
    EXPECT_EQ(ReadXmlInt(e, "i", 3), -7);
    // A fraction is not cut to 12; it counts as unusable.
    EXPECT_EQ(ReadXmlInt(e, "f", 3), 3);
    EXPECT_EQ(ReadXmlInt(e, "missing", 3), 3);
    EXPECT_DOUBLE_EQ(ReadXmlFloat(e, "g", 0), 1.25);
    EXPECT_DOUBLE_EQ(ReadXmlFloat(e, "t", 9), 9);
    EXPECT_TRUE(ReadXmlBool(e, "b1", false));
    // "yes" is no known truth value, so it follows the default both ways, while "TRUE" is read in
    // any case.
    EXPECT_TRUE(ReadXmlBool(e, "b2", true));
    EXPECT_FALSE(ReadXmlBool(e, "b2", false));
    EXPECT_FALSE(ReadXmlBool(e, "b3", true));
    EXPECT_EQ(ReadXmlChar(e, "missing", 'D'), 'D');
    EXPECT_EQ(ReadXmlChar(e, "t", 'D'), 'W');
    // A longer text gives its first character.
    EXPECT_EQ(ReadXmlChar(e, "d", 'X'), 'D');
    // An empty attribute counts as missing, and a null node may be read too.
    EXPECT_EQ(ReadXmlString(e, "empty", "dflt"), "dflt");
    EXPECT_EQ(ReadXmlString(pugi::xml_node(), "t", "none"), "none");
}

TEST(XmlAttr, NewDocumentSavesIndentedAndFloatsReadBack) {
    auto doc = NewXmlDocument();
    auto root = doc->append_child("workspace");
    auto child = root.append_child("chart");
    // 1234.0625 is exact in binary, so any difference after loading comes from the written digits.
    WriteXmlFloat(child, "price", 1234.0625);
    WriteXmlBool(child, "log", true);
    const auto path = std::filesystem::temp_directory_path() / ("qv_xml_" + std::to_string(::getpid()) + ".xml");
    ASSERT_TRUE(SaveXmlDocument(*doc, path.string()));
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    // rfind from position 0 can match only at the start, so nothing may precede the declaration.
    EXPECT_EQ(text.str().rfind("<?xml version=\"1.0\"?>", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("\n  <chart"), std::string::npos) << text.str();
    pugi::xml_document back;
    ASSERT_TRUE(back.load_file(path.c_str()));
    EXPECT_DOUBLE_EQ(ReadXmlFloat(back.child("workspace").child("chart"), "price", 0), 1234.0625);
    // A folder that doesn't exist gives false, not an exception.
    EXPECT_FALSE(SaveXmlDocument(*doc, "/nonexistent-folder/x.xml"));
    std::filesystem::remove(path);
}
