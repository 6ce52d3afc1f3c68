// Windows keeping their place and the chart pane's mouse, driven from the
// running main window on the offscreen platform with the demo charts: a
// maximized chart stays maximized through a workspace and a tab click,
// Cascade gives usable windows inside the area, Paste Chart puts the copy
// beside the original, the tool panels come back where they were, the
// cross-hair price follows the mouse, and a right click that ends a tool,
// the zoom or the cross-hair opens no menu.
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/ui/tests/clipped_texts.h"
#include "shell/base/mdi_base_form.h"
#include "shell/tests/line_tools_window.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"
#include "tools/ui/line_tool_slot.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class WindowPlaces : public TMainWindowChartFixture {
protected:
    // Opens another demo chart as a user's "New Chart..." would; it becomes active.
    TChartChildWindow* OpenAnother(int32_t chart_no) {
        return OpenChartWithTab(*main_, chart_no);
    }
    QRect Area() const { return QRect(QPoint(0, 0), main_->MdiArea()->viewport()->size()); }
    TChartChildWindow* Active() const {
        return qobject_cast<TChartChildWindow*>(main_->MdiArea()->activeSubWindow());
    }
};

}  // namespace

TEST_F(WindowPlaces, MaximizedChartReopensMaximizedAlsoAfterATabClick) {
    ASSERT_NE(OpenAnother(1), nullptr);   // Gamma beside Beta
    ASSERT_TRUE(Active()->isMaximized());
    const std::string path = (std::filesystem::path(GetGroupsFolder()) / "max.qvw").string();
    SaveCloseAndReopen(*main_->ScreenManager(), path);
    const auto windows = main_->ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_NE(Active(), nullptr);
    EXPECT_TRUE(Active()->isMaximized()) << "the selected chart reopens maximized";
    EXPECT_EQ(Active(), windows[1]);

    // A click on the other tab switches charts, both stay maximized in turn.
    QTabBar* tabs = main_->ChartTabBar();
    ASSERT_TRUE(tabs->isVisible());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QApplication::processEvents();
    EXPECT_EQ(Active(), windows[0]);
    EXPECT_TRUE(Active()->isMaximized()) << "a tab click keeps the chart maximized";
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QApplication::processEvents();
    EXPECT_EQ(Active(), windows[1]);
    EXPECT_TRUE(Active()->isMaximized());
    // The workspace reader's selected tab brings a chart forward the same way.
    main_->SelectTab(0);
    EXPECT_TRUE(Active()->isMaximized());
}

TEST_F(WindowPlaces, CascadeGivesWindowsOfTheBaseSizeInsideTheArea) {
    ASSERT_NE(OpenAnother(1), nullptr);
    ASSERT_NE(OpenAnother(2), nullptr);
    TQVMDIBaseForm* active = main_->ScreenManager()->GetActiveChild();
    main_->CommandAction(TCommandId::Cascade1)->trigger();
    QApplication::processEvents();
    const QRect area = Area();
    ASSERT_GE(area.width(), kBaseFormWidth);
    ASSERT_GE(area.height(), kBaseFormHeight);
    const auto windows = main_->ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 3u);
    for (size_t i = 0; i < windows.size(); ++i) {
        const QRect g = windows[i]->geometry();
        EXPECT_FALSE(windows[i]->isMaximized()) << i;
        EXPECT_GE(g.width(), kBaseFormWidth) << i;
        EXPECT_GE(g.height(), kBaseFormHeight) << i;
        EXPECT_TRUE(area.contains(g)) << i << ": " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        if (i > 0) {
            EXPECT_GT(g.topLeft().y(), windows[i - 1]->geometry().topLeft().y()) << "each below the one before";
        }
    }
    EXPECT_EQ(main_->ScreenManager()->GetActiveChild(), active);
}

TEST_F(WindowPlaces, PastedChartOpensOffsetFromTheOriginal) {
    window_->showNormal();
    window_->move(40, 30);
    QApplication::processEvents();
    main_->UpdateCommandStates();
    main_->CommandAction(TCommandId::CopyChartAction)->trigger();
    ASSERT_TRUE(main_->CommandAction(TCommandId::PasteChartAction)->isEnabled());
    main_->CommandAction(TCommandId::PasteChartAction)->trigger();
    QApplication::processEvents();
    const auto windows = main_->ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(windows.size(), 2u);
    const int step = main_->ScreenManager()->CascadeStep();
    EXPECT_GT(step, 0);
    EXPECT_EQ(windows[1]->pos(), window_->pos() + QPoint(step, step));
    EXPECT_TRUE(Area().contains(windows[1]->geometry()));

    // An original at the far corner: the copy stays inside the area, still not on top of it.
    window_->move(Area().width() - window_->width(), Area().height() - window_->height());
    main_->SelectTab(0);
    main_->CommandAction(TCommandId::CopyChartAction)->trigger();
    main_->CommandAction(TCommandId::PasteChartAction)->trigger();
    QApplication::processEvents();
    const auto three = main_->ScreenManager()->WindowsInTabOrder();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_TRUE(Area().contains(three[2]->geometry()));
}

// A main window 800 pixels wide: the panels of the top bar go on to further
// rows rather than past the bar's edge, so that the mouse reaches every tool
// button there (its middle is the button, not something over it or nothing)
// and every panel shows its buttons and label whole.
TEST_F(WindowPlaces, EveryToolButtonIsInReachAtEightHundredPixelsWide) {
    main_->showNormal();
    main_->resize(800, 600);
    QApplication::processEvents();
    ASSERT_EQ(main_->width(), 800);
    QWidget* bar = main_->CommandWidget(TCommandId::TopControlBar);
    ASSERT_NE(bar, nullptr);
    const QRect bar_rect(bar->mapTo(main_.get(), QPoint(0, 0)), bar->size());
    QStringList reached;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(main_.get())) continue;
        const std::string name = (b->text().isEmpty() ? b->objectName() : b->text()).toStdString();
        const QRect r(b->mapTo(main_.get(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(bar_rect.contains(r)) << name << " runs past the bar";
        EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << name << " runs past its panel";
        QWidget* at = main_->childAt(r.center());
        while (at && at != b) at = at->parentWidget();
        EXPECT_EQ(at, b) << name << " is not under the mouse at its middle";
        if (at == b) reached << b->text();
    }
    for (const char* text : {"T2", "T3", "FT", "P-T"}) EXPECT_TRUE(reached.contains(text)) << text;
    EXPECT_EQ(clipped_texts::Find(bar), std::vector<std::string>{});
}

namespace {

// A main window started, shown and closed again as a user's run of the program.
class ToolPanelsAcrossRuns : public TDemoChartFixture {
protected:
    static const std::vector<const char*>& Sections() {
        static const std::vector<const char*> s = {"basicPanel", "fibPricePanel", "fibTimePanel", "liveDataPanel"};
        return s;
    }
    static const std::vector<TCommandId>& Ids() {
        static const std::vector<TCommandId> s = {TCommandId::BasicButtonPanel, TCommandId::FibPriceButtonPanel,
                                                  TCommandId::FibTimeButtonPanel, TCommandId::LiveDataPanel};
        return s;
    }
    // Runs the program once: the panels' places while it ran.
    std::vector<QPoint> Run() {
        std::vector<QPoint> places;
        TQuovaneMainForm main;
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        QApplication::processEvents();
        for (TCommandId id : Ids()) places.push_back(main.CommandWidget(id)->pos());
        EXPECT_TRUE(main.close());
        return places;
    }
};

}  // namespace

TEST_F(ToolPanelsAcrossRuns, PanelPositionsSurviveARestart) {
    // A first run without settings writes the places the panels had.
    const std::vector<QPoint> first = Run();
    for (size_t i = 0; i < Sections().size(); ++i) {
        EXPECT_EQ(ReadMainIniInteger(Sections()[i], "Top", -1), first[i].y()) << Sections()[i];
        EXPECT_EQ(ReadMainIniInteger(Sections()[i], "Left", -1), first[i].x()) << Sections()[i];
    }
    EXPECT_EQ(Run(), first);

    // Places of the user's own come back and are written again as they were.
    WriteMainIniInteger("liveDataPanel", "Top", 32);
    WriteMainIniInteger("liveDataPanel", "Left", 40);
    const std::vector<QPoint> moved = Run();
    EXPECT_EQ(moved[3], QPoint(40, 32));
    EXPECT_EQ(ReadMainIniInteger("liveDataPanel", "Left", -1), 40);
    EXPECT_EQ(ReadMainIniInteger("liveDataPanel", "Top", -1), 32);
    EXPECT_EQ(Run(), moved);
}

namespace {

class ChartPaneMouse : public TLineToolsWindowFixture {
protected:
    QLabel* PrimaryPanel() const { return main_->findChild<QLabel*>("panSwingFileName"); }
    // True when a right click at `p` left a popup menu open (closed again here).
    bool RightClickOpensAMenu(QPoint p) {
        // As the window system does it: the press, then the request for a
        // context menu, then the release.
        QTest::mousePress(box_, Qt::RightButton, {}, p);
        QContextMenuEvent request(QContextMenuEvent::Mouse, p, box_->mapToGlobal(p));
        QApplication::sendEvent(box_, &request);
        QTest::mouseRelease(box_, Qt::RightButton, {}, p);
        QApplication::processEvents();
        bool open = false;
        for (QMenu* menu : window_->findChildren<QMenu*>())
            if (menu->isVisible()) {
                open = true;
                menu->hide();
            }
        return open;
    }
    QPoint Middle() const { return {box_->width() / 2, box_->height() / 2}; }
};

}  // namespace

TEST_F(ChartPaneMouse, CrossHairPriceFollowsTheMouse) {
    auto* cross = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::xcmdCrossHair));
    ASSERT_NE(cross, nullptr);
    QTest::mouseClick(cross, Qt::LeftButton);
    ASSERT_TRUE(window_->CrossHairOn());
    const TChart& chart = *box_->GetChart();
    std::string last;
    for (int y : {box_->height() / 4, box_->height() / 2, box_->height() * 3 / 4}) {
        QTest::mouseMove(box_, QPoint(box_->width() / 2, y));
        QApplication::processEvents();
        const std::string expected = chart.FormatPrice(false, false, box_->View().YToPrice(y));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(PrimaryPanel()->text().toStdString(), expected) << "y " << y;
        EXPECT_NE(expected, last) << "another height, another price";
        EXPECT_EQ(TStatusPanel::TextColor(PrimaryPanel()), TStatusPanel::kPromptColor);
        last = expected;
    }
    QTest::mouseClick(cross, Qt::LeftButton);
    EXPECT_FALSE(window_->CrossHairOn());
}

TEST_F(ChartPaneMouse, RightClickThatCancelsOpensNoMenu) {
    // The chart's menu opens on a plain right click: the check below can see one.
    ASSERT_TRUE(RightClickOpensAMenu(Middle()));
    QApplication::processEvents();

    const struct {
        const char* what;
        TCommandId button;
    } starts[] = {
        {"trend line", TCommandId::xcmdTrendLine},
        {"zoom", TCommandId::cmdZoomIn},
        {"cross-hair", TCommandId::xcmdCrossHair},
    };
    for (const auto& s : starts) {
        if (s.button == TCommandId::xcmdTrendLine) {
            PressButton(TCommandId::ShowLineToolsButton);
            PressButton(s.button);
        } else {
            QTest::mouseClick(main_->CommandWidget(s.button), Qt::LeftButton);
        }
        QApplication::processEvents();
        ASSERT_NE(window_->MouseMode(), kMouseNormal) << s.what;
        EXPECT_FALSE(RightClickOpensAMenu(Middle())) << s.what;
        QApplication::processEvents();   // the menu comes back for the next click
        EXPECT_EQ(window_->MouseMode(), kMouseNormal) << s.what;
        EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << s.what;
        EXPECT_FALSE(window_->CrossHairOn()) << s.what;
        EXPECT_TRUE(RightClickOpensAMenu(Middle())) << "after the " << s.what << " the menu is back";
        QApplication::processEvents();
    }
}
