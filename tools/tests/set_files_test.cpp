// Tests of choosing a saved set: what a set file writes into a tool's
// section, combined and fast Fibonacci time sets, three-file groups.
#include "tools/set_files.h"

#include "core/file_names.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/tests/desk_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Adds a QVSets folder and a scripted prompt to the desk fixture. Tests write set files there,
// apply them by name and read the outcome back from QvDesk.Ini; messages the tools would show are
// collected in the prompt.
class SetFiles : public DeskTest {
protected:
    void SetUp() override {
        // The base set-up runs first, because the new folder is made inside its root_.
        DeskTest::SetUp();
        std::filesystem::create_directories(root_ / "QVSets");
    }
    std::string WriteSet(const std::string& file, const std::string& text) const {
        const auto path = root_ / "QVSets" / file;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Builds a set of n selected rows whose values tell their position: Rows(2) holds 0.1 and 0.2,
    // each with width 2 and colour 255. Use at most 9 rows, since the tenth would be "0.10", the
    // same number as the first.
    static std::string Rows(int n) {
        std::string rows;
        for (int i = 1; i <= n; ++i)
            rows += "<row selected=\"1\" value=\"0." + std::to_string(i) + "\" width=\"2\" color=\"255\"/>";
        return "<QV4 version=\"4.01\"><set>" + rows + "</set></QV4>";
    }
    std::string Key(const std::string& section, const std::string& key) const {
        return TQvDeskIni().ReadString(section, key, "<none>");
    }
    TScriptedPrompt prompt_;
};

TEST_F(SetFiles, FiveRowSetRewritesOnlyItsRowsOfANineRowSection) {
    const TQvDeskIni ini;
    // Nine unticked rows stand in the section beforehand, so any row the set touches is
    // recognisable.
    for (int i = 1; i <= 9; ++i) ini.WriteString("PricePctRatios", "R" + std::to_string(i), "0,9");
    WriteSet("Five.PPR", Rows(5));
    ApplySingleSet("Five", "PPR", "PricePctRatios");
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Key("PricePctRatios", "R" + std::to_string(i)), "1,0." + std::to_string(i));
        EXPECT_EQ(Key("PricePctRatios", "Width" + std::to_string(i)), "2");
        EXPECT_EQ(Key("PricePctRatios", "Color" + std::to_string(i)), "255");
    }
    // The set has no rows 6 to 9, so these keep their old text; applying a set does not clear the
    // section first.
    for (int i = 6; i <= 9; ++i) EXPECT_EQ(Key("PricePctRatios", "R" + std::to_string(i)), "0,9");
    EXPECT_EQ(Key("PricePctRatios", "CurrentSet"), "Five");
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(SetFiles, RowAttributesAsWrittenAndDefaulted) {
    // No width and colour: only R; a zero width and a negative colour are not written;
    // a missing value is " 0"; a line break in a value stays on one ini line.
    WriteSet("Odd.PC",
             "<QV4><set><row selected=\"1\" value=\"3\"/><row width=\"0\" color=\"-1\"/>"
             "<row selected=\"0\" value=\"4&#10;[Other]\" color=\"0\"/></set></QV4>");
    ApplySingleSet("Odd", "PC", "PriceCounts");
    EXPECT_EQ(Key("PriceCounts", "R1"), "1,3");
    EXPECT_EQ(Key("PriceCounts", "Width1"), "<none>");
    EXPECT_EQ(Key("PriceCounts", "Color1"), "<none>");
    // Row 2 has neither attribute: a missing selected gives 0, and the value brings its own
    // leading blank.
    EXPECT_EQ(Key("PriceCounts", "R2"), "0, 0");
    EXPECT_EQ(Key("PriceCounts", "Width2"), "<none>");
    EXPECT_EQ(Key("PriceCounts", "Color2"), "<none>");
    // The parser turns "&#10;" into a real line break. Written as it is, it would end the line and
    // open a section named Other, so it becomes a blank.
    EXPECT_EQ(Key("PriceCounts", "R3"), "0,4 [Other]");
    // Colour 0 is a colour and is written, whereas a width of 0 is left out.
    EXPECT_EQ(Key("PriceCounts", "Color3"), "0");
    EXPECT_EQ(ReadDesk().find("\n[Other]"), std::string::npos) << ReadDesk();
}

TEST_F(SetFiles, MissingAndUnreadableFilesChangeNothing) {
    const TQvDeskIni ini;
    ini.WriteString("GannOptions", "R1", "1,1");
    ini.WriteString("GannOptions", "CurrentSet", "Old");
    // The whole text of the ini file is compared, so a changed CurrentSet or any added key would
    // show too.
    const std::string before = ReadDesk();
    ApplySingleSet("Gone", "ga", "GannOptions");
    EXPECT_EQ(ReadDesk(), before);
    // A missing file is passed over in silence; the damaged one below is reported once, with its
    // full path.
    EXPECT_TRUE(prompt_.messages.empty());

    const std::string path = WriteSet("Bad.ga", "<QV4><set><row");
    ApplySingleSet("Bad", "ga", "GannOptions");
    EXPECT_EQ(ReadDesk(), before);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Unable to open \"" + path + "\"");
}

TEST_F(SetFiles, CurrentSetNameAndListOfFiles) {
    EXPECT_EQ(LoadCurrentSetName("PriceCounts"), "No Set");
    // Without a section there is nothing to look up, and the result is empty instead of "No Set".
    EXPECT_EQ(LoadCurrentSetName(""), "");
    TQvDeskIni().WriteString("PriceCounts", "CurrentSet", "Mine");
    EXPECT_EQ(LoadCurrentSetName("PriceCounts"), "Mine");

    WriteSet("b.PC", Rows(1));
    WriteSet("a.pc", Rows(1));
    WriteSet("c.PPR", Rows(1));
    // A folder with a matching name must not be offered as a set.
    std::filesystem::create_directories(root_ / "QVSets" / "dir.PC");
    EXPECT_EQ(ListSetNames("PC"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(ListSetNames("RT2").empty());
}

TEST_F(SetFiles, CombinedSetAppliesTheSetsItNames) {
    WriteSet("P.CP2", Rows(2));
    // Missing.CT2 is named but never created, to show that one absent half does not hold back the
    // other.
    SaveCombinedSetFile((root_ / "QVSets" / "Both.RT2").string(), {"P.CP2", "Missing.CT2"});
    TCombinedSetNames names;
    ASSERT_EQ(ReadCombinedSetFile((root_ / "QVSets" / "Both.RT2").string(), names), TSetFileLoad::kLoaded);
    EXPECT_EQ(names.price_file, "P.CP2");
    EXPECT_EQ(names.time_file, "Missing.CT2");

    // This row must survive, because the time set that would replace it does not exist.
    TQvDeskIni().WriteString("CombinedFibTime2Ratios", "R1", "0,7");
    // The three sections are, in order, the one that records the combined set's name, the one for
    // the price rows and the one for the time rows.
    ApplyCombinedSet("Both", "RT2", "CombinedRet2Ratios", "CombinedFibPriceRetRatios", "CombinedFibTime2Ratios");
    EXPECT_EQ(Key("CombinedFibPriceRetRatios", "R2"), "1,0.2");
    EXPECT_EQ(Key("CombinedFibTime2Ratios", "R1"), "0,7");
    EXPECT_EQ(Key("CombinedRet2Ratios", "CurrentSet"), "Both");
}

TEST_F(SetFiles, CombinedSetNamingAFileOutsideItsFolderIsSkipped) {
    // The price name climbs out of QVSets to the ini file itself. Just that name is dropped: the
    // file still counts as loaded and its time name is kept.
    WriteSet("Esc.AP3",
             "<QV version=\"5.0\"><sets><priceSet filename=\"../QvDesk.Ini\"/><timeSet filename=\"T.CT3\"/>"
             "</sets></QV>");
    TCombinedSetNames names;
    EXPECT_EQ(ReadCombinedSetFile((root_ / "QVSets" / "Esc.AP3").string(), names), TSetFileLoad::kLoaded);
    EXPECT_EQ(names.price_file, "");
    EXPECT_EQ(names.time_file, "T.CT3");
}

TEST_F(SetFiles, FastFibTimeSetFillsItsThreeSections) {
    // The files have one, two and three rows, so R2 and R3 below can only come from a file that is
    // long enough.
    WriteSet("Quick.fft", Rows(1));
    WriteSet("Quick.ffr", Rows(2));
    WriteSet("Quick.ffa", Rows(3));
    // The second argument is just the section that receives CurrentSet; the three ratio sections
    // are fixed.
    ApplyFastFibTimeSet("Quick", "AnyNonBlank");
    EXPECT_EQ(Key("FibTimeAutoHHLLRatios", "R1"), "1,0.1");
    EXPECT_EQ(Key("FibTimeAutoRETRatios", "R2"), "1,0.2");
    EXPECT_EQ(Key("FibTimeAutoAPPRatios", "R3"), "1,0.3");
    EXPECT_EQ(Key("AnyNonBlank", "CurrentSet"), "Quick");
}

TEST_F(SetFiles, ChosenFilesAreFoundWhateverTheCaseOfTheirExtension) {
    // The menus list these under the upper-case extensions; choosing one applies it.
    WriteSet("lower.ppr", Rows(1));
    // The .fft and .ffa files of this set are absent, which neither stops the .ffr file nor gives
    // a message.
    WriteSet("Mixed.Ffr", Rows(2));
    // The combined set below names this file "P.CP2", so the case of the stem is ignored as well
    // as that of the extension.
    WriteSet("p.cp2", Rows(3));
    WriteSet("Both.rt2", "<QV version=\"5.0\"><sets><priceSet filename=\"P.CP2\"/></sets></QV>");
    ApplySingleSet("lower", "PPR", "PricePctRatios");
    ApplyFastFibTimeSet("Mixed", "AnyNonBlank");
    ApplyCombinedSet("Both", "RT2", "CombinedRet2Ratios", "CombinedFibPriceRetRatios", "CombinedFibTime2Ratios");
    struct Row {
        const char* section;
        const char* key;
        const char* value;
    };
    const Row kRows[] = {
        {"PricePctRatios", "R1", "1,0.1"},       {"PricePctRatios", "CurrentSet", "lower"},
        {"FibTimeAutoRETRatios", "R2", "1,0.2"}, {"AnyNonBlank", "CurrentSet", "Mixed"},
        {"CombinedFibPriceRetRatios", "R3", "1,0.3"}, {"CombinedRet2Ratios", "CurrentSet", "Both"},
    };
    for (const Row& r : kRows) EXPECT_EQ(Key(r.section, r.key), r.value) << r.section << " " << r.key;
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(SetFiles, GroupOfThreeFilesOfOneStem) {
    // A name saved without the extension the dialog proposes still gets all three files.
    const TRatioRowsShape shape{1, false, false};
    // Each list has its own value, and the middle one is unticked, so lists stored under the wrong
    // extension would be noticed.
    std::vector<TRatioRowState> h{{true, {"1"}, 1, 0}}, v{{false, {"2"}, 1, 0}}, a{{true, {"3"}, 1, 0}};
    const std::string chosen = (root_ / "QVSets" / "Sq").string();
    // The lists are matched to the extensions by position, so saving and loading must pass them in
    // the same order.
    SaveSetFileGroup(chosen, kSquareSetExtensions, {{{&shape, &h}, {&shape, &v}, {&shape, &a}}});
    for (const char* ext : {"Sq.pth", "Sq.ptv", "Sq.pta"}) EXPECT_TRUE(std::filesystem::exists(root_ / "QVSets" / ext));
    EXPECT_EQ(NameWithoutOwnExtension(chosen + ".pth", kSquareSetExtensions[0]), "Sq");

    std::vector<TRatioRowState> h2(1), v2(1), a2(1);
    // Loading starts from the name of one member, ".pth"; its extension is taken off to find the
    // other two.
    EXPECT_TRUE(LoadSetFileGroup(chosen + ".pth", kSquareSetExtensions, {{{&shape, &h2}, {&shape, &v2}, {&shape, &a2}}}));
    EXPECT_EQ(h2[0].values[0], "1");
    EXPECT_FALSE(v2[0].checked);
    EXPECT_EQ(a2[0].values[0], "3");
    EXPECT_EQ(ListSetNames("fft").size(), 0u);
}

}  // namespace
