// Three real chart windows in the real main window, switched between in
// every way a user switches: a click in a pane, a click on a title bar,
// Ctrl+Tab, a tab of the tab bar, Cascade and Tile, a chart opened from a
// scan, the workspace opened again, Paste Chart, and a modal dialog of the
// chart closed with OK. After each switch the chart keys, sent where the
// window system sends them (the focused widget), act on the active chart and
// on no other. The status panels describe the active chart only, Cascade
// leaves the active window on top, and Delete after the conversion of
// automatic swings removes the pivot the user marked.
#include "chart/chart_view.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "core/qv_state.h"
#include "core/scripted_prompt.h"
#include "live/ui/scan_host.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/main_window_keys.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/swings_plugin.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the keys of the table change on a chart.
struct TLook {
    int bar_type = -1;
    int first = 0, last = 0;   // the visible bars
    bool grid = false;
    bool marker_shown = false;
    int marker = 0;
    std::vector<int> pivots;   // bars of the primary pivots

    int Span() const { return last - first; }
    std::string Text() const {
        std::ostringstream s;
        s << "bar type " << bar_type << ", bars " << first << ".." << last << ", grid " << grid << ", marker "
          << (marker_shown ? "shown" : "hidden") << " at " << marker << ", pivots";
        for (int p : pivots) s << ' ' << p;
        return s.str();
    }
};

bool Has(const std::vector<int>& bars, int bar) { return std::find(bars.begin(), bars.end(), bar) != bars.end(); }

TLook LookOf(TChartChildWindow& w) {
    TQvChartBox& box = *w.ChartBox();
    TLook l;
    l.bar_type = box.GetState().GetBarType();
    l.first = box.View().FirstVisibleBar;
    l.last = box.View().LastVisibleBar;
    l.grid = box.GridShown();
    l.marker_shown = box.Marker().IsShown();
    l.marker = box.MarkerBarNumber();
    if (TChartBoxSwings* s = box.SwingsManager())
        for (auto p = s->GetFirstPrimaryPivot(); p && l.pivots.size() < 1000; p = s->GetPrimaryPivotAfter(p->GetDate()))
            l.pivots.push_back(p->GetBarNumber());
    return l;
}

// The marker shown at a primary pivot, placed as the chart's own code places it.
void MarkPivot(TQvChartBox& box, const std::optional<TPivot>& pivot) {
    box.Marker().ShowMarker();
    box.Marker().SetFromPivot(pivot);
}

std::optional<TPivot> PivotBeforeLast(TQvChartBox& box) {
    TChartBoxSwings* s = box.SwingsManager();
    const std::optional<TPivot> last = s ? s->GetLastPrimaryPivot() : std::nullopt;
    return last ? s->GetPrimaryPivotBefore(last->GetDate()) : std::nullopt;
}

// A chart key: how every chart is set before it (so that the key would show
// on any chart it reached), and what it must have done on the active one
// (an empty text when it did).
struct TKeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(TQvChartBox&)> prepare;
    std::function<std::string(const TLook& before, const TLook& after)> acted;
};

std::string Holds(bool ok, const char* what) { return ok ? std::string() : std::string(what); }

const std::vector<TKeyRow>& KeyRows() {
    static const std::vector<TKeyRow> rows = {
        {"J", Qt::Key_J, {}, [](TQvChartBox& b) { b.GetState().SetBarType(kBarOHLC); },
         [](const TLook&, const TLook& a) { return Holds(a.bar_type == kBarCandles, "candlesticks"); }},
        {"X", Qt::Key_X, {}, [](TQvChartBox& b) { b.View().SetRange(100, 250); },
         [](const TLook& b, const TLook& a) { return Holds(a.Span() < b.Span(), "zoomed in"); }},
        {"M", Qt::Key_M, {}, [](TQvChartBox& b) { b.Marker().Hide(); },
         [](const TLook&, const TLook& a) { return Holds(a.marker_shown, "the marker shown"); }},
        {"Home", Qt::Key_Home, {},
         [](TQvChartBox& b) { MarkPivot(b, b.SwingsManager()->GetLastPrimaryPivot()); },
         [](const TLook&, const TLook& a) {
             return Holds(!a.pivots.empty() && a.marker == a.pivots.front(), "the marker on the first pivot");
         }},
        {"End", Qt::Key_End, {},
         [](TQvChartBox& b) { MarkPivot(b, b.SwingsManager()->GetFirstPrimaryPivot()); },
         [](const TLook&, const TLook& a) {
             return Holds(!a.pivots.empty() && a.marker == a.pivots.back(), "the marker on the last pivot");
         }},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier,
         [](TQvChartBox& b) { MarkPivot(b, b.SwingsManager()->GetLastPrimaryPivot()); },
         [](const TLook&, const TLook& a) {
             return Holds(a.pivots.size() > 1 && a.marker == a.pivots[a.pivots.size() - 2],
                           "the marker on the pivot before the last");
         }},
        {"Delete", Qt::Key_Delete, {}, [](TQvChartBox& b) { MarkPivot(b, PivotBeforeLast(b)); },
         [](const TLook& b, const TLook& a) {
             return Holds(Has(b.pivots, b.marker) && !Has(a.pivots, b.marker) && Has(a.pivots, b.pivots.back()),
                           "the marked pivot removed, the last kept");
         }},
        {"G", Qt::Key_G, {}, nullptr,
         [](const TLook& b, const TLook& a) { return Holds(a.grid != b.grid, "the grid toggled"); }},
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, nullptr,
         [](const TLook& b, const TLook& a) { return Holds(a.Span() == b.Span() + 10, "ten more bars"); }},
        {"Shift+keypad -", Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, nullptr,
         [](const TLook& b, const TLook& a) { return Holds(a.Span() == b.Span() - 1, "one bar fewer"); }},
    };
    return rows;
}

class ChartSwitches : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        RegisterSwings();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1240, 860);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        keys_ = main_->findChild<TMainWindowKeys*>();
        ASSERT_TRUE(keys_);
        InstallScanHost(*main_);
        for (const char* name : {"Acme", "Bolt", "Delta"}) OpenChart(name);
        Run(TCommandId::TileVerticalMenuItem);
    }
    void TearDown() override {
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        SetScanHost(nullptr);
        TDemoChartFixture::TearDown();
    }

    // A chart of the demo portfolio that turns every 12 bars, at its own
    // price level, with its swing file "<name> swings" of those turns loaded
    // as the primary swings, shown.
    void OpenChart(const std::string& name) {
        const float level = 100.0f * static_cast<float>(chart_no_.size() + 1);
        std::vector<std::pair<int, float>> turns;
        std::vector<int> pivots;
        for (int i = 0; i <= 24; ++i) {
            turns.emplace_back(1 + 12 * i, level + (i % 2 ? 40.0f : 0.0f) + static_cast<float>(i));
            if (i > 0 && i < 24) pivots.push_back(1 + 12 * i);
        }
        const int32_t chart_no = AddTurningChart(name, turns);
        TChartChildWindow* w = OpenChartWithTab(*main_, chart_no);
        ASSERT_TRUE(w) << name;
        const int32_t swings_no = swing_fixtures::StoreSwingFile(*w->GetChart(), name + " swings", pivots, true);
        ASSERT_GT(swings_no, 0);
        w->ChartBox()->SelectPrimarySwings(swings_no);
        w->ChartBox()->GetState().ShowSwings();
        chart_no_[name] = chart_no;
        swings_no_[name] = swings_no;
    }

    QMdiArea* Area() const { return main_->MdiArea(); }
    std::vector<TChartChildWindow*> Windows() const {
        std::vector<TChartChildWindow*> windows;
        for (QMdiSubWindow* s : Area()->subWindowList())
            if (auto* w = qobject_cast<TChartChildWindow*>(s)) windows.push_back(w);
        return windows;
    }
    TChartChildWindow* Active() const { return qobject_cast<TChartChildWindow*>(Area()->activeSubWindow()); }
    TChartChildWindow* Named(const std::string& name) const {
        for (TChartChildWindow* w : Windows())
            if (w->GetChart() && w->GetChart()->GetName() == name) return w;
        return nullptr;
    }
    std::string NameOf(TChartChildWindow* w) const {
        return w && w->GetChart() ? w->GetChart()->GetName() : std::string("<none>");
    }

    void Run(TCommandId id) {
        QAction* a = main_->CommandAction(id);
        ASSERT_TRUE(a) << CommandName(id);
        ASSERT_TRUE(a->isEnabled()) << CommandName(id);
        a->trigger();
        QApplication::processEvents();
    }

    // A dialog closed: the window manager activates the main window again
    // (the offscreen platform has none to do it).
    void WindowSystemActivates() {
        if (QApplication::activeWindow() == main_.get()) return;
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    }
    // A key as the window system delivers it: to the focused widget, which
    // after any switch must be the active chart's pane.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        WindowSystemActivates();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << "no widget has the keyboard focus";
        EXPECT_EQ(focus, Active()->ChartBox()) << "the focus is on " << focus->objectName().toStdString();
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }

    // Every row of the key table on the active chart, each checked on the
    // active chart and on every other.
    void KeysActOnTheActiveChartOnly(const std::string& after_switch) {
        SCOPED_TRACE("after " + after_switch + ", with " + NameOf(Active()) + " active");
        TChartChildWindow* active = Active();
        ASSERT_TRUE(active);
        QApplication::processEvents();
        for (const TKeyRow& row : KeyRows()) {
            SCOPED_TRACE(row.name);
            if (row.prepare)
                for (TChartChildWindow* w : Windows()) row.prepare(*w->ChartBox());
            std::map<TChartChildWindow*, TLook> before;
            for (TChartChildWindow* w : Windows()) before[w] = LookOf(*w);
            PressKey(row.key, row.modifiers);
            ASSERT_EQ(Active(), active) << "the key switched windows";
            for (TChartChildWindow* w : Windows()) {
                const TLook now = LookOf(*w);
                if (w == active)
                    EXPECT_EQ(row.acted(before[w], now), "") << "before: " << before[w].Text() << "\nafter: " << now.Text();
                else
                    EXPECT_EQ(now.Text(), before[w].Text()) << "a key reached " << NameOf(w);
            }
        }
        // F5 opens the active chart's swing files, and no other's.
        AnswerDialogOpenedBy([&] { PressKey(Qt::Key_F5); }, "Load Primary Swing File", [&](QDialog& d) {
            auto* grid = d.findChild<QTableWidget*>("grdSwings");
            ASSERT_TRUE(grid);
            QStringList names;
            for (int r = 0; r < grid->rowCount(); ++r) names << grid->item(r, 1)->text();
            EXPECT_EQ(names, QStringList{QString::fromStdString(NameOf(active) + " swings")});
            d.reject();
        });
    }

    // The panels' texts, left to right.
    std::string Panels() const {
        std::string text;
        for (const char* name : {"panDate", "panOpen", "panHigh", "panLow", "panClose", "panBarNumber"})
            text += keys_->StatusPanel()->Label(name)->text().toStdString() + " | ";
        return text;
    }
    // What the panels show for a chart's hot bar.
    static std::string PanelsFor(TChartChildWindow& w) {
        const TChart& c = *w.GetChart();
        const int bar = w.ChartBox()->HotBarNumber();
        return c.FormatBarLongDate(bar) + " | " + c.FormatOpenText(bar) + " | " + c.FormatHighText(bar) + " | " +
               c.FormatLowText(bar) + " | " + c.FormatCloseText(bar) + " | " + std::to_string(c.LastBarIndex() - bar) +
               " | ";
    }
    static void MoveMouseOver(TChartChildWindow& w, double fraction) {
        TQvChartBox* box = w.ChartBox();
        QTest::mouseMove(box, QPoint(static_cast<int>(box->width() * fraction), box->height() / 2));
        QApplication::processEvents();
    }

    // Runs `press`; the modal dialogs it opens meanwhile go to `answer`.
    static void WithDialogs(const std::function<void()>& press, const std::function<void(QDialog&)>& answer) {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) answer(*d);
        });
        timer.start();
        press();
        timer.stop();
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TMainWindowKeys* keys_ = nullptr;
    std::map<std::string, int32_t> chart_no_, swings_no_;
};

}  // namespace

TEST_F(ChartSwitches, KeysPanelsAndCommandsFollowTheActiveChartAfterEverySwitch) {
    TScriptedPrompt prompt;
    ASSERT_EQ(Windows().size(), 3u);

    // A click in a pane.
    QTest::mouseClick(Named("Acme")->ChartBox(), Qt::LeftButton, {},
                      Named("Acme")->ChartBox()->rect().center());
    ASSERT_EQ(NameOf(Active()), "Acme");
    KeysActOnTheActiveChartOnly("a click in a pane");

    // A click on a title bar.
    WindowSystemActivates();
    TChartChildWindow* bolt = Named("Bolt");
    const int title = bolt->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, bolt);
    QTest::mouseClick(bolt, Qt::LeftButton, {}, QPoint(bolt->width() / 2, title / 2));
    QApplication::processEvents();
    ASSERT_EQ(NameOf(Active()), "Bolt");
    KeysActOnTheActiveChartOnly("a click on a title bar");

    // The next-window key.
    WindowSystemActivates();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_NE(NameOf(Active()), "Bolt");
    KeysActOnTheActiveChartOnly("Shift+PageDown");
    const std::string before_ctrl_tab = NameOf(Active());

    // Ctrl+Tab, held Ctrl then Tab, as typed.
    WindowSystemActivates();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyPress(focus, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control);
    QApplication::processEvents();
    ASSERT_NE(NameOf(Active()), before_ctrl_tab) << "Ctrl+Tab switched windows";
    KeysActOnTheActiveChartOnly("Ctrl+Tab");

    // A tab of the tab bar; the status panels with it.
    QTabBar* tabs = main_->ChartTabBar();
    ASSERT_TRUE(tabs->isVisible());
    auto click_tab = [&](const std::string& name) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).toStdString().find(name) != std::string::npos) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                QApplication::processEvents();
                return;
            }
        FAIL() << "no tab for " << name;
    };
    click_tab("Delta");
    ASSERT_EQ(NameOf(Active()), "Delta");
    KeysActOnTheActiveChartOnly("a tab");

    {
        SCOPED_TRACE("status panels");
        TChartChildWindow* delta = Named("Delta");
        TChartChildWindow* acme = Named("Acme");
        // Real bars all across both panes, none of the future.
        for (TChartChildWindow* w : {delta, acme}) {
            w->ChartBox()->View().SetRange(100, 250);
            w->RepaintChart();
        }
        MoveMouseOver(*delta, 0.75);
        EXPECT_EQ(Panels(), PanelsFor(*delta)) << "the mouse over the active chart";
        const std::string shown = Panels();
        MoveMouseOver(*acme, 0.25);
        EXPECT_EQ(Panels(), shown) << "the mouse over a window that is not active";
        click_tab("Acme");
        ASSERT_EQ(Active(), acme);
        EXPECT_EQ(Panels(), PanelsFor(*acme)) << "activation shows the active chart's bar";
        EXPECT_NE(Panels(), shown);
    }

    // Cascade with the first tab's window active: it stays on top.
    ASSERT_EQ(NameOf(Active()), "Acme");
    Run(TCommandId::Cascade1);
    ASSERT_EQ(NameOf(Active()), "Acme");
    EXPECT_EQ(Area()->subWindowList(QMdiArea::StackingOrder).back(), Active()) << "the active window on top";
    KeysActOnTheActiveChartOnly("Cascade");

    Run(TCommandId::TileHorizontalMenuItem);
    KeysActOnTheActiveChartOnly("Tile");

    // A chart opened from a scan result, with its manual swing file.
    ScanHost()->PostScanManualChart(chart_no_["Bolt"], swings_no_["Bolt"]);
    QApplication::processEvents();
    ASSERT_EQ(Windows().size(), 4u);
    ASSERT_EQ(NameOf(Active()), "Bolt");
    KeysActOnTheActiveChartOnly("a chart opened from a scan");

    // The workspace saved, closed and opened again.
    SaveCloseAndReopen(*main_->ScreenManager(), (base_ / "switches.qvw").string());
    ASSERT_EQ(Windows().size(), 4u);
    KeysActOnTheActiveChartOnly("the workspace opened again");

    // Paste Chart.
    Run(TCommandId::CopyChartAction);
    const std::string copied = NameOf(Active());
    Run(TCommandId::PasteChartAction);
    ASSERT_EQ(Windows().size(), 5u);
    ASSERT_EQ(NameOf(Active()), copied);
    KeysActOnTheActiveChartOnly("Paste Chart");

    // One of the chart's own dialogs: the pane's popup, "Load Primary Manual
    // Swing File...", OK.
    TQvChartBox* pane = Active()->ChartBox();
    const QPoint spot(pane->width() / 2, 10);
    QTest::mousePress(pane, Qt::RightButton, {}, spot);
    QContextMenuEvent request(QContextMenuEvent::Mouse, spot, pane->mapToGlobal(spot));
    QApplication::sendEvent(pane, &request);
    QTest::mouseRelease(pane, Qt::RightButton, {}, spot);
    QApplication::processEvents();
    auto* popup = Active()->findChild<QMenu*>("PicManagementMenu");
    ASSERT_TRUE(popup && popup->isVisible());
    AnswerDialogOpenedBy([&] { popup->findChild<QAction*>("mnuSwingsLoadPriSwings")->trigger(); },
                         "Load Primary Swing File", [](QDialog& d) {
                             d.findChild<QAbstractButton*>("cmdOK")->click();
                         });
    popup->hide();
    QApplication::processEvents();
    KeysActOnTheActiveChartOnly("a modal dialog of the chart");

    // Automatic swings, a pivot marked, Delete: "Swing updates" OK turns
    // them into manual swings and the marked pivot goes, not the last.
    prompt.Answer(kMrYes);   // the manual swings hold unsaved edits: go on
    auto* auto_swings = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::SetupAutoATRSwingsButton));
    ASSERT_TRUE(auto_swings);
    auto_swings->click();
    QApplication::processEvents();
    TQvChartBox* box = Active()->ChartBox();
    ASSERT_TRUE(box->HasAutoSwings());
    box->GetState().ShowSwings();
    if (!box->Marker().IsShown()) PressKey(Qt::Key_M);
    PressKey(Qt::Key_End);
    PressKey(Qt::Key_Left, Qt::ShiftModifier);
    const TLook marked = LookOf(*Active());
    ASSERT_GE(marked.pivots.size(), 3u);
    ASSERT_EQ(marked.marker, marked.pivots[marked.pivots.size() - 2]);
    bool asked = false;
    WithDialogs([&] { PressKey(Qt::Key_Delete); },
                [&](QDialog& d) {
                    EXPECT_EQ(d.windowTitle(), "Swing updates");
                    asked = true;
                    d.findChild<QAbstractButton*>("OKButton")->click();
                });
    EXPECT_TRUE(asked);
    ASSERT_TRUE(box->HasManualSwings());
    const TLook edited = LookOf(*Active());
    EXPECT_FALSE(Has(edited.pivots, marked.marker)) << edited.Text();
    EXPECT_TRUE(Has(edited.pivots, marked.pivots.back())) << edited.Text();
}
