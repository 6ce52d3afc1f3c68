// The workspace files of the two builders: the exact text of a live
// workspace, the file names, template bodies pasted unchanged, escaping, and
// failures that leave what was stored.
#include "live/live_workspace_files.h"

#include "core/xml_attr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace live_workspace_files_test {

namespace fs = std::filesystem;

// Gives every test a folder of its own, which the workspace functions write into and from which
// Read takes the result back byte for byte. The folder goes again in TearDown, so a test must not
// count on files of another one.
class LiveWorkspaceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs that run side by side out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("qv_lwf_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by a run that broke off, under a process id now used again, would upset the
        // tests that count or look for files. Removing a folder that is not there is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Read(const std::string& name) const {
        // Binary mode keeps the line ends as written. A file that does not open reads as an empty
        // string, so the comparison in the test is what fails.
        std::ifstream in(dir_ / name, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string Template(const std::string& text) const {
        const fs::path p = dir_ / "t.tpl";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is handed out. Each call writes over the same t.tpl, so a test has one template
        // at a time.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path dir_;
};

TEST_F(LiveWorkspaceFiles, LiveWorkspaceOfAPrefixedSymbolWithTwoIntervals) {
    ASSERT_TRUE(WriteLiveWorkspace(dir_.string(), "GLOBEX:ES", 500, true, "5", "Daily", "", "", ""));
    const std::string expected =
        "<?xml version=\"1.0\"?> \n"
        "<QV6 version=\"6.1\"> \n"
        "  <Workspace lastBars=\"1\" pdl=\"0\" dpl=\"0\"> \n"
        "    <chart windowType=\"0\" windowStatus=\"2\" > \n"
        "      <chartbox live=\"1\" chartNumber=\"0\" chartType=\"I\" symbol=\"GLOBEX:ES\" barCount=\"500\" "
        "interval=\"5\" allSessions=\"1\" > \n"
        "      </chartbox> \n"
        "      <state barType=\"4\" showBars=\"1\" showSwings=\"0\" showMarker=\"0\" thickBars=\"0\" cd=\"0\"/> \n"
        "    </chart> \n"
        "    <chart windowType=\"0\" windowStatus=\"2\" > \n"
        "      <chartbox live=\"1\" chartNumber=\"0\" chartType=\"D\" symbol=\"GLOBEX:ES\" barCount=\"500\" "
        "interval=\"Daily\" allSessions=\"1\" > \n"
        "      </chartbox> \n"
        "      <state barType=\"2\" showBars=\"1\" showSwings=\"0\" showMarker=\"0\" thickBars=\"0\" cd=\"0\"/> \n"
        "    </chart> \n"
        "  </Workspace> \n"
        "</QV6>\n";
    EXPECT_EQ(Read("ES.qvw"), expected);
}

TEST_F(LiveWorkspaceFiles, FileNames) {
    struct Row { const char* given; std::string stored, live; };
    // The stored name turns each colon and slash into an underscore. The live name first drops the
    // prefix with its colon, so "A:B/C\D" gives A_B_C_D for the one and B_C_D for the other.
    const Row rows[] = {
        {"A:B/C\\D", "A_B_C_D", "B_C_D"},
        {"ES", "ES", "ES"},
        {"X:../../evil", "X_.._.._evil", ".._.._evil"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(StoredChartWorkspaceName(r.given), r.stored) << r.given;
        EXPECT_EQ(LiveWorkspaceName(r.given), r.live) << r.given;
    }
    ASSERT_TRUE(WriteStoredChartWorkspace(dir_.string(), "A:B/C\\D", 7, ""));
    EXPECT_TRUE(fs::exists(dir_ / "A_B_C_D.qvw"));
    // Without a template the line where its body would go is still written, as six blanks and a
    // line end.
    EXPECT_EQ(Read("A_B_C_D.qvw"),
              "<?xml version=\"1.0\"?> \n<QV6 version=\"6.1\"> \n  <Workspace lastBars=\"1\" pdl=\"0\" dpl=\"0\"> \n"
              "    <chart windowType=\"0\" windowStatus=\"2\" > \n      <chartbox live=\"0\" chartNumber=\"7\" > \n"
              "      </chartbox> \n      \n    </chart> \n  </Workspace> \n</QV6>\n");
    // A dot stays in the name; a name ending in ".qvw" has its extension already.
    for (const auto& [chart, file] : {std::pair{"Gold 1.5", "Gold 1.5.qvw"}, std::pair{"Plan.QVW", "Plan.QVW"}}) {
        ASSERT_TRUE(WriteStoredChartWorkspace(dir_.string(), chart, 7, "")) << chart;
        EXPECT_TRUE(fs::is_regular_file(dir_ / file)) << chart;
    }
    // These files would exist if ".5" were taken for an extension and replaced, or if the check
    // for ".qvw" minded the case of the letters.
    EXPECT_FALSE(fs::exists(dir_ / "Gold 1.qvw"));
    EXPECT_FALSE(fs::exists(dir_ / "Plan.QVW.qvw"));
}

TEST_F(LiveWorkspaceFiles, ChartTypes) {
    struct Row { const char* interval; const char* type; };
    for (const Row r : {Row{"5", "I"}, Row{"60", "I"}, Row{"Daily", "D"}, Row{"Weekly", "W"}, Row{"Monthly", "M"},
                        Row{"5m", "5"}})
        EXPECT_EQ(LiveChartTypeOf(r.interval), r.type) << r.interval;
}

TEST_F(LiveWorkspaceFiles, TemplateBodyIsPastedUnchanged) {
    // CR LF, LF and CR line ends alike; the first two lines and the last go.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const std::string e = eol;
        const std::string tpl = Template("<?xml version=\"1.0\"?>" + e + "<template>" + e +
                                         "  <timeStudies note=\"100% of %d %s\"/>" + e + "  <state barType=\"3\"/>" +
                                         e + "</template>" + e);
        // The body's lines come back joined by a bare CR whatever the file used, with none after
        // the last line.
        EXPECT_EQ(ReadTemplateBody(tpl), "  <timeStudies note=\"100% of %d %s\"/>\r  <state barType=\"3\"/>");
        ASSERT_TRUE(WriteLiveWorkspace(dir_.string(), "NQ", 100, false, "Weekly", "", "", "", tpl));
        const std::string text = Read("NQ.qvw");
        // Writing turns that CR into LF. The percent signs are in the text because a body used as
        // a format string would come out changed.
        EXPECT_NE(text.find("</chartbox> \n  <timeStudies note=\"100% of %d %s\"/>\n  <state barType=\"3\"/>\n"
                            "    </chart> \n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("showBars"), std::string::npos) << "the template's state, not the default one";
        ASSERT_TRUE(WriteStoredChartWorkspace(dir_.string(), "Beta", 3, tpl));
        // The stored chart puts six blanks before the body, so the first line, with two of its
        // own, starts after eight.
        EXPECT_NE(Read("Beta.qvw").find("      </chartbox> \n        <timeStudies note=\"100% of %d %s\"/>\n"),
                  std::string::npos);
    }
    // Three lines are the two dropped at the top and the one dropped at the end, so nothing
    // remains.
    for (const std::string& short_file : {std::string("a\nb\nc\n"), std::string("")})
        EXPECT_EQ(ReadTemplateBody(Template(short_file)), "");
    EXPECT_EQ(ReadTemplateBody(""), "");
    EXPECT_EQ(ReadTemplateBody((dir_ / "missing.tpl").string()), "");
}

TEST_F(LiveWorkspaceFiles, AttributeValuesAreEscaped) {
    // The apostrophe stays as it is, since the values stand between double quotes.
    EXPECT_EQ(EscapeXmlAttribute("A&B<\"'>"), "A&amp;B&lt;&quot;'&gt;");
    ASSERT_TRUE(WriteLiveWorkspace(dir_.string(), "A&B<\"", 10, false, "1", "", "", "", ""));
    // The file name carries the symbol's raw characters, and the escaping applies to the attribute
    // alone.
    EXPECT_NE(Read("A&B<\".qvw").find("symbol=\"A&amp;B&lt;&quot;\""), std::string::npos);
}

TEST_F(LiveWorkspaceFiles, FailuresLeaveWhatWasStored) {
    EXPECT_FALSE(WriteLiveWorkspace((dir_ / "no such folder").string(), "ES", 1, false, "1", "", "", "", ""));
    EXPECT_FALSE(WriteLiveWorkspace(dir_.string(), "GLOBEX:", 1, false, "1", "", "", "", "")) << "no name";
    EXPECT_FALSE(WriteWorkspaceFile("", "x", ""));
    // A folder in the file's place cannot be replaced; nothing is left beside it.
    fs::create_directories(dir_ / "Busy.qvw");
    EXPECT_FALSE(WriteStoredChartWorkspace(dir_.string(), "Busy", 1, ""));
    EXPECT_TRUE(fs::is_directory(dir_ / "Busy.qvw"));
    int files = 0;
    // Counts plain files, so a half-written helper file left by one of the failed calls would
    // show. The Busy.qvw folder itself is not counted.
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0);
    // A file already there is replaced whole.
    std::ofstream(dir_ / "ES.qvw") << "old";
    ASSERT_TRUE(WriteLiveWorkspace(dir_.string(), "ES", 1, false, "1", "", "", "", ""));
    // With position 0, rfind matches at the start of the text or not at all, which makes it a test
    // of the prefix.
    EXPECT_EQ(Read("ES.qvw").rfind("<?xml", 0), 0u);
}

}  // namespace live_workspace_files_test
