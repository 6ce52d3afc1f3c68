// Matrix cycles: files laid out from template anchors, inversions, hit
// tests, the saved element and the market editor's files.
#include "core/folders.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "tools/matrix_cycle_editor.h"
#include "tools/matrix_cycles.h"
#include "platform/tests/child_process_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace matrix_cycles_test {

namespace fs = std::filesystem;

// Catches warnings for as long as it is in scope. The constructor puts it in place of the current
// logger and the destructor puts that logger back, so captures must end in the reverse order of
// their creation. The replaced logger is only pointed to, not owned.
class MatrixLogCapture : public TLog {
public:
    MatrixLogCapture() { previous_ = SetLog(this); }
    ~MatrixLogCapture() override { SetLog(previous_); }
    void AddLine(int level, std::string_view text, bool) override {
        // Other levels are dropped, so a test can count warnings exactly. The text is copied
        // because a string_view does not keep its characters alive.
        if (level == kLogWarning) warnings.emplace_back(text);
    }
    std::vector<std::string> warnings;

private:
    TLog* previous_ = nullptr;
};

// An installation whose matrix-cycles folders are named in other cases
// than the program spells them.
class MatrixCycles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's tree; the
        // removal below clears what an earlier process with the same id may have left.
        root_ = fs::temp_directory_path() / ("qv_mc_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "MatrixCycles" / "Templates");
        fs::create_directories(root_ / "MatrixCycles" / "Markets" / "Gold");
        // The program is told it runs from bin, while MatrixCycles lies beside bin, so the lookup
        // has to start from the parent of the exe folder.
        UseExeFolder((root_ / "bin").string());
    }
    void TearDown() override {
        // The exe folder outlives the fixture, so it is moved off this tree before the tree is
        // deleted.
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // Written in binary mode so that the line ends in the text, \r\n or \n, reach the file exactly
    // as the test gives them.
    void Template(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / "MatrixCycles" / "Templates" / name, std::ios::binary) << text;
    }
    // Creates the market's folder when it is not there yet, so a test can add another market
    // simply by naming it.
    void Market(const std::string& file, const std::string& text, const std::string& market = "Gold") const {
        fs::create_directories(root_ / "MatrixCycles" / "Markets" / market);
        std::ofstream(root_ / "MatrixCycles" / "Markets" / market / file, std::ios::binary) << text;
    }
    // Two anchors (10 Jan and 1 Mar 2020) around an id-2 line, with a
    // comment and an unreadable line; a market of points 1 and 2 at 10 and 20 days.
    void TwoAnchorsTwoLines() const {
        // The first line gives the date format and the rest are number,date. Only lines numbered 1
        // act as anchors, so the 1 February line lays out no points. MT1 goes with the Cycle1
        // file, as MT2 does with Cycle2.
        Template("MT1", "M/d/yyyy\r\n1,1/10/2020\r\n2,2/1/2020\r\n; anchors\r\n1,xx\r\n1,3/1/2020\r\n");
        // Two of the four lines count: the one behind the semicolon and the one without numbers
        // are passed over. Two anchors times two points give the four points the tests expect.
        Market("cycle1.MC", "1,10\n;1,5\n2,20\nabc,def\n");
    }
    fs::path root_;
};

// Each anchor lays out the whole market file before the next anchor starts: 10 January gives 20
// and 30 January, then 1 March gives 11 and 21 March. The names are passed in other cases than the
// folders have, so this also covers the lookup regardless of case.
TEST_F(MatrixCycles, MarketLaidOutFromAnchorsInAnchorThenFileOrder) {
    TwoAnchorsTwoLines();
    Template("Lunar", "d.M.yyyy\n1,15.1.2020\n3,20.1.2020\n");
    TMatrixCycleManager m;
    m.LoadFiles("LUNAR", "gold");
    const double a1 = EncodeDate(2020, 1, 10), a2 = EncodeDate(2020, 3, 1);
    const struct {
        double date;
        int id;
        int phase;
    } expected[] = {{a1 + 10, 1, 1}, {a1 + 20, 2, 0}, {a2 + 10, 1, 1}, {a2 + 20, 2, 0}};
    ASSERT_EQ(m.ShortTerm->Points.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const TMatrixDataPoint& p = m.ShortTerm->Points[i];
        EXPECT_DOUBLE_EQ(p.Date1, expected[i].date) << "point " << i;
        EXPECT_EQ(p.Id, expected[i].id) << "point " << i;
        EXPECT_EQ(p.Phase, expected[i].phase) << "point " << i;
        // Missing offsets are 0: the range ends sit on the anchor.
        EXPECT_DOUBLE_EQ(p.Date2, expected[i].date - (expected[i].id == 1 ? 10 : 20)) << "point " << i;
        EXPECT_EQ(p.Cycle, m.ShortTerm);
    }
    // The template in its own date format; the other cycles have no file.
    ASSERT_EQ(m.Template->Points.size(), 2u);
    // Day comes first in this template, so 20.1.2020 is 20 January. The point numbered 3 is kept
    // too: the template shows its lines as they are and does not pick out anchors.
    EXPECT_DOUBLE_EQ(m.Template->Points[1].Date1, EncodeDate(2020, 1, 20));
    EXPECT_EQ(m.Template->Points[1].Id, 3);
    EXPECT_TRUE(m.MidTerm->Points.empty());
    // Loaded files are keyed by their upper-cased path and not read again.
    EXPECT_NE(m.ShortTerm->FileName.find("CYCLE1.MC"), std::string::npos);
    // A mark set by hand as a probe: reading the file again would rebuild the points and lose it.
    m.ShortTerm->Points[0].Inverted = 1;
    m.LoadFiles("LUNAR", "gold");
    EXPECT_EQ(m.ShortTerm->Points[0].Inverted, 1);
}

TEST_F(MatrixCycles, MissingFilesAndAnchorTemplates) {
    TwoAnchorsTwoLines();
    Market("Cycle2.mc", "1,5,1,9\n");  // no MT2: the mid term stays as it was
    TMatrixCycleManager m;
    // A single placeholder point makes "left alone" visible: clearing the cycle would give 0
    // points, and laying it out would replace this one.
    m.MidTerm->Points.push_back({});
    m.LoadFiles("", "Gold");
    EXPECT_EQ(m.ShortTerm->Points.size(), 4u);
    EXPECT_EQ(m.MidTerm->Points.size(), 1u);
    // A market without a file for the cycle clears it.
    Market("readme.txt", "", "Silver");
    m.LoadFiles("", "Silver");
    EXPECT_TRUE(m.ShortTerm->Points.empty());
}

TEST_F(MatrixCycles, InversionsFlipPointAndLaterPoints) {
    TMatrixCycleManager m;
    TMatrixCycle& c = *m.MidTerm;
    for (int i = 0; i < 4; ++i) {
        TMatrixDataPoint p;
        p.Id = i % 2 + 1;
        // Even positions get number 1 and phase 1, odd ones number 2 and phase 0, which gives the
        // starting pattern TBTB.
        p.Phase = static_cast<uint8_t>(i % 2 == 0);
        p.Date1 = 100 + i;
        p.Cycle = &c;
        c.Points.push_back(p);
    }
    auto bands = [&] {
        std::string s;
        for (const TMatrixDataPoint& p : c.Points) s += p.InTopBand() ? 'T' : 'B';
        return s;
    };
    ASSERT_EQ(bands(), "TBTB");
    const struct {
        int point;
        bool statically;
        const char* after;
    } steps[] = {
        {1, false, "TTBT"},  // numbered 2: itself and every later point
        {1, false, "TBTB"},  // again: restored
        {2, false, "TBBB"},  // numbered 1: itself only
        {2, false, "TBTB"},
        {3, true, "TBTT"},   // static: itself only
    };
    // The steps build on each other, so their order matters: each expected string includes what
    // the earlier toggles left behind.
    for (const auto& s : steps) {
        if (s.statically) c.Points[s.point].ToggleStaticInversion();
        else c.Points[s.point].ToggleInversion();
        EXPECT_EQ(bands(), s.after) << "point " << s.point;
    }
    // Point 3 still carries its static flip, so this toggle takes TBTT to TTBB. The reset then has
    // to undo both kinds to get back to TBTB.
    c.Points[1].ToggleInversion();
    m.ResetInversions();
    EXPECT_EQ(bands(), "TBTB");
    // Static inversions stay recorded and are written with the chart.
    EXPECT_EQ(c.Points[3].StaticInversion, 1);
    EXPECT_EQ(c.Points[1].Inversion, 0);
    pugi::xml_document doc;
    m.WriteXml(doc);
    EXPECT_TRUE(doc.child("MatrixCycles").child("midTerm").child("StaticInversion"));
}

TEST_F(MatrixCycles, HitTestOnlyNumbersBelowThreeOfShownMarketCycles) {
    TMatrixCycleManager m;
    // Both cycles hold a point numbered 3 and then one numbered 2 at the same spot, so a hit must
    // pass over the first and return index 1. The casts give the list one pointer type.
    for (TMatrixCycle* c : {static_cast<TMatrixCycle*>(m.Template), static_cast<TMatrixCycle*>(m.LongTerm)})
        for (int id : {3, 2}) {
            TMatrixDataPoint p;
            p.Id = id;
            p.X = 50;
            p.Y = 20;
            p.Cycle = c;
            c->Points.push_back(p);
        }
    EXPECT_EQ(m.HitTest(50, 20), nullptr);  // nothing selected
    m.SetTemplateCycle(true, 1, 2, 3, 4);
    EXPECT_EQ(m.HitTest(50, 20), nullptr);  // the template cannot be hit
    m.SetLongTerm(true, 7);
    // The result points into the cycle's own vector, so it holds only until the points are added
    // to or reloaded.
    EXPECT_EQ(m.HitTest(50, 20), &m.LongTerm->Points[1]);
    // Five pixels off in both directions still hits; the next check, six off in one direction,
    // misses.
    EXPECT_EQ(m.HitTest(55, 25), &m.LongTerm->Points[1]);
    EXPECT_EQ(m.HitTest(56, 20), nullptr);
    EXPECT_EQ(m.BandsHeight(), 3 + 21);
}

TEST_F(MatrixCycles, ElementRoundTripsInversionsByWholeDay) {
    // The template dates carry a time of day; inversions still come back.
    Template("MT2", "M/d/yyyy\n1,1/10/2020 12:30\n");
    Market("Cycle2.mc", "1,10,5,15\n2,20,10,30\n3,30,20,40\n");
    TMatrixCycleManager m;
    m.LoadFiles("", "Gold");
    m.SetMidTerm(true, 255);
    ASSERT_EQ(m.MidTerm->Points.size(), 3u);
    m.MidTerm->Points[1].ToggleInversion();
    m.MidTerm->Points[0].ToggleInversion();  // numbered 1: static
    pugi::xml_document doc;
    pugi::xml_node chartbox = doc.append_child("chartbox");
    m.WriteXml(chartbox);
    pugi::xml_node mid = chartbox.child("MatrixCycles").child("midTerm");
    // The anchor of 10 January 12:30 plus 20 days is 30 January 12:30, but only the whole day is
    // written. Reading therefore has to match by day, since the exact date would differ by the
    // half-day part.
    EXPECT_EQ(std::string(mid.child("Inversion").attribute("Date").value()),
              std::to_string(static_cast<int>(EncodeDate(2020, 1, 30))));
    // Non-element children among the inversions are skipped.
    mid.prepend_child(pugi::node_comment).set_value("kept by hand");
    mid.append_child(pugi::node_pcdata).set_value("text");
    std::ostringstream saved;
    doc.save(saved);

    pugi::xml_document reopened;
    ASSERT_TRUE(reopened.load_string(saved.str().c_str()));
    TMatrixCycleManager r;
    // The fresh manager gets no LoadFiles call: reading the element also loads the named market,
    // and the inversions need those points to land on.
    r.ReadXml(reopened.child("chartbox").child("MatrixCycles"));
    EXPECT_EQ(r.DataPath, "Gold");
    EXPECT_EQ(r.MidTerm->Selected, 1);
    EXPECT_EQ(r.MidTerm->Color, 255);
    ASSERT_EQ(r.MidTerm->Points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.MidTerm->Points[i].InTopBand(), m.MidTerm->Points[i].InTopBand()) << "point " << i;
        EXPECT_EQ(r.MidTerm->Points[i].StaticInversion, m.MidTerm->Points[i].StaticInversion) << "point " << i;
    }
    EXPECT_EQ(r.Template->Colors[2], 0xFF0000);  // defaults kept for attributes present
}

TEST_F(MatrixCycles, NamesReachingOutsideTheFolderAreRefused) {
    TwoAnchorsTwoLines();
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "outside" / "Cycle1.mc") << "1,10\n";
    // The names cover a step to the parent, the bare parent, a step hidden behind a real market,
    // the backslash form and an absolute path.
    for (const char* name : {"../outside", "..", "Gold/../../outside", "..\\outside", "/tmp"}) {
        MatrixLogCapture log;
        pugi::xml_document doc;
        pugi::xml_node e = doc.append_child("MatrixCycles");
        e.append_attribute("dataPath") = name;
        e.append_attribute("template") = name;
        TMatrixCycleManager m;
        m.ReadXml(e);
        EXPECT_TRUE(m.ShortTerm->Points.empty()) << name;
        EXPECT_TRUE(m.DataPath.empty() && m.TemplateName.empty()) << name;
        // One warning for each of the two refused attributes. The capture is created anew for each
        // name, so the count starts at zero.
        EXPECT_EQ(log.warnings.size(), 2u) << name;
        EXPECT_TRUE(MatrixCycleFilePath(name, 1).empty()) << name;
        EXPECT_FALSE(SaveMatrixColumn(name, 1, {"1,1"})) << name;
    }
    EXPECT_TRUE(IsPlainMatrixName("Gold"));
    // An empty name passes because it is in ordinary use: other tests load with no template name.
    EXPECT_TRUE(IsPlainMatrixName(""));
}

TEST_F(MatrixCycles, EditorColumnsLoadAndSave) {
    Market("Cycle3.mc", "1,40,10,70\n0,5\nx,6\n3,77\n22,1\n");
    TMatrixColumn loaded = LoadMatrixColumn("GOLD", 3);
    // A column is indexed by point number, starting at 1. Only the first offset of a line becomes
    // the cell, so "1,40,10,70" yields 40, and point 2, which has no line, stays blank.
    EXPECT_EQ(loaded[1], "40");
    EXPECT_EQ(loaded[2], "");
    EXPECT_EQ(loaded[3], "77");
    EXPECT_TRUE(LoadMatrixColumn("Gold", 4)[1].empty());

    // The lines stop at the first cell that is no whole number; the user is
    // told which cell that is and why unless it is the blank after the last point.
    const struct {
        std::vector<std::string> cells;
        // Selects the band width that is taken from and added to each cell. For 40, column 3 gives
        // 10 and 70 and column 2 gives 26 and 54, while column 1 writes no range. The lower end
        // may go negative: 1 in column 4 gives -89.
        int column;
        std::vector<std::string> lines;
        // Empty when nothing is lost. Otherwise it names the cell that stopped the column and, if
        // any, the first later cell that is not blank. Cells of spaces count as blank, so 10, "",
        // "  ", 250 stops at point 2 and names point 4.
        std::string end;
    } cases[] = {
        {{"40"}, 3, {"1,40,10,70"}, ""},
        {{"40"}, 1, {"1,40"}, ""},
        {{"40"}, 2, {"1,40,26,54"}, ""},
        {{"1", "2", "3", "4", "5", "", "7"},
         4,
         {"1,1,-89,91", "2,2,-88,92", "3,3,-87,93", "4,4,-86,94", "5,5,-85,95"},
         "\"Point 6\" of \"MC-4\" is blank, so the points end there: \"Point 7\" and the points after it are not "
         "saved."},
        {{"x", "2"},
         1,
         {},
         "\"Point 1\" of \"MC-1\" holds \"x\", which is no whole number a cell can hold, so the points end there: "
         "\"Point 2\" and the points after it are not saved."},
        {{"10", "0,5", " ", ""}, 1, {"1,10"},
         "\"Point 2\" of \"MC-1\" holds \"0,5\", which is no whole number a cell can hold, so the points end there."},
        {{"10", "", "  ", "250"}, 2, {"1,10,-4,24"},
         "\"Point 2\" of \"MC-2\" is blank, so the points end there: \"Point 4\" and the points after it are not "
         "saved."},
        {{"10", "99999999999"}, 1, {"1,10"},
         "\"Point 2\" of \"MC-1\" holds \"99999999999\", which is no whole number a cell can hold, so the points "
         "end there."},
    };
    for (const auto& c : cases) {
        TMatrixColumn column;
        for (size_t i = 0; i < c.cells.size(); ++i) column[i + 1] = c.cells[i];
        EXPECT_EQ(MatrixColumnLines(column, kMatrixBandWidths[c.column]), c.lines) << "column " << c.column;
        EXPECT_EQ(MatrixColumnEnd(column, c.column), c.end) << "column " << c.column;
    }
    TMatrixColumn full;
    // With every row filled the column ends by running out of rows, not at a blank, and that needs
    // no message either.
    for (int row = 1; row <= kMatrixEditorRows; ++row) full[row] = std::to_string(row);
    EXPECT_EQ(MatrixColumnEnd(full, 1), "");
    // Wheat has no folder yet, so the save must create it; the market list below then includes it.
    ASSERT_TRUE(SaveMatrixColumn("Wheat", 2, {"1,40,26,54"}));
    std::ifstream in(root_ / "MatrixCycles" / "Markets" / "Wheat" / "Cycle2.mc");
    std::string line;
    std::getline(in, line);
    // Trim takes off the carriage return that getline leaves, since saved lines end in \r\n.
    EXPECT_EQ(Trim(line), "1,40,26,54");
    EXPECT_EQ(ListMatrixMarkets(), (std::vector<std::string>{"Gold", "Wheat"}));
}

// The two versions of one column the killed child saves in turn.
std::vector<std::string> KilledColumn(char version) {
    std::vector<std::string> lines;
    // Row 1 is "1,10" in version a and "1,1007" in b. The versions differ in every row and in
    // length, so a cut or mixed file matches neither.
    for (int row = 1; row <= kMatrixEditorRows; ++row)
        lines.push_back(std::to_string(row) + "," + std::to_string(version == 'a' ? row * 10 : row * 1000 + 7));
    return lines;
}

// The exact bytes a finished save leaves, including the line end after the last row, for
// comparison with the whole file.
std::string KilledColumnText(char version) {
    std::string text;
    for (const std::string& line : KilledColumn(version)) text += line + "\r\n";
    return text;
}

// Runs as the child process of the test below and skips itself in an ordinary run, where the
// setting is absent. It does not use the fixture, whose folder depends on the process id: it has
// to save into the parent's tree.
TEST(MatrixColumnKillChild, SavesUntilKilled) {
    const std::string base = child_process::ChildSetting("QV_MC_KILL_BASE");
    if (base.empty()) GTEST_SKIP() << "run by MatrixCycles.AKilledColumnSaveLeavesTheOldOrTheNewFile";
    UseExeFolder(base + "/bin/");
    // There is no way out of this loop but the kill or a failed save. Even turns write version a
    // and odd turns version b.
    for (int n = 0;; ++n) {
        ASSERT_TRUE(SaveMatrixColumn("Gold", 1, KilledColumn(n % 2 ? 'b' : 'a')));
        // Reported only after the first save has finished, so the file already exists when the
        // parent learns that the child is ready.
        if (n == 0) std::ofstream(child_process::ChildSetting("QV_MC_KILL_READY")) << "saving";
    }
}

TEST_F(MatrixCycles, AKilledColumnSaveLeavesTheOldOrTheNewFile) {
    const fs::path file = root_ / "MatrixCycles" / "Markets" / "Gold" / "Cycle1.mc";
    const std::string a = KilledColumnText('a'), b = KilledColumnText('b');
    child_process::KillWhileSaving("MatrixColumnKillChild.*", {{"QV_MC_KILL_BASE", root_.string()}},
                                   "QV_MC_KILL_READY", root_ / "ready", 30, std::chrono::milliseconds(20),
                                   [&](int round) {
                                       const std::string now = child_process::FileText(file);
                                       // The kill can land at any point of the alternation, so
                                       // either version is accepted, but only as a complete file.
                                       EXPECT_TRUE(now == a || now == b)
                                           << "round " << round << ": a torn file of " << now.size() << " bytes";
                                   });
}

}  // namespace matrix_cycles_test
