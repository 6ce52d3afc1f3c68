// Tests of the swings on a real chart pane, on the offscreen platform: the
// swing lines' pixels at known pivots, and the "swings" element carried
// through a workspace saved to a file and opened again in a new chart window.
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/chart.h"
#include "core/qv_state.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/xml_attr.h"
#include "swings/tests/swing_fixtures.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "swings/ui/swings_plugin.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace swing_fixtures;

namespace {

// The QColor made from a packed pixel value ignores its alpha and is opaque, so it compares equal
// to the colours the tests build from three components.
QColor At(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// The test manager for a pane: primary pivots at the given bars, from a high.
std::unique_ptr<TListManager> ManagerFor(TQvChartBox& box, const std::vector<int>& bars) {
    auto m = std::make_unique<TListManager>(MakeSwingsPane(box), &box.GetState());
    // Pivots are built from the chart's own bars, so a box without a chart gets a manager with
    // empty lists. The flag starts the alternation at a high: bars 19, 20, 39 become high, low,
    // high.
    if (box.GetChart()) m->lists[1] = PivotsAt(*box.GetChart(), bars, true);
    return m;
}

class SwingsPaneTest : public ::testing::Test, public TTestBase {};

}  // namespace

// Reads single pixels of the painted image where the bar and price scales put the pivots, so the
// expected places come from the box itself and not from fixed coordinates.
TEST_F(SwingsPaneTest, SwingLinesAtTheirPivots) {
    QWidget window;
    window.resize(400, 300);
    auto* box = new TQvChartBox(&window);
    box->setGeometry(0, 0, 400, 300);
    window.show();
    std::vector<HLC> bars;
    // A sawtooth of period 20: bar 19 has the high 129, bar 20 drops to the low 100, and bar 39
    // (39 % 20 = 19) is back at 129. Those are the pivot prices looked up below.
    for (int i = 1; i <= 40; ++i) bars.push_back({110.0f + (i % 20), 100.0f + (i % 20), 105.0f + (i % 20)});
    box->SetChart(ChartOf(bars));
    box->AttachChart();
    box->FreezeAt(90, 140);
    box->View().SetRange(1, 40);
    box->GetState().ShowSwings();
    box->GetState().SetBarsMode(TQvState::kBarsHidden);  // nothing but the swings
    // Installed before the repaint, since the checks read the image which that repaint leaves.
    InstallSwingsManager(*box, ManagerFor(*box, {19, 20, 39}));
    box->RepaintNow();

    const QImage& img = box->Image();
    // These colour numbers hold red in the low byte, so 0x0000FF is pure red.
    const QColor up(0, 0x80, 0), down(0xFF, 0, 0);  // SwingUp 0x008000, SwingDown 0x0000FF
    const int x19 = box->BarToX(19), y19 = box->PriceToPixel(129);
    const int x20 = box->BarToX(20), y20 = box->PriceToPixel(100);
    const int x39 = box->BarToX(39), y39 = box->PriceToPixel(129);
    // Allows one pixel each way, because the halved coordinates are rounded to whole pixels and
    // need not fall exactly on the drawn line. The pivots themselves are checked without this
    // tolerance.
    auto near = [&](int x, int y, const QColor& c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(img, x + dx, y + dy) == c) return true;
        return false;
    };
    EXPECT_EQ(At(img, x19, y19), down) << "the leg from the high at bar 19 down into the low";
    EXPECT_TRUE(near((x19 + x20) / 2, (y19 + y20) / 2, down));
    // Both legs meet in this pixel, and the rising leg's colour must be the one that stays.
    EXPECT_EQ(At(img, x20, y20), up) << "the leg up from the low starts on it";
    EXPECT_TRUE(near((x20 + x39) / 2, (y20 + y39) / 2, up)) << "the leg up into the high at bar 39";
    EXPECT_EQ(At(img, x39, y39), up);
    // Halfway is bar 29, where the rising leg has only reached about 114, so only a line joining
    // the two highs could colour this point at 129.
    EXPECT_EQ(At(img, (x19 + x39) / 2, y19), QColor(Qt::white)) << "no line from high to high";
    EXPECT_EQ(At(img, x39, y39 - 6), QColor(Qt::white)) << "nothing above the last high";

    // The manager stays installed; only the pane's state changes.
    box->GetState().HideSwings();
    box->RepaintNow();
    EXPECT_EQ(At(box->Image(), x39, y39), QColor(Qt::white)) << "swings hidden: nothing drawn";
}

// Follows one pane's degrees through three readings of the same file: complete, without one
// attribute, and with nothing registered that could make a manager.
TEST_F(SwingsPaneTest, TheSwingsElementThroughASavedWorkspace) {
    TDemoCharts charts(root_);
    RegisterChartWindowKind();
    RegisterSwings();
    // The maker puts its pivots in list 1, the degree the saved element is expected to name as
    // primary, so the reopened pane has primary swings to find.
    SetSwingsManagerMaker([](TQvChartBox& box, const std::string&) { return ManagerFor(box, {10, 20, 30}); });
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    InstallSwingsManager(*w->ChartBox(), ManagerFor(*w->ChartBox(), {10, 20, 30}));
    TSwingsManager* m = PaneSwingsManager(*w->ChartBox());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(w->ChartBox()->GetChart()->SwingsManager(), m);
    // The value 3 is the mark followed through the file: the reopened manager must have it, and so
    // must the element written back at the end.
    m->ReferenceDegree = 3;

    pugi::xml_document saved;
    w->WriteContent(saved.append_child("chart"));
    const std::string path = (root_ / "swings.wsp").string();
    ASSERT_TRUE(SaveXmlDocument(saved, path));

    // Loads whatever the document holds at the time of the call, so edits made to it between calls
    // take effect. It uses EXPECT_TRUE because the ASSERT macros return without a value and cannot
    // stand in a lambda that returns a window.
    auto reopen = [&](pugi::xml_document& doc) {
        auto* again = new TChartChildWindow;
        host.AdoptWindow(again);
        std::string reason;
        EXPECT_TRUE(again->LoadChartElement(doc.child("chart"), true, reason)) << reason;
        return again;
    };
    pugi::xml_document opened;
    ASSERT_TRUE(opened.load_file(path.c_str()));
    TSwingsManager* read = PaneSwingsManager(*reopen(opened)->ChartBox());
    ASSERT_NE(read, nullptr) << "the maker made the pane's manager";
    EXPECT_EQ(read->PrimaryDegree, 1);
    EXPECT_EQ(read->ReferenceDegree, 3);
    EXPECT_TRUE(read->HasPrimarySwings());

    // Without primaryDegree the element reads -1.
    opened.child("chart").child("chartbox").child("swings").remove_attribute("primaryDegree");
    EXPECT_EQ(PaneSwingsManager(*reopen(opened)->ChartBox())->PrimaryDegree, -1);

    // A build that cannot make the manager keeps the element as it was.
    SetSwingsManagerMaker(nullptr);
    // Both the maker and the kinds must be gone before the next window loads the element.
    ChartBoxSwingsKinds() = {};
    TChartChildWindow* plain = reopen(opened);
    EXPECT_EQ(PaneSwingsManager(*plain->ChartBox()), nullptr);
    pugi::xml_document again;
    plain->WriteContent(again.append_child("chart"));
    const pugi::xml_node kept = again.child("chart").child("chartbox").child("swings");
    ASSERT_TRUE(kept);
    EXPECT_STREQ(kept.attribute("referenceDegree").value(), "3");
    // The attribute was removed from the document before this load, so its absence here shows that
    // the element is passed through and not filled in with defaults.
    EXPECT_FALSE(kept.attribute("primaryDegree"));

    // These registries outlive the test, so what it registered is taken out again.
    RegisterChartBoxPart("swings", {});
    host.CloseAll();
    WindowKinds().new_chart = nullptr;
    WindowKinds().create_chart_window = nullptr;
}
