// Drawn objects on a real chart window, on the offscreen platform: the
// window opened on Beta (400 daily bars from the demo base's data files) in
// a fake host, objects put into its pane's set as a line tool commits them,
// then what the user sees and does: the objects painted at their stage and
// their price labels in the price-label column, the hint under the mouse,
// an edit undone through the window, the objects kept in the workspace
// element, and the pane's own steps after new bars.
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/regression_set.h"
#include "chart/text_objects.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/price_box.h"
#include "chart/tests/ui/demo_chart_window.h"
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/ui/tests/qt_test_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pixels of exactly this colour in the rectangle.
int CountColor(const QImage& image, const QRect& r, QRgb color) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++n;
    return n;
}

class DrawnObjectsWindow : public TDemoChartWindowTest {
protected:
    // A red level, a blue trend and a text, as the tools commit them, near
    // the right end of the view, which stays in sight when the price-label
    // column takes its room.
    static void AddObjects(TQvChartBox& box) {
        const TChart& chart = *box.GetChart();
        TChartView& view = box.View();
        const int last = view.LastVisibleBar, first = last - 80;
        const float mid = (chart.GetClose(first) + chart.GetClose(last)) / 2;
        auto level = std::make_unique<TPrice>(view, At(chart, first + 5, mid));
        level->Color = 0x0000FF;
        box.Lines().Add(std::move(level));
        auto trend = std::make_unique<TTrend>(view, At(chart, first + 2, chart.GetLow(first + 2)));
        trend->Point2 = At(chart, last - 2, chart.GetHigh(last - 2));
        trend->Color = 0xFF0000;
        trend->Extension = 0;
        box.Lines().Add(std::move(trend));
        TTextFont font;
        font.Color = 0x008000;
        box.Lines().Add(std::make_unique<TText>(view, At(chart, first + 10, chart.GetHigh(last)), 60, 20,
                                                std::vector<std::string>{"Hello"}, font));
    }
    static std::string Kinds(const TLineSet& set) {
        std::string s;
        for (const auto& l : set.Items()) s += std::string(l->ElementName()) + " ";
        return s;
    }

};

}  // namespace

TEST_F(DrawnObjectsWindow, ObjectsPaintAtTheirStageWithTheirPriceLabelsAndHints) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    auto* labels = w->findChild<TQvPriceLabelBox*>("PriceLabelBox");
    ASSERT_NE(labels, nullptr);
    EXPECT_FALSE(labels->isVisible()) << "no object asks for price labels yet";
    const int wide = box->width();

    AddObjects(*box);
    w->ArrangePanes();  // what a tool's refresh asks of the window
    w->RepaintChart();
    EXPECT_TRUE(labels->isVisible());
    EXPECT_EQ(box->width(), wide - labels->width());

    const auto& level = static_cast<const TPrice&>(*box->Lines().GetLine(0));
    const int row = box->View().PriceToY(level.Point1.Price);
    const int from = box->View().DateToX(level.Point1.Date);
    ASSERT_GT(from, 0);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 128, 0);
    EXPECT_GT(CountColor(box->Image(), QRect(from, row, box->width() - from, 1), red), (box->width() - from) / 2)
        << "the level runs from its date to the right edge (the bars paint over it)";
    EXPECT_EQ(CountColor(box->Image(), QRect(0, row, from - 2, 1), red), 0);
    EXPECT_GT(CountColor(box->Image(), box->Image().rect(), blue), 30) << "the trend (under the bars in part)";
    EXPECT_GT(CountColor(box->Image(), box->Image().rect(), green), 10) << "the text";
    // The label column: a tick at the level's row and its price in the level's colour.
    EXPECT_GE(CountColor(labels->Image(), QRect(0, row, 6, 1), red), 4) << "the tick";
    EXPECT_GT(CountColor(labels->Image(), QRect(8, row - 10, labels->width() - 8, 20), red), 10) << "the price";

    // The hint within 10 pixels of the level reads its label; far from everything, none.
    QTest::mouseMove(box, QPoint(box->width() - 30, row + 6));
    EXPECT_EQ(box->toolTip().toStdString(), level.HintText());
    EXPECT_NE(level.HintText().find(box->GetChart()->FormatPrice(false, false, level.Point1.Price)),
              std::string::npos);
    EXPECT_EQ(box->GetHintAt(box->width() - 30, row + 11), "") << "11 pixels is too far";
    host_.CloseAll();
}

TEST_F(DrawnObjectsWindow, AnEditIsUndoneThroughTheWindowInTheSetsOrder) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    AddObjects(*box);
    w->ArrangePanes();
    const std::string before = Kinds(box->Lines());
    ASSERT_EQ(before, "price trend text ");

    // A tool takes its snapshot, then changes the objects.
    w->SaveUndoSnapshot();
    box->Lines().Remove(box->Lines().GetLine(0));
    box->Lines().Add(std::make_unique<TTrend>(box->View(), At(*box->GetChart(), 300, 90)));
    w->ArrangePanes();
    EXPECT_EQ(Kinds(box->Lines()), "trend text trend ");
    EXPECT_FALSE(w->findChild<TQvPriceLabelBox*>("PriceLabelBox")->isVisible());

    ASSERT_TRUE(w->CanUndo());
    w->UndoLast();
    EXPECT_EQ(Kinds(box->Lines()), before);
    EXPECT_EQ(box->Lines().GetLine(1)->Color, 0xFF0000);
    EXPECT_TRUE(w->findChild<TQvPriceLabelBox*>("PriceLabelBox")->isVisible()) << "the level's labels are back";
    host_.CloseAll();
}

TEST_F(DrawnObjectsWindow, TheWorkspaceElementKeepsTheObjectsAndDropsThoseOutOfRange) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    AddObjects(*w->ChartBox());
    // A level dated after the last bar: outside once the chart is read again.
    const TChart& chart = *w->GetChart();
    auto late = std::make_unique<TPrice>(w->ChartBox()->View(), At(chart, 400, 90));
    late->Point1.Date = late->Point2.Date = chart.GetBar(400).Date + 30;
    w->ChartBox()->Lines().Add(std::move(late));
    pugi::xml_document doc;
    w->WriteElement(doc);
    ASSERT_TRUE(doc.first_child().child("chartbox").child("lineSet")) << "saved under chartbox";

    for (bool auto_delete : {true, false}) {
        GlobalOptions().AutoDeleteOutOfRangeLines = auto_delete;
        auto* again = static_cast<TChartChildWindow*>(WindowKinds().create_chart_window(host_, &host_));
        host_.AdoptWindow(again);
        std::string reason;
        ASSERT_TRUE(again->LoadChartElement(doc.first_child(), false, reason)) << reason;  // as a workspace reads it
        EXPECT_EQ(Kinds(again->ChartBox()->Lines()), auto_delete ? "price trend text " : "price trend text price ");
    }
    GlobalOptions().AutoDeleteOutOfRangeLines = true;
    host_.CloseAll();
}

TEST_F(DrawnObjectsWindow, TheFurtherSetsPaintOnlyWhilePresent) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    const TChart& chart = *box->GetChart();
    const int bar = box->View().FirstVisibleBar + 3;
    const QRgb magenta = qRgb(255, 0, 255);
    struct Slot {
        TQvChartBox::TFurtherSet which;
        float price;
    };
    const float low = chart.GetLow(box->View().FirstVisibleBar), high = chart.GetHigh(box->View().LastVisibleBar);
    for (const Slot s : {Slot{TQvChartBox::TFurtherSet::kPreview, low + (high - low) / 4},
                         Slot{TQvChartBox::TFurtherSet::kCustomProjection, low + (high - low) / 2},
                         Slot{TQvChartBox::TFurtherSet::kCustomPriceLines, low + 3 * (high - low) / 4}}) {
        auto set = std::make_unique<TLineSet>(box->View());
        auto level = std::make_unique<TPrice>(box->View(), At(chart, bar, s.price));
        level->Color = 0xFF00FF;
        set->Add(std::move(level));
        box->SetFurtherSet(s.which, std::move(set));
        w->RepaintChart();
        const int row = box->View().PriceToY(s.price);
        EXPECT_GT(CountColor(box->Image(), QRect(0, row, box->width(), 1), magenta), 100);
        box->SetFurtherSet(s.which, nullptr);
        w->RepaintChart();
        EXPECT_EQ(CountColor(box->Image(), box->Image().rect(), magenta), 0);
    }
    host_.CloseAll();
}

#ifdef QV_HAVE_INDICALC4
TEST_F(DrawnObjectsWindow, ARegressionSetFollowsALiveBarToTheLastVisibleDate) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    TChart* chart = w->GetChart();
    TRegressionOptions options;
    box->Lines().Add(std::make_unique<TRegressionLineSet>(box->View(), options, chart->GetBar(380).Date));
    const auto& set = static_cast<const TLineSet&>(*box->Lines().GetLine(0));
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.GetLine(2)->Point2.Date, chart->GetBar(400).Date);

    TBar bar = chart->GetLastBar();
    bar.Date += 3;
    ASSERT_TRUE(w->MergeLiveBar("BETA", bar, false, false, false));
    ASSERT_EQ(box->View().LastVisibleBar, 401);
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.GetLine(2)->Point1.Date, chart->GetBar(380).Date);
    EXPECT_EQ(set.GetLine(2)->Point2.Date, bar.Date) << "fitted again after the new bar";
    host_.CloseAll();
}
#endif
