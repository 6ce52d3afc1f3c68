// The trade-setup studies from the main window's Setups menu on a chart
// window of the demo portfolio: the study's hits marked above the bars,
// "Erase current item", and an option study's dialog on the way.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/study_services.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "studies/bar_range.h"
#include "studies/study.h"
#include "studies/ui/opt_form.h"
#include "core/bar_list.h"
#include "studies/ui/pane_studies.h"
#include "studies/ui/setup_studies_plugin.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace setup_studies_ui_test {

int CountFuchsia(const QImage& image, const QRect& zone) {
    int n = 0;
    const QRect r = zone.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(image.pixel(x, y)) == kHotBarColor) ++n;
    return n;
}

class SetupStudiesUi : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        TMainWindowChartFixture::SetUp();
        InstallPaneStudies();
        RegisterSetupStudies();
    }
    void TearDown() override {
        StudyServices() = TStudyServices{};
        SetOptionFormRunner(nullptr);
        TMainWindowChartFixture::TearDown();
    }
    QAction* SetupsItem(const char* name) const {
        QAction* a = main_->CommandMenu(TCommandId::StudiesMenuItem)->findChild<QAction*>(name);
        EXPECT_TRUE(a) << name;
        return a;
    }
    // The fuchsia pixels of the mark above the bar's high.
    int MarkAbove(int bar) {
        box_->RepaintNow();
        const int x = box_->BarToX(bar), high = box_->PriceToPixel(box_->GetChart()->GetHigh(bar));
        return CountFuchsia(box_->Image(), QRect(x - 3, high - 8, 7, 7));
    }
    // A bar in the middle of the visible ones, away from the hot last bar.
    int MiddleBar() const { return (box_->GetFirstVisibleBar() + box_->GetLastVisibleBar()) / 2; }
};

// The fifty-two-week study (a hidden item of the Candles group, triggered
// as its menu entry would be) marks every bar above its high; "Erase
// current item" takes the marks and the study's name away.
TEST_F(SetupStudiesUi, AStudyMarksItsHitsAndEraseTakesThemAway) {
    const int bar = MiddleBar();
    ASSERT_GT(bar, 1);
    ASSERT_LT(bar, box_->GetChart()->LastBarIndex());
    EXPECT_EQ(MarkAbove(bar), 0) << "no study yet";
    SetupsItem("W52Study")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(PaneStudyName(*box_), "W52");
    EXPECT_GT(MarkAbove(bar), 10);
    EXPECT_GT(MarkAbove(bar - 1), 10);
    SetupsItem("mnuStudiesErase")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(PaneStudyName(*box_), "");
    EXPECT_EQ(MarkAbove(bar), 0);
}

// "NR - Narrow Range..." opens "Narrow Range Options"; OK marks the
// narrow-range bars.
TEST_F(SetupStudiesUi, NarrowRangeFromTheMenuThroughItsDialog) {
    // The demo bars all have one range; every fifth bar is made narrower so
    // that narrow-range bars exist.
    TBarList* list = box_->GetChart()->BarList();
    ASSERT_NE(list, nullptr);
    for (int bar = 1; bar <= box_->GetChart()->LastBarIndex(); ++bar)
        if (TBar* b = list->BarAt(bar); b && bar % 5 == 0) {
            const float mid = (b->High + b->Low) / 2;
            b->High = std::max({mid + 0.1f, b->Open, b->Close});
            b->Low = std::min({mid - 0.1f, b->Open, b->Close});
        }
    bool shown = false;
    WhenModalShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Narrow Range Options");
        auto* length = dialog->findChild<QLineEdit*>("inpLength");
        ASSERT_NE(length, nullptr);
        length->setText("4");
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
        shown = true;
    });
    SetupsItem("mnuStudiesNR")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(PaneStudyName(*box_), "NR");
    const TChart& chart = *box_->GetChart();
    int marked = 0, unmarked = 0;
    for (int bar = box_->GetFirstVisibleBar() + 1; bar < box_->GetLastVisibleBar() - 1; ++bar) {
        if (IsNarrowRange(chart, bar, 4)) {
            EXPECT_GT(MarkAbove(bar), 10) << "bar " << bar;
            ++marked;
        } else if (unmarked < 3 && !IsNarrowRange(chart, bar - 1, 4) && !IsNarrowRange(chart, bar + 1, 4)) {
            EXPECT_EQ(MarkAbove(bar), 0) << "bar " << bar;
            ++unmarked;
        }
        if (marked >= 3 && unmarked >= 3) break;
    }
    const auto* hits = box_->StudyHits();
    ASSERT_NE(hits, nullptr);
    int listed = 0, narrow = 0;
    for (int bar = 5; bar <= chart.LastBarIndex(); ++bar) {
        int kind = 0;
        listed += hits->FindBar(bar, kind);
        narrow += IsNarrowRange(chart, bar, 4);
    }
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(listed, narrow);
    EXPECT_GT(marked, 0);
}

// The reversal-day items share one "Auto Swing" dialog without a caption of
// its own: it is titled with the study it sets.
TEST_F(SetupStudiesUi, TheSharedSwingDegreeDialogNamesItsStudy) {
    for (const auto& [item, title] : {std::pair{"KRDStudy", "KRD - Key Reversal Day"},
                                      std::pair{"SDStudy", "SD - Signal Day"}}) {
        bool shown = false;
        WhenModalShown([&, title = title](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), "TfrmDay");
            EXPECT_EQ(dialog->windowTitle().toStdString(), title);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            shown = true;
        });
        SetupsItem(item)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(shown) << item;
    }
}

}  // namespace setup_studies_ui_test
