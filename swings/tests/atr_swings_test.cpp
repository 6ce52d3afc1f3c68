// Tests of the automatic swings manager: its degrees from QV.INI [AutoATR],
// the primary and reference rules, the workspace attributes, the scenarios
// in AutoSwings.cds and saving a degree as a swing file.
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/qv_table.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "swings/atr_swings.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sqlite3.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace swing_fixtures;
namespace fs = std::filesystem;

namespace {

// Gives each test its own installation folder and a daily chart long enough for several swings.
// Tests write the ini text first and then call Attached, because the degrees are set up from the
// ini while a manager is made and attached; a later WriteIni affects only managers made after it.
class ATRSwingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time from
        // sharing an ini file or tables.
        root_ = fs::temp_directory_path() / ("qv_atr_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        // The folder is switched before the tables are created, so that they and the ini file land
        // under the temporary root that TearDown deletes.
        UseExeFolder((root_ / "bin").string());
        CreateInstallationTables(GetDbFolder());
        // 200 daily bars of a wave with a rising amplitude.
        for (int i = 0; i < 200; ++i) {
            // A triangle of 40 bars that climbs from 0 to 20 and falls back, scaled by 1 to 4
            // because i / 50 is an integer division. The close is 120 at i = 20 (20 x 1) and 180
            // at i = 180 (20 x 4).
            const float c = 100.0f + static_cast<float>(i % 40 < 20 ? i % 40 : 40 - i % 40) * (1 + i / 50);
            bars_.push_back({c + 1, c - 1, c});
        }
        chart_ = ChartOf(bars_);
    }
    void TearDown() override {
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // The stream is a temporary, so the file is replaced, flushed and closed by the end of the
    // statement and the next manager reads the full text.
    void WriteIni(const std::string& text) { std::ofstream(GetBaseFolder() + GetMainIniName()) << text; }
    // A file that does not exist gives an empty string, not an error.
    std::string IniText() {
        std::ifstream in(GetBaseFolder() + GetMainIniName());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<TATRSwings> Attached() {
        auto m = std::make_unique<TATRSwings>(nullptr, nullptr);
        m->AttachToChart(chart_.get());
        return m;
    }
    // "name minBars factor length" of every degree.
    static std::string Degrees(TATRSwings& m) {
        // %g drops trailing zeros, so a factor of 4.0 prints as 4 while 3.25 keeps its decimals;
        // the expected strings depend on that.
        std::string out;
        for (int d = m.FirstDegree(); d <= m.LastDegree(); ++d) {
            std::string name;
            m.GetDegreeName(d, name);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%s %d %g %d", out.empty() ? "" : ", ", name.c_str(), m.GetMinBars(d),
                          m.GetATRFactor(d), m.GetATRLength(d));
            out += buf;
        }
        return out;
    }

    fs::path root_;
    std::vector<HLC> bars_;
    std::unique_ptr<TChart> chart_;
};

}  // namespace

TEST_F(ATRSwingsTest, AnEmptyIniGivesTheFourDefaultDegrees) {
    auto m = Attached();
    EXPECT_EQ(m->GetKind(), 3);
    EXPECT_TRUE(m->ShowAllDegrees);
    EXPECT_EQ(Degrees(*m), "ST 1 2 5, IT 3 4 5, LT 5 6 5, MT 7 8 5");
    EXPECT_EQ(m->PrimaryDegree, 1);
    EXPECT_EQ(m->ReferenceDegree, 2);
    // A degree has two names: this stored one, and the short one from GetDegreeName, which is LT
    // for the same degree.
    EXPECT_EQ(m->Degrees[3].Name, "Auto ATR 3");
    EXPECT_FALSE(m->IsDegreeVisible(1));
    EXPECT_TRUE(m->HasPrimary());
    EXPECT_TRUE(m->HasReference());
    // The primary here is a degree and not a stored swing file, so the number is -1 although
    // HasPrimary is true.
    EXPECT_EQ(m->GetPrimarySwingsNo(), -1);
    for (int d = 1; d <= 4; ++d) EXPECT_TRUE(m->GetDegreeSet(d)->GetIsATR());
    // Degree 5 is past the last one and gets the fallback name.
    std::string name;
    m->GetDegreeName(5, name);
    EXPECT_EQ(name, "SW");
}

TEST_F(ATRSwingsTest, DefaultsAreSavedWithThreeDecimalsAndReadBack) {
    auto m = Attached();
    m->SetATRFactor(2, 3.25);
    m->ShowDegree(3);
    // The reference starts at 2, so choosing 2 as primary pushes it to 3. That is why 3 is read
    // back below although no line here sets it.
    m->SelectPrimary(2);
    m->SaveDefaults();
    const std::string ini = IniText();
    EXPECT_NE(ini.find("ATRfactor2=3.250"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ATRfactor1=2.000"), std::string::npos) << ini;

    auto again = Attached();
    EXPECT_EQ(Degrees(*again), "ST 1 2 5, IT 3 3.25 5, LT 5 6 5, MT 7 8 5");
    EXPECT_TRUE(again->IsDegreeVisible(3));
    EXPECT_EQ(again->PrimaryDegree, 2);
    EXPECT_EQ(again->ReferenceDegree, 3);
}

// Each bad value falls back on its own to the default of its degree. An excessive count also gives
// the default of four and is not cut down to the largest allowed; a count of 9 is still accepted,
// as the scenario test shows.
TEST_F(ATRSwingsTest, GarbageInTheIniGivesTheDefaults) {
    WriteIni("[AutoATR]\nDegreeCount=-3\nATRlength=abc\nMinBars1=-5\nATRfactor2=x\nvisible1=maybe\n");
    auto m = Attached();
    EXPECT_EQ(Degrees(*m), "ST 1 2 5, IT 3 4 5, LT 5 6 5, MT 7 8 5");
    WriteIni("[AutoATR]\nDegreeCount=1000000\n");
    EXPECT_EQ(Attached()->LastDegree(), 4);
}

// The argument which is 1 for the primary and 2 for the reference, and a negative value acts as
// its absolute value. The reference must stay above the primary: a primary of 3 over a reference
// of 2 moves the reference to 3 + 1 = 4, and a reference of 2 under a primary of 3 moves the
// primary to 2 - 1 = 1. A primary that is still below the reference leaves it alone.
TEST_F(ATRSwingsTest, SelectRulesTable) {
    WriteIni("[AutoATR]\nDegreeCount=5\n");
    struct Case {
        const char* what;
        int primary, reference;  // before
        int which, value;
        int want_primary, want_reference;
    } cases[] = {
        {"primary 3 over reference 2", 1, 2, 1, 3, 3, 4},
        {"primary onto the last-degree reference", 1, 5, 1, 5, 5, -1},
        {"primary 4 onto reference 4", 1, 4, 1, 4, 4, 5},
        // The reference is kept above the primary: no degree 6, no reference.
        {"primary 5 over reference 4", 1, 4, 1, 5, 5, -1},
        {"primary below the reference", 3, 4, 1, 2, 2, 4},
        {"negative primary", 1, 2, 1, -3, 3, 4},
        {"reference 1 ignored", 1, 2, 2, 1, 1, 2},
        {"reference 2 under primary 3", 3, 4, 2, 2, 1, 2},
        {"negative reference", 1, 2, 2, -4, 1, 4},
    };
    auto m = Attached();
    for (const Case& c : cases) {
        // The fields are set directly, because going through Select would apply the rules and
        // shift the starting state.
        m->PrimaryDegree = c.primary;
        m->ReferenceDegree = c.reference;
        m->Select(c.which, c.value);
        EXPECT_EQ(m->PrimaryDegree, c.want_primary) << c.what;
        EXPECT_EQ(m->ReferenceDegree, c.want_reference) << c.what;
    }
    WriteIni("");
    auto four = Attached();
    four->PrimaryDegree = 1;
    four->ReferenceDegree = 4;
    // The highest usable reference follows the degree count: with four degrees a primary of 4
    // leaves none above it, while a primary of 3 still gets 4.
    four->SelectPrimary(4);
    EXPECT_EQ(four->ReferenceDegree, -1);
    four->ReferenceDegree = 2;
    four->SelectPrimary(3);
    EXPECT_EQ(four->ReferenceDegree, 4);
}

// Attributes missing from the element do not fall back to the ini or to the manager's current
// values. The ini length of 7 and the factor of 2.5 set here both give way to the element's own
// defaults: 2 bars, factor 10, length 10.
TEST_F(ATRSwingsTest, TheWorkspaceBeatsTheIniAndMissingAttributesTakeTheElementDefaults) {
    WriteIni("[AutoATR]\nDegreeCount=4\nATRlength=7\n");
    auto m = Attached();
    m->SetATRFactor(1, 2.5);
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("swings");
    e.append_attribute("degreeCount") = 3;
    e.append_attribute("minBars2") = 4;
    e.append_attribute("factor2") = "3.5";
    e.append_attribute("visible3") = "1";
    e.append_attribute("primaryDegree") = 2;
    // The same degree as the primary, which breaks the rule that the reference lies above it;
    // reading moves it to 3.
    e.append_attribute("referenceDegree") = 2;
    m->ReadXml(e);
    EXPECT_EQ(Degrees(*m), "ST 2 10 10, IT 4 3.5 10, LT 2 10 10");
    EXPECT_TRUE(m->IsDegreeVisible(3));
    EXPECT_EQ(m->PrimaryDegree, 2);
    EXPECT_EQ(m->ReferenceDegree, 3);

    pugi::xml_document out;
    m->SaveToXml(out);
    std::string names;
    // Collects the names in document order, so the comparison also fixes the order in which they
    // are written.
    for (pugi::xml_attribute a : out.child("swings").attributes()) names += std::string(a.name()) + " ";
    EXPECT_EQ(names,
              "degreeCount length visible1 minBars1 factor1 visible2 minBars2 factor2 visible3 minBars3 factor3 "
              "hasPrimary primaryId hasReference referenceId primaryDegree referenceDegree ");

    // Garbage attributes give the element's defaults.
    pugi::xml_document bad;
    pugi::xml_node b = bad.append_child("swings");
    b.append_attribute("degreeCount") = "lots";
    b.append_attribute("length") = "-4";
    b.append_attribute("minBars1") = "x";
    b.append_attribute("factor2") = "-1";
    m->ReadXml(b);
    EXPECT_EQ(Degrees(*m), "ST 2 10 10, IT 2 10 10, LT 2 10 10, MT 2 10 10");
}

// The scenario number is the key of the row: the second save under 7 must leave a single row that
// holds 9 bars, not 6.
TEST_F(ATRSwingsTest, ScenariosSaveReplaceLoadAndRefuse) {
    auto m = Attached();
    m->SetMinBars(2, 6);
    m->SelectPrimary(2);
    m->SaveScenario(7);
    m->SetMinBars(2, 9);
    m->SaveScenario(7);  // replaces the row

    TScriptedPrompt prompt;
    auto other = Attached();
    other->LoadScenario(99, 0, 0);  // unknown: nothing changes
    EXPECT_EQ(Degrees(*other), "ST 1 2 5, IT 3 4 5, LT 5 6 5, MT 7 8 5");
    other->LoadScenario(7, 0, 0);
    EXPECT_EQ(Degrees(*other), "ST 1 2 5, IT 9 4 5, LT 5 6 5, MT 7 8 5");
    EXPECT_EQ(other->PrimaryDegree, 2);
    EXPECT_EQ(other->ReferenceDegree, 3);
    {
        // The block ends the test's own use of the table before the manager works with it again.
        TTableDb db(GetDbFolder(), {"AutoSwings"});
        const TTableRef& t = db.Table("AutoSwings");
        TStatement st = db.Prepare(t, "SELECT COUNT(*) FROM " + t.Q());
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.First(), 1);
    }

    // Nine degrees do not fit the table's eight: refused, nothing written.
    WriteIni("[AutoATR]\nDegreeCount=9\n");
    auto nine = Attached();
    ASSERT_EQ(nine->LastDegree(), 9);
    nine->SaveScenario(8);
    ASSERT_FALSE(prompt.messages.empty());
    EXPECT_NE(prompt.messages.back().find("holds fewer than 9 degrees"), std::string::npos);
    // The refused save left no row 8, so this load finds nothing and the nine degrees stay.
    nine->LoadScenario(8, 0, 0);
    EXPECT_EQ(nine->LastDegree(), 9);
}

TEST_F(ATRSwingsTest, AShortChartShowsOneStraightSwingInEveryDegree) {
    // The default length of 5 plus 10 makes 15 bars the least for real swings. With 14, each
    // degree gets just the two endpoint pivots, at bars 1 and 14, whatever its factor and minimum
    // bars are. The chart is replaced before a manager is attached to it.
    chart_ = ChartOf(std::vector<HLC>(bars_.begin(), bars_.begin() + 14));  // fewer than 5 + 10 bars
    auto m = Attached();
    for (int d = 1; d <= 4; ++d) {
        ASSERT_EQ(m->LastPivotIndex(d), 2) << d;
        EXPECT_EQ(m->GetPivotBar(d, 1), 1);
        EXPECT_EQ(m->GetPivotBar(d, 2), 14);
    }
}

// Only the saved copy loses the ATR mark; the set inside the manager keeps it, so the degree is
// still handled as automatic.
TEST_F(ATRSwingsTest, ADegreeSavedAsAFileIsNotATRAndTheManagerStaysAutomatic) {
    auto m = Attached();
    const int32_t no = m->SavePrimaryAs("from auto");
    ASSERT_GT(no, 0);
    EXPECT_FALSE(TSwingsRec::CreateByKey(GetDbFolder(), no).isATR);
    EXPECT_TRUE(m->GetDegreeSet(1)->GetIsATR());
    EXPECT_EQ(m->GetKind(), 3);
    // There are four degrees, so 9 names no set and there is nothing to save.
    m->PrimaryDegree = 9;
    EXPECT_EQ(m->SavePrimaryAs("none"), -1);
}

TEST_F(ATRSwingsTest, PivotRequestsOutsideADegreeAnswerN) {
    auto m = Attached();
    // Created after the manager is attached, so messages from building the degrees do not add to
    // the single line expected below.
    TRecordingLog log;
    log.SetDebugMode(true);
    TPivotPoint p;
    // Set to a valid type first, so that the test can tell an answer of N from a record that was
    // never touched.
    p.Type = 'H';
    m->GetPivot(1, m->LastPivotIndex(1) + 1, p);
    EXPECT_EQ(p.Type, 'N');
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, "Invalid Pivot Request #55");
    p.Type = 'H';
    m->GetPivot(9, 1, p);  // an invalid degree leaves the record alone
    EXPECT_EQ(p.Type, 'H');
}
