// A chart overlay on a chart shown in log scale, in the real main window on
// the offscreen platform: the "Log" button pressed, the overlay added through
// the chart window's "+" button and its "Open Chart" as a user adds it, its
// up button pressed. An overlay keeps a price scale of its own in log scale
// as in linear: its prices, far below the chart's own, are drawn between the
// pane's margins, and each press moves it by pixels, not by nothing.
#include "chart/chart_overlay.h"
#include "chart/chart_scale_context.h"
#include "chart/ui/chart_overlays_dialog.h"
#include "chart/ui/open_chart_dialog.h"
#include "core/chart.h"
#include "shell/tests/demo_chart_fixture.h"
#include "tools/tests/ui/shots.h"

#include <QAbstractButton>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class LogScaleOverlay : public TMainWindowChartFixture {
protected:
    // The chart pane as the repaint after a change shows it.
    QImage Pane() {
        window_->RepaintChart();
        return box_->Image().copy();
    }
};

// Once the open-chart dialog shows: `chart` of the "Demo" portfolio, then OK.
void PickDemoChart(const QString& chart) {
    WhenModalShown([chart](QWidget* m) {
        auto* dialog = qobject_cast<TfrmOpenChart*>(m);
        ASSERT_NE(dialog, nullptr);
        for (const auto& [grid, name] : {std::pair{"grdPortfolios", QString("Demo")}, std::pair{"grdCharts", chart}}) {
            auto* table = dialog->findChild<QTableWidget*>(grid);
            ASSERT_NE(table, nullptr) << grid;
            const auto found = table->findItems(name, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << grid << " has no " << name.toStdString();
            table->selectRow(found.first()->row());
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
}

}  // namespace

TEST_F(LogScaleOverlay, AnOverlayOutsideTheChartsPricesIsDrawnAndMovedOnItsOwnScale) {
    auto* log = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::LogButton));
    ASSERT_NE(log, nullptr);
    log->click();
    ASSERT_TRUE(box_->IsLogScale());
    const QImage bare = Pane();
    float chart_high = 0, chart_low = 0;
    box_->GetChart()->GetHighLowBetween(box_->GetFirstVisibleBar(), box_->GetLastVisibleBar(), chart_high, chart_low);

    bool shown = false;
    WhenModalShown([&](QWidget* m) {
        auto* dialog = qobject_cast<TEditChartOverlays*>(m);
        ASSERT_NE(dialog, nullptr);
        shown = true;
        // Gamma, between 20 and 26 where Beta runs from 80 to 100.
        PickDemoChart("Gamma");
        QTest::mouseClick(dialog->findChild<QPushButton*>("xcmdNew"), Qt::LeftButton);
        ASSERT_EQ(box_->Overlays().Count(), 1);
        TChartOverlay& overlay = *box_->Overlays().Item(0);
        const QImage with = Pane();
        float high = 0, low = 0;
        overlay.GetHighLow(high, low);
        ASSERT_LT(high, chart_low) << "the overlay's prices lie below the chart's";
        const TChartScaleContext& scale = overlay.Scale();
        EXPECT_TRUE(scale.IsLogScale());
        // Its own high at the top margin, its own low at the bottom margin.
        EXPECT_NEAR(scale.PriceToPixel(high), scale.Top() - 1, 1);
        EXPECT_NEAR(scale.PriceToPixel(low), scale.Top() + scale.Height() - 1, 1);
        EXPECT_NE(with, bare) << "the overlay is drawn on the pane";
        SaveShot(window_, "log-scale-overlay");

        // Two presses of the up button raise its middle by four pixels.
        const double middle = std::sqrt(static_cast<double>(high) * low);
        const int y = scale.PriceToPixel(middle);
        auto* up = dialog->findChild<QToolButton*>("btnUp");
        ASSERT_NE(up, nullptr);
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_GT(overlay.PriceShift(), 0);
        EXPECT_NEAR(scale.PriceToPixel(middle + overlay.PriceShift()), y - 4, 1)
            << "price shift " << overlay.PriceShift();
        EXPECT_NE(Pane(), with) << "the overlay moved on the pane";
        SaveShot(window_, "log-scale-overlay-raised");
        dialog->accept();
    });
    QTest::mouseClick(window_->ChartOverlaysButton(), Qt::LeftButton);
    ASSERT_TRUE(shown);
}
