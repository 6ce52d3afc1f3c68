// Formula libraries: the file layout, lenient flags, skipped elements, the
// groups, and what happens to a file that cannot be read.
#include "studies/formula_list.h"

#include "core/scripted_prompt.h"
#include "studies/tests/formula_folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace formula_list_test {

namespace fs = std::filesystem;

using FormulaListTest = TFormulaFolderTest;

// The two items carry opposite flags, so a mix-up of completeBarOnly and hasBHLOption would show.
// The raw text is checked as well as the reloaded list, since a writer and a reader that agree on
// a wrong layout would still pass the round trip.
TEST_F(FormulaListTest, RoundTripKeepsEveryAttributeAndWritesTheLayout) {
    {
        TFormulaList list(PathOf("MyAlerts.xml"));
        EXPECT_EQ(list.Count(), 0);
        // The literal is split after \x03 because a hex escape takes in every hex digit that
        // follows, and the C of CL is one. The control characters, and the markup in the comment
        // text, must survive being stored as XML attributes.
        list.Add(TFormulaItem("Up day", "close above open", "Bars", "\x01\x03" "CL > OP\x08up\x02", true, false,
                              "a note & <more>"));
        // An item added under kNotGroupedText is expected back with an empty group, so the label
        // for ungrouped items does not become a real group name.
        list.Add(TFormulaItem("Plain", "", kNotGroupedText, "\x01\x11" "5\x08" "1\x02", false, true, ""));
        list.SaveToFile();
    }
    const std::string raw = Read("MyAlerts.xml");
    EXPECT_NE(raw.find("<?xml version=\"1.0\""), std::string::npos);
    EXPECT_NE(raw.find("<QV4 version=\"4.01\">"), std::string::npos);
    const size_t first = raw.find("<formula ");
    ASSERT_NE(first, std::string::npos);
    // Attributes in their file order, flags as numeric booleans.
    const char* order[] = {"caption=", "hint=", "menuGroup=", "syntaxFormula=", "comment=", "completeBarOnly=\"-1\"",
                           "hasBHLOption=\"0\""};
    // Each search starts at the match before it, so a name out of order is missed. Only the first
    // item has completeBarOnly set, so finding its "-1" after the five other names keeps the run
    // inside the first element.
    size_t at = first;
    for (const char* name : order) {
        const size_t next = raw.find(name, at);
        ASSERT_NE(next, std::string::npos) << name;
        at = next;
    }

    TFormulaList back(PathOf("MyAlerts.xml"));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetCaption(0), "Up day");
    EXPECT_EQ(back.GetHint(0), "close above open");
    EXPECT_EQ(back.GetMenuGroup(0), "Bars");
    EXPECT_EQ(back.GetSyntaxFormula(0), "\x01\x03" "CL > OP\x08up\x02");
    EXPECT_EQ(back.GetComment(0), "a note & <more>");
    EXPECT_TRUE(back.GetCompleteBarOnly(0));
    EXPECT_FALSE(back.GetHasBHLOption(0));
    EXPECT_EQ(back.GetMenuGroup(1), "");
    EXPECT_FALSE(back.GetCompleteBarOnly(1));
    EXPECT_TRUE(back.GetHasBHLOption(1));
    // Outside the list: empty and false.
    EXPECT_EQ(back.GetCaption(-1), "");
    // Index 2 equals Count, so it is the first one past the end.
    EXPECT_EQ(back.GetSyntaxFormula(2), "");
    EXPECT_FALSE(back.GetHasBHLOption(-1));
}

// Five formula elements give three items: the one without syntaxFormula and the one without
// caption are dropped. As flags, -1, true and 7 read as set, while 0, FALSE and maybe read as
// clear. The formulas element is found although the root is not QV4.
TEST_F(FormulaListTest, ReadsFlagsLenientlyAndSkipsIncompleteElements) {
    Write("formulas.xml",
             "<?xml version=\"1.0\"?><Other><formulas>"
             "<formula caption=\"A\" syntaxFormula=\"x\" completeBarOnly=\"-1\" hasBHLOption=\"true\"/>"
             "<formula caption=\"NoSyntax\" completeBarOnly=\"-1\"/>"
             "<!-- a comment node --><formula syntaxFormula=\"no caption\"/>"
             "<formula caption=\"B\" syntaxFormula=\"y\" completeBarOnly=\"0\" hasBHLOption=\"maybe\"/>"
             "<formula caption=\"C\" syntaxFormula=\"z\" completeBarOnly=\"FALSE\" hasBHLOption=\"7\"/>"
             "</formulas></Other>");
    // The prompt must exist before the list, because the constructor loads the file and a message
    // would come from there.
    TScriptedPrompt prompt;
    TFormulaList list(PathOf("formulas.xml"));
    ASSERT_EQ(list.Count(), 3);
    // Indexes count the items kept, not the elements in the file: B is the fourth element but item
    // 1.
    EXPECT_EQ(list.GetCaption(0), "A");
    EXPECT_EQ(list.GetCaption(1), "B");
    EXPECT_EQ(list.GetCaption(2), "C");
    EXPECT_TRUE(list.GetCompleteBarOnly(0));
    EXPECT_TRUE(list.GetHasBHLOption(0));
    EXPECT_FALSE(list.GetCompleteBarOnly(1));
    EXPECT_FALSE(list.GetHasBHLOption(1));
    EXPECT_FALSE(list.GetCompleteBarOnly(2));
    EXPECT_TRUE(list.GetHasBHLOption(2));
    EXPECT_TRUE(prompt.messages.empty());
}

TEST_F(FormulaListTest, GroupsLookupAndDelete) {
    TFormulaList list(PathOf("none.xml"));
    list.Add(TFormulaItem("One", "", "A", "s1", false, false, ""));
    list.Add(TFormulaItem("Two", "", "", "s2", false, false, ""));
    list.Add(TFormulaItem("Three", "", " A ", "s3", false, false, ""));
    list.Add(TFormulaItem("Four", "", "b", "s4", false, false, ""));

    std::vector<std::string> groups;
    list.GetGroups(groups);
    // Four items give three groups: " A " falls in with "A" once its blanks are ignored, and the
    // empty group appears under its label.
    EXPECT_EQ(groups, (std::vector<std::string>{"A", kNotGroupedText, "b"}));

    TFormulaCaptions captions;
    // Each caption is paired with its index in the whole list. The same vector is passed twice,
    // and the second result holds no trace of "Two", so the call replaces what the vector held.
    list.GetGroupFormulas(captions, kNotGroupedText);
    EXPECT_EQ(captions, (TFormulaCaptions{{"Two", 1}}));
    list.GetGroupFormulas(captions, "a");
    EXPECT_EQ(captions, (TFormulaCaptions{{"One", 0}, {"Three", 2}}));

    EXPECT_EQ(list.IndexOfFormula("B", "FOUR"), 3);
    EXPECT_EQ(list.IndexOfFormula("", "two"), 1);
    // Both group and caption have to match: "Two" exists, but it is ungrouped.
    EXPECT_EQ(list.IndexOfFormula("A", "Two"), -1);

    // Items 0 and 2 go, the second although its group was added as " A ". The others close up, so
    // "Two" moves from index 1 to 0 and indexes fetched earlier no longer hold.
    list.DeleteGroup("A");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetCaption(0), "Two");
    EXPECT_EQ(list.GetCaption(1), "Four");
}

// Not XML, cut short, empty, or XML of another kind: a message where it
// does not parse, an empty list, and the user's file kept beside itself
// before the first save replaces it.
TEST_F(FormulaListTest, UnreadableFilesAreReportedAndKeptBeforeTheFirstSave) {
    struct BadCase {
        const char* text;
        bool message;
    };
    const BadCase cases[] = {
        {"this is not xml at all \x01\x02", true},
        {"<?xml version=\"1.0\"?><QV4 version=\"4.01\"><formulas><formula caption=\"A\" synt", true},
        {"", true},
        {"<?xml version=\"1.0\"?><Workspace><charts/></Workspace>", false},
    };
    for (const BadCase& c : cases) {
        // The backup of the case before must be gone, or this case's copy would have to take the
        // .bak2 name that is checked below to be absent.
        EmptyFolder();
        Write("MyAlerts.xml", c.text);
        TScriptedPrompt prompt;
        TFormulaList list(PathOf("MyAlerts.xml"));
        EXPECT_EQ(list.Count(), 0) << c.text;
        if (c.message) {
            ASSERT_EQ(prompt.messages.size(), 1u) << c.text;
            EXPECT_EQ(prompt.messages[0], "Unable to open formulas file: \"" + PathOf("MyAlerts.xml") + "\"");
        } else {
            EXPECT_TRUE(prompt.messages.empty());
        }
        list.Add(TFormulaItem("New", "", "", "s", false, false, ""));
        list.SaveToFile();
        // The backup holds the bytes as they were before loading, even for the empty file and for
        // the one that parsed without a message.
        EXPECT_EQ(Read("MyAlerts.xml.bak"), c.text);
        list.SaveToFile();  // later saves add no further copies
        EXPECT_FALSE(fs::exists(dir_ / "MyAlerts.xml.bak2"));
        TFormulaList back(PathOf("MyAlerts.xml"));
        EXPECT_EQ(back.Count(), 1);
    }
    // An older backup is never replaced.
    Write("MyAlerts.xml", "garbage");
    // The last pass of the loop left MyAlerts.xml.bak in the folder, so the copy made by this save
    // has to go to the next name, .bak2.
    TScriptedPrompt prompt;
    TFormulaList list(PathOf("MyAlerts.xml"));
    list.SaveToFile();
    EXPECT_EQ(Read("MyAlerts.xml.bak2"), "garbage");
}

TEST_F(FormulaListTest, FindsTheFileInAnyCaseAndSavesOverIt) {
    Write("myalerts.XML",
             "<QV4 version=\"4.01\"><formulas><formula caption=\"A\" syntaxFormula=\"x\"/></formulas></QV4>");
    TFormulaList list(PathOf("MyAlerts.xml"));
    ASSERT_EQ(list.Count(), 1);
    list.Add(TFormulaItem("B", "", "", "y", false, false, ""));
    list.SaveToFile();
    // This tells the two spellings apart only on a case-sensitive file system. There it shows that
    // the save went to the file that was found, not to a new one under the requested name.
    EXPECT_FALSE(fs::exists(dir_ / "MyAlerts.xml"));
    // One item was read and one added, so a count of 2 shows the save kept the old content.
    EXPECT_EQ(TFormulaList(PathOf("myalerts.XML")).Count(), 2);
}

}  // namespace formula_list_test
