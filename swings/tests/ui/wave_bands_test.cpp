// Tests of the wave bands on a real chart pane, on the offscreen platform:
// the boxes painted from the computation on the pane's primary swings, the
// count following the keyboard marker, the hit test, and the "waveBands"
// element.
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "core/xml_attr.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "core/qv_state.h"
#include "core/ui/tests/qt_test_support.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/swings_plugin.h"
#include "swings/ui/wave_bands.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <fstream>

using namespace swing_fixtures;

namespace {

// 45 daily bars at 120; a W3 count of seven primary pivots from a low:
// bars 5 .. 35 at 100, 130, 110, 140, 105, 125, 95. Its W3 boxes, swing
// p_2-p_3 (35) projected down from the high 125 at bar 30: "Min" 86.5..93.5
// over bars 34..38, "Typ" 63.75..72.5 over bars 35..40, "Max" 28.75..37.5
// over bars 38..43.
const std::vector<int> kPivotBars = {5, 10, 15, 20, 25, 30, 35};
// Runs parallel to kPivotBars: entry i is the price at that bar. Lows and highs alternate, with
// the lows at most 110 and the highs at least 125, so the flat bars at 120 lie between them.
const std::vector<float> kPivotPrices = {100, 130, 110, 140, 105, 125, 95};

// Gives each test a fresh pane with the count's bars but no swings manager; a test calls
// InstallSwings when it wants one, and must repaint before it reads pixels.
class WaveBandsTest : public ::testing::Test, public TTestBase {
protected:
    void SetUp() override {
        RegisterWaveBands();
        window_.resize(450, 300);
        box_ = new TQvChartBox(&window_);
        box_->setGeometry(0, 0, 450, 300);
        window_.show();
        std::vector<HLC> bars(45, HLC{120, 120, 120});
        for (size_t i = 0; i < kPivotBars.size(); ++i) {
            const float p = kPivotPrices[i];
            // Bars are numbered from 1 and the vector from 0, so the pivot at bar 35 goes into
            // index 34.
            bars[static_cast<size_t>(kPivotBars[i] - 1)] = {p, p, p};
        }
        box_->SetChart(ChartOf(bars));
        box_->AttachChart();
        // The bounds 20 and 150 take in the lowest box, down to 28.75, and the highest pivot at
        // 140. The bar range below likewise reaches past bar 43, where the last box ends.
        box_->FreezeAt(20, 150);
        box_->View().SetRange(1, 45);
        box_->GetState().SetBarsMode(TQvState::kBarsHidden);
    }
    void TearDown() override { SetWaveBandsMaker(nullptr); }

    // The pane's manager with the count (or with no pivots at all).
    TSwingsManager* InstallSwings(bool with_pivots = true) {
        auto m = std::make_unique<TListManager>(MakeSwingsPane(*box_), &box_->GetState());
        // The flag starts the alternation at a low, matching the first price of 100. Without
        // pivots the pane still has a manager, which is a different case from having none.
        if (with_pivots) m->lists[1] = PivotsAt(*box_->GetChart(), kPivotBars, false);
        InstallSwingsManager(*box_, std::move(m));
        // The unique_ptr has been moved from, so the pointer is fetched back from the pane.
        return PaneSwingsManager(*box_);
    }
    // Reads the image of the last repaint, so a change to bands, marker or swings shows here only
    // after RepaintNow.
    QColor PixelInside(int bar1, float price1) {
        return QColor(box_->Image().pixel(box_->BarToX(bar1), box_->PriceToPixel(price1)));
    }
    TWaveBands& Bands() { return *PaneWaveBands(*box_); }

    QWidget window_;
    TQvChartBox* box_ = nullptr;
};

const QColor kYellow(0xFF, 0xFF, 0x00), kCyan(0x00, 0xFF, 0xFF), kMagenta(0xFF, 0x00, 0xFF);

}  // namespace

TEST_F(WaveBandsTest, TheW3BoxesPaintedWithTheirCaptions) {
    InstallSwings();
    // Hiding the swings removes their lines only; the bands still compute from the manager's
    // primary pivots.
    box_->GetState().HideSwings();  // nothing but the boxes
    box_->ToggleWaveBand(1);
    EXPECT_TRUE(box_->IsWaveBandVisible(1));
    box_->RepaintNow();
    // WaveType is the band's index plus one, leaving 0 for no count.
    EXPECT_EQ(box_->WaveType, 2);
    EXPECT_EQ(box_->PivotOffset, 0);
    // Near the bottom-right corner of each box, away from its caption.
    EXPECT_EQ(PixelInside(37, 87.5f), kYellow) << "Min";
    EXPECT_EQ(PixelInside(39, 65), kCyan) << "Typ";
    EXPECT_EQ(PixelInside(42, 30), kMagenta) << "Max";
    // Bar 39 lies within the "Typ" bars, but 80 falls in the gap between 72.5 and 86.5.
    EXPECT_EQ(PixelInside(39, 80), QColor(Qt::white)) << "between the boxes";
    EXPECT_EQ(PixelInside(30, 65), QColor(Qt::white)) << "before the time band";

    TPriceTimeRect rect;
    // Price 68 at bar 37 is inside "Typ" alone, so the hit has one possible answer, and none once
    // that range is switched off below.
    ASSERT_TRUE(box_->WaveBandAt(box_->BarToX(37), box_->PriceToPixel(68), rect));
    EXPECT_EQ(rect.Caption, "Typ W3");
    EXPECT_EQ(rect.FirstBar, 35);
    EXPECT_EQ(rect.SecondBar, 40);
    EXPECT_FLOAT_EQ(rect.FirstPrice, 63.75f);
    EXPECT_FLOAT_EQ(rect.SecondPrice, 72.5f);
    // Both edges belong to the box.
    EXPECT_TRUE(box_->WaveBandAt(box_->BarToX(40), box_->PriceToPixel(63.75), rect));
    EXPECT_TRUE(box_->WaveBandAt(box_->BarToX(35), box_->PriceToPixel(72.5), rect));
    EXPECT_FALSE(box_->WaveBandAt(box_->BarToX(30), box_->PriceToPixel(68), rect));

    // A range switched off loses its box.
    Bands().SetRangeSelected(1, 1, false);
    box_->RepaintNow();
    EXPECT_EQ(PixelInside(39, 65), QColor(Qt::white));
    EXPECT_FALSE(box_->WaveBandAt(box_->BarToX(37), box_->PriceToPixel(68), rect));

    // Switched off, the band draws nothing and the swings label no count.
    box_->ToggleWaveBand(1);
    box_->RepaintNow();
    EXPECT_EQ(PixelInside(37, 87.5f), QColor(Qt::white));
    EXPECT_EQ(box_->WaveType, 0);
}

// Covers two ways of having nothing to count from: first a pane without a manager, then a manager
// whose lists are empty. The band stays selected throughout, yet there is no box, no hit and no
// wave type.
TEST_F(WaveBandsTest, ASelectedBandWithoutPrimarySwingsDrawsNothing) {
    box_->ToggleWaveBand(1);
    box_->RepaintNow();  // no manager at all
    InstallSwings(false);
    box_->RepaintNow();
    EXPECT_EQ(PixelInside(37, 87.5f), QColor(Qt::white));
    TPriceTimeRect rect;
    EXPECT_FALSE(box_->WaveBandAt(box_->BarToX(37), box_->PriceToPixel(87.5), rect));
    EXPECT_EQ(box_->WaveType, 0);
}

TEST_F(WaveBandsTest, ThePivotOffsetFollowsTheMarker) {
    TSwingsManager* m = InstallSwings();
    box_->ToggleWaveBand(1);
    TWaveBand& w3 = *Bands().Band(1);
    struct Case {
        int marker_bar;
        int offset;
        bool boxes;
        const char* what;
    };
    // With the marker on the last pivot or the one before it the offset is 0; each pivot further
    // back adds one. Offset 1 at bar 25 would shift the seven-pivot count back by one, and only
    // six pivots are left there. Off the pivots the offset is 6, which leaves no count either.
    const Case cases[] = {
        {35, 0, true, "on the last pivot"},
        {30, 0, true, "on the pivot before the last"},
        {25, 1, false, "two before: the count needs a pivot before the first"},
        {33, 6, false, "off any pivot"},
    };
    box_->SetWaveBandsFollowMarker(true);
    box_->Marker().ShowMarker();
    for (const Case& k : cases) {
        box_->Marker().MoveTo(&box_->GetChart()->GetBar(k.marker_bar));
        // The offset is computed on demand from the marker, so it can be checked before the
        // repaint; the pixel below cannot.
        EXPECT_EQ(w3.PivotOffset(*m), k.offset) << k.what;
        box_->RepaintNow();
        EXPECT_EQ(PixelInside(37, 87.5f) == kYellow, k.boxes) << k.what;
    }
    // The marker still stands at bar 33, off any pivot, from the last case, so an offset of 0
    // shows that its place no longer matters.
    box_->SetWaveBandsFollowMarker(false);
    EXPECT_EQ(w3.PivotOffset(*m), 0) << "at the last pivot whatever the marker";
    box_->RepaintNow();
    EXPECT_EQ(PixelInside(37, 87.5f), kYellow);
}

// Band 4 is switched on first and band 1 second, and the point at bar 36 and price 90 lies in a
// box of each, so the result depends on the index and not on the order of switching on.
TEST_F(WaveBandsTest, OverlappingBandsHitTheLowerIndex) {
    InstallSwings();
    // WC's "Typ" box (84.75..95.25 over bars 33..38) covers W3's "Min" box.
    box_->ToggleWaveBand(4);
    box_->RepaintNow();
    TPriceTimeRect rect;
    ASSERT_TRUE(box_->WaveBandAt(box_->BarToX(36), box_->PriceToPixel(90), rect));
    EXPECT_EQ(rect.Caption, "Typ WC");
    box_->ToggleWaveBand(1);
    box_->RepaintNow();
    ASSERT_TRUE(box_->WaveBandAt(box_->BarToX(36), box_->PriceToPixel(90), rect));
    EXPECT_EQ(rect.Caption, "Min W3");
    // The labels go the other way from the hit test: band 4 counts after band 1, so its type 4 + 1
    // = 5 stays.
    EXPECT_EQ(box_->WaveType, 5) << "the last band that counted sets the labels";
}

TEST_F(WaveBandsTest, ColoursFromQvIni) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the bands are used. Its colour numbers count from 1: w3color2 sets the range with index 1,
    // "Typ", and $0000FF has red in the low byte.
    std::ofstream(root_ / "QV.INI") << "[WaveBand]\nw3color2=$0000FF\nw2color1=garbage\n";
    InstallSwings();
    box_->ToggleWaveBand(1);
    box_->RepaintNow();
    EXPECT_EQ(PixelInside(39, 65), QColor(0xFF, 0, 0));
    // The unreadable w2color1 belongs to band 0, range 0, which has the colour 0xFFFF00 all the
    // same.
    EXPECT_EQ(Bands().Band(0)->PriceRanges[0].Color, 0xFFFF00);
}

// Works on the bands' settings alone, with neither swings nor painting. It first checks what is
// written, then damages the element and reads it into a second pane whose settings differ.
TEST_F(WaveBandsTest, TheWaveBandsElement) {
    Bands().ToggleBand(1);
    Bands().SetRangeSelected(1, 2, false);
    Bands().Band(4)->PriceRanges[0].Color = 0x123456;
    pugi::xml_document doc;
    Bands().WriteXml(doc.append_child("chartbox"));
    pugi::xml_node written = doc.child("chartbox").child("waveBands");
    ASSERT_TRUE(written);
    int children = 0;
    for (pugi::xml_node c = written.first_child(); c; c = c.next_sibling()) {
        // The children must be band0 to band6 in index order, with nothing else among them.
        EXPECT_EQ(std::string(c.name()), "band" + std::to_string(children));
        ++children;
    }
    EXPECT_EQ(children, 7);
    const pugi::xml_node w3 = written.child("band1");
    EXPECT_STREQ(w3.attribute("selected").value(), "1");
    EXPECT_STREQ(w3.attribute("pSelected2").value(), "0");
    // Colours are written as decimal numbers, so 0x00FFFF appears as 65535.
    EXPECT_STREQ(w3.attribute("color0").value(), std::to_string(0x00FFFF).c_str());
    // The price ranges are numbered 0 to 2, so there is no fourth colour.
    EXPECT_FALSE(w3.attribute("color3"));
    EXPECT_STREQ(written.child("band4").attribute("color0").value(), std::to_string(0x123456).c_str());

    // Into another pane whose wave-C band is on: the element lacks band4, and
    // band 6 carries garbage.
    TQvChartBox other(&window_);
    TWaveBands& bands = *PaneWaveBands(other);
    // These settings are the opposite of what the element holds or lacks, which shows afterwards
    // what reading replaced and what it left.
    bands.ToggleBand(4);
    bands.Band(4)->PriceRanges[1].Selected = false;
    bands.Band(1)->TimeRanges[0].Selected = false;
    written.remove_child("band4");
    pugi::xml_node btr = written.child("band6");
    // Each bad value has its own outcome: "maybe" leaves the band off, "blue" leaves the colour at
    // 0xFFFF00, and an empty range flag counts as selected.
    btr.attribute("selected").set_value("maybe");
    btr.attribute("color0").set_value("blue");
    btr.attribute("pSelected1").set_value("");
    bands.ReadXml(written);
    EXPECT_TRUE(bands.IsBandVisible(1));
    EXPECT_TRUE(bands.IsRangeSelected(1, 0));
    EXPECT_FALSE(bands.IsRangeSelected(1, 2));
    EXPECT_TRUE(bands.Band(1)->TimeRanges[0].Selected) << "time ranges are all selected after reading";
    EXPECT_TRUE(bands.IsBandVisible(4)) << "no band4: the wave-C band as it was";
    EXPECT_FALSE(bands.IsRangeSelected(4, 1));
    EXPECT_FALSE(bands.IsBandVisible(6));
    EXPECT_EQ(bands.Band(6)->PriceRanges[0].Color, 0xFFFF00);
    EXPECT_TRUE(bands.IsRangeSelected(6, 1));
}

// Carries the settings through a file on disk and into a second chart window. Pane settings need
// no swings manager, so none is installed.
TEST_F(WaveBandsTest, TheBandsThroughASavedWorkspace) {
    TDemoCharts charts(root_);
    RegisterChartWindowKind();
    RegisterSwings();
    TFakeShellHost host;
    host.show();
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    w->ChartBox()->ToggleWaveBand(1);
    w->ChartBox()->ToggleWaveBand(6);
    PaneWaveBands(*w->ChartBox())->SetRangeSelected(1, 0, false);
    PaneWaveBands(*w->ChartBox())->Band(6)->PriceRanges[1].Color = 0x0000FF;

    pugi::xml_document saved;
    w->WriteContent(saved.append_child("chart"));
    const std::string path = (root_ / "bands.wsp").string();
    ASSERT_TRUE(SaveXmlDocument(saved, path));
    const pugi::xml_node chartbox = saved.child("chart").child("chartbox");
    ASSERT_TRUE(chartbox.child("waveBands"));

    pugi::xml_document opened;
    ASSERT_TRUE(opened.load_file(path.c_str()));
    auto* again = new TChartChildWindow;
    host.AdoptWindow(again);
    std::string reason;
    ASSERT_TRUE(again->LoadChartElement(opened.child("chart"), true, reason)) << reason;
    TQvChartBox& box = *again->ChartBox();
    // Goes through every band, so one that came back switched on by mistake fails as well as one
    // that was lost.
    for (int i = 0; i < kWaveBandCount; ++i) EXPECT_EQ(box.IsWaveBandVisible(i), i == 1 || i == 6) << i;
    EXPECT_FALSE(PaneWaveBands(box)->IsRangeSelected(1, 0));
    // Only range 0 was switched off, so its neighbour must come back selected.
    EXPECT_TRUE(PaneWaveBands(box)->IsRangeSelected(1, 1));
    EXPECT_EQ(PaneWaveBands(box)->Band(6)->PriceRanges[1].Color, 0x0000FF);
    RegisterChartBoxPart("swings", {});
    RegisterChartBoxPart("waveBands", {});
}
