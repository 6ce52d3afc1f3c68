// Tests of the ratio panels' set files: round trips, files with fewer or more
// rows than the panel, what a hand-edited or damaged file does.
#include "tools/ratio_set_file.h"

#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Rows = std::vector<TRatioRowState>;

// Gives each test an empty folder of its own for set files. Write plants a hand-made file for the
// loader, and Read fetches the raw text of what the saver produced, so the two directions can be
// checked apart from each other.
class RatioSetFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name, which works because TearDown removes the folder
        // before the next SetUp.
        dir_ = std::filesystem::temp_directory_path() / ("qv_sets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    // A file that cannot be opened reads as an empty text.
    std::string Read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};

TRatioRowState Row(bool checked, std::vector<std::string> values, int width = 1, int32_t color = 0) {
    return {checked, std::move(values), width, color};
}

TEST_F(RatioSetFile, RowsWithWidthsAndColoursComeBackAsSaved) {
    const TRatioRowsShape shape{2, true, true};
    const Rows saved{Row(true, {"1", "2"}, 3, 255), Row(false, {"0.5", "4"}, 1, 16711680)};
    const std::string path = (dir_ / "Pairs.ga").string();
    SaveRatioSetFile(path, shape, saved);

    const std::string text = Read(path);
    EXPECT_NE(text.find("<QV4 version=\"4.01\">"), std::string::npos) << text;
    // The whole element is matched as one string, so the order of the attributes and the spacing
    // are fixed too. The first field is "value" and the second "value1".
    EXPECT_NE(text.find("<row selected=\"1\" value=\"1\" value1=\"2\" width=\"3\" color=\"255\" />"),
              std::string::npos)
        << text;

    // Filled with other contents than the saved rows: between them the two rows differ in check
    // mark, values, width and colour, so a member that the loader left alone would show.
    Rows loaded(2, Row(true, {"9", "9"}, 1, 7));
    EXPECT_EQ(LoadRatioSetFile(path, shape, loaded), TSetFileLoad::kLoaded);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded[i].checked, saved[i].checked) << i;
        EXPECT_EQ(loaded[i].values, saved[i].values) << i;
        EXPECT_EQ(loaded[i].width, saved[i].width) << i;
        EXPECT_EQ(loaded[i].color, saved[i].color) << i;
    }
}

TEST_F(RatioSetFile, PanelsWithoutToggleOrColourWriteNeither) {
    const std::string path = (dir_ / "Plain.RET").string();
    // The row itself carries width 3 and colour 255; it is the shape, with only its field count
    // given, that keeps them out of the file.
    SaveRatioSetFile(path, {1}, {Row(true, {"0.618"}, 3, 255)});
    const std::string text = Read(path);
    EXPECT_EQ(text.find("width"), std::string::npos) << text;
    EXPECT_EQ(text.find("color"), std::string::npos) << text;
}

TEST_F(RatioSetFile, FewerRowsKeepTheRestMoreAreIgnoredOtherNodesSkipped) {
    const std::string path = Write("Mixed.RET",
                                   "<?xml version=\"1.0\"?>\n<QV4 version=\"4.01\"><set>\n"
                                   "  <!-- edited by hand -->\n  stray text\n  <?note keep?>\n"
                                   "  <row selected=\"1\" value=\"0,382\" width=\"2\"/>\n"
                                   "  <other value=\"5\"/>\n"
                                   "  <row value=\"1.618\" width=\"3\" color=\"32768\"/>\n"
                                   "</set></QV4>\n");
    const TRatioRowsShape shape{1, true, true};
    // Checked, 9, width 3 and colour 7 are the marks of an untouched row, by which the third row
    // is recognised below.
    Rows three(3, Row(true, {"9"}, 3, 7));
    EXPECT_EQ(LoadRatioSetFile(path, shape, three), TSetFileLoad::kLoaded);
    EXPECT_TRUE(three[0].checked);
    // The decimal comma of "0,382" is read as a point.
    EXPECT_EQ(three[0].values, std::vector<std::string>{"0.382"});
    // The file says 2, which counts as the thin line and becomes 1.
    EXPECT_EQ(three[0].width, 1);
    EXPECT_EQ(three[0].color, 0);  // missing colour: 0
    EXPECT_FALSE(three[1].checked);  // missing "selected": not selected
    // The "other" element between the two rows takes up no place, so 1.618 lands in the second row
    // and not the third.
    EXPECT_EQ(three[1].values, std::vector<std::string>{"1.618"});
    EXPECT_EQ(three[1].width, 3);
    EXPECT_EQ(three[1].color, 32768);
    EXPECT_TRUE(three[2].checked);  // beyond the last row: as it was
    EXPECT_EQ(three[2].values, std::vector<std::string>{"9"});
    EXPECT_EQ(three[2].width, 3);

    // The same file on a panel of one row: the surplus row is dropped and the load still succeeds.
    Rows one(1, Row(false, {"9"}));
    EXPECT_EQ(LoadRatioSetFile(path, shape, one), TSetFileLoad::kLoaded);
    EXPECT_EQ(one[0].values, std::vector<std::string>{"0.382"});
}

TEST_F(RatioSetFile, HooksSeeTheRootOnSaveAndTheSetOnLoad) {
    const std::string path = (dir_ / "Hooked.bl").string();
    // The hook runs after the rows are in the tree but before the file is written, so what it adds
    // to the root or the set is saved with them.
    SaveRatioSetFile(path, {1}, {Row(true, {"1"})}, [](pugi::xml_node root) {
        EXPECT_STREQ(root.name(), "QV4");
        EXPECT_TRUE(root.child("set").child("row"));  // the rows are written first
        root.append_attribute("lines") = 4;
        WriteRatioSetKind(root.child("set"), 3);
    });
    EXPECT_NE(Read(path).find("lines=\"4\""), std::string::npos);

    std::string seen, kind;
    Rows rows(1, Row(false, {"0"}));
    // The row starts unchecked and the file has it checked, so the check mark seen inside the hook
    // proves that the rows were filled in first.
    LoadRatioSetFile(path, {1}, rows, [&](pugi::xml_node set) {
        seen = set.name();
        kind = ReadRatioSetKind(set);
        EXPECT_TRUE(rows[0].checked);  // the rows are read first
    });
    // Both strings stay empty if the hook is never called, so these two checks also show that it
    // ran.
    EXPECT_EQ(seen, "set");
    EXPECT_EQ(kind, "price");
    // A null node, as for a set that is not there, reads as "count".
    EXPECT_EQ(ReadRatioSetKind(pugi::xml_node()), "count");
}

TEST_F(RatioSetFile, KindOfCountAndPricePanels) {
    pugi::xml_document doc;
    pugi::xml_node set = doc.append_child("set");
    WriteRatioSetKind(set, 0);
    EXPECT_EQ(ReadRatioSetKind(set), "count");
    WriteRatioSetKind(set, 2);  // replaces, never a second attribute
    EXPECT_EQ(ReadRatioSetKind(set), "price");
    // Two writes to the same node leave one attribute.
    EXPECT_EQ(std::distance(set.attributes_begin(), set.attributes_end()), 1);
}

TEST_F(RatioSetFile, MissingUnparsableAndSetlessFilesChangeNothing) {
    // Not passed to the loader, so it has to exist before the first load to collect the messages.
    TScriptedPrompt prompt;
    const Rows before(2, Row(true, {"9"}, 3, 7));
    Rows rows = before;
    EXPECT_EQ(LoadRatioSetFile((dir_ / "none.RET").string(), {1, true, true}, rows), TSetFileLoad::kMissing);
    EXPECT_TRUE(prompt.messages.empty());

    // The text breaks off inside the row tag, after a complete value. Even so, nothing of it may
    // reach the rows.
    const std::string broken = Write("Broken.RET", "<QV4><set><row value=\"1\"");
    EXPECT_EQ(LoadRatioSetFile(broken, {1, true, true}, rows), TSetFileLoad::kUnreadable);
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0], "Unable to open \"" + broken + "\"");

    bool loaded = false;
    const std::string setless = Write("Empty.RET", "<QV4 version=\"4.01\"><rows/></QV4>");
    // This file parses, but its root has no "set" child. The load hook must then stay uncalled,
    // since there is no node to give it.
    EXPECT_EQ(LoadRatioSetFile(setless, {1, true, true}, rows, [&](pugi::xml_node) { loaded = true; }),
              TSetFileLoad::kNoSet);
    EXPECT_FALSE(loaded);
    // The same rows went through all three loads, so one comparison at the end covers them all.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].values, before[i].values);
        EXPECT_EQ(rows[i].width, before[i].width);
    }
}

// One bad field spoils the whole row: value="2" is a good number, but with value1="two" beside it
// both fields become 0 and the row is unchecked. The next row is read as usual.
TEST_F(RatioSetFile, AValueThatIsNotANumberGivesTheRowItsDefaultWithAWarning) {
    const std::string path = Write("Bad.ga",
                                   "<QV4><set><row selected=\"1\" value=\"2\" value1=\"two\" width=\"3\"/>"
                                   "<row selected=\"1\" value=\"3\" value1=\"4\"/></set></QV4>");
    TRecordingLog log;
    Rows rows(2, Row(true, {"9", "9"}));
    LoadRatioSetFile(path, {2, true, false}, rows);
    EXPECT_FALSE(rows[0].checked);
    EXPECT_EQ(rows[0].values, (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(rows[0].width, 3);  // the row's look is still read
    EXPECT_TRUE(rows[1].checked);
    EXPECT_EQ(rows[1].values, (std::vector<std::string>{"3", "4"}));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogWarning);
    // The message counts rows from 1, so rows[0] is "row 1", and it names the attribute with its
    // text as well as the file.
    EXPECT_NE(log.lines[0].second.find("value1=two in row 1"), std::string::npos) << log.lines[0].second;
    EXPECT_NE(log.lines[0].second.find(path), std::string::npos) << log.lines[0].second;
}

TEST_F(RatioSetFile, AFailedSaveThrowsRatherThanReportSuccess) {
    // The folder is never created, so the file cannot be opened for writing. The saver must
    // neither create the folder itself nor return normally.
    const std::string path = (dir_ / "missing_folder" / "Set.RET").string();
    EXPECT_THROW(SaveRatioSetFile(path, {1}, {Row(true, {"1"})}), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
