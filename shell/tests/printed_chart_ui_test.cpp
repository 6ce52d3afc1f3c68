// A chart printed and captured, on the offscreen platform, in linear and in
// log scale: a Fibonacci retracement drawn with the mouse and an RSI pane
// with its values shown. On the page and in the capture every level's label
// stands in the price-label column at its level's row, and the RSI pane
// holds its line and its value lines, as on the screen.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/ui/studies_plugin.h"

#include <QImage>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace printed_chart_ui_test {

// The retracement's colour and the RSI line's, with the tolerance a
// rasterized page's smoothed edges need.
bool IsLevelBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 110 && qGreen(c) < 110; }
bool IsRsiFuchsia(QRgb c) { return qRed(c) > 150 && qBlue(c) > 150 && qGreen(c) < 110; }

struct TLevelRows {
    std::vector<int> rows;  // rows of the levels' lines across the chart area
    int right = 0;          // where those lines end: the chart area's right edge
};

// The rows holding a blue run at least a tenth of the picture wide, one row
// per line, and the right end of the runs.
TLevelRows LevelRows(const QImage& picture) {
    TLevelRows out;
    const int min_run = picture.width() / 10;
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0, best = 0, best_end = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = IsLevelBlue(picture.pixel(x, y)) ? run + 1 : 0;
            if (run > best) best = run, best_end = x;
        }
        if (best < min_run) continue;
        if (out.rows.empty() || y - out.rows.back() > 2) out.rows.push_back(y);
        out.right = std::max(out.right, best_end);
    }
    return out;
}

// Checks that the blue of the label column, right of the chart area, lies
// at the levels' rows: a tick at each level's row, and nothing far from all
// of them (labels stacked elsewhere).
void ExpectLabelsAtTheirLevels(const QImage& picture, const char* what) {
    SCOPED_TRACE(what);
    const TLevelRows levels = LevelRows(picture);
    ASSERT_GE(levels.rows.size(), 2u) << "the retracement's levels are not on the picture";
    const int left = levels.right + 2, right = std::min(picture.width(), levels.right + picture.width() / 8);
    auto blue_in_row = [&](int y) {
        for (int x = left; x < right; ++x)
            if (IsLevelBlue(picture.pixel(x, y))) return true;
        return false;
    };
    // The three ratio levels are labelled; the anchor at the high is not.
    int labelled = 0;
    for (int row : levels.rows) {
        bool found = false;
        for (int y = std::max(row - 2, 0); y <= std::min(row + 2, picture.height() - 1) && !found; ++y)
            found = blue_in_row(y);
        labelled += found ? 1 : 0;
    }
    EXPECT_EQ(labelled, 3) << "labels beside the levels at rows " << ::testing::PrintToString(levels.rows);
    const int reach = std::max(picture.height() / 30, 6);
    for (int y = 0; y < picture.height(); ++y) {
        if (!blue_in_row(y)) continue;
        const bool near = std::any_of(levels.rows.begin(), levels.rows.end(),
                                      [&](int row) { return std::abs(row - y) <= reach; });
        EXPECT_TRUE(near) << "label ink at row " << y << ", far from every level";
        if (!near) break;
    }
}

// The RSI's ink under the lowest level: its line.
int RsiPixels(const QImage& picture, int below) {
    int n = 0;
    for (int y = below; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (IsRsiFuchsia(picture.pixel(x, y))) ++n;
    return n;
}

// Where two pictures of one size differ.
QRect Difference(const QImage& a, const QImage& b) {
    QRect r;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) r = r.united(QRect(x, y, 1, 1));
    return r;
}

}  // namespace printed_chart_ui_test

using namespace printed_chart_ui_test;

class PrintedChartUi : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        saved_values_ = GlobalOptions().ShowIndicatorValues;
        TLineToolsWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        ClearTimeStudyAnalysisMakers();
        RegisterStudies();
        // The retracement's rows, turned on and coloured blue as the user sets them.
        std::ofstream(base_ / "QvDesk.Ini", std::ios::app)
            << "[FibPriceRetRatios]\nR1=1,0.382\nR2=1,0.5\nR3=1,0.618\nR4=1,1.618\n"
            << "Color1=16711680\nColor2=16711680\nColor3=16711680\nColor4=16711680\n";
    }
    void TearDown() override {
        TLineToolsWindowFixture::TearDown();
        ClearTimeStudyAnalysisMakers();
        SetHistogramAnalysisMaker(nullptr);
        ClearIndicatorOptionForms();
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
        GlobalOptions().ShowIndicatorValues = saved_values_;
    }
    // A chart of 200 bars from 60 down to 50 at bar 40, up to 100 at bar 120
    // and down to 75, opened maximized; a retracement from that low to that
    // high drawn on it with the Fib price button and the mouse.
    void DrawRetracement() {
        ShowChartMaximized(AddTurningChart("Turns", {{1, 60}, {40, 50}, {120, 100}, {200, 75}}));
        if (HasFatalFailure()) return;
        window_->RepaintChart();
        const TChart& chart = *box_->GetChart();
        TChartView& view = box_->View();
        auto at = [&](int bar, float price) { return QPoint(view.BarToX(bar), view.PriceToY(price)); };
        PressButton(TCommandId::cmdRETdn);
        const int before = box_->Lines().Count();
        QTest::mouseClick(box_, Qt::LeftButton, {}, at(40, chart.GetBar(40).Low));
        QTest::mouseMove(box_, at(120, chart.GetBar(120).High));
        QTest::mouseClick(box_, Qt::LeftButton, {}, at(120, chart.GetBar(120).High));
        ASSERT_EQ(box_->Lines().Count(), before + 1);
        LineToolSlot().CancelCurrentTool();
        window_->ArrangePanes();
        ASSERT_TRUE(window_->findChild<TQvPriceLabelBox*>()->isVisible()) << "the price-label column shows";
    }
    // The active chart printed as the print command prints it, to a PDF of a
    // landscape letter page at 300 dots an inch, read back at 100. Kept where
    // QV_PRINT_SHOT names, to be looked at.
    QImage PrintedPage(const std::string& name) {
        const char* shots = std::getenv("QV_PRINT_SHOT");
        const std::string pdf = (shots ? std::string(shots) : base_.string()) + "/" + name + ".pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setOutputFileName(QString::fromStdString(pdf));
        main_->ScreenManager()->PrintActiveChart(printer);
        const std::string png = (base_ / name).string();
        if (std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + png + "' 2>/dev/null").c_str()) != 0)
            return {};
        return QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32);
    }

    bool saved_values_ = true;
};

TEST_F(PrintedChartUi, LabelsStandAtTheirLevelsAndTheRsiPaneIsWholeOnThePageAndInTheCapture) {
    DrawRetracement();
    if (HasFatalFailure()) return;
    AddRsiPane(1);
    ASSERT_TRUE(window_->ChartBox()->IsLogScale() == false);
    for (const bool log : {false, true}) {
        const std::string scale = log ? "log" : "linear";
        SCOPED_TRACE(scale);
        if (log) {
            main_->UpdateCommandStates();
            QAction* item = main_->CommandAction(TCommandId::LogScaleAction);
            ASSERT_TRUE(item && item->isEnabled());
            item->trigger();
            QApplication::processEvents();
            ASSERT_TRUE(box_->IsLogScale());
        }
        window_->RepaintChart();

        // The capture: the window as the screen shows it.
        GlobalOptions().ShowIndicatorValues = true;
        const QImage captured = window_->CaptureBitmap().convertToFormat(QImage::Format_RGB32);
        if (const char* shots = std::getenv("QV_PRINT_SHOT"))
            captured.save(QString("%1/captured-%2.png").arg(shots, QString::fromStdString(scale)));
        ExpectLabelsAtTheirLevels(captured, ("captured, " + scale).c_str());
        const TLevelRows captured_levels = LevelRows(captured);
        ASSERT_FALSE(captured_levels.rows.empty());
        EXPECT_GT(RsiPixels(captured, captured_levels.rows.back() + 1), 50) << "the RSI line in the capture";

        // The page, once with the indicators' values and once without: the
        // value lines are the difference, and they stand in the RSI pane.
        const QImage page = PrintedPage("chart-" + scale);
        if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
        ExpectLabelsAtTheirLevels(page, ("printed, " + scale).c_str());
        const TLevelRows levels = LevelRows(page);
        ASSERT_FALSE(levels.rows.empty());
        EXPECT_GT(RsiPixels(page, levels.rows.back() + 1), 50) << "the RSI line on the page";
        GlobalOptions().ShowIndicatorValues = false;
        const QImage without = PrintedPage("chart-" + scale + "-no-values");
        GlobalOptions().ShowIndicatorValues = true;
        ASSERT_EQ(without.size(), page.size());
        const QRect values = Difference(page, without);
        ASSERT_FALSE(values.isEmpty()) << "the RSI pane's value lines are not on the page";
        EXPECT_GT(values.top(), levels.rows.back()) << "the value lines stand in the pane under the chart";
        EXPECT_LT(values.right(), page.width() / 3) << "the value lines stand at the pane's left";
        EXPECT_GT(values.left(), 0);
    }
}
