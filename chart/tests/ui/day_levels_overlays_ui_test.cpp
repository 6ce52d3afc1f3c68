// The day levels and the chart overlays in a chart window on the offscreen
// platform: the "PDL" and "DPL" switches as the main window runs them on the
// active chart pane, their settings from QvDesk.Ini, the previous-day lines
// rebuilt after a live bar; the "Overlays" dialog opened with the window's
// "+" button and driven as a user would, with the open-chart dialog inside it.
#include "chart/chart_overlay.h"
#include "chart/price_line.h"
#include "chart/line_set.h"
#include "chart/tests/ui/demo_charts.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_overlays_dialog.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/open_chart_dialog.h"
#include "core/chart.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/tests/recording_log.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/command_entries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using fixtures::At;
using fixtures::Bar;

namespace {

class DayLevelsAndOverlays : public ::testing::Test, public TTestBase {
protected:
    DayLevelsAndOverlays() : charts_(root_) {
        RegisterChartWindowKind();
        // A tick chart in the second portfolio, which overlays refuse.
        charts_.AddTickChart(charts_.empty, "GAMMA CO");
    }
    ~DayLevelsAndOverlays() override {
        WindowKinds().new_chart = nullptr;
        WindowKinds().create_chart_window = nullptr;
        SetOpenChartDialogMaker(nullptr);
    }
    TChartChildWindow* OpenBeta() {
        host_.show();
        TChartOpenRequest request;
        request.chart_no = 3;
        TChartChildWindow* w = OpenChartWindow(host_, request);
        QApplication::processEvents();
        return w;
    }
    void Switch(const char* name, bool down) {
        const auto* command = FindSwitchEntry(name);
        ASSERT_NE(command, nullptr) << name;
        (*command)(host_, down);
    }
    // The pane's day levels as "kind:label@bar " in set order.
    static std::string Levels(TQvChartBox& box) {
        std::string out;
        for (const auto& line : box.Lines().Items()) {
            const auto* price = dynamic_cast<const TPrice*>(line.get());
            if (!price) continue;
            out += std::string(line->ElementName()) + ":" + std::to_string(price->LabelType) + "/" +
                   std::to_string(price->Width) + "@" +
                   std::to_string(box.GetChart()->FindBarIndex(price->Point1.Date)) + " ";
        }
        return out;
    }

    TDemoCharts charts_;
    TFakeShellHost host_;
};

// Three days of hourly bars, 10:00 to 12:00.
std::vector<TBar> ThreeDays() {
    std::vector<TBar> bars;
    for (int d = 4; d <= 6; ++d)
        for (int h = 10; h <= 12; ++h) {
            const float p = 100 + static_cast<float>(d * 10 + h);
            bars.push_back(Bar(At(2024, 3, d, h, 0), p, p + 2, p - 2, p + 1));
        }
    return bars;
}

// Once the open-chart dialog shows: the chart named `chart` of the
// portfolio named `portfolio` picked, then OK.
void PickByName(const QString& portfolio, const QString& chart) {
    WhenModalShown([portfolio, chart](QWidget* m) {
        auto* dialog = qobject_cast<TfrmOpenChart*>(m);
        ASSERT_NE(dialog, nullptr);
        for (const char* grid : {"grdPortfolios", "grdCharts"}) {
            auto* table = dialog->findChild<QTableWidget*>(grid);
            const QString& name = std::string_view(grid) == "grdCharts" ? chart : portfolio;
            const auto found = table->findItems(name, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << grid << " has no " << name.toStdString();
            table->selectRow(found.first()->row());
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
}

}  // namespace

TEST_F(DayLevelsAndOverlays, SwitchesBuildAndRemoveOnlyTheirOwnLevels) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox& box = *w->ChartBox();
    ASSERT_EQ(host_.ActiveChartBox(), &box);

    // A daily chart: no previous-day lines, but pivot levels from its last two dates.
    Switch("PdlAction", true);
    Switch("DplAction", true);
    EXPECT_EQ(Levels(box), "pdl:40/1@400 pdl:39/1@400 pdl:42/1@400 pdl:41/1@400 ");
    EXPECT_TRUE(box.GetState().PreviousDayLinesShown());
    Switch("DplAction", false);
    EXPECT_EQ(Levels(box), "");
    EXPECT_FALSE(box.GetState().DailyPivotLevelsShown());

    // Intraday, labels off for the previous day; thick pivots without S2.
    std::ofstream(root_ / "QvDesk.Ini") << "[Last Day Projection]\nPrintLabels=0\n"
                                           "[Daily Pivot Levels]\nThick=1\nS2=0\nLine Color=$FF\n";
    box.SetChart(TChart::CreateFromBars('I', 2, ThreeDays()));
    Switch("PdlAction", true);
    Switch("DplAction", true);
    EXPECT_EQ(Levels(box), "ldProjPrice:0/1@4 ldProjPrice:0/1@6 ldProjPrice:0/1@4 ldProjPrice:0/1@6 "
                           "pdl:40/3@7 pdl:39/3@7 pdl:42/3@7 ");
    EXPECT_EQ(box.Lines().GetLine(5)->Color, 0xFF);
    Switch("PdlAction", false);
    EXPECT_EQ(Levels(box), "pdl:40/3@7 pdl:39/3@7 pdl:42/3@7 ");
    Switch("PdlAction", true);
    Switch("DplAction", false);
    EXPECT_EQ(Levels(box), "ldProjPrice:0/1@4 ldProjPrice:0/1@6 ldProjPrice:0/1@4 ldProjPrice:0/1@6 ");

    // A bar of a new day through the live-bar merge: the lines move to the day before it.
    TBar next = Bar(At(2024, 3, 7, 10, 0), 200, 202, 198, 201);
    EXPECT_TRUE(w->MergeLiveBar("1", next, false, true, false));
    ASSERT_EQ(box.GetChart()->LastBarIndex(), 10);
    EXPECT_EQ(Levels(box), "ldProjPrice:0/1@7 ldProjPrice:0/1@9 ldProjPrice:0/1@7 ldProjPrice:0/1@9 ");
    host_.CloseAll();
}

TEST_F(DayLevelsAndOverlays, OverlaysDialogFromThePlusButton) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox& box = *w->ChartBox();
    QToolButton* plus = w->ChartOverlaysButton();
    ASSERT_NE(plus, nullptr);
    ASSERT_TRUE(plus->isVisible());
    EXPECT_EQ(plus->toolTip().toStdString(), "Manage Chart Overlays");
    TScriptedPrompt prompt;
    w->RepaintChart();
    const QImage before = box.Image().copy();

    // Picks portfolio `portfolio` and chart `chart` in the open-chart dialog once it shows.
    auto pick = [](int portfolio, int chart) {
        WhenModalShown([portfolio, chart](QWidget* m) {
            auto* dialog = qobject_cast<TfrmOpenChart*>(m);
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->findChild<QWidget*>("SpreadPanel")->isVisible());
            dialog->findChild<QTableWidget*>("grdPortfolios")->selectRow(portfolio);
            dialog->findChild<QTableWidget*>("grdCharts")->selectRow(chart);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
    };
    bool ran = false;
    WhenModalShown([&](QWidget* m) {
        auto* dialog = qobject_cast<TEditChartOverlays*>(m);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Overlays");
        EXPECT_EQ(dialog->RowCount(), 0);
        auto* open = dialog->findChild<QPushButton*>("xcmdNew");
        // The tick chart of "Another" is refused; Gamma of "Demo" is added.
        pick(0, 0);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Tamtick data is not supported for Overlays");
        EXPECT_EQ(dialog->RowCount(), 0);
        pick(1, 2);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_EQ(dialog->RowCount(), 1);
        ASSERT_EQ(box.Overlays().Count(), 1);
        TChartOverlay& overlay = *box.Overlays().Item(0);
        EXPECT_EQ(overlay.Chart()->GetName(), "Gamma");
        EXPECT_EQ(plus->palette().color(QPalette::ButtonText), QColor(0, 0x80, 0)) << "green with an overlay";
        EXPECT_GT(overlay.Last(), overlay.First()) << "painted over the visible bars";

        auto* up = dialog->findChild<QToolButton*>("btnUp");
        auto* reset = dialog->findChild<QToolButton*>("btnReset");
        EXPECT_TRUE(up->autoRepeat());
        EXPECT_FALSE(reset->isEnabled());
        const float per_pixel = overlay.Scale().PricePerPixel();
        ASSERT_GT(per_pixel, 0);
        QTest::mouseClick(up, Qt::LeftButton);
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_NEAR(overlay.PriceShift(), 4 * per_pixel, 1e-5);
        QTest::mouseClick(dialog->findChild<QToolButton*>("btnRight"), Qt::LeftButton);
        EXPECT_EQ(overlay.TimeShift(), 1);
        EXPECT_TRUE(reset->isEnabled());
        // Hidden: the arrows and the reset button are disabled though it is shifted.
        dialog->findChild<QCheckBox*>("chkVisible")->click();
        EXPECT_FALSE(overlay.Visible());
        EXPECT_FALSE(reset->isEnabled());
        EXPECT_FALSE(up->isEnabled());
        dialog->findChild<QCheckBox*>("chkVisible")->click();

        // The removal waits for the event loop, then the row goes.
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnRemove"), Qt::LeftButton);
        EXPECT_EQ(box.Overlays().Count(), 1);
        QApplication::processEvents();
        EXPECT_EQ(box.Overlays().Count(), 0);
        EXPECT_EQ(dialog->RowCount(), 0);
        dialog->accept();
    });
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_EQ(plus->palette().color(QPalette::ButtonText), QColor(Qt::black)) << "black without overlays";
    w->RepaintChart();
    EXPECT_EQ(box.Image(), before);
    host_.CloseAll();
}

TEST_F(DayLevelsAndOverlays, AVisibleOverlayInksThePane) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox& box = *w->ChartBox();
    box.GetState().SetBarsMode(TQvState::kBarsHidden);
    w->RepaintChart();
    const QImage empty = box.Image().copy();
    TChartOverlay* overlay = box.Overlays().Add(1, 'D');   // Gamma
    ASSERT_NE(overlay, nullptr);
    w->RepaintChart();
    // The overlay's bar at the last visible Gamma date, in OHLC bars on its own scale.
    const int k = overlay->Last();
    const TBar& bar = overlay->Chart()->GetBar(k);
    const int x = box.BarToX(box.GetChart()->FindBarIndex(bar.Date));
    const int y = overlay->Scale().PriceToPixel((bar.High + bar.Low) / 2);
    EXPECT_EQ(QColor(box.Image().pixel(x, y)), QColor(Qt::black));
    EXPECT_NE(box.Image(), empty);
    overlay->SetVisible(false);
    w->RepaintChart();
    EXPECT_EQ(box.Image(), empty);
    host_.CloseAll();
}

// A chart whose data file is gone, and one whose file is not of its type:
// "Open Chart" in "Overlays" tells each in the log as New Chart tells it,
// adds no row and no overlay, and the keyboard is back in the dialog.
TEST_F(DayLevelsAndOverlays, OpenChartTellsAChartThatDoesNotLoadAsNewChartDoes) {
    namespace fs = std::filesystem;
    // Gamma's prices are the third item of the price folder.
    ASSERT_TRUE(fs::remove(charts_.data / "f003.dta"));
    // "Zeta" reads a file shorter than its type's header block.
    fs::create_directories(root_ / "aiq");
    std::ofstream(root_ / "aiq" / "X.DTA", std::ios::binary) << std::string(100, '\0');
    TChartRec zeta;
    zeta.SetName("Zeta");
    zeta.Type = 'D';
    zeta.PortfolioNo = charts_.demo;
    zeta.Vendor = "AIQ";
    zeta.Dir = (root_ / "aiq").string();
    zeta.File = "X";
    zeta.Insert(charts_.db);
    struct Case {
        const char* chart;
        int32_t chart_no;
        std::string told_begins;
    };
    const Case cases[] = {
        {"Gamma", 1, "Unable to open file. It may be missing or corrupted: " + (charts_.data / "f003.dta").string()},
        {"Zeta", zeta.GetKey(), (root_ / "aiq" / "X.DTA").string() + ": the file is shorter than its header"},
    };
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox& box = *w->ChartBox();
    TScriptedPrompt prompt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chart);
        // What New Chart tells of it.
        std::vector<std::pair<int, std::string>> new_chart;
        {
            TRecordingLog log;
            TChartOpenRequest request;
            request.chart_no = c.chart_no;
            EXPECT_EQ(OpenChartWindow(host_, request), nullptr);
            new_chart = log.lines;
        }
        ASSERT_EQ(new_chart.size(), 1u) << ::testing::PrintToString(new_chart);
        EXPECT_EQ(new_chart[0].first, kLogError);
        EXPECT_EQ(new_chart[0].second.rfind(c.told_begins, 0), 0u) << new_chart[0].second;

        TRecordingLog log;
        bool ran = false;
        WhenModalShown([&](QWidget* m) {
            auto* dialog = qobject_cast<TEditChartOverlays*>(m);
            ASSERT_NE(dialog, nullptr);
            auto* open = dialog->findChild<QPushButton*>("xcmdNew");
            ASSERT_TRUE(ActivateForKeys(dialog));   // as the user's click on it does
            PickByName("Demo", c.chart);
            QTest::mouseClick(open, Qt::LeftButton);
            EXPECT_EQ(log.lines, new_chart) << "told in New Chart's words, once";
            EXPECT_EQ(dialog->RowCount(), 0);
            EXPECT_EQ(box.Overlays().Count(), 0);
            EXPECT_EQ(box.Overlays().KeptCount(), 0);
            EXPECT_TRUE(WaitFor([dialog] {
                return QApplication::activeWindow() == dialog && dialog->isAncestorOf(QApplication::focusWidget());
            })) << "the keyboard back in the dialog; active "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
                << ", focus "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                << ", modal "
                << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString()
                                                      : "none");
            ran = true;
            dialog->accept();
        });
        QTest::mouseClick(w->ChartOverlaysButton(), Qt::LeftButton);
        EXPECT_TRUE(ran);
    }
    EXPECT_TRUE(prompt.messages.empty()) << ::testing::PrintToString(prompt.messages);
    host_.CloseAll();
}

// Stored overlays whose charts do not open, one for its data file gone and
// one for its chart record deleted: each is told naming what is missing,
// and has a row in "Overlays" naming its chart, with "Remove" as all it
// offers; removed, it is written no more.
TEST_F(DayLevelsAndOverlays, AnOverlayKeptForItsMissingChartHasARowThatRemovesIt) {
    namespace fs = std::filesystem;
    // Gamma (chart 1) reads the third item of the price folder; no chart 9999.
    ASSERT_TRUE(fs::remove(charts_.data / "f003.dta"));
    TScriptedPrompt prompt;   // "choose another chart?" is declined
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox& box = *w->ChartBox();
    box.Overlays().SetBaseChart(w->GetChart());
    const std::string base = w->GetChart()->GetName();
    pugi::xml_document stored;
    ASSERT_TRUE(stored.load_string("<chartOverlays><chartOverlay chartNumber=\"1\" chartType=\"D\"/>"
                                   "<chartOverlay chartNumber=\"9999\" chartType=\"D\"/></chartOverlays>"));
    {
        TRecordingLog log;
        box.Overlays().ReadXml(stored.child("chartOverlays"));
        std::vector<std::pair<int, std::string>> told;
        for (const auto& line : log.lines)
            if (line.second.find("overlay") != std::string::npos) told.push_back(line);
        const std::string kept = "; the overlay is kept for when its chart opens";
        EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{
                            {kLogError, "Unable to open overlay chart: Gamma (over " + base +
                                            "): Unable to open file. It may be missing or corrupted: " +
                                            (charts_.data / "f003.dta").string() + kept},
                            {kLogError, "Unable to open overlay chart: #9999 (over " + base +
                                            "): Unable to find the chart record in Charts.cds" + kept}}));
    }
    ASSERT_EQ(box.Overlays().KeptCount(), 2);

    bool ran = false;
    WhenModalShown([&](QWidget* m) {
        auto* dialog = qobject_cast<TEditChartOverlays*>(m);
        ASSERT_NE(dialog, nullptr);
        const auto rows = dialog->findChildren<TKeptOverlayEdit*>();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(dialog->RowCount(), 2);
        EXPECT_EQ(rows[0]->findChild<QLabel*>("lblChart")->text(), "Gamma (did not open)");
        EXPECT_EQ(rows[1]->findChild<QLabel*>("lblChart")->text(), "#9999 (did not open)");
        // Nothing that needs the chart: no switch, no bar type, no shifts.
        for (TKeptOverlayEdit* row : rows) {
            EXPECT_EQ(row->findChildren<QCheckBox*>().size(), 0);
            EXPECT_EQ(row->findChildren<QComboBox*>().size(), 0);
            EXPECT_EQ(row->findChildren<QToolButton*>().size(), 0);
        }
        EXPECT_EQ(clipped_texts::Find(dialog), std::vector<std::string>{});
        ASSERT_TRUE(ActivateForKeys(dialog));
        QTest::mouseClick(rows[1]->findChild<QPushButton*>("btnRemove"), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([dialog] { return dialog->RowCount() == 1; }));
        EXPECT_EQ(box.Overlays().KeptCount(), 1);
        ASSERT_NE(box.Overlays().Kept(0), nullptr);
        EXPECT_EQ(box.Overlays().Kept(0)->chart, "Gamma");
        ran = true;
        dialog->accept();
    });
    QTest::mouseClick(w->ChartOverlaysButton(), Qt::LeftButton);
    EXPECT_TRUE(ran);
    // The one still kept shows the button green, as an overlay that opened does.
    EXPECT_EQ(w->ChartOverlaysButton()->palette().color(QPalette::ButtonText), QColor(0, 0x80, 0));
    pugi::xml_document written;
    box.Overlays().WriteXml(written);
    std::ostringstream text;
    written.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(text.str().find("9999"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("chartNumber=\"1\""), std::string::npos) << text.str();
    host_.CloseAll();
}

// The bar type's drop-down shows each of its items whole, and is at least
// 130 pixels wide; the row's other texts ("Remove") are whole too.
TEST_F(DayLevelsAndOverlays, TheBarTypeDropDownShowsEveryItemWhole) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->ChartBox()->Overlays().Add(1, 'D'), nullptr);   // Gamma
    bool ran = false;
    WhenModalShown([&](QWidget* m) {
        auto* dialog = qobject_cast<TEditChartOverlays*>(m);
        ASSERT_NE(dialog, nullptr);
        auto* combo = dialog->findChild<QComboBox*>("cbBarType");
        ASSERT_NE(combo, nullptr);
        EXPECT_GE(combo->width(), 130);
        ASSERT_EQ(combo->count(), 5);
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_EQ(clipped_texts::Find(dialog), std::vector<std::string>{}) << combo->itemText(i).toStdString();
        }
        ran = true;
        dialog->accept();
    });
    QTest::mouseClick(w->ChartOverlaysButton(), Qt::LeftButton);
    EXPECT_TRUE(ran);
    host_.CloseAll();
}
