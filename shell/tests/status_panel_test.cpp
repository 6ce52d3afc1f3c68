// The status panels: what each label shows for a bar, the swing panels'
// names, colours and ratios, a line tool's prompts, the cross-hair price and
// the study name — over a pane played by the test. Then real chart windows
// in a host: the mouse and the marker's keys move the panels.
#include "chart/tests/fake_swings.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/date_locale.h"
#include "core/qv_state.h"
#include "core/tests/chart_fixtures.h"
#include "core/ui/system_date_locale.h"
#include "shell/base/chart_pane_view.h"
#include "shell/base/line_tool_prompts.h"
#include "shell/base/swings_status.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/shell_test_app.h"
#include "shell/ui/active_chart.h"
#include "shell/ui/key_map_filter.h"
#include "shell/ui/status_panel.h"
#include "tools/tests/ui/shots.h"

#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace fixtures;

namespace {

// The names double as the presence flags: an empty primary or reference means that there are no
// such swings.
class TFakeSwingsStatus : public ISwingsStatus {
public:
    bool HasPrimarySwings() const override { return !primary.empty(); }
    bool HasReferenceSwings() const override { return !reference.empty(); }
    std::string GetPrimaryName() const override { return primary; }
    std::string GetReferenceName() const override { return reference; }
    bool IsPrimaryModified() const override { return primary_modified; }
    bool IsReferenceModified() const override { return reference_modified; }
    void GetSwingRatiosAtBar(int bar, double& a, double& r) const override {
        // Keeps the bar that was asked for, so a test can tell the marker's bar from the mouse's.
        // The field is mutable because the query is const.
        asked_bar = bar;
        a = ratio_a;
        r = ratio_r;
    }
    std::string primary, reference;
    bool primary_modified = false, reference_modified = false;
    double ratio_a = 0, ratio_r = 0;
    mutable int asked_bar = 0;
};

class TFakePane : public IChartPaneView {
public:
    // Fifty daily bars, numbered from 1, so bar 50 is the last one and anything above it lies in
    // the future.
    TFakePane() : chart(TChart::CreateFromBars('D', 2, Weekdays(Day(2009, 3, 2), 50))) {}
    // There is no chart box behind this pane; the panel has to get by with the chart, the state
    // and the other answers given here.
    TQvChartBox* PaneBox() const override { return nullptr; }
    TChart* PaneChart() const override { return chart.get(); }
    TQvState* PaneState() const override { return &state; }
    std::string PaneVisibleBarsText() const override { return "40 bars"; }
    int PaneMouseMode() const override { return mouse_mode; }
    bool PaneMarkerShown() const override { return marker_shown; }
    int PaneMarkerBar() const override { return marker_bar; }
    const ISwingsStatus* PaneSwings() const override { return &swings; }
    std::string PaneStudyName() const override { return study; }
    QWidget* CPPStudyColumn() const override { return nullptr; }
    QWidget* CPPGridForm() override { return nullptr; }

    std::unique_ptr<TChart> chart;
    // Mutable because PaneState is const and yet hands out a pointer through which the state can
    // be changed.
    mutable TQvState state;
    int mouse_mode = 0;
    bool marker_shown = false;
    int marker_bar = 0;
    TFakeSwingsStatus swings;
    std::string study;
};

class TFakeTool : public ILineToolPrompts {
public:
    // Prompt 1 is the first text and any other number the second; a text the test leaves unset
    // comes back empty.
    std::string Prompt(int which) const override { return which == 1 ? first : second; }
    std::string first, second;
};

// Plays the main window towards the panel. The pane and the tool are borrowed pointers that may be
// null, and marked collects, in order, each bar the panel asks to have marked.
class TFakeSource : public IStatusSource {
public:
    IChartPaneView* ActivePane() const override { return pane; }
    const ILineToolPrompts* CurrentLineTool() const override { return tool; }
    bool CrossHairOn() const override { return cross_hair; }
    std::string CrossHairPriceText() const override { return price_text; }
    void MarkActiveChartBar(int bar) override { marked.push_back(bar); }
    IChartPaneView* pane = nullptr;
    const ILineToolPrompts* tool = nullptr;
    bool cross_hair = false;
    std::string price_text;
    std::vector<int> marked;
};

std::string Text(const TStatusPanel& p, const char* name) { return p.Label(name)->text().toStdString(); }
std::string Hint(const TStatusPanel& p, const char* name) { return p.Label(name)->toolTip().toStdString(); }
QColor Color(const TStatusPanel& p, const char* name) { return TStatusPanel::TextColor(p.Label(name)); }

class StatusPanel : public ::testing::Test {
protected:
    // Runs after the members are built, so the panel is constructed while the source still has no
    // active pane and must cope with that.
    StatusPanel() { source.pane = &pane; }
    // The order of the members matters: the application has to exist before the panel, which is a
    // widget, and the source before the panel that keeps asking it. Destruction runs the other way
    // round.
    TShellTestAppFirst app_;
    TFakePane pane;
    TFakeSource source;
    TStatusPanel panel{source};
};

}  // namespace

TEST_F(StatusPanel, LabelsInTheirOrderWithCaptionsAndHints) {
    EXPECT_EQ(panel.objectName(), "panStatus");
    const auto labels = panel.findChildren<QLabel*>();
    // Fatal, because the loop below indexes labels by the length of the name table. findChildren
    // lists direct children in the order they were added, so the comparison also checks the order
    // of the labels.
    ASSERT_EQ(labels.size(), static_cast<qsizetype>(std::size(TStatusPanel::kLabelNames)));
    for (std::size_t i = 0; i < std::size(TStatusPanel::kLabelNames); ++i)
        EXPECT_EQ(labels[i]->objectName().toStdString(), TStatusPanel::kLabelNames[i]);
    EXPECT_EQ(Text(panel, "TrainingModeLabel"), "T");
    // isHidden tells whether the label itself was hidden. isVisible would be false for every label
    // here, as the panel is never shown.
    EXPECT_TRUE(panel.Label("TrainingModeLabel")->isHidden());
    EXPECT_TRUE(panel.Label("VisiblebarCountLabel")->isHidden());
    EXPECT_EQ(Text(panel, "panDate"), "D");
    EXPECT_EQ(Hint(panel, "panChange"), "Change");
    EXPECT_EQ(Hint(panel, "panRange"), "Range");
    EXPECT_EQ(Hint(panel, "panBarNumber"), "Bar Number");
    EXPECT_EQ(Hint(panel, "panSwingFileName"), "Primary Swings");
    EXPECT_EQ(Hint(panel, "panRefFileName"), "Reference Swings");
}

TEST_F(StatusPanel, BarPanelsShowTheBarAndEmptyInTheFuture) {
    const TChart& chart = *pane.chart;
    // The bar number counts back from the last bar: bar 50 of 50 reads 0 and bar 49 reads 1.
    panel.ShowBarInfo(50);
    EXPECT_EQ(Text(panel, "VisiblebarCountLabel"), "40 bars");
    EXPECT_EQ(Text(panel, "panDate"), chart.FormatBarLongDate(50));
    EXPECT_EQ(Text(panel, "panHigh"), chart.FormatHighText(50));
    EXPECT_EQ(Text(panel, "panClose"), chart.FormatCloseText(50));
    EXPECT_EQ(Text(panel, "panBarNumber"), "0");
    EXPECT_EQ(Hint(panel, "panBarNumber"), "Bar Number (40 bars visible)");
    panel.ShowBarInfo(49);
    EXPECT_EQ(Text(panel, "panBarNumber"), "1");

    // Five bars past the last one there is still a date to show but no prices, so the other panels
    // are emptied and the hint loses its count of visible bars.
    panel.ShowBarInfo(55);
    EXPECT_EQ(Text(panel, "panDate"), chart.FormatBarLongDate(55));
    for (const char* name : {"panOpen", "panHigh", "panLow", "panClose", "panChange", "panRange", "panBarNumber"})
        EXPECT_EQ(Text(panel, name), "") << name;
    EXPECT_EQ(Hint(panel, "panBarNumber"), "Bar Number");

    // Without an active pane nothing changes.
    source.pane = nullptr;
    // Bar 10 exists in the chart, yet the date of bar 55 stays: without a pane the call leaves the
    // labels alone.
    panel.ShowBarInfo(10);
    EXPECT_EQ(Text(panel, "panDate"), chart.FormatBarLongDate(55));
}

// Under a German user's names the intraday date in the date panel keeps
// every character of its time: a month like "März" takes more bytes than
// letters, and the text is cut by letters, so 15:50 and 15:55 read apart.
TEST_F(StatusPanel, AnIntradayDateKeepsItsTimeUnderGermanNames) {
    // The date locale is shared by the whole program, so it is put back before the checks; a later
    // test would otherwise see German names.
    const TDateLocale saved = CurrentDateLocale();
    SetDateLocale(DateLocaleFrom(QLocale(QLocale::German, QLocale::Germany)));
    pane.chart = TChart::CreateFromBars('I', 2, {Bar(At(2020, 3, 27, 15, 50), 1, 1, 1, 1),
                                                 Bar(At(2020, 3, 27, 15, 55), 1, 1, 1, 1)});
    panel.ShowBarInfo(1);
    const std::string first = Text(panel, "panDate");
    panel.ShowBarInfo(2);
    const std::string second = Text(panel, "panDate");
    SetDateLocale(saved);
    EXPECT_TRUE(first.ends_with("15:50")) << first;
    EXPECT_TRUE(second.ends_with("15:55")) << second;
    EXPECT_NE(first.find("März"), std::string::npos) << first;
    // QString counts letters, where a std::string would count bytes: März has four letters but
    // five bytes in UTF-8.
    EXPECT_LE(QString::fromStdString(first).size(), 20) << first;
}

// Under French names a Tuesday reads alike in the date panel at 9:50 and at
// 15:20: the day's name keeps one form whatever the digits of the hour.
TEST_F(StatusPanel, ADaysNameKeepsOneFormAtEveryHour) {
    const TDateLocale saved = CurrentDateLocale();
    SetDateLocale(DateLocaleFrom(QLocale(QLocale::French, QLocale::France)));
    pane.chart = TChart::CreateFromBars('I', 2, {Bar(At(2026, 12, 15, 9, 50), 1, 1, 1, 1),
                                                 Bar(At(2026, 12, 15, 15, 20), 1, 1, 1, 1)});
    panel.ShowBarInfo(1);
    const std::string morning = Text(panel, "panDate");
    panel.ShowBarInfo(2);
    const std::string afternoon = Text(panel, "panDate");
    // Restored before the two fatal checks below, which leave the test at once when they fail.
    SetDateLocale(saved);
    ASSERT_TRUE(morning.ends_with(" 9:50")) << morning;
    ASSERT_TRUE(afternoon.ends_with(" 15:20")) << afternoon;
    // Cuts off the time with its leading space, five characters for 9:50 and six for 15:20, and
    // compares the rest: date and day name must be the same. The checks above make sure the texts
    // are long enough to cut.
    EXPECT_EQ(morning.substr(0, morning.size() - 5), afternoon.substr(0, afternoon.size() - 6));
    EXPECT_NE(morning.find(" mar"), std::string::npos) << morning;
}

// The user's own month and day names, as the program installs them from the
// system's locale: under German and French names a September date with its
// day's name runs past the panel's 20 characters ("22-Sept.-26 Di. 15:50"),
// and the names give way, never the minutes, so 15:50 and 15:55 read apart.
TEST_F(StatusPanel, AnIntradayDateKeepsItsMinutesUnderEveryLanguagesNames) {
    const TDateLocale saved = CurrentDateLocale();
    struct Case { const char* name; QLocale locale; int month; };
    const Case cases[] = {
        {"C", QLocale::c(), 9},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), 9},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), 3},
        {"fr_FR", QLocale(QLocale::French, QLocale::France), 9},
        {"fr_FR", QLocale(QLocale::French, QLocale::France), 2},
        {"fr_FR", QLocale(QLocale::French, QLocale::France), 7},
    };
    for (const Case& c : cases) {
        SetDateLocale(DateLocaleFrom(c.locale));
        pane.chart = TChart::CreateFromBars('I', 2, {Bar(At(2026, c.month, 22, 15, 50), 1, 1, 1, 1),
                                                     Bar(At(2026, c.month, 22, 15, 55), 1, 1, 1, 1),
                                                     Bar(At(2026, c.month, 22, 16, 0), 1, 1, 1, 1)});
        panel.ShowBarInfo(1);
        const QString first = panel.Label("panDate")->text();
        panel.resize(900, panel.sizeHint().height());
        // The month is part of the picture's name, so the several cases of one locale do not
        // overwrite each other.
        SaveShot(&panel, ("status-panel-" + std::string(c.name) + "-" + std::to_string(c.month)).c_str());
        panel.ShowBarInfo(2);
        const QString second = panel.Label("panDate")->text();
        const std::string where = std::string(c.name) + " month " + std::to_string(c.month) + ": ";
        EXPECT_TRUE(first.endsWith(" 15:50")) << where << first.toStdString();
        EXPECT_TRUE(second.endsWith(" 15:55")) << where << second.toStdString();
        // Day and year must survive whole, as must the time, which leaves only the month and day
        // names to be shortened.
        EXPECT_TRUE(first.startsWith("22-")) << where << first.toStdString();
        EXPECT_TRUE(first.contains("-26 ")) << where << first.toStdString();
        EXPECT_LE(first.size(), 20) << where << first.toStdString();
        // The month keeps at least the first letters of its own name.
        const QString month = c.locale.monthName(c.month, QLocale::ShortFormat).left(3);
        EXPECT_TRUE(first.contains(month)) << where << first.toStdString() << " has no " << month.toStdString();
    }
    // The names give way only as far as the 20 characters need, and no two
    // months read alike: June and July stay apart under French names.
    for (const QLocale& locale : {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany)}) {
        SetDateLocale(DateLocaleFrom(locale));
        std::vector<TBar> bars;
        // One bar for each month, in order, so the bar number is also the month number in the loop
        // below.
        for (int m = 1; m <= 12; ++m) bars.push_back(Bar(At(2026, m, 22, 15, 50), 1, 1, 1, 1));
        pane.chart = TChart::CreateFromBars('I', 2, bars);
        QStringList months;
        for (int m = 1; m <= 12; ++m) {
            panel.ShowBarInfo(m);
            const QString text = panel.Label("panDate")->text();
            EXPECT_LE(text.size(), 20) << text.toStdString();
            EXPECT_TRUE(text.endsWith(" 15:50")) << text.toStdString();
            // Takes the part between the first and second hyphen, the month: 22-Sept.-26 Di. 15:50
            // gives Sept.
            months << text.section('-', 1, 1);
        }
        // If June and July were both cut to jui, eleven names would be left instead of twelve.
        months.removeDuplicates();
        EXPECT_EQ(months.size(), 12) << locale.name().toStdString() << ": " << months.join(' ').toStdString();
    }
    // Reached even when a check has failed, since the checks above are all non-fatal; a fatal one
    // would return and leave the foreign names in place.
    SetDateLocale(saved);
}

TEST_F(StatusPanel, SwingPanelsShowNamesUnsavedInRedAndRatiosAtTheMarker) {
    pane.swings.primary = "Sw1";
    pane.swings.primary_modified = true;
    pane.swings.reference = "LT";
    panel.ShowBarInfo(30);
    EXPECT_EQ(Text(panel, "panSwingFileName"), "Sw1");
    EXPECT_EQ(Color(panel, "panSwingFileName"), TStatusPanel::kUnsavedColor);
    EXPECT_EQ(Text(panel, "panRefFileName"), "LT");
    EXPECT_EQ(Color(panel, "panRefFileName"), QColor(Qt::black));
    pane.swings.primary_modified = false;   // saved
    // Saving changes no bar, so the colours have to follow from this call alone, without another
    // ShowBarInfo.
    panel.UpdateSwingFilePanels();
    EXPECT_EQ(Color(panel, "panSwingFileName"), QColor(Qt::black));
    pane.swings.reference_modified = true;
    panel.UpdateSwingFilePanels();
    EXPECT_EQ(Color(panel, "panRefFileName"), TStatusPanel::kUnsavedColor);

    pane.marker_shown = true;
    // The marker stands on bar 33 while bar 30 is shown, so the recorded bar tells which of the
    // two was used for the ratios.
    pane.marker_bar = 33;
    pane.swings.ratio_r = 0.618;
    pane.swings.ratio_a = 1.618;
    panel.ShowBarInfo(30);
    // The ratios take the place of the primary swings' name, the reference ratio first with an r,
    // then the primary one with an a.
    EXPECT_EQ(Text(panel, "panSwingFileName"), "0.618r, 1.618a ");
    EXPECT_EQ(Hint(panel, "panSwingFileName"), "Ratios at marker position");
    EXPECT_EQ(pane.swings.asked_bar, 33) << "the ratios at the marker, not at the mouse";

    // Without primary swings: an empty, black panel and its own hint.
    pane.swings.primary.clear();
    // The marker is still shown and both ratios are still set, but without primary swings neither
    // they nor a name may appear.
    panel.UpdateSwingFilePanels();
    EXPECT_EQ(Text(panel, "panSwingFileName"), "");
    EXPECT_EQ(Hint(panel, "panSwingFileName"), "Primary Swings");
}

TEST_F(StatusPanel, ToolPromptsInBlueWhileTheToolTakesTheClicks) {
    pane.swings.primary = "Sw1";
    pane.swings.reference = "Sw2";
    TFakeTool trend;
    trend.first = "Click the second point of the trend line";
    source.tool = &trend;
    // A current tool is not enough: its prompts show only while the pane's mouse mode says that
    // the tool takes the clicks.
    pane.mouse_mode = 2;
    panel.ShowBarInfo(30);
    EXPECT_EQ(Text(panel, "panSwingFileName"), trend.first);
    EXPECT_EQ(Color(panel, "panSwingFileName"), TStatusPanel::kPromptColor);
    EXPECT_EQ(Hint(panel, "panSwingFileName"), "");
    // The label has been empty since it was made. Sw2 was set before the first ShowBarInfo, but it
    // appears only once the prompts end.
    EXPECT_EQ(Text(panel, "panRefFileName"), "") << "an empty prompt leaves its panel as it was";

    // The tool stays set in the source; the mouse mode alone brings the names and their black
    // colour back.
    pane.mouse_mode = 0;   // the tool finished
    panel.ShowBarInfo(30);
    EXPECT_EQ(Text(panel, "panSwingFileName"), "Sw1");
    EXPECT_EQ(Color(panel, "panSwingFileName"), QColor(Qt::black));
    EXPECT_EQ(Text(panel, "panRefFileName"), "Sw2");
}

TEST_F(StatusPanel, StudyNameInPurpleAndCrossHairPriceInBlue) {
    pane.swings.reference = "Sw2";
    pane.study = "Breakout";
    panel.ShowBarInfo(30);
    // The study's name takes the panel of the reference swings, although Sw2 is set.
    EXPECT_EQ(Text(panel, "panRefFileName"), "Breakout");
    EXPECT_EQ(Color(panel, "panRefFileName"), TStatusPanel::kStudyColor);

    source.cross_hair = true;
    source.price_text = "123.45";
    panel.ShowBarInfo(31);
    EXPECT_EQ(Text(panel, "panSwingFileName"), "123.45");
    EXPECT_EQ(Color(panel, "panSwingFileName"), TStatusPanel::kPromptColor);
    // Only bar 31 is listed: bar 30 was shown before the cross-hair was switched on.
    EXPECT_EQ(source.marked, std::vector<int>{31});
    source.cross_hair = false;
    panel.ShowBarInfo(32);
    EXPECT_EQ(source.marked, std::vector<int>{31}) << "no cross-hair: nothing marked";
}

// ---- real chart windows ----

namespace {

// The host forwards the bar to the panels, as the main window does; its
// source reads the active chart through the accessors.
class TPanelHost : public TFakeShellHost, public IStatusSource {
public:
    // active is declared before panel and so is ready by the time the panel can ask this source
    // for its pane. The panel is created with the host as parent and then placed in the status
    // bar, so Qt deletes it and the plain pointer must not be.
    TPanelHost() : active(*this), panel(new TStatusPanel(*this, this)) { statusBar()->addWidget(panel, 1); }
    void ShowBarInfo(int bar) override {
        // The fake host's own handling is kept, since the tests read its bars_shown as well as the
        // labels.
        TFakeShellHost::ShowBarInfo(bar);
        panel->ShowBarInfo(bar);
    }
    IChartPaneView* ActivePane() const override { return active.GetActivePane(); }
    // With no tool and no cross-hair, what the labels show comes from the chart, its swings and
    // its study alone.
    const ILineToolPrompts* CurrentLineTool() const override { return nullptr; }
    bool CrossHairOn() const override { return false; }
    std::string CrossHairPriceText() const override { return {}; }
    void MarkActiveChartBar(int) override {}

    TActiveChart active;
    TStatusPanel* panel;
};

// The marker's keys and the panels' refresh, as the main window runs them.
class TMarkerRunner : public IKeyCommandRunner {
public:
    explicit TMarkerRunner(TPanelHost& host) : host_(host) {}
    // Without a chart window each flag set here is false; the checks on w also keep the later ones
    // from reaching through a null pointer. The focus counts only when it is on the chart box
    // itself, not elsewhere in the window.
    TKeyContext KeyContext() const override {
        TKeyContext c;
        TChartChildWindow* w = Window();
        c.has_pane = c.pane_has_chart = w != nullptr;
        c.focus_in_chart_pane = w && QApplication::focusWidget() == w->ChartBox();
        c.has_primary = w && w->ChartBox()->HasPrimarySwings();
        return c;
    }
    void RunKeyCommand(const TKeyDecision& d, const TKeyPress& key) override {
        TChartChildWindow* w = Window();
        if (!w) return;
        // The marker works with virtual key codes and Qt's modifier flags, so the key is
        // translated and Ctrl and Shift are put together again. Commands other than the two
        // handled here are ignored.
        if (d.command == TCommandId::MarkerKey) {
            Qt::KeyboardModifiers mods;
            if (key.ctrl) mods |= Qt::ControlModifier;
            if (key.shift) mods |= Qt::ShiftModifier;
            w->ChartBox()->Marker().HandleKey(VirtualKeyCode(key.key), mods);
        } else if (d.command == TCommandId::ScrollPage) {
            // The map's +1 is towards the last bar; the window's 1 towards the first.
            w->ScrollPage(d.argument > 0 ? 0 : 1);
        }
    }
    void RefreshStatusPanels() override {
        // Shows the hot bar, which need not be the bar the mouse was last over.
        if (TChartChildWindow* w = Window()) host_.panel->ShowBarInfo(w->ChartBox()->HotBarNumber());
    }
private:
    // Looked up afresh for every call, so a closed window is never kept. The cast gives null when
    // there is no active window or when it is of another kind.
    TChartChildWindow* Window() const { return dynamic_cast<TChartChildWindow*>(host_.active.GetActiveChartWindow()); }
    TPanelHost& host_;
};

class StatusPanelOverCharts : public TDemoChartFixture {};

}  // namespace

TEST_F(StatusPanelOverCharts, AccessorsReachTheActiveChart) {
    TPanelHost host;
    host.show();
    // Before a chart is open each accessor must answer with null or 0 instead of failing.
    EXPECT_EQ(host.active.GetActiveChartWindow(), nullptr);
    EXPECT_EQ(host.active.GetActivePane(), nullptr);
    EXPECT_EQ(host.active.GetActiveState(), nullptr);
    EXPECT_EQ(host.active.GetActiveBarCount(), 0);
    EXPECT_EQ(host.active.GetActiveCPPStudy(), nullptr);
    host.active.RepaintActiveChart();    // nothing to repaint: nothing happens
    host.active.RelayoutActiveChart();

    TChartOpenRequest request;
    request.chart_no = 3;   // Beta, 400 bars
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(host.active.GetActiveChartWindow(), w);
    // The cast compares the pointers as the interface type, whose address may differ from that of
    // the window object it is part of.
    EXPECT_EQ(host.active.GetActivePane(), static_cast<IChartPaneView*>(w));
    EXPECT_EQ(host.active.GetActiveState(), &w->ChartBox()->GetState());
    EXPECT_EQ(host.active.GetActiveBarCount(), 400);
    EXPECT_EQ(host.active.GetActiveCPPStudy(), w->findChild<QWidget*>("CPPColumn"));
    // The window's own grid window (made on first use once the drawing tools are in).
    EXPECT_EQ(host.active.GetActiveCPPGridForm(), w->CPPGridForm());
    host.active.RepaintActiveChart();
    host.active.RelayoutActiveChart();

    // A pane the host no longer names is no active pane.
    host.SetActiveChartBox(nullptr);
    EXPECT_EQ(host.active.GetActivePane(), nullptr);
    EXPECT_EQ(host.active.GetActiveBarCount(), 0);
    // The window is still the active one although its pane is no longer named: the two are looked
    // up separately, and the bar count goes with the pane.
    EXPECT_EQ(host.active.GetActiveChartWindow(), w);
    host.CloseAll();
}

TEST_F(StatusPanelOverCharts, MouseAndMarkerKeysMoveThePanels) {
    TPanelHost host;
    host.show();
    // The window has to be on the screen before mouse moves over the box can be relied on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    TChartOpenRequest request;
    request.chart_no = 3;
    TChartChildWindow* w = OpenChartWindow(host, request);
    ASSERT_NE(w, nullptr);
    // Lets the pending layout finish, so that the box's height and the bar positions used below
    // are the final ones.
    QApplication::processEvents();
    TQvChartBox* box = w->ChartBox();
    const TChart& chart = *w->GetChart();
    TChartView& view = box->View();
    const TStatusPanel& panel = *host.panel;

    // Ten bars left of the last visible one. The chart has 400 bars, so the bar number expected
    // below is 400 less this bar.
    const int bar = view.LastVisibleBar - 10;
    QTest::mouseMove(box, QPoint(view.BarToX(bar), box->height() / 2));
    EXPECT_EQ(Text(panel, "panDate"), chart.FormatBarLongDate(bar));
    EXPECT_EQ(Text(panel, "panHigh"), chart.FormatHighText(bar));
    EXPECT_EQ(Text(panel, "panBarNumber"), std::to_string(400 - bar));
    EXPECT_EQ(Hint(panel, "panBarNumber"), "Bar Number (" + view.GetVisibleBarsText() + " visible)");

    // The marker's keys through the key hook: the panels follow the marker.
    box->GetState().ShowSwings();
    box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{300, 350, 380}));
    // The runner refers to the host and the filter to the runner; declared in this order, they are
    // destroyed before what they use.
    TMarkerRunner runner(host);
    TKeyMapFilter filter(runner);
    host.activateWindow();
    // Qt reports a focus widget only for an active window, and the key context compares that
    // widget with the box, so the window must be active before the keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    box->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClick(box, Qt::Key_M);
    ASSERT_TRUE(box->Marker().IsShown());
    QTest::keyClick(box, Qt::Key_End);
    // With Shift the marker moves between swings and lands on the one at 350; with Ctrl it moves
    // by a single bar, to 349.
    QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box->MarkerBarNumber(), 350);
    QTest::keyClick(box, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(box->MarkerBarNumber(), 349);
    // The map's own refresh at the end shows the hot bar; the marker's listener
    // showed 349 first.
    EXPECT_EQ(host.bars_shown.back(), 349);
    QTest::keyClick(box, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(host.bars_shown.back(), 350);
    EXPECT_EQ(Text(panel, "panDate"), chart.FormatBarLongDate(350));
    // The last bar is 400, so bar 350 reads 50.
    EXPECT_EQ(Text(panel, "panBarNumber"), "50");

    // Comma scrolls a page (the visible bars less one) towards the last bar,
    // period back.
    view.SetRange(100, 200);
    QTest::keyClick(box, Qt::Key_Comma);
    // Bars 100 to 200 are 101 visible bars, so a page is 100 bars and the first visible bar goes
    // from 100 to 200; the period key takes the same 100 off again.
    EXPECT_EQ(view.FirstVisibleBar, 200);
    QTest::keyClick(box, Qt::Key_Period);
    EXPECT_EQ(view.FirstVisibleBar, 100);
    host.CloseAll();
}
