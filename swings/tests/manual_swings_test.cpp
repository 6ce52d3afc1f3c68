// Tests of the manual swings manager: loading swing files into the primary
// and reference sets, rebuilding from parameters, editing pivots by key and
// by click, and saving with the update-parameter question.
#include "core/folders.h"
#include "core/table_schema.h"
#include "core/tests/recording_log.h"
#include "swings/manual_swings.h"
#include "swings/tests/swing_fixtures.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <filesystem>

using namespace swing_fixtures;
namespace fs = std::filesystem;

namespace {

// Answers the update-parameter question as a script says.
class TScriptedUpdate : public TSwingUpdatePrompt {
public:
  // When false, the question is declined and the caller's values are left as they came in.
  bool accept = true;
  // The answers handed back on acceptance. They differ from the proposed 1 bar and 1 %, so a test
  // can tell which pair was stored.
  int32_t min_bars = 3;
  double percent = 2.5;
  // Counts every call, declined ones included, so that tests can also prove that no question was
  // asked.
  int asked = 0;
  int32_t proposed_bars = 0;
  double proposed_percent = 0;
  bool AskUpdateParams(TManualSwings &, int32_t &bars, double &pct) override {
    ++asked;
    // Both arguments carry the proposal in and the answer out, so the proposal has to be copied
    // before it is overwritten.
    proposed_bars = bars;
    proposed_percent = pct;
    if (!accept)
      return false;
    bars = min_bars;
    pct = percent;
    return true;
  }
};

// Runs one manager on a small zigzag chart inside a temporary installation, with the scripted
// prompt in place of a real dialog. Tests store a swing file with StoreFile, load it by its
// number, and compare the set as text through Pivots.
class ManualSwingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("qv_manual_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    UseExeFolder((root_ / "bin").string());
    CreateInstallationTables(GetDbFolder());
    // 40 daily bars zigzagging every 5 bars: highs at 5, 15, 25, 35.
    for (int i = 0; i < 40; ++i) {
      // Each group of five bars starts at 100 and moves by 10 a bar, up in even groups and down in
      // odd ones. Bars 1 to 5 close at 100 to 140, then bar 6 is back at 100 and bar 10 closes at
      // 60, so the lows are at bars 10, 20, 30 and 40.
      const float c =
          100.0f + ((i / 5) % 2 ? -10.0f : 10.0f) * static_cast<float>(i % 5);
      bars_.push_back({c + 1, c - 1, c});
    }
    chart_ = ChartOf(bars_);
    // The prompt is shared by the whole program and points into this fixture, so the previous one
    // is kept and must be put back before the fixture goes away.
    old_prompt_ = SetSwingUpdatePrompt(&prompt_);
    manager_.AttachToChart(chart_.get());
  }
  void TearDown() override {
    // The manager lets go of the chart while the chart and the tables still exist.
    manager_.AttachToChart(nullptr);
    SetSwingUpdatePrompt(old_prompt_);
    UseExeFolder("");
    fs::remove_all(root_);
  }
  // A swing file of the chart over pivots at the bars; its number.
  int32_t StoreFile(const std::vector<int> &bars, const std::string &name,
                    int32_t update_min_bars = 2, bool first_high = true,
                    const TChart *on = nullptr) {
    // An update_min_bars of 0 stands for a file that has no usable update parameters, which makes
    // saving it ask for them. With another chart in `on`, the pivots carry that chart's dates
    // although the file is filed under this chart.
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 2;
    p.UpdateMinBars = update_min_bars;
    p.UpdatePct = 1;
    TSwings set(*chart_, TSwingsRec::Create(chart_->ChartNumber(), 'D', p),
                PivotsAt(on ? *on : *chart_, bars, first_high));
    return set.SaveAs(chart_->ChartNumber(), name);
  }
  // Gives text such as "5H 10L", the bar and the kind of each pivot. The set must exist, since the
  // pointer is not checked.
  std::string Pivots(bool primary) {
    return Describe(manager_.GetSet(primary)->Pivots());
  }

  fs::path root_;
  std::vector<HLC> bars_;
  std::unique_ptr<TChart> chart_;
  TScriptedUpdate prompt_;
  TSwingUpdatePrompt *old_prompt_ = nullptr;
  TManualSwings manager_{nullptr, nullptr};
};

} // namespace

TEST_F(ManualSwingsTest, StartsWithTwoHiddenDegreesAndNoSets) {
  EXPECT_EQ(manager_.GetKind(), 1);
  EXPECT_EQ(manager_.PrimaryDegree, 1);
  EXPECT_EQ(manager_.ReferenceDegree, 2);
  // Degrees are numbered from 1, so two of them need three entries and entry 0 is no degree.
  ASSERT_EQ(manager_.Degrees.size(), 3u);
  EXPECT_EQ(manager_.Degrees[1].Name, "Primary");
  EXPECT_EQ(manager_.Degrees[2].Name, "Reference");
  EXPECT_FALSE(manager_.Degrees[1].Visible || manager_.Degrees[2].Visible);
  EXPECT_FALSE(manager_.HasPrimary() || manager_.HasReference());
  EXPECT_EQ(manager_.GetPrimarySwingsNo(), 0);
  EXPECT_EQ(manager_.LastPivotIndex(1), -1);
  EXPECT_EQ(manager_.GetUpdateMinBars(1), 1);
  EXPECT_DOUBLE_EQ(manager_.GetPrimarySwingFraction(), 0.01);
  // Starts as "x" to show that the call clears the name and does not just leave it alone.
  std::string name = "x";
  manager_.GetDegreeName(1, name);
  EXPECT_EQ(name, "");
}

TEST_F(ManualSwingsTest, LoadingAFileShowsItAndZeroUnloadsQuietly) {
  const int32_t no = StoreFile({5, 10, 15, 20}, "daily");
  // Starts after the file is stored, so it records only what loading and unloading say.
  TRecordingLog log;
  manager_.SelectPrimary(no);
  ASSERT_TRUE(manager_.HasPrimary());
  EXPECT_EQ(manager_.GetPrimarySwingsNo(), no);
  EXPECT_TRUE(manager_.Degrees[1].Visible);
  EXPECT_TRUE(manager_.PrimaryHasFile());
  std::string name;
  manager_.GetPrimaryName(name);
  EXPECT_EQ(name, "daily");
  EXPECT_EQ(manager_.GetPivotBar(1, 2), 10);

  // Number 0 is a request to unload, not a failure: the degree stays 1 and nothing is logged,
  // whereas a file that cannot be loaded sets the degree to -1.
  manager_.SelectPrimary(0);
  EXPECT_FALSE(manager_.HasPrimary());
  EXPECT_FALSE(manager_.Degrees[1].Visible);
  EXPECT_EQ(manager_.PrimaryDegree, 1);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(ManualSwingsTest,
       AFileThatCannotLoadLeavesTheDegreeEmptyWithTheLogLine) {
  // Pivots dated after every bar of this chart.
  auto later = TChart::CreateFromBars(
      'D', 2, BarsOf(std::vector<HLC>(80, HLC{11, 9, 10})));
  // This chart ends at bar 40, so pivots at bars 50 to 60 of the longer one have no bar here. The
  // file exists and has a valid number, which separates this case from the unknown number 999.
  const int32_t outside =
      StoreFile({50, 55, 60}, "later", 2, true, later.get());
  struct Case {
    bool primary;
    int32_t no;
    const char *line;
  } cases[] = {
      {true, 999, "Unable to load primary swings for :"},
      {true, outside, "Unable to load primary swings for :"},
      {false, 999, "Unable to load reference swings for :"},
  };
  for (const Case &c : cases) {
    TRecordingLog log;
    if (c.primary)
      manager_.SelectPrimary(c.no);
    else
      manager_.SelectReference(c.no);
    EXPECT_FALSE(c.primary ? manager_.HasPrimary() : manager_.HasReference());
    EXPECT_EQ(c.primary ? manager_.PrimaryDegree : manager_.ReferenceDegree,
              -1);
    // Checked first because back() on an empty vector is undefined. Only the last line is
    // compared, as other messages may come before it.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().first, kLogError);
    EXPECT_EQ(log.lines.back().second, std::string(c.line) + chart_->GetName());
  }
}

TEST_F(ManualSwingsTest, ALoadedFileIsExtendedOverTheNewerBars) {
  // The file ends at bar 20; the zigzag goes on to bar 40.
  const int32_t no = StoreFile({5, 10, 15, 20}, "short", 2);
  manager_.SelectPrimary(no);
  ASSERT_TRUE(manager_.HasPrimary());
  // The file holds 4 pivots, so a higher index proves that the scan went on past bar 20. Pivots
  // added this way do not count as a change by the user.
  EXPECT_GT(manager_.LastPivotIndex(1), 4);
  EXPECT_FALSE(manager_.IsPrimaryModified());
}

TEST_F(ManualSwingsTest, ReplaceFromParamsRebuildsOnlyForARealChange) {
  const int32_t no = StoreFile({5, 10, 15, 20}, "daily");
  manager_.SelectPrimary(no);
  // A hand edit that a rebuild would wipe out. As long as it survives, the set was not rebuilt.
  manager_.EditPivot('.', true, 20);
  const std::string edited = Pivots(true);

  TSwingParams same;
  same.MinBars = 2;
  // Off by 0.05 from the stored 5 %, which is within the tolerance and counts as the same.
  same.SwingPct = 5.05f;
  manager_.ReplaceFromParams(2, 'D', true, same);
  EXPECT_EQ(Pivots(true), edited);
  EXPECT_TRUE(manager_.PrimaryHasFile());

  TSwingParams changed = same;
  // Now 3 points away, so the pivots are built anew. The set keeps the number and name of the file
  // it came from but is no longer backed by it, and counts as modified.
  changed.SwingPct = 8;
  changed.UpdateMinBars = 1;
  manager_.ReplaceFromParams(2, 'D', true, changed);
  ASSERT_TRUE(manager_.HasPrimary());
  EXPECT_FALSE(manager_.PrimaryHasFile());
  EXPECT_EQ(manager_.GetPrimarySwingsNo(), no);
  std::string name;
  manager_.GetPrimaryName(name);
  EXPECT_EQ(name, "daily");
  EXPECT_TRUE(manager_.IsPrimaryModified());
  EXPECT_TRUE(manager_.Degrees[1].Visible);
}

TEST_F(ManualSwingsTest, ParamsDifferTable) {
  TSwingParams base;
  base.MinBars = 2;
  base.SwingPct = 5;
  // With no set loaded, this builds one from the parameters alone, so the comparison needs no
  // swing file.
  manager_.ReplaceFromParams(2, 'D', true, base);
  struct Case {
    const char *what;
    void (*change)(TSwingParams &);
    bool differ;
  } cases[] = {
      {"same", [](TSwingParams &) {}, false},
      {"percent +0.09", [](TSwingParams &p) { p.SwingPct = 5.09f; }, false},
      {"percent +0.2", [](TSwingParams &p) { p.SwingPct = 5.2f; }, true},
      {"min bars", [](TSwingParams &p) { p.MinBars = 3; }, true},
      {"closes", [](TSwingParams &p) { p.UseCloses = true; }, true},
      {"atr", [](TSwingParams &p) { p.ATRSwings = true; }, true},
  };
  for (const Case &c : cases) {
    TSwingParams p = base;
    c.change(p);
    EXPECT_EQ(manager_.ParamsDiffer(true, p), c.differ) << c.what;
  }
  // A missing set always differs, whatever the parameters are.
  EXPECT_TRUE(manager_.ParamsDiffer(false, base)) << "no reference set";
}

// The key deletes with a dot and inserts with h or l in either case; other keys do nothing.
// Neighbours are not made to alternate: deleting 10L leaves two highs side by side, and 12H may
// stand next to 15H.
TEST_F(ManualSwingsTest, EditPivotKeysTable) {
  const int32_t no = StoreFile({5, 10, 15, 20}, "daily");
  struct Case {
    char key;
    int bar;
    const char *after;
  } cases[] = {
      {'.', 10, "5H 15H 20L"},     // exactly on a pivot
      {'.', 11, "5H 10L 15H 20L"}, // one bar away: nothing
      {'h', 12, "5H 10L 12H 15H 20L"}, {'L', 17, "5H 10L 15H 17L 20L"},
      {'x', 12, "5H 10L 15H 20L"},
  };
  for (const Case &c : cases) {
    // Loaded afresh for each case, because edits would otherwise pile up from one row to the next.
    manager_.LoadAsUnsaved(true, no);
    // Loading can extend the set over newer bars; the cut at bar 20 leaves just the four pivots of
    // the file to compare.
    manager_.ClipToDates(chart_->GetBar(1).Date, chart_->GetBar(20).Date);
    manager_.EditPivot(c.key, true, c.bar);
    EXPECT_EQ(Pivots(true), c.after) << c.key << " at " << c.bar;
  }
}

// Bar 12 closes at 110, so its high is 111. A click at 111.5 is above the bar and makes a high;
// clicks at 111 and at 106 make a low. On a bar that already has a pivot the price does not
// matter.
TEST_F(ManualSwingsTest, TogglePivotAtBarTable) {
  const int32_t no = StoreFile({5, 10, 15, 20}, "daily");
  const float high12 = chart_->GetHigh(12);
  struct Case {
    int bar;
    float price;
    const char *after;
  } cases[] = {
      {10, 0, "5H 15H 20L"},              // a pivot there: deleted
      {12, high12, "5H 10L 12L 15H 20L"}, // exactly at the high: a low
      {12, high12 + 0.5f, "5H 10L 12H 15H 20L"},
      {12, high12 - 5, "5H 10L 12L 15H 20L"},
  };
  for (const Case &c : cases) {
    manager_.LoadAsUnsaved(true, no);
    manager_.ClipToDates(chart_->GetBar(1).Date, chart_->GetBar(20).Date);
    EXPECT_EQ(manager_.IsPivotAtBar(true, c.bar), c.bar == 10);
    manager_.TogglePivotAtBar(true, c.bar, c.price);
    EXPECT_EQ(Pivots(true), c.after) << c.bar << " " << c.price;
  }
  manager_.TogglePivotAtBar(false, 12, 0); // no reference: nothing
  EXPECT_FALSE(manager_.HasReference());
}

TEST_F(ManualSwingsTest, SavingAnOlderFileAsksForUpdateParameters) {
  const int32_t no = StoreFile({5, 10, 15, 20}, "old", 0);
  manager_.SelectPrimary(no);
  ASSERT_TRUE(manager_.HasPrimary());

  // Declining cancels the whole save: the result is -1 and the set keeps its old number.
  prompt_.accept = false;
  EXPECT_EQ(manager_.SavePrimaryAs("renamed"), -1);
  EXPECT_EQ(prompt_.asked, 1);
  EXPECT_EQ(prompt_.proposed_bars, 1);
  EXPECT_DOUBLE_EQ(prompt_.proposed_percent, 1.0);
  EXPECT_EQ(manager_.GetPrimarySwingsNo(), no);

  prompt_.accept = true;
  const int32_t saved = manager_.SavePrimaryAs("renamed");
  ASSERT_GT(saved, 0);
  EXPECT_NE(saved, no);
  EXPECT_EQ(manager_.GetPrimarySwingsNo(), saved);
  EXPECT_EQ(manager_.GetUpdateMinBars(1), 3);
  EXPECT_FLOAT_EQ(static_cast<float>(manager_.GetUpdatePercent(1)), 2.5f);
  EXPECT_EQ(manager_.SaveReferenceAs("none"), -1);

  // Saving under an existing name of the chart overwrites that file.
  EXPECT_EQ(manager_.SavePrimaryAs("old"), no);
  EXPECT_EQ(manager_.GetPrimarySwingsNo(), no);
  // Still 2 after the last save: the accepted answer stayed with the set, so it was not asked for
  // again, and saving the missing reference did not ask either.
  EXPECT_EQ(prompt_.asked, 2);
}

// The first check fails because nobody can answer the question, the second because there is no
// reference set.
TEST_F(ManualSwingsTest, WithoutAPromptTheQuestionCancels) {
  SetSwingUpdatePrompt(nullptr);
  const int32_t no = StoreFile({5, 10, 15, 20}, "old", 0);
  manager_.SelectPrimary(no);
  EXPECT_FALSE(manager_.CheckUpdateParams(true));
  EXPECT_FALSE(manager_.CheckUpdateParams(false));
}

// The two sets are reopened independently, so losing the primary file must not keep the reference
// from loading.
TEST_F(ManualSwingsTest, WorkspaceRoundTripAndADeletedFile) {
  const int32_t p = StoreFile({5, 10, 15, 20}, "primary");
  const int32_t r = StoreFile({5, 15, 25}, "reference");
  manager_.SelectPrimary(p);
  manager_.SelectReference(r);
  pugi::xml_document doc;
  manager_.SaveToXml(doc);
  const pugi::xml_node e = doc.child("swings");
  EXPECT_EQ(e.attribute("primaryId").as_int(), p);
  EXPECT_EQ(e.attribute("referenceId").as_int(), r);

  TManualSwings reopened(nullptr, nullptr);
  reopened.AttachToChart(chart_.get());
  reopened.ReadXml(e);
  EXPECT_EQ(reopened.GetPrimarySwingsNo(), p);
  EXPECT_EQ(reopened.GetReferenceSwingsNo(), r);
  reopened.AttachToChart(nullptr);

  // The primary file is deleted before the workspace opens again.
  TSwingsRec::CreateByKey(GetDbFolder(), p).Delete(GetDbFolder());
  // Starts after the file is deleted, so its first line comes from the manager opened next.
  TRecordingLog log;
  TManualSwings again(nullptr, nullptr);
  again.AttachToChart(chart_.get());
  again.ReadXml(e);
  EXPECT_FALSE(again.HasPrimary());
  EXPECT_TRUE(again.HasReference());
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front().second,
            "Unable to load primary swings for :" + chart_->GetName());
  again.AttachToChart(nullptr);
}

// A workspace saved with primary swings only reopens them without looking
// for the reference set it never had, and so without a log line about it.
TEST_F(ManualSwingsTest, ASetNeverSavedIsNotLookedForOnReopening) {
  manager_.SelectPrimary(StoreFile({5, 10, 15, 20}, "primary"));
  pugi::xml_document doc;
  manager_.SaveToXml(doc);
  const pugi::xml_node e = doc.child("swings");
  // An absent attribute would read as empty text, so this also proves that the 0 is really
  // written.
  ASSERT_EQ(e.attribute("hasReference").as_string(), std::string("0"));
  TRecordingLog log;
  TManualSwings reopened(nullptr, nullptr);
  reopened.AttachToChart(chart_.get());
  reopened.ReadXml(e);
  EXPECT_TRUE(reopened.HasPrimary());
  EXPECT_FALSE(reopened.HasReference());
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
  reopened.AttachToChart(nullptr);
}

TEST_F(ManualSwingsTest, PivotRequestsOutsideTheSetAnswerN) {
  manager_.SelectPrimary(StoreFile({5, 10, 15, 20}, "daily"));
  // Starts after loading, so the single line expected below can come only from the request past
  // the end.
  TRecordingLog log;
  log.SetDebugMode(true);
  TPivotPoint p;
  p.Type = 'H';
  manager_.GetPivot(1, manager_.LastPivotIndex(1) + 1, p);
  EXPECT_EQ(p.Type, 'N');
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].second, "Invalid Pivot Request #55");
  p.Type = 'H';
  // Degree 2 exists here but has no set, and the answer is N. The automatic manager, asked for a
  // degree it does not have, leaves the record alone.
  manager_.GetPivot(2, 1, p);
  EXPECT_EQ(p.Type, 'N');
}
