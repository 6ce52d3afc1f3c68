// The workspace model headless: names and folders, flipping order, tiling,
// print margins, the workspace frame read from damaged files, the chart
// element and indicator templates.
#include "core/folders.h"
#include "core/log.h"
#include "core/tests/recording_log.h"
#include "chart/chart_element.h"
#include "chart/indicator_template.h"
#include "shell/print_layout.h"
#include "shell/window_tiling.h"
#include "shell/workspace_file.h"
#include "shell/workspace_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh scratch tree, with the program's folder pointed at the bin below it. The
// tests share no files and none of them depends on another having run first.
class WorkspaceModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time apart. Tests within one run reuse the
        // same path, so the folder is emptied before use as well as after, which also clears what
        // an aborted run left behind.
        dir_ = fs::temp_directory_path() / ("qv_wsmodel_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        // The executable's folder is bin, one level below dir_. Files the program keeps beside
        // bin, such as the QV.INI written by the print margins test, therefore belong directly in
        // dir_.
        UseExeFolder((dir_ / "bin").string() + "/");
    }
    // UseExeFolder is a free function, so its setting outlives the fixture object and has to be
    // undone here, before the tree it points into is removed.
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(dir_);
    }
    // Makes the parent folders first, so a test can name a nested path straight away. Binary mode
    // keeps the bytes exactly as given, and the temporary stream closes at the end of its
    // statement, so the file is complete on return. An existing file is overwritten.
    void Write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Returns the whole file byte for byte. A file that cannot be opened gives an empty string,
    // the same as an empty file.
    static std::string Read(const fs::path& p) {
        std::stringstream s;
        s << std::ifstream(p, std::ios::binary).rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(WorkspaceModel, NamesThatWouldLeaveTheGroupsFolderAreRefused) {
    struct Case { const char* name; bool ok; };
    // Blanks around a name are tolerated, but a name of nothing else is not. A dot inside a name
    // is fine, while "." and ".." as whole names are refused. Both slashes are refused on every
    // platform, and so is a control character such as a tab.
    const Case cases[] = {
        {"Metals", true}, {"  Grains 2 ", true}, {"a.b", true}, {"", false}, {"   ", false},
        {".", false},     {"..", false},         {"../x", false}, {"a/b", false}, {"a\\b", false},
        {"tab\there", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidEntryName(c.name), c.ok) << "name '" << c.name << "'";
}

TEST_F(WorkspaceModel, InsideMeansBelowByWholeComponents) {
    const fs::path groups = dir_ / "Groups";
    fs::create_directories(groups / "Metals");
    fs::create_directories(dir_ / "Groups2");
    // The link lies in Groups but leads to dir_, its parent. Comparing the path's text alone would
    // call it inside, so the check has to follow links.
    fs::create_symlink(dir_, groups / "escape");
    struct Case { fs::path path; bool allow_root; bool inside; };
    // The flag decides only whether the folder itself counts; a trailing slash does not turn it
    // into something below itself. A ".." has to be resolved before comparing, and a path that
    // does not exist yet must still get an answer, since new groups are checked before they are
    // made.
    const Case cases[] = {
        {groups / "Metals", false, true},
        {groups / "Metals" / "New", false, true},  // not made yet
        {groups, true, true},
        {groups, false, false},
        {groups.string() + "/", false, false},
        {dir_ / "Groups2", true, false},            // starts the same, lies beside
        {groups / ".." / "Groups2", true, false},
        {groups / "escape", false, false},          // a link that leads out
        {dir_, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideFolder(c.path.string(), groups.string(), c.allow_root), c.inside) << c.path;
}

// Only ".qvw" is a workspace name's extension: every other dot stays in the name.
TEST_F(WorkspaceModel, SavePathTakesTheWorkspaceExtension) {
    EXPECT_EQ(WorkspaceSavePath("/g/Metals", "Gold"), "/g/Metals/Gold.qvw");
    // Blanks around the name are trimmed, and a folder that already ends in a slash does not get a
    // second one.
    EXPECT_EQ(WorkspaceSavePath("/g/Metals/", " Gold.txt "), "/g/Metals/Gold.txt.qvw");
    EXPECT_EQ(WorkspaceSavePath("/g", "v1.2.qvw"), "/g/v1.2.qvw");
    EXPECT_EQ(WorkspaceSavePath("/g", "plan 1.5"), "/g/plan 1.5.qvw");
    // The extension is recognised in any case and kept as typed, so no second one is added.
    EXPECT_EQ(WorkspaceSavePath("/g", "Old.QVW"), "/g/Old.QVW");
    EXPECT_EQ(WorkspaceSavePath("/g", "dots."), "/g/dots..qvw");
}

TEST_F(WorkspaceModel, FlipsThroughTheFolderInCaseInsensitiveOrder) {
    const fs::path g = dir_ / "Groups" / "Metals";
    for (const char* n : {"silver.qvw", "Gold.QVW", "copper.qvw", "notes.txt"}) Write(g / n, "x");
    // A folder whose name ends like a workspace must not be listed, nor be flipped to.
    fs::create_directories(g / "sub.qvw");
    // Plain byte order would put "Gold.QVW" first, because capitals sort before small letters.
    ASSERT_EQ(ListWorkspaceFiles(g.string()), (std::vector<std::string>{"copper.qvw", "Gold.QVW", "silver.qvw"}));
    struct Case { const char* from; bool forward; const char* to; };
    // The start file is looked up without regard to case, and both ends wrap round: forward from
    // silver comes copper. A file that is no longer there goes to the first entry when flipping
    // forward and to the last when flipping back.
    const Case cases[] = {
        {"copper.qvw", true, "Gold.QVW"},    {"GOLD.qvw", true, "silver.qvw"}, {"silver.qvw", true, "copper.qvw"},
        {"copper.qvw", false, "silver.qvw"}, {"gone.qvw", true, "copper.qvw"}, {"gone.qvw", false, "silver.qvw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlipTarget((g / c.from).string(), c.forward), (g / c.to).string()) << c.from << " " << c.forward;
    // This folder was never made; with nothing to flip to, the result is an empty path rather than
    // an error.
    EXPECT_EQ(FlipTarget((dir_ / "empty" / "a.qvw").string(), true), "");
}

TEST_F(WorkspaceModel, CopyChartFileIsInAFolderOfThisUserAlone) {
    const std::string path = CopyChartFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename(), "QVCopyChart.xml");
    // The folder is checked, not the file, because its permissions decide who can reach what is
    // inside. The mask leaves out the owner's bits, so any single bit for group or others fails
    // the test.
    const auto perms = fs::status(fs::path(path).parent_path()).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(WorkspaceModel, TilingsFillTheAreaRowByRow) {
    using R = std::vector<TRect>;
    EXPECT_EQ(TileVerticalRects(0, 900, 600), R{});
    EXPECT_EQ(TileVerticalRects(1, 900, 600), (R{{0, 0, 900, 600}}));
    EXPECT_EQ(TileHorizontalRects(1, 900, 600), (R{{0, 0, 900, 600}}));
    // Five: two of half the width on the first row, three of a third on the second.
    EXPECT_EQ(TileVerticalRects(5, 900, 600),
              (R{{0, 0, 450, 300}, {450, 0, 450, 300}, {0, 300, 300, 300}, {300, 300, 300, 300}, {600, 300, 300, 300}}));
    // The horizontal tiling fills columns instead of rows: two windows of half the height on the
    // left, then three of a third on the right.
    EXPECT_EQ(TileHorizontalRects(5, 900, 600),
              (R{{0, 0, 450, 300}, {0, 300, 450, 300}, {450, 0, 450, 200}, {450, 200, 450, 200}, {450, 400, 450, 200}}));
    // Sizes are whole pixels rounded down: 901 / 3 gives 300, and the odd pixel stays free at the
    // right edge. With a single row the full height of 601 is used.
    EXPECT_EQ(TileVerticalRects(3, 901, 601), (R{{0, 0, 300, 601}, {300, 0, 300, 601}, {600, 0, 300, 601}}));
}

// The arguments are the count, the area, the base size and the step. Three windows take two steps,
// so 900 - 50 by 600 - 50 leaves 850 x 550 for each. Twenty would leave 900 - 475 = 425 of width,
// less than 532, so the base size holds instead.
TEST_F(WorkspaceModel, CascadeKeepsTheBaseSizeInsideTheArea) {
    using R = std::vector<TRect>;
    EXPECT_EQ(CascadeRects(0, 900, 600, 532, 322, 25), R{});
    // Few windows: one size for all, what the steps leave of the area.
    EXPECT_EQ(CascadeRects(3, 900, 600, 532, 322, 25), (R{{0, 0, 850, 550}, {25, 25, 850, 550}, {50, 50, 850, 550}}));
    // Many: never below the base size; the cascade starts again before it leaves the area.
    const R many = CascadeRects(20, 900, 600, 532, 322, 25);
    ASSERT_EQ(many.size(), 20u);
    for (size_t i = 0; i < many.size(); ++i) {
        EXPECT_EQ(many[i].width, 532) << i;
        EXPECT_EQ(many[i].height, 322) << i;
        EXPECT_LE(many[i].Right(), 900) << i;
        EXPECT_LE(many[i].Bottom(), 600) << i;
    }
    // Height is the tighter limit, as the width would allow (900 - 532) / 25 + 1 = 15 steps. The
    // twelfth window ends at 275 + 322 = 597; one more step would end at 622, so the next window
    // returns to the corner.
    EXPECT_EQ(many[11], (TRect{275, 275, 532, 322}));  // (600 - 322) / 25 + 1 = 12 steps fit
    EXPECT_EQ(many[12], (TRect{0, 0, 532, 322}));
    // An area smaller than the base size: the windows fit the area.
    EXPECT_EQ(CascadeRects(2, 400, 300, 532, 322, 25), (R{{0, 0, 400, 300}, {0, 0, 400, 300}}));
}

TEST_F(WorkspaceModel, PrintMarginsFromTheSettingsPerOrientation) {
    // Only the landscape margins are given, so the portrait ones read below have to come from the
    // defaults.
    Write(dir_ / "QV.INI", "[PrintMarginsLandscape]\nLeft=10\nTop=10\nRight=10\nBottom=5\n[Print]\nOrientation=1\n");
    EXPECT_TRUE(ReadPrintLandscape());
    const TPrintMargins land = ReadPrintMargins(true);
    // A margin is counted in tenths of the resolution given for its direction: 10 becomes 600
    // pixels and the bottom's 5 becomes 300. That leaves 6600 - 1200 = 5400 across and 5100 - 900
    // = 4200 down.
    EXPECT_EQ(PrintPageRect(6600, 5100, 600, 600, land), (TRect{600, 600, 5400, 4200}));
    const TPrintMargins port = ReadPrintMargins(false);
    EXPECT_EQ(port.left, 7);
    EXPECT_EQ(PrintPageRect(1000, 1000, 75, 75, port), (TRect{52, 52, 896, 896}));  // 52.5 goes to the even pixel
    EXPECT_EQ(PrintPageRect(1000, 1000, 85, 85, port), (TRect{60, 60, 880, 880}));  // 59.5 too
}

TEST_F(WorkspaceModel, FrameWrittenAndReadBack) {
    pugi::xml_node ws;
    // The call fills in ws, a handle into the document it returns. The document owns the node, so
    // doc must outlive every use of ws.
    auto doc = NewWorkspaceDocument({true, true, false, 2}, ws);
    ws.append_child("chart").append_attribute("left") = 5;
    // A comment between two windows must not be counted as one: the loaded list below holds two
    // entries, with quoteList at index 1.
    ws.append_child(pugi::node_comment).set_value("between");
    ws.append_child("quoteList");
    ASSERT_TRUE(doc->save_file((dir_ / "a.qvw").c_str()));
    const std::string text = Read(dir_ / "a.qvw");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<QV6 version=\"6.01\">"), std::string::npos);
    EXPECT_NE(text.find("<Workspace lastBars=\"1\" pdl=\"1\" dpl=\"0\" selectedIndex=\"2\">"), std::string::npos);

    auto w = LoadWorkspaceFile((dir_ / "a.qvw").string());
    EXPECT_EQ(w->status, TLoadedWorkspace::Status::Ok);
    ASSERT_EQ(w->windows.size(), 2u);
    EXPECT_STREQ(w->windows[1].name(), "quoteList");
    EXPECT_TRUE(w->header.pdl);
    EXPECT_EQ(w->header.selected_index, 2);
}

TEST_F(WorkspaceModel, DamagedFilesKeepTheWindowsThatCameThroughWhole) {
    const std::string head = "<?xml version=\"1.0\"?>\n<QV6 version=\"6.1\">\n <Workspace pdl=\"1\">\n";
    const std::string two = "  <chart left=\"1\"/>\n  <chart left=\"2\"><chartbox/></chart>\n";
    struct Case { const char* name; std::string text; TLoadedWorkspace::Status status; size_t windows; };
    // A window counts only if its element was closed before the damage, so the third, cut short,
    // is dropped and the two before it stay. Well-formed XML without a Workspace is an empty
    // workspace, not an error, and the element is found at any depth shown here.
    const Case cases[] = {
        {"cut inside the third window", head + two + "  <chart left=\"3\"><chartb", TLoadedWorkspace::Status::Damaged, 2},
        {"cut inside an attribute", head + two + "  <chart left=\"3", TLoadedWorkspace::Status::Damaged, 2},
        {"garbage after the frame", head + two + " </Workspace>\n</QV6><<", TLoadedWorkspace::Status::Damaged, 2},
        {"not XML", "PK\x03\x04 binary junk", TLoadedWorkspace::Status::Unreadable, 0},
        {"empty", "", TLoadedWorkspace::Status::Unreadable, 0},
        {"no Workspace element", "<QV6/>", TLoadedWorkspace::Status::Ok, 0},
        {"nested deeper", "<a><b><Workspace selectedIndex=\"x\"><chart/></Workspace></b></a>", TLoadedWorkspace::Status::Ok, 1},
    };
    for (const auto& c : cases) {
        Write(dir_ / "w.qvw", c.text);
        auto w = LoadWorkspaceFile((dir_ / "w.qvw").string());
        EXPECT_EQ(w->status, c.status) << c.name;
        EXPECT_EQ(w->windows.size(), c.windows) << c.name;
        if (c.status != TLoadedWorkspace::Status::Ok) {
            EXPECT_FALSE(w->problem.empty()) << c.name;
        }
        // No case holds a usable selectedIndex: it is absent or, in the nested one, the letter x.
        // Both must read as -1, not as 0, which would select the first window.
        EXPECT_EQ(w->header.selected_index, -1) << c.name;
    }
    EXPECT_EQ(LoadWorkspaceFile((dir_ / "missing.qvw").string())->status, TLoadedWorkspace::Status::Missing);
    // A folder in place of a file is reported like a file that is not there.
    EXPECT_EQ(LoadWorkspaceFile(dir_.string())->status, TLoadedWorkspace::Status::Missing);
}

TEST_F(WorkspaceModel, ChartElementWritesItsChildrenInOrderAndReadsThemBack) {
    TChartElement c;
    c.notes = "watch \"the\" <gap>";
    c.id = "-123456";
    pugi::xml_document parts;
    parts.load_string("<p><chartbox symbol=\"GC\"/><bollinger period=\"20\"/><ma len=\"9\"/><cpp bins=\"3\"/></p>");
    c.chartbox.Set(parts.first_child().child("chartbox"));
    // Read picks out the indicator elements and passes over the others, so the chartbox and cpp
    // siblings do not end up among the indicators.
    c.indicators.Read(parts.first_child());  // bollinger and ma, whatever their order in
    c.cpp.Set(parts.first_child().child("cpp"));
    c.update = {true, 5, 60};
    c.state.SetBarType(TQvState::kCandlesticks);
    c.has_state = true;

    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("chart");
    // Set before WriteContent, which adds its own attributes after those already present; the
    // check on notes below relies on that order.
    e.append_attribute("windowType") = 0;
    c.WriteContent(e);
    std::vector<std::string> order;
    for (pugi::xml_node n : e.children()) order.push_back(n.name());
    // The timeStudies element is written although none was set here.
    EXPECT_EQ(order, (std::vector<std::string>{"chartbox", "timeStudies", "indicators", "cpp", "update", "state"}));
    std::vector<std::string> ind;
    for (pugi::xml_node n : e.child("indicators").children()) ind.push_back(n.name());
    EXPECT_EQ(ind, (std::vector<std::string>{"ma", "bollinger"}));
    EXPECT_STREQ(e.first_attribute().next_attribute().name(), "notes");

    // The second argument is the id for a chart that has none stored. Here one is stored, so "999"
    // must not appear.
    const TChartElement back = TChartElement::Read(e, "999");
    EXPECT_EQ(back.notes, c.notes);
    EXPECT_EQ(back.id, "-123456");
    EXPECT_STREQ(back.chartbox.Node().attribute("symbol").value(), "GC");
    EXPECT_EQ(back.update, (TChartUpdate{true, 5, 60}));
    EXPECT_TRUE(back.has_state);
    EXPECT_TRUE(back.state.IsCandlesticks());
    EXPECT_STREQ(back.cpp.Node().attribute("bins").value(), "3");
}

// The update period of a stored chart is held to what its options dialog
// offers (1 to 9999 units of a second or a minute): a file's 0 must not
// re-read the chart without pause, nor a huge count overflow the timer.
TEST_F(WorkspaceModel, ChartElementUpdatePeriodIsHeldToItsDialogsRange) {
    struct Case {
        const char* frequency;
        const char* interval;
        int held_frequency, held_interval;
    };
    // Text that is no number, or too large for an int, falls back to 1, while a readable count is
    // cut to 9999: 2147483647 gives 9999 but 99999999999 gives 1. The interval is either 60 or 1,
    // so 59 becomes 1.
    const Case cases[] = {
        {"0", "0", 1, 1},          {"-1", "-1", 1, 1},       {"99999999999", "99999999999", 1, 1},
        {"2147483647", "60", 9999, 60}, {"abc", "abc", 1, 1}, {"9999", "60", 9999, 60},
        {"10000", "59", 9999, 1},  {"12", "1", 12, 1},       {"", "", 1, 1},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        pugi::xml_node update = doc.append_child("chart").append_child("update");
        update.append_attribute("autoUpdate") = "1";
        update.append_attribute("frequency") = c.frequency;
        update.append_attribute("interval") = c.interval;
        const TChartElement e = TChartElement::Read(doc.first_child(), "1");
        EXPECT_EQ(e.update, (TChartUpdate{true, c.held_frequency, c.held_interval}))
            << c.frequency << " x " << c.interval;
    }
}

TEST_F(WorkspaceModel, ChartElementDefaultsForWhatIsMissing) {
    pugi::xml_document doc;
    // An unknown element is skipped, and the second dma meets a slot already filled by the first.
    doc.load_string("<chart><update autoUpdate=\"1\"/><indicators><zz/><dma a=\"1\"/><dma a=\"2\"/></indicators></chart>");
    const TChartElement c = TChartElement::Read(doc.first_child(), "777");
    EXPECT_EQ(c.id, "777");
    EXPECT_EQ(c.notes, "");
    EXPECT_FALSE(c.chartbox.Has());
    EXPECT_EQ(c.update, (TChartUpdate{true, 1, 1}));
    // Fragments are indexed by kind of indicator, not by position in the file: dma belongs at 2
    // though zz comes first.
    EXPECT_STREQ(c.indicators.fragments[2].Node().attribute("a").value(), "2");  // the later one replaces
    EXPECT_FALSE(c.indicators.fragments[0].Has());
    EXPECT_FALSE(c.has_state) << "no state: the window keeps its chart's own";

    pugi::xml_document out;
    c.WriteContent(out.append_child("chart"));
    EXPECT_FALSE(out.first_child().child("state")) << "read without a state, written without one";
    // Emptying the document makes the next chart its first child again, which the checks below
    // look at.
    out.reset();
    TChartElement().WriteContent(out.append_child("chart"));
    EXPECT_TRUE(out.first_child().child("indicators"));
    EXPECT_FALSE(out.first_child().child("indicators").first_child());
    EXPECT_FALSE(out.first_child().child("chartbox"));
    EXPECT_NE(NewChartWindowId(), "");
}

TEST_F(WorkspaceModel, TemplatesRoundTripAndABadOneChangesNothing) {
    // Made before any template work, so it hears the whole test. The single line expected at the
    // end also shows that the good save and load logged nothing.
    TRecordingLog log;
    TIndicatorTemplate t;
    pugi::xml_document parts;
    parts.load_string("<p><timeStudies><pane kind=\"rsi\"/></timeStudies><trma n=\"3\"/></p>");
    t.time_studies.Set(parts.first_child().child("timeStudies"));
    t.indicators.Read(parts.first_child());
    t.state.SetThickBars();
    // The test does not make this folder itself, so the calls that name it and save into it have
    // to see to it.
    const std::string path = GetTemplatesFolder() + "/mine.tpl";
    ASSERT_TRUE(t.Save(path));
    const std::string text = Read(path);
    EXPECT_LT(text.find("<timeStudies>"), text.find("<indicators>"));
    EXPECT_LT(text.find("<indicators>"), text.find("<state "));

    TIndicatorTemplate back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_TRUE(back.has_state);
    EXPECT_TRUE(back.state.IsThickBars());
    EXPECT_STREQ(back.indicators.fragments[1].Node().attribute("n").value(), "3");
    EXPECT_STREQ(back.time_studies.Node().child("pane").attribute("kind").value(), "rsi");

    // The elements are left open, so parsing fails. It is loaded into the template already filled
    // above, to show that the earlier state survives a failed load.
    Write(dir_ / "bad.tpl", "<template><timeStudies>");
    EXPECT_FALSE(back.Load((dir_ / "bad.tpl").string()));
    EXPECT_TRUE(back.state.IsThickBars());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, kLogError);
    EXPECT_EQ(log.lines[0].second, "Unable to open \"" + (dir_ / "bad.tpl").string() + "\"");
}

}  // namespace
