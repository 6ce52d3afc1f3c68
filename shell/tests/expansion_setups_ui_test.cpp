// The expansion and trend-filtered studies from the main window's Setups
// menu on a chart window of the demo portfolio: "EB - Expansion Breakout
// (tm)" opens its dialog and OK marks the breakouts (above the high when
// bullish, below the low when bearish).
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/qv_ini_file.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/study_services.h"
#include "shell/tests/demo_chart_fixture.h"
#include "studies/expansion_studies.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/setup_form_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace expansion_setups_ui_test {

// Counts the pixels that match kHotBarColor exactly, so a blended shade does not count. The zone
// is clipped to the image first; one wholly outside it becomes an empty rectangle, the loops do
// not run and the result is 0.
int FuchsiaPixels(const QImage& image, const QRect& zone) {
    int n = 0;
    const QRect r = zone.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(image.pixel(x, y)) == kHotBarColor) ++n;
    return n;
}

class ExpansionSetupsUi : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        InstallPaneStudies();
        RegisterExpansionAndTrendStudyForms();
    }
    // Takes back what SetUp registered outside the fixture's own members, before the base class
    // tears down the main window's side.
    void TearDown() override {
        for (const char* form : {"TfrmEbOptions", "TfrmEpOptions", "TfrmSlingOptions", "TfrmS180sOptions",
                                 "TfrmGPOptions", "TfrmGPStoRSIOptions", "TfrmOsdtcOptions", "TfrmIBNRTC",
                                 "TfrmBoomersOptions", "TfrmHVRTBOOptions"})
            RegisterOptForm(form, nullptr);
        StudyServices() = TStudyServices{};
        SetOptionFormRunner(nullptr);
        TMainWindowChartFixture::TearDown();
    }
    // The item is looked up by object name, and findChild also searches nested submenus.
    QAction* SetupsItem(const char* name) const {
        QAction* a = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>(name);
        EXPECT_TRUE(a) << name;
        return a;
    }
    // The fuchsia pixels of a mark above the bar's high or below its low.
    int MarkAt(int bar, bool above) {
        // Painted afresh so that the image read below holds the marks of the current studies.
        box_->RepaintNow();
        const TChart& chart = *box_->GetChart();
        const int x = box_->BarToX(bar);
        // Pixel rows grow downwards. With the high at row 100 the zone is rows 92 to 98, and with
        // the low there it is rows 101 to 107, so the bar itself stays outside both.
        if (above) return FuchsiaPixels(box_->Image(), QRect(x - 3, box_->PriceToPixel(chart.GetHigh(bar)) - 8, 7, 7));
        return FuchsiaPixels(box_->Image(), QRect(x - 3, box_->PriceToPixel(chart.GetLow(bar)) + 1, 7, 7));
    }
};

}  // namespace expansion_setups_ui_test

using ExpansionSetupsUi = expansion_setups_ui_test::ExpansionSetupsUi;

TEST_F(ExpansionSetupsUi, BreakoutsThroughTheDialog) {
    bool shown = false;
    // Set up before the trigger, as the dialog is modal. A failed ASSERT in here leaves only the
    // lambda; `shown` then stays false and stops the test below.
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Expansion  Breakout Options");
        dialog->findChild<QLineEdit*>("inpLength")->setText("5");
        dialog->findChild<QLineEdit*>("inpRange")->setText("3");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
        shown = true;
    });
    SetupsItem("mnuStudiesEB")->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    EXPECT_EQ(PaneStudyName(*box_), "EB");

    // The same study on the options the dialog stored marks the same bars.
    TQVIniFile store("StudyOptions", GetBaseFolder() + "QvDesk.Ini");
    TEBStudy eb(&store);
    const TChart& chart = *box_->GetChart();
    int bullish = 0, bearish = 0, none = 0;
    // Keeps a visible bar on either side: with 280 to 400 visible, bars 281 to 398 are walked.
    for (int bar = box_->GetFirstVisibleBar() + 1; bar < box_->GetLastVisibleBar() - 1; ++bar) {
        if (!eb.Evaluate(chart, bar)) {
            // A neighbour's mark could reach into the seven-pixel-wide zone, so only bars with
            // quiet neighbours are checked for emptiness, three at most.
            if (none < 3 && !eb.Evaluate(chart, bar - 1) && !eb.Evaluate(chart, bar + 1)) {
                EXPECT_EQ(MarkAt(bar, true) + MarkAt(bar, false), 0) << "bar " << bar;
                ++none;
            }
            continue;
        }
        // Read while the last Evaluate is still the one for `bar`; the neighbours are evaluated
        // only on the path that continues.
        const bool above = eb.Bullish;
        (above ? bullish : bearish)++;
        EXPECT_GT(MarkAt(bar, above), 10) << "bar " << bar;
    }
    // Without a breakout in view the loop would have checked no mark at all.
    EXPECT_GT(bullish + bearish, 0);
}
