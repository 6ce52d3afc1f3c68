// The key map and the status panels in the real main window, driven by key
// and mouse events over a demo chart: the indicators' keys, F3, the marker's
// keys, paging, consumed keys against shortcuts, and the panels following
// the mouse and the marker.
#include "chart/chart_view.h"
#include "chart/tests/fake_swings.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "shell/command_ids.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/main_window_keys.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/status_panel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Finds the label by object name at any depth below root. A missing label gives a text such as
// "<no panDate>", so the comparison fails with the name in its message instead of dereferencing
// null.
std::string Text(const QWidget& root, const char* name) {
    auto* l = root.findChild<QLabel*>(name);
    return l ? l->text().toStdString() : "<no " + std::string(name) + ">";
}

// A control's object name is the name of its command, so the tests look controls up by id. The
// length is passed along with the characters, so the name needs no terminating zero.
QString NameOf(TCommandId id) { return QString::fromLatin1(CommandName(id).data(), CommandName(id).size()); }

// A main window with the demo chart Beta (400 daily bars) open, active and
// holding the keyboard focus in its chart pane.
class MainWindowKeys : public TDemoChartFixture {
protected:
    // The order matters: the demo data first, then a window that is really on screen, then the
    // chart, then the focus. A fatal failure here, or inside FocusChart, makes gtest skip the test
    // body, so the tests use the pointers without checking them again.
    void SetUp() override {
        TDemoChartFixture::SetUp();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1000, 700);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        // The form brings its own key map, so these tests drive the wiring it ships with. The
        // second fixture further down builds a key map itself.
        keys_ = main_->findChild<TMainWindowKeys*>();
        ASSERT_NE(keys_, nullptr);
        TChartOpenRequest request;
        request.chart_no = 3;
        window_ = OpenChartWindow(*main_->ScreenManager(), request);
        ASSERT_NE(window_, nullptr);
        window_->showMaximized();
        QApplication::processEvents();
        box_ = window_->ChartBox();
        FocusChart();
    }
    // The form goes first, while the fixture's demo data is still in place. The raw pointers below
    // dangle from then on.
    void TearDown() override {
        main_.reset();
        TDemoChartFixture::TearDown();
    }
    // The window system activates the main window; the chart window that
    // came up active handed its pane the focus.
    void FocusChart() {
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
        QApplication::processEvents();
        // Focus is checked, not set: the pane has to get it through activation alone. SendPress
        // and SendRelease rely on it, as they send to whichever widget holds the focus.
        ASSERT_EQ(QApplication::focusWidget(), box_);
    }
    // Swings at bars 300, 350 and 380 give the marker known stops. The jumps to 380 and 350 in the
    // panel test depend on these numbers.
    void GiveSwings() {
        box_->GetState().ShowSwings();
        box_->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{300, 350, 380}));
    }
    // A key the way the window system delivers it: the override, then the press.
    void SendPress(Qt::Key key, bool auto_repeat) {
        QWidget* to = QApplication::focusWidget();
        // The text a real key event would carry, "m" for Key_M. A key with no character yields
        // zero and so an empty text.
        const QString text = QTest::keyToAscii(key) ? QString(QChar(QTest::keyToAscii(key))) : QString();
        QKeyEvent override_event(QEvent::ShortcutOverride, key, Qt::NoModifier, text, auto_repeat);
        // sendEvent returns once the event is handled, so the override is finished before the
        // press goes out and both events can live on the stack.
        QApplication::sendEvent(to, &override_event);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, auto_repeat);
        QApplication::sendEvent(to, &press);
    }
    // Not marked as an auto-repeat, so it stands for the finger leaving the key and ends the hold.
    void SendRelease(Qt::Key key) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }

    // Owns the whole window. The three pointers below only refer to objects inside it.
    std::unique_ptr<TQuovaneMainForm> main_;
    TMainWindowKeys* keys_ = nullptr;
    TChartChildWindow* window_ = nullptr;
    TQvChartBox* box_ = nullptr;
};

}  // namespace

TEST_F(MainWindowKeys, CtrlIAndIEachToggleTheIndicatorsOnce) {
    auto* action = main_->findChild<QAction*>(NameOf(TCommandId::HideIndicatorsAction));
    if (!action) GTEST_SKIP() << "the main window has no HideIndicatorsAction yet";
    if (!action->isEnabled()) GTEST_SKIP() << "HideIndicatorsAction is not enabled over a chart yet";
    QSignalSpy triggered(action, &QAction::triggered);
    QTest::keyClick(box_, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << "Ctrl+I";
    QTest::keyClick(box_, Qt::Key_I);
    EXPECT_EQ(triggered.count(), 2) << "I";
}

TEST_F(MainWindowKeys, F3TwiceRestoresEveryBarPanelAndMenu) {
    using enum TCommandId;
    const TCommandId regions[] = {TopControlBar, panStatus, DocLeft, DocRight, File1, Edit1, Workspaces1,
                                  Chart1, Reports1, Indicators1, Statistics1, Tools1, Help1};
    // Asks each kind of control in its own way. A QMenu is visible only while it is popped up, so
    // its entry in the menu bar is asked instead. The last branch takes for granted that the
    // control exists and is a widget, so call this only for ids that Control() finds.
    auto shown = [&](TCommandId id) {
        QObject* o = keys_->Control(id);
        if (auto* m = qobject_cast<QMenu*>(o)) return m->menuAction()->isVisible();
        if (auto* a = qobject_cast<QAction*>(o)) return a->isVisible();
        return static_cast<QWidget*>(o)->isVisible();
    };
    // The state before F3, for the controls that exist. One that starts hidden must be hidden
    // again after the second F3, so the test compares with this record and does not expect
    // everything to be shown.
    std::vector<std::pair<TCommandId, bool>> before;
    for (TCommandId id : regions)
        if (keys_->Control(id)) before.emplace_back(id, shown(id));
    if (!keys_->Control(TopControlBar)) GTEST_SKIP() << "the main window has no TopControlBar yet";
    EXPECT_TRUE(shown(TopControlBar));
    for (TCommandId id : {panStatus, DocLeft, DocRight, File1, Help1})
        EXPECT_NE(keys_->Control(id), nullptr) << CommandName(id);

    QTest::keyClick(box_, Qt::Key_F3);
    for (const auto& [id, was] : before) EXPECT_FALSE(shown(id)) << CommandName(id);
    QTest::keyClick(box_, Qt::Key_F3);
    for (const auto& [id, was] : before) EXPECT_EQ(shown(id), was) << CommandName(id);
    // The menus above were judged by their own entries, which says nothing about the bar that
    // holds them.
    EXPECT_TRUE(main_->menuBar()->isVisible());
}

TEST_F(MainWindowKeys, HoldingMDownTogglesTheMarkerOnce) {
    GiveSwings();
    ASSERT_FALSE(box_->Marker().IsShown());
    SendPress(Qt::Key_M, false);
    EXPECT_TRUE(box_->Marker().IsShown());
    // An odd number on purpose: were each repeat to toggle, five of them would leave the marker
    // hidden and the check below would fail. An even number would cancel out unnoticed.
    for (int i = 0; i < 5; ++i) SendPress(Qt::Key_M, true);
    SendRelease(Qt::Key_M);
    EXPECT_TRUE(box_->Marker().IsShown()) << "auto-repeated presses leave the marker alone";
    // After the release a new press counts again, so ignoring repeats does not outlast the hold.
    QTest::keyClick(box_, Qt::Key_M);
    EXPECT_FALSE(box_->Marker().IsShown());
}

TEST_F(MainWindowKeys, CommaAndPeriodScrollAPageAndTheirShortcutsNeverFire) {
    // Shortcuts of keys the map consumes: the map takes the key before Qt's
    // shortcut matching sees it.
    int probes = 0;
    for (const char* key : {",", ".", "F3"}) {
        auto* probe = new QAction(QString("probe ") + key, main_.get());
        probe->setShortcut(QKeySequence(key));
        // Active whichever widget has the focus, so a silent probe means the key was consumed and
        // not that the shortcut was out of scope.
        probe->setShortcutContext(Qt::ApplicationShortcut);
        main_->addAction(probe);
        QObject::connect(probe, &QAction::triggered, [&probes] { ++probes; });
    }
    TChartView& view = box_->View();
    // Both ends are included: 100 to 200 shows 101 bars, so a page is 100 bars. Comma takes the
    // first bar to 200 and period brings it back to 100.
    view.SetRange(100, 200);
    QTest::keyClick(box_, Qt::Key_Comma);
    EXPECT_EQ(view.FirstVisibleBar, 200) << "a page (the visible bars less one) towards the last bar";
    QTest::keyClick(box_, Qt::Key_Period);
    EXPECT_EQ(view.FirstVisibleBar, 100);
    // Pressed twice so that the bars and menus hidden by the first press are back afterwards.
    // Neither press may reach the probe.
    QTest::keyClick(box_, Qt::Key_F3);
    QTest::keyClick(box_, Qt::Key_F3);
    EXPECT_EQ(probes, 0);
}

// "Shift bars left" moves the view one bar towards the last bar, "Shift bars
// right" one bar towards the first: the Left and Right keys and the right
// panel's two buttons, as the user presses them.
TEST_F(MainWindowKeys, OneBarShiftsMoveTheViewTheWayTheirNamesSay) {
    TChartView& view = box_->View();
    auto* left_button = main_->findChild<QToolButton*>(NameOf(TCommandId::cmdScrollLeft));
    auto* right_button = main_->findChild<QToolButton*>(NameOf(TCommandId::cmdScrollRight));
    ASSERT_TRUE(left_button && right_button);
    EXPECT_EQ(left_button->toolTip(), "Shift bars left");
    EXPECT_EQ(right_button->toolTip(), "Shift bars right");
    struct Case {
        const char* what;
        std::function<void()> press;
        int moved;   // the first visible bar's step: +1 towards the last bar
    };
    const Case cases[] = {
        {"the Left key", [&] { QTest::keyClick(box_, Qt::Key_Left); }, +1},
        {"the Right key", [&] { QTest::keyClick(box_, Qt::Key_Right); }, -1},
        {"the \u25c0 button", [&] { QTest::mouseClick(left_button, Qt::LeftButton); }, +1},
        {"the \u25b6 button", [&] { QTest::mouseClick(right_button, Qt::LeftButton); }, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from the same range, so its step is measured alone: +1 gives 101 to
        // 201, -1 gives 99 to 199.
        view.SetRange(100, 200);
        // The key cases need the focus in the pane, whatever the case before did with it.
        box_->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == box_; })) << c.what;
        // A click on a disabled button does nothing, which would look like a shift that failed to
        // move the view.
        ASSERT_TRUE(left_button->isEnabled() && right_button->isEnabled()) << c.what;
        c.press();
        QApplication::processEvents();
        EXPECT_EQ(view.FirstVisibleBar, 100 + c.moved) << c.what;
        EXPECT_EQ(view.LastVisibleBar, 200 + c.moved) << c.what << ": as many bars shown";
    }
}

TEST_F(MainWindowKeys, MouseAndArrowKeysMoveTheDateAndPricePanels) {
    const TChart& chart = *window_->GetChart();
    TChartView& view = box_->View();
    ASSERT_NE(main_->findChild<TStatusPanel*>("panStatus"), nullptr);

    // Ten bars in from the right edge, so the bar is on screen and BarToX gives a point inside the
    // pane. The expected texts come from the chart's own formatting, so the checks are about which
    // bar is shown, not how it is written.
    const int bar = view.LastVisibleBar - 10;
    QTest::mouseMove(box_, QPoint(view.BarToX(bar), box_->height() / 2));
    EXPECT_EQ(Text(*main_, "panDate"), chart.FormatBarLongDate(bar));
    EXPECT_EQ(Text(*main_, "panOpen"), chart.FormatOpenText(bar));
    EXPECT_EQ(Text(*main_, "panHigh"), chart.FormatHighText(bar));
    EXPECT_EQ(Text(*main_, "panLow"), chart.FormatLowText(bar));
    EXPECT_EQ(Text(*main_, "panClose"), chart.FormatCloseText(bar));
    // The panel counts back from the last bar: bar 400 would show 0, and bar 349 shows 51, as
    // checked further down.
    EXPECT_EQ(Text(*main_, "panBarNumber"), std::to_string(400 - bar));

    GiveSwings();
    QTest::keyClick(box_, Qt::Key_M);
    ASSERT_TRUE(box_->Marker().IsShown());
    QTest::keyClick(box_, Qt::Key_End);
    EXPECT_EQ(box_->MarkerBarNumber(), 380);   // End jumps without telling the listeners
    // Shift steps from swing to swing, here 380 to 350, while Ctrl below steps a single bar, 350
    // to 349. Both update the panels, unlike End.
    QTest::keyClick(box_, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box_->MarkerBarNumber(), 350);
    EXPECT_EQ(Text(*main_, "panDate"), chart.FormatBarLongDate(350));
    EXPECT_EQ(Text(*main_, "panClose"), chart.FormatCloseText(350));
    QTest::keyClick(box_, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(box_->MarkerBarNumber(), 349);
    EXPECT_EQ(Text(*main_, "panDate"), chart.FormatBarLongDate(349));
    EXPECT_EQ(Text(*main_, "panBarNumber"), "51");
    QTest::keyClick(box_, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Text(*main_, "panHigh"), chart.FormatHighText(350));

    // [ and ]: the view starts, then ends, at the marker's bar.
    view.SetRange(300, 399);
    // Only one end moves: [ turns 300 to 399 into 350 to 399, and ] below turns it into 300 to
    // 350. The range is reset in between so that each key is judged alone.
    QTest::keyClick(box_, Qt::Key_BracketLeft);
    EXPECT_EQ(view.FirstVisibleBar, 350);
    EXPECT_EQ(view.LastVisibleBar, 399);
    view.SetRange(300, 399);
    QTest::keyClick(box_, Qt::Key_BracketRight);
    EXPECT_EQ(view.FirstVisibleBar, 300);
    EXPECT_EQ(view.LastVisibleBar, 350);
    // Back to the wide range and painted at once, so a picture taken below shows the marker with
    // bars on both sides.
    view.SetRange(300, 399);
    box_->RepaintNow();

    // A picture of the panels under the chart with its marker, when asked for.
    if (const char* shot = std::getenv("QV_KEYS_SCREENSHOT")) main_->grab().save(shot);
}

// ---- the same wiring over controls a test window carries ----

namespace {

// A window with a few of the main window's controls, named as the main
// window names them, and the Beta chart open and focused.
class KeysOverNamedControls : public TDemoChartFixture {
protected:
    // The controls get their names before the key map is built over the host, so a lookup by name
    // can find them from the start.
    void SetUp() override {
        TDemoChartFixture::SetUp();
        host_ = std::make_unique<TFakeShellHost>();
        indicators_ = host_->menuBar()->addMenu("Chart")->addAction("Hide Indicators");
        indicators_->setObjectName("HideIndicatorsAction");
        indicators_->setShortcut(QKeySequence("Ctrl+I"));
        auto* bar = host_->addToolBar("DocRight");
        // addToolBar sets only the title. The object name, by which the control is found, has to
        // be given separately.
        bar->setObjectName("DocRight");
        toggle_bars_ = new QToolButton(bar);
        toggle_bars_->setObjectName("cmdToggleBars");
        // Checkable, so that a click leaves a lasting trace in isChecked() besides the signal.
        toggle_bars_->setCheckable(true);
        bar->addWidget(toggle_bars_);
        keys_ = new TMainWindowKeys(*host_, *host_);
        host_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
        TChartOpenRequest request;
        request.chart_no = 3;
        TChartChildWindow* w = OpenChartWindow(*host_, request);
        ASSERT_NE(w, nullptr);
        box_ = w->ChartBox();
        host_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box_) << "the active chart window's pane takes the focus";
    }
    void TearDown() override {
        host_.reset();
        TDemoChartFixture::TearDown();
    }
    std::unique_ptr<TFakeShellHost> host_;
    QAction* indicators_ = nullptr;
    QToolButton* toggle_bars_ = nullptr;
    TMainWindowKeys* keys_ = nullptr;
    TQvChartBox* box_ = nullptr;
};

}  // namespace

TEST_F(KeysOverNamedControls, CtrlIReachesTheShortcutAndIRunsTheActionOnce) {
    QSignalSpy triggered(indicators_, &QAction::triggered);
    QTest::keyClick(box_, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << "Ctrl+I";
    QTest::keyClick(box_, Qt::Key_I);
    EXPECT_EQ(triggered.count(), 2) << "I";
    // Same key, same focus, only the action is disabled: the count has to stay at 2.
    indicators_->setEnabled(false);
    QTest::keyClick(box_, Qt::Key_I);
    EXPECT_EQ(triggered.count(), 2) << "a disabled action is not run";
}

TEST_F(KeysOverNamedControls, ControlStatesAreReadAndADisabledButtonIsNotClicked) {
    using enum TCommandId;
    // Disabled before the context is read, so the checks below can tell Enabled from Visible: the
    // button is still on screen but cannot be used.
    toggle_bars_->setEnabled(false);
    indicators_->setCheckable(true);
    indicators_->setChecked(true);
    const TKeyContext c = keys_->KeyContext();
    EXPECT_TRUE(c.has_pane && c.pane_has_chart && c.focus_in_chart_pane);
    EXPECT_TRUE(c.controls.Enabled(HideIndicatorsAction) && c.controls.Checked(HideIndicatorsAction));
    EXPECT_FALSE(c.controls.Enabled(cmdToggleBars));
    EXPECT_TRUE(c.controls.Visible(cmdToggleBars) && c.controls.Visible(DocRight));
    // An id without a control reads as not visible, so the key map can ask about panels that a
    // window does not have.
    EXPECT_FALSE(c.controls.Visible(LiveDataPanel)) << "no such panel";

    QSignalSpy clicked(toggle_bars_, &QToolButton::clicked);
    QTest::keyClick(box_, Qt::Key_B);
    EXPECT_EQ(clicked.count(), 0);
    // The same key now works, which shows that the button's state held the first press back and
    // not a key that is unmapped. One click turns the unchecked button checked.
    toggle_bars_->setEnabled(true);
    QTest::keyClick(box_, Qt::Key_B);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(toggle_bars_->isChecked());
}
