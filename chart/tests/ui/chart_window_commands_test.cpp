// The chart window's popup menus and commands on the offscreen platform: the
// window opened on Beta (400 daily bars) in a fake host, driven by right
// clicks and menu items as a user would, with recording doubles for the
// alert list, the tool slot, the colour prompt and the swing dialogs.
#include "chart/clause_encoders.h"
#include "chart/line_set.h"
#include "chart/price_line.h"
#include "chart/text_objects.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_swings_kinds.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/chart_window_kind.h"
#include "chart/ui/chart_window_services.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/markee.h"
#include "chart/ui/object_color_prompt.h"
#include "chart/ui/open_chart_dialog.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "chart/tests/fake_swings.h"
#include "chart/tests/ui/demo_chart_window.h"
#include "chart/tests/ui/fake_shell_host.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "core/swings_rec.h"
#include "shell/base/pending_forms.h"
#include "core/tests/recording_log.h"
#include "core/ui/tests/qt_test_support.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Clause texts that show what they were made from.
class TTextEncoders : public TClauseEncoders {
public:
    // The brackets keep each clause apart in the finished condition, so a test can read which
    // encoder made which part: the cross-hair's price alert comes out as this clause, the bare
    // operator and the price clause joined, "[close]" then ">" then "[price ...]".
    std::string EncodeBarPriceClause(const std::string& name) override { return "[" + name + "]"; }
    std::string EncodeCompareClause(const std::string& op) override { return op; }
    std::string EncodeFixedStringClause(const std::string& t, const std::string& v) override { return t + v; }
    std::string EncodePriceClause(int type, double price) override {
        // The cast drops the fraction, so 84.7 is written as 84. A test that expects this text
        // must truncate the price in the same way, as the cross-hair test does when it casts
        // CrosshairPrice() to int.
        return "[price " + std::to_string(type) + " " + std::to_string(static_cast<int>(price)) + "]";
    }
    // Only the intraday flag is shown, as T or F. The date is left out so that an expected text
    // doesn't depend on which bar the mouse happened to be over.
    std::string EncodeTimeClause(bool intraday, double) override { return intraday ? "[time T]" : "[time F]"; }
    std::string EncodeFixedTimeTypeClause(bool intraday) override { return intraday ? "[bartime T]" : "[bartime F]"; }
    std::string FormatClauseDateTime(bool, double) override { return "date"; }
    std::string EncodeTimeAndPriceBetweenClause(bool, int type, float price1, float price2, double date1,
                                                double date2) override {
        // The \x13 is left in on purpose: it is the mark that the window replaces with the chart's
        // price type before an alert reaches the list. The number after it is the `type` argument
        // as passed, so a finished clause shows the price type twice, once from each route. The
        // closing words tell whether the dates arrived in ascending order.
        return "[between \x13 " + std::to_string(type) + " " + std::to_string(static_cast<int>(price1)) + " " +
               std::to_string(static_cast<int>(price2)) + (date1 < date2 ? " early first" : " late first") + "]";
    }
};

// The alert list, recording; it refuses while `refusal` is set.
class TRecordingAlerts : public IChartAlertList {
public:
    void AddAlert(const TNewAlert& alert) override {
        // The throw comes before the push, so a refused alert leaves no record and `alerts` holds
        // accepted ones only. The text of the exception is what the window is expected to log and
        // show.
        if (!refusal.empty()) throw std::runtime_error(refusal);
        alerts.push_back(alert);
    }
    void CheckBar(TChart&, bool) override {}
    std::vector<TNewAlert> alerts;
    std::string refusal;
};

// One band box over a known rectangle of the pane.
class TOneBand : public TChartBoxWaveBands {
public:
    void Paint(TCanvas&) override {}
    bool HitTest(int x, int y, TPriceTimeRect& rect) override {
        // A default QRect contains no point, so the band can't be hit until the test sets `area`.
        // On a miss `rect` is left as the caller passed it.
        if (!area.contains(x, y)) return false;
        rect = band;
        return true;
    }
    void SetBandVisible(int, bool) override {}
    bool IsBandVisible(int) const override { return true; }
    void ToggleBand(int) override {}
    void ShowBand(int) override {}
    void SetRangeSelected(int, int, bool) override {}
    bool IsRangeSelected(int, int) const override { return false; }
    void LoadColors() override {}
    QRect area;
    TPriceTimeRect band;
};

// An analysis whose popup captions the test chooses.
class TCaptionedAnalysis : public TTimeStudyAnalysis {
public:
    std::string Tag() const override { return "rsi"; }
    void Recompute() override {}
    void Paint(TCanvas&, TQvTimeStudyBox&) override {}
    pugi::xml_node WriteXml(pugi::xml_node parent) const override { return parent.append_child("rsi"); }
    std::string PropertiesCaption() const override { return "RSI Properties..."; }
    // Read from a field so that a test can empty it while the analysis is already in a pane; an
    // empty caption must hide the item altogether.
    std::string DetailsCaption() const override { return details; }
    // False while the caption is filled: this gives a Details item that is visible but disabled,
    // which shows that the caption decides visibility and this answer decides enabling.
    bool HasDetails() const override { return false; }
    // Counts through the pointer, so `shown` has to point to a counter that outlives the analysis
    // before the Properties item is triggered. The counter belongs to the test because the pane
    // owns the analysis.
    void ShowProperties(QWidget*) override { ++*shown; }
    std::string details = "RSI Details...";
    int* shown = nullptr;
};

// Counts of exactly this colour per column of a rectangle; the largest.
int WidestColumn(const QImage& image, const QRect& r, QRgb color) {
    int widest = 0;
    // Both loops are clamped to the image, so a rectangle that sticks out never asks for a pixel
    // outside it, and one wholly outside gives 0.
    for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) {
        int n = 0;
        // The count covers all matching pixels of the column, whether or not they touch, so the
        // rectangle must hold nothing else in that colour. The mask drops the alpha byte:
        // 0xFF0000FF and 0x000000FF count as the same blue.
        for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF)) ++n;
        widest = std::max(widest, n);
    }
    return widest;
}

// Fixture that routes the window's outside calls to recording members. The constructor fills
// process-wide registries with pointers and lambdas that refer to this object, and the destructor
// takes them out again, so nothing registered here is left for the next test. Services that a
// window reads while it is being made have to be filled in before OpenBeta().
class ChartWindowCommands : public TDemoChartWindowTest {
protected:
    ChartWindowCommands() {
        // Copied before the three recording entries below are written, so that the destructor can
        // put back the whole set, including entries this fixture doesn't touch.
        saved_mouse_ = ChartMouseServices();
        // The reset has to come before the alert list is set, or it would wipe the recording list
        // out again.
        ResetChartWindowServices();
        ClearIndicatorOptionForms();
        ChartWindowServices().AlertList = &alerts_;
        InstallClauseEncoders(&encoders_);
        // The tool slot's entries, recorded.
        ChartMouseServices().start_erase_tool = [this](int kind) { erase_kinds_.push_back(kind); };
        ChartMouseServices().erase_all_lines = [this] { ++erase_alls_; };
        // Keeps `done` without calling it, so the tool stays "in progress" until the test decides
        // the outcome: copy_done_(true) for placed, copy_done_(false) for cancelled. The object is
        // only noted by address and never copied.
        ChartMouseServices().start_copy_tool = [this](TQvChartBox&, TLine& object, std::function<void(bool)> done) {
            copied_ = &object;
            copy_done_ = std::move(done);
        };
    }
    ~ChartWindowCommands() override {
        // The windows go first, while the services and recording members they may still call are
        // in place. The members themselves are destroyed only after this body has run.
        host_.CloseAll();
        ChartMouseServices() = saved_mouse_;
        ResetChartWindowServices();
        ClearIndicatorOptionForms();
        // The registry holds a bare pointer to encoders_, which dies with the fixture, so it must
        // be taken out here.
        InstallClauseEncoders(nullptr);
        // From here on the registered functions are dropped because tests fill them with lambdas
        // that capture their own locals by reference. Those locals are gone once the test body has
        // returned, and a later call would reach dead stack memory.
        ObjectColorPrompt().Clear();
        SetWaveBandsMaker(nullptr);
        PendingForms().NewSwings.Clear();
        PendingForms().OpenSwings.Clear();
        PendingForms().AutoSwingsSetup.Clear();
    }
    // A level trend above the bars in the right half of the view.
    static TTrend& AddLevelTrend(TQvChartBox& box) {
        const TChart& chart = *box.GetChart();
        TChartView& view = box.View();
        // The loop below covers 61 bars, both ends included. The last visible bar must be at least
        // 60, or `first` would be negative.
        const int last = view.LastVisibleBar, first = last - 60;
        float high = 0;
        for (int b = first; b <= last; ++b) high = std::max(high, chart.GetHigh(b));
        // Halfway between the highest high and the top of the view: with a high of 90 and a top of
        // 100 the line lies at 95. That leaves free space around it, so a click near the line
        // doesn't land on a bar and a pixel count meets no bar colours.
        const float price = high + (view.TopPrice - high) / 2;
        auto trend = std::make_unique<TTrend>(view, At(chart, first, price));
        trend->Point2 = At(chart, last - 5, price);
        // Colours here carry blue in the high byte and red in the low one, so 0xFF0000 is painted
        // as blue. The test that counts pixels looks for qRgb(0, 0, 255).
        trend->Color = 0xFF0000;
        trend->Extension = 0;
        // The chart's list owns the trend from here on; the reference holds only as long as that
        // object stays in the list.
        return static_cast<TTrend&>(*box.Lines().Add(std::move(trend)));
    }
    // A pixel of the pane where the nearest object is `target` (or one inside it).
    static QPoint PointOn(TQvChartBox& box, const TLine* target) {
        // Scans every second pixel, row by row from the top left with a margin of two, and returns
        // the first match. It asks ObjectAt, as a click would, so a target covered by a nearer
        // object is found only where it wins. For a set, a hit on a line it owns counts too. When
        // nothing matches the result is (-1, -1), which callers test through x() >= 0.
        for (int y = 2; y < box.height() - 2; y += 2)
            for (int x = 2; x < box.width() - 2; x += 2) {
                const TLine* hit = box.ObjectAt(x, y);
                if (hit && (hit == target || (dynamic_cast<const TLineSet*>(target) &&
                                              const_cast<TLineSet*>(static_cast<const TLineSet*>(target))
                                                  ->FindOwner(hit))))
                    return {x, y};
            }
        return {-1, -1};
    }
    // Sends press and release to the pane, then runs the waiting events so that a popup can open.
    // The object popup is looked up by name and returned whether it opened or not, so a caller
    // that cares must check isVisible().
    QMenu* RightClick(TChartChildWindow& w, const QPoint& at) {
        QTest::mousePress(w.ChartBox(), Qt::RightButton, {}, at);
        QTest::mouseRelease(w.ChartBox(), Qt::RightButton, {}, at);
        QApplication::processEvents();
        return w.findChild<QMenu*>("LineHitPopupMenu");
    }
    // Gives null for a name that isn't in this menu, and callers use the result at once, so the
    // text must match the action's object name exactly.
    static QAction* Item(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

    TScriptedPrompt prompt_;
    TRecordingAlerts alerts_;
    TTextEncoders encoders_;
    TChartMouseServices saved_mouse_;
    std::vector<int> erase_kinds_;
    int erase_alls_ = 0;
    // Compared by address only; the object may already have been taken out of the chart by the
    // command that started the tool.
    TLine* copied_ = nullptr;
    std::function<void(bool)> copy_done_;
};

}  // namespace

// ---- the drawn-object popup ----

TEST_F(ChartWindowCommands, TheObjectPopupIsEnabledByTheObjectsOwnAnswers) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    const TChart& chart = *box->GetChart();
    TChartView& view = box->View();
    const int mid = (view.FirstVisibleBar + view.LastVisibleBar) / 2;
    const float p = chart.GetClose(mid);
    const TTextFont font;
    using TMake = std::function<std::unique_ptr<TLine>()>;
    // A maker of makers: `label` is captured by value because the inner lambda outlives this call,
    // while the view, the chart and the bar are captured by reference and live as long as the
    // test.
    auto price = [&](int label) {
        return [&, label] {
            auto level = std::make_unique<TPrice>(view, At(chart, mid, p));
            level->LabelType = static_cast<uint8_t>(label);
            return std::unique_ptr<TLine>(std::move(level));
        };
    };
    auto trend = [&] {
        auto t = std::make_unique<TTrend>(view, At(chart, mid - 20, p));
        t->Point2 = At(chart, mid + 20, p + 1);
        return std::unique_ptr<TLine>(std::move(t));
    };
    auto time = [&] { return std::unique_ptr<TLine>(std::make_unique<TTime>(view, At(chart, mid, p))); };
    auto text = [&] {
        return std::unique_ptr<TLine>(
            std::make_unique<TText>(view, At(chart, mid, p), 60, 20, std::vector<std::string>{"Hello"}, font));
    };
    auto pivot_label = [&] {
        return std::unique_ptr<TLine>(std::make_unique<TPivotLabel>(view, font, "H1", At(chart, mid, p)));
    };
    auto bar_label = [&] { return std::unique_ptr<TLine>(TBarLabel::CreateAbove(view, At(chart, mid, p))); };
    struct TRow {
        const char* what;
        TMake make;
        std::function<std::unique_ptr<TLineSet>()> group;   // the object inside this set
        const char* alert;       // the item's caption; "Alert" when disabled
        // Expected state of the items, in the order of the checks in the loop. `copy` stands for
        // both Copy and Move. The row "time set", for example, reads: grouped, coloured, erasable,
        // thickness offered, no sideways shift, vertical shift, no editing, no copying.
        bool grouped, colour, erase, thick, shift_sideways, shift_vertically, edit, copy;
    };
    // Each row puts one object on the chart, alone or in a set. The price rows 1, 30 and 31 differ
    // in LabelType alone, yet 30 and 31 lose colour, erase and thickness while keeping their
    // alert; the last-day projection behaves the same way. The set rows reuse the makers of the
    // single ones, so what changes between them comes from the set.
    const std::vector<TRow> rows = {
        {"trend", trend, nullptr, "Make Trend line alert ...", false, true, true, true, false, false, false, true},
        {"price", price(1), nullptr, "Make Price alert ...", false, true, true, true, false, false, false, false},
        {"price type 30", price(30), nullptr, "Make Price alert ...", false, false, false, false, false, false, false,
         false},
        {"price type 31", price(31), nullptr, "Make Price alert ...", false, false, false, false, false, false, false,
         false},
        {"last-day projection",
         [&] { return std::unique_ptr<TLine>(std::make_unique<TLastDayProjectionPrice>(view, At(chart, mid, p))); },
         nullptr, "Make Price alert ...", false, false, false, false, false, false, false, false},
        {"time", time, nullptr, "Make Time alert ...", false, true, true, true, false, false, false, false},
        {"text", text, nullptr, "Alert", false, true, true, false, true, false, true, false},
        {"pivot label", pivot_label, nullptr, "Alert", false, true, true, false, true, false, false, false},
        {"bar label", bar_label, nullptr, "Make Time alert ...", false, true, true, true, false, false, false, false},
        {"price set", price(1), [&] { return std::make_unique<TPriceLineSet>(view); }, "Make Price alert ...", true,
         true, true, true, false, false, false, false},
        {"time set", time, [&] { return std::make_unique<TTimeLineSet>(view); }, "Make Time alert ...", true, true,
         true, true, false, true, false, false},
        {"bar label set", bar_label, [&] { return std::make_unique<TBarLabelSet>(view); }, "Make Time alert ...", true,
         true, true, true, false, false, false, false},
        {"trend set", trend, [&] { return std::make_unique<TLineSet>(view); }, "Make Trend line alert ...", true, true,
         true, true, false, false, false, true},
        {"filled square", trend, [&] { return std::make_unique<TPTSqrLineSet>(view, false); },
         "Make Trend line alert ...", true, true, true, true, false, false, false, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty list, so the pixel search can't meet an object of the row
        // before.
        box->Lines().Clear();
        std::unique_ptr<TLine> object = row.make();
        object->Width = 2;
        // Taken before ownership moves on. Moving a unique_ptr doesn't move the object, so the
        // address stays good inside the set or the chart's list.
        TLine* target = object.get();
        if (row.group) {
            std::unique_ptr<TLineSet> set = row.group();
            set->Add(std::move(object));
            box->Lines().Add(std::move(set));
        } else {
            box->Lines().Add(std::move(object));
        }
        w->RepaintChart();
        const QPoint at = PointOn(*box, target);
        ASSERT_GE(at.x(), 0);
        QMenu* menu = RightClick(*w, at);
        ASSERT_TRUE(menu && menu->isVisible());
        // For a grouped row this is the line inside the set and not the set itself; the group
        // items then act through its owner.
        EXPECT_EQ(w->HitObject(), target);
        EXPECT_TRUE(target->Selected);
        QAction* alert = Item(menu, "MakeAlertItem");
        EXPECT_EQ(alert->text().toStdString(), row.alert);
        // The bare caption "Alert" marks an object that has no alert to offer, so the caption also
        // tells the expected enabling.
        EXPECT_EQ(alert->isEnabled(), std::string(row.alert) != "Alert");
        EXPECT_EQ(Item(menu, "GroupColorItem")->isVisible(), row.grouped);
        EXPECT_EQ(Item(menu, "EraseGroupItem")->isEnabled(), row.grouped);
        EXPECT_EQ(Item(menu, "KeepmeItem")->isEnabled(), row.grouped);
        EXPECT_EQ(Item(menu, "ColorItem")->isVisible(), row.colour);
        EXPECT_EQ(Item(menu, "EraseLineMenuItem")->isEnabled(), row.erase);
        EXPECT_EQ(Item(menu, "ThickItem")->isVisible(), row.thick);
        EXPECT_EQ(Item(menu, "GroupThickItem")->isVisible(), row.thick && row.grouped);
        EXPECT_EQ(Item(menu, "ThickItem")->isChecked(), true) << "width 2 is above 1";
        EXPECT_EQ(Item(menu, "ShiftSelectionItem")->isVisible(), row.shift_sideways);
        EXPECT_EQ(Item(menu, "ShiftGroupVerticallyItem")->isVisible(), row.shift_vertically);
        EXPECT_EQ(Item(menu, "EditTextItem")->isVisible(), row.edit);
        EXPECT_EQ(Item(menu, "CopyLineItem")->isEnabled(), row.copy);
        EXPECT_EQ(Item(menu, "MoveLineItem")->isEnabled(), row.copy);
        // trigger() runs the action but doesn't close the menu as a real click would, hence the
        // hide() after it here and in the other tests.
        Item(menu, "CancelpopMenuItem")->trigger();
        menu->hide();
        EXPECT_FALSE(target->Selected) << "Cancel releases the object";
        EXPECT_EQ(w->HitObject(), nullptr);
    }
    // An empty price-time square is hit by its border and offers its own alert.
    box->Lines().Clear();
    // With no line inside, the set itself is what gets hit. Its corners lie 20 bars and 4 price
    // units apart, leaving room for a border that can be told from its middle.
    auto square = std::make_unique<TPTSqrLineSet>(view, false);
    square->Point1 = At(chart, mid - 10, p - 2);
    square->Point2 = At(chart, mid + 10, p + 2);
    square->Width = 1;
    TLine* empty = box->Lines().Add(std::move(square));
    w->RepaintChart();
    const QPoint at = PointOn(*box, empty);
    ASSERT_GE(at.x(), 0);
    QMenu* menu = RightClick(*w, at);
    EXPECT_EQ(w->HitObject(), empty);
    EXPECT_EQ(Item(menu, "MakeAlertItem")->text(), "Make Price-Time alert ...");
    // The hit object is a set, but no set owns it, so the group items stay away as they do for a
    // loose line.
    EXPECT_FALSE(Item(menu, "GroupColorItem")->isVisible());
    EXPECT_TRUE(Item(menu, "ThickItem")->isVisible());
    EXPECT_FALSE(Item(menu, "ThickItem")->isChecked()) << "width 1";
    menu->hide();
}

// Checks the whole path of a click: hit-testing with some reach, the object's popup in place of
// the chart's, the change of width and the repaint. The result is read from the painted image as
// well as from the field, so a command that changed Width without painting would fail.
TEST_F(ChartWindowCommands, ARightClickNearATrendThenThickPaintsItThreePixelsWide) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    TTrend& trend = AddLevelTrend(*box);
    w->RepaintChart();
    const int row = box->View().PriceToY(trend.Point1.Price);
    const int x1 = box->View().DateToX(trend.Point1.Date), x2 = box->View().DateToX(trend.Point2.Date);
    // Thirteen pixel rows centred on the line, from row - 6 to row + 6, with two columns left off
    // at either end so that the line's ends don't count. With x1 = 400 and x2 = 700 it covers
    // columns 402 to 697.
    const QRect around(x1 + 2, row - 6, x2 - x1 - 4, 13);
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(WidestColumn(box->Image(), around, blue), 1);

    // Eight pixels under the line still hits it.
    QMenu* menu = RightClick(*w, QPoint((x1 + x2) / 2, row + 8));
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_FALSE(w->findChild<QMenu*>("PicManagementMenu")->isVisible()) << "the object's popup instead";
    Item(menu, "ThickItem")->trigger();
    menu->hide();
    EXPECT_EQ(trend.Width, 3);
    EXPECT_FALSE(trend.Selected);
    EXPECT_EQ(WidestColumn(box->Image(), around, blue), 3);

    // Far from every object the chart's own popup opens.
    QMenu* chart_menu = w->findChild<QMenu*>("PicManagementMenu");
    // Eight pixels away still hit the line and forty don't. RightClick returns the object's popup
    // even now, so its result is ignored and `menu` is checked for having stayed hidden.
    RightClick(*w, QPoint((x1 + x2) / 2, row + 40));
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(w->ChartBox(), Qt::RightButton, {}, QPoint((x1 + x2) / 2, row + 40));
    chart_menu->hide();
}

// Runs each editing command through the popup and takes it back with UndoLast(). After an undo the
// set is fetched from the list again and no pointer from before is used, because undoing may put
// other objects in place of the old ones. The set stays at index 0 and the trend at index 1
// throughout.
TEST_F(ChartWindowCommands, EditsSaveAnUndoSnapshotFirstAndAreUndone) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    TChartView& view = box->View();
    const TChart& chart = *box->GetChart();
    const int mid = (view.FirstVisibleBar + view.LastVisibleBar) / 2;
    // A set of three levels and a loose trend.
    auto set = std::make_unique<TPriceLineSet>(view);
    // Three levels at the close, 4 above it and 8 above it. The spacing gives each of them pixels
    // where it is the nearest object.
    for (int k = 0; k < 3; ++k) set->Add(std::make_unique<TPrice>(view, At(chart, mid, chart.GetClose(mid) + 4 * k)));
    TLineSet* levels = static_cast<TLineSet*>(box->Lines().Add(std::move(set)));
    AddLevelTrend(*box);
    w->RepaintChart();
    // Searches for the pixel anew at each call, since earlier edits and undos may have changed
    // what lies where.
    auto open_on = [&](TLine* object) {
        const QPoint at = PointOn(*box, object);
        EXPECT_GE(at.x(), 0);
        return RightClick(*w, at);
    };
    // The element names in list order, each followed by a blank, so one comparison covers which
    // objects exist and in what order.
    auto kinds = [&] {
        std::string s;
        for (const auto& l : box->Lines().Items()) s += std::string(l->ElementName()) + " ";
        return s;
    };
    ASSERT_EQ(kinds(), "priceSet trend ");

    // Thick: width 2 becomes 1, width 1 becomes 3; Ctrl+Z of the window brings 2 back.
    TLine* first = levels->GetLine(0);
    first->Width = 2;
    Item(open_on(first), "ThickItem")->trigger();
    EXPECT_EQ(first->Width, 1);
    Item(open_on(first), "ThickItem")->trigger();
    EXPECT_EQ(first->Width, 3);
    // The widths went 2, 1, 3. The first undo must give 1 and the second 2; a single snapshot
    // shared by both edits would jump straight back to 2.
    w->UndoLast();
    levels = static_cast<TLineSet*>(box->Lines().GetLine(0));
    EXPECT_EQ(levels->GetLine(0)->Width, 1);
    w->UndoLast();
    levels = static_cast<TLineSet*>(box->Lines().GetLine(0));
    EXPECT_EQ(levels->GetLine(0)->Width, 2) << "each edit had its own snapshot";

    // Group Color colours the whole set after the "Color" prompt.
    std::vector<int32_t> asked;
    // Stands in for the colour prompt and answers at once with a fixed colour. The colour passed
    // in is kept so that the number of calls can be checked.
    ObjectColorPrompt().Fill([&](QWidget*, int32_t color) -> std::optional<int32_t> {
        asked.push_back(color);
        return 0x00FF00;
    });
    Item(open_on(levels->GetLine(1)), "GroupColorItem")->trigger();
    // One prompt serves the whole set; asking per line would give three entries here.
    ASSERT_EQ(asked.size(), 1u);
    for (const auto& l : levels->Items()) EXPECT_EQ(l->Color, 0x00FF00);
    w->UndoLast();
    levels = static_cast<TLineSet*>(box->Lines().GetLine(0));
    EXPECT_EQ(levels->GetLine(1)->Color, 0);

    // Erase: the object goes and the erase tool starts for single objects;
    // Erase Group takes the set; Keep me keeps one; each is undone.
    Item(open_on(levels->GetLine(2)), "EraseLineMenuItem")->trigger();
    EXPECT_EQ(static_cast<TLineSet*>(box->Lines().GetLine(0))->Count(), 2);
    w->UndoLast();
    levels = static_cast<TLineSet*>(box->Lines().GetLine(0));
    Item(open_on(levels->GetLine(2)), "EraseGroupItem")->trigger();
    EXPECT_EQ(kinds(), "trend ");
    w->UndoLast();
    levels = static_cast<TLineSet*>(box->Lines().GetLine(0));
    TLine* kept = levels->GetLine(1);
    // The set stays in the chart and loses its other lines, so `levels` and `kept` are both still
    // valid for the checks that follow.
    Item(open_on(kept), "KeepmeItem")->trigger();
    ASSERT_EQ(levels->Count(), 1);
    EXPECT_EQ(levels->GetLine(0), kept);
    // One entry per command, in the order they ran: Erase started the tool with 0, Erase Group
    // with 1 and Keep me with 3. The undos in between added none.
    EXPECT_EQ(erase_kinds_, (std::vector<int>{0, 1, 3}));
    w->UndoLast();
    EXPECT_EQ(static_cast<TLineSet*>(box->Lines().GetLine(0))->Count(), 3);

    // Keep me on a loose object keeps every other object of the chart.
    TLine* loose = box->Lines().GetLine(1);
    QMenu* menu = open_on(loose);
    EXPECT_FALSE(Item(menu, "KeepmeItem")->isEnabled());
    menu->hide();

    // Erase All asks through the tool slot (which saves nothing until Yes).
    Item(open_on(loose), "EraseAllMenuItem")->trigger();
    EXPECT_EQ(erase_alls_, 1);
}

// Both commands take the object off the chart, hand a `done` callback to a tool and wait.
// done(false) must put the object back at its old index, and done(true) must leave it out but
// within reach of one undo. The doubles place nothing themselves, so after "placed" the list is
// simply one object shorter.
TEST_F(ChartWindowCommands, MoveAndEditKeepTheOriginalUntilTheReplacementIsPlaced) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    AddLevelTrend(*box);
    const TChart& chart = *box->GetChart();
    TChartView& view = box->View();
    const int mid = (view.FirstVisibleBar + view.LastVisibleBar) / 2;
    TTextFont font;
    font.Color = 0x008000;
    font.Bold = true;
    box->Lines().Add(std::make_unique<TText>(view, At(chart, mid, chart.GetLow(mid) - 2), 60, 20,
                                             std::vector<std::string>{"Hello", "there"}, font));
    w->RepaintChart();
    auto kinds = [&] {
        std::string s;
        for (const auto& l : box->Lines().Items()) s += std::string(l->ElementName()) + " ";
        return s;
    };
    ASSERT_EQ(kinds(), "trend text ");
    std::string add_text;
    TTextFont add_font;
    std::function<void(bool)> text_done;
    // Must be called with the text, the font and the callback at once; the callback is kept back
    // so that the test can look at the chart while the edit is still open.
    ChartWindowServices().StartAddText.Fill(
        [&](TQvChartBox&, const std::string& text, const TTextFont& f, std::function<void(bool)> done) {
            add_text = text;
            add_font = f;
            text_done = std::move(done);
        });

    // The cancelled pass comes first and must leave the chart as it was. The placed pass undoes
    // each command, so index 0 is the trend and index 1 the text whenever they are looked up.
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "cancelled");
        // Move: the copy tool is made from the trend, which leaves the chart meanwhile.
        TLine* moving = box->Lines().GetLine(0);
        Item(RightClick(*w, PointOn(*box, moving)), "MoveLineItem")->trigger();
        EXPECT_EQ(copied_, moving);
        EXPECT_EQ(kinds(), "text ");
        ASSERT_TRUE(copy_done_);
        // The exchange empties copy_done_ before the call. The callback thus runs once only, and
        // the ASSERT_TRUE of the next pass proves that a new tool was started rather than finding
        // the old callback.
        std::exchange(copy_done_, nullptr)(placed);
        EXPECT_EQ(kinds(), placed ? "text " : "trend text ") << "back in its place when cancelled";
        if (placed) {
            w->UndoLast();   // Ctrl+Z of the window brings the moved object back
            EXPECT_EQ(kinds(), "trend text ");
        }

        // Edit...: the add-text window gets the text and its font; the text waits.
        TLine* text = box->Lines().GetLine(1);
        Item(RightClick(*w, PointOn(*box, text)), "EditTextItem")->trigger();
        // The text object holds its lines as a list; the add-text window receives them as one
        // string joined by CR LF.
        EXPECT_EQ(add_text, "Hello\r\nthere");
        EXPECT_TRUE(add_font.Bold);
        EXPECT_EQ(kinds(), "trend ");
        ASSERT_TRUE(text_done);
        std::exchange(text_done, nullptr)(placed);
        EXPECT_EQ(kinds(), placed ? "trend " : "trend text ");
        if (placed) {
            w->UndoLast();
            EXPECT_EQ(kinds(), "trend text ");
        }
        w->RepaintChart();
    }
    // Copy leaves the object where it is.
    TLine* original = box->Lines().GetLine(0);
    Item(RightClick(*w, PointOn(*box, original)), "CopyLineItem")->trigger();
    EXPECT_EQ(copied_, original);
    EXPECT_EQ(kinds(), "trend text ");
}

// ---- alerts ----

// The formulas of both lists stand in a submenu of their menu group (found
// again without regard to case or blanks), the ungrouped ones in the menu
// itself, each with its hint; My Alerts built anew at each popup keeps no
// group of an earlier build.
TEST_F(ChartWindowCommands, AlertFormulasStandInTheirMenuGroups) {
    // The fields in order are the name, the formula, a second text used when the formula is empty,
    // two option flags, the menu group and the hint. " highs " differs from "Highs" in case and
    // blanks only, so both formulas must land in one submenu, titled as it was first spelled.
    ChartWindowServices().AlertFormulas.Fill([] {
        return std::vector<TAlertFormulaItem>{{"New high", "high > 1", "", false, false, "Highs", "A new high"},
                                              {"Plain", "close > 1", "", false, false, "", ""},
                                              {"Higher close", "close > 2", "", false, false, " highs ", ""}};
    });
    std::vector<TAlertFormulaItem> mine = {{"Up bar", "close > open", "", false, false, "Bars", ""},
                                           {"Down bar", "close < open", "", false, false, "Bars", ""}};
    // Captures the list by reference, so the changes made to `mine` further down are seen at the
    // next popup.
    ChartWindowServices().PersonalAlertFormulas.Fill([&mine] { return mine; });
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    // Writes a menu as text: a plain item by its caption, a submenu as "Title: item item".
    // Separators are skipped so that the expected lists hold commands only.
    const auto shown = [](QMenu* menu) {
        std::vector<std::string> out;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            std::string line = a->text().toStdString();
            if (QMenu* group = a->menu()) {
                line = group->title().toStdString() + ":";
                for (QAction* g : group->actions()) line += " " + g->text().toStdString();
            }
            out.push_back(line);
        }
        return out;
    };
    QMenu* alerts = w->findChild<QMenu*>("AlertsItems");
    ASSERT_NE(alerts, nullptr);
    const std::vector<std::string> formulas = shown(alerts);
    // At least two and not exactly two, because the menu may hold further items after the
    // formulas.
    ASSERT_GE(formulas.size(), 2u);
    EXPECT_EQ(formulas[0], "Highs: New high Higher close");
    EXPECT_EQ(formulas[1], "Plain");
    QMenu* highs = alerts->actions().front()->menu();
    ASSERT_NE(highs, nullptr);
    EXPECT_EQ(highs->actions().front()->toolTip(), "A new high");
    highs->actions()[1]->trigger();
    ASSERT_EQ(alerts_.alerts.size(), 1u);
    EXPECT_EQ(alerts_.alerts[0].name, "Higher close");
    EXPECT_EQ(alerts_.alerts[0].condition, "close > 2");

    QMenu* chart_menu = w->findChild<QMenu*>("PicManagementMenu");
    QMenu* my_alerts = w->findChild<QMenu*>("MyAlertsItem");
    // Opening is what rebuilds the submenu, so the popup is hidden again at once and the result
    // read afterwards.
    chart_menu->popup(QPoint(10, 10));
    chart_menu->hide();
    EXPECT_EQ(shown(my_alerts), (std::vector<std::string>{"Bars: Up bar Down bar"}));
    mine.push_back({"Above", "close > 5", "", false, false, "", ""});
    mine[1].group = "Falls";
    chart_menu->popup(QPoint(10, 10));
    chart_menu->hide();
    EXPECT_EQ(shown(my_alerts), (std::vector<std::string>{"Bars: Up bar", "Falls: Down bar", "Above"}));
    // The first build made one group and the second made two. Submenus left behind by the first
    // would make three children here even though the visible items looked right.
    EXPECT_EQ(my_alerts->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2) << "groups of the last build only";
    my_alerts->actions()[1]->menu()->actions().front()->trigger();
    ASSERT_EQ(alerts_.alerts.size(), 2u);
    EXPECT_EQ(alerts_.alerts[1].name, "Down bar");
    EXPECT_TRUE(alerts_.alerts[1].personal);
}

// Follows an alert from each of its sources to the list: the window's own formulas, My Alerts, the
// built-in items and the cross-hair. A formula carries \x13 where the chart's price type belongs,
// and the window puts the number in before it adds the alert. The last part covers an alert that
// the list refuses.
TEST_F(ChartWindowCommands, AlertsCarryTheirKindsNamesAndConditions) {
    ChartWindowServices().AlertFormulas.Fill([] {
        return std::vector<TAlertFormulaItem>{{"Breakout", "close > \x13 and high > \x13", "", true, false, "", ""}};
    });
    int reloads = 0;
    ChartWindowServices().PersonalAlertFormulas.Fill([&reloads] {
        ++reloads;
        return std::vector<TAlertFormulaItem>{{"Mine", "", "low < \x13", false, true, "", ""},
                                              {"Other", "open > 1", "unused", false, false, "", ""}};
    });
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    const std::string type = std::to_string(w->GetChart()->GetPriceType());
    QMenu* chart_menu = w->findChild<QMenu*>("PicManagementMenu");

    // The main window's formulas were made into items when the window was made.
    QMenu* alerts = w->findChild<QMenu*>("AlertsItems");
    ASSERT_NE(alerts, nullptr);
    ASSERT_EQ(alerts->actions().front()->text(), "Breakout");
    alerts->actions().front()->trigger();
    ASSERT_EQ(alerts_.alerts.size(), 1u);
    EXPECT_EQ(alerts_.alerts[0].kind, 4);
    EXPECT_EQ(alerts_.alerts[0].name, "Breakout");
    // Both marks are replaced, not just the first: with price type 0 the condition would read
    // "close > 0 and high > 0".
    EXPECT_EQ(alerts_.alerts[0].condition, "close > " + type + " and high > " + type);
    EXPECT_FALSE(alerts_.alerts[0].personal);
    EXPECT_TRUE(alerts_.alerts[0].option1);
    EXPECT_EQ(alerts_.alerts[0].window_id, w->ChartId());
    EXPECT_EQ(alerts_.alerts[0].symbol, w->ChartSymbol());
    EXPECT_EQ(alerts_.alerts[0].interval, w->ChartIntervalText());
    EXPECT_FALSE(alerts_.alerts[0].live);

    // My Alerts is rebuilt from the reloaded list at every popup.
    chart_menu->popup(QPoint(10, 10));
    chart_menu->hide();
    chart_menu->popup(QPoint(10, 10));
    chart_menu->hide();
    // Two popups give exactly two reloads, so making the window didn't read the personal list at
    // all.
    EXPECT_EQ(reloads, 2);
    QMenu* mine = w->findChild<QMenu*>("MyAlertsItem");
    ASSERT_EQ(mine->actions().size(), 2);
    mine->actions()[0]->trigger();
    mine->actions()[1]->trigger();
    ASSERT_EQ(alerts_.alerts.size(), 3u);
    EXPECT_EQ(alerts_.alerts[1].condition, "low < " + type) << "an empty formula uses the other text";
    EXPECT_TRUE(alerts_.alerts[1].personal);
    EXPECT_TRUE(alerts_.alerts[1].option2);
    // The formula isn't empty, so its second text, "unused", must not show up.
    EXPECT_EQ(alerts_.alerts[2].condition, "open > 1");

    // The built-in alerts of kinds 6 and 7.
    w->findChild<QAction*>("DualTimeFrameAlertItem")->trigger();
    w->findChild<QAction*>("OscillatorAlertItem")->trigger();
    ASSERT_EQ(alerts_.alerts.size(), 5u);
    EXPECT_EQ(alerts_.alerts[3].kind, 6);
    EXPECT_EQ(alerts_.alerts[3].name, "QV Dual Time Frame Momentum Alert");
    EXPECT_EQ(alerts_.alerts[4].kind, 7);
    EXPECT_EQ(alerts_.alerts[4].name, "QV Oscillator Alert");

    // The cross-hair's price and time alerts, cross-hair mode on again after each.
    alerts_.alerts.clear();
    w->ToggleCrossHairMode();
    const QPoint at(box->width() / 2, box->height() / 2);
    // The move sets the cross-hair's price, which is read on the next line before a popup is
    // opened. The cast matches the truncation done by the recording encoder.
    QTest::mouseMove(box, at);
    const int price = static_cast<int>(box->CrosshairPrice());
    QMenu* cross = w->findChild<QMenu*>("CrossHairPopupMenu");
    // Each popup needs a click of its own. The second round works without another toggle only
    // because the first one left cross-hair mode on.
    for (const char* item : {"MakePriceAlertItem", "MakeTimeAlertItem"}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        ASSERT_TRUE(cross->isVisible());
        cross->findChild<QAction*>(item)->trigger();
        cross->hide();
        EXPECT_TRUE(w->CrossHairOn());
    }
    ASSERT_EQ(alerts_.alerts.size(), 2u);
    EXPECT_EQ(alerts_.alerts[0].kind, 1);
    EXPECT_EQ(alerts_.alerts[0].condition, "[close]>[price " + type + " " + std::to_string(price) + "]");
    EXPECT_EQ(alerts_.alerts[1].kind, 1);
    // F in both clauses because the chart holds daily bars, so neither the bar time nor the fixed
    // time is taken as intraday.
    EXPECT_EQ(alerts_.alerts[1].condition, "[bartime F]>[time F]");
    w->ToggleCrossHairMode();

    // A refusal is logged and shown, not taken for a made alert.
    TRecordingLog log;
    alerts_.refusal = "Too many alerts";
    EXPECT_FALSE(w->MakeFormulaAlert("close > 1", "Refused", false, false, false));
    ASSERT_FALSE(prompt_.messages.empty());
    EXPECT_EQ(prompt_.messages.back(), "Too many alerts");
    ASSERT_FALSE(log.lines.empty());
    // Searched for rather than compared, since the log line may hold more than the message itself.
    EXPECT_NE(log.lines.back().second.find("Too many alerts"), std::string::npos);
}

TEST_F(ChartWindowCommands, ARightClickOnAWaveBandMakesItsPriceTimeAlert) {
    TOneBand* band = nullptr;
    // The maker runs while the window is being made, so it has to be set before OpenBeta(). The
    // pane owns the band; the pointer kept here serves to fill in its rectangle and prices
    // afterwards.
    SetWaveBandsMaker([&band](TQvChartBox&) {
        auto made = std::make_unique<TOneBand>();
        band = made.get();
        return made;
    });
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    ASSERT_NE(box->WaveBands(), nullptr);
    ASSERT_NE(band, nullptr);
    // Covers x from 100 to 139 and y from 100 to 129, so the click at (120, 110) lies inside.
    band->area = QRect(100, 100, 40, 30);
    band->band.FirstBar = 350;
    band->band.SecondBar = 380;
    band->band.FirstPrice = 70;
    band->band.SecondPrice = 90;
    band->band.Caption = "W3";
    QTest::mousePress(box, Qt::RightButton, {}, QPoint(120, 110));
    QTest::mouseRelease(box, Qt::RightButton, {}, QPoint(120, 110));
    QMenu* menu = w->findChild<QMenu*>("WaveBandPopUpMenu");
    ASSERT_TRUE(menu->isVisible());
    menu->findChild<QAction*>("MakePriceTimeAlert1")->trigger();
    menu->hide();
    ASSERT_EQ(alerts_.alerts.size(), 1u);
    const std::string type = std::to_string(w->GetChart()->GetPriceType());
    // The band was given bars and not dates. The window looks up the dates of bars 350 and 380,
    // and since the first is earlier the recorded clause ends in "early first".
    EXPECT_EQ(alerts_.alerts[0].kind, 4);
    EXPECT_EQ(alerts_.alerts[0].name, "Wave band: W3");
    // Lower bounds first, as the clause shows them and its formula reads them.
    EXPECT_EQ(alerts_.alerts[0].condition, "[between " + type + " " + type + " 70 90 early first]");
}

// ---- indicators ----

TEST_F(ChartWindowCommands, IndicatorItemsOpenANewPaneOrReplaceThePanesIndicator) {
    TRecordingLog log;
    std::vector<TQvTimeStudyBox*> panes;
    // Read when a form is made, not when it closes. It must be true while the test fills the
    // window up to nine panes: a rejected form closes its pane again, the count would never rise
    // and that loop would never end.
    bool accept = true;
    // Stands in for the option form of one tag and records which pane it was asked for. That is
    // how the test tells a new pane from a reused one.
    InstallIndicatorOptionForm("maosc", [&](QWidget* owner, TChartChildWindow&, TQvTimeStudyBox& pane) {
        panes.push_back(&pane);
        auto form = std::make_unique<QDialog>(owner);
        // A delay of zero puts the answer off until events run, so the dialog closes by itself
        // once it is being shown. With the form as receiver, the call lapses if the form is
        // destroyed first.
        QTimer::singleShot(0, form.get(), accept ? &QDialog::accept : &QDialog::reject);
        return form;
    });
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    // Sets the state to unmodified, so the later check reflects nothing but the panes opened in
    // between.
    w->MarkSaved();
    TTimeStudyManager& studies = w->TimeStudies();
    QAction* chart_item = w->findChild<QAction*>("mnutiMAOSC5");
    ASSERT_NE(chart_item, nullptr);
    chart_item->trigger();
    chart_item->trigger();
    ASSERT_EQ(studies.PaneCount(), 2);
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_NE(panes[0], panes[1]) << "the chart popup's items always open a new pane";
    // These stand-in forms build no indicator: empty panes are nothing a save keeps.
    EXPECT_FALSE(w->IsModified());

    // The pane's popup acts on that pane.
    TQvTimeStudyBox* first = studies.PaneAt(1);
    // Raises the signal that a right click on the pane would, without depending on how the pane is
    // laid out.
    emit first->customContextMenuRequested(QPoint(5, 5));
    QMenu* pane_menu = w->findChild<QMenu*>("TimeStudyPopUpMenu");
    ASSERT_TRUE(pane_menu->isVisible());
    EXPECT_EQ(w->findChild<QAction*>("Properties1")->text(), "Properties...");
    EXPECT_FALSE(w->findChild<QAction*>("Properties1")->isEnabled()) << "no analysis yet";
    EXPECT_FALSE(w->findChild<QAction*>("DetailsItem")->isVisible());
    w->findChild<QAction*>("MAOSC2")->trigger();
    pane_menu->hide();
    ASSERT_EQ(panes.size(), 3u);
    // The same form is asked for, but with the pane whose popup was used, and the number of panes
    // stays at two.
    EXPECT_EQ(panes[2], first);
    EXPECT_EQ(studies.PaneCount(), 2);

    // With an analysis the first two items take its captions.
    int shown = 0;
    auto analysis = std::make_unique<TCaptionedAnalysis>();
    analysis->shown = &shown;
    first->SetAnalysis(std::move(analysis));
    emit first->customContextMenuRequested(QPoint(5, 5));
    QAction* properties = w->findChild<QAction*>("Properties1");
    EXPECT_EQ(properties->text(), "RSI Properties...");
    EXPECT_TRUE(properties->isEnabled());
    EXPECT_EQ(w->findChild<QAction*>("DetailsItem")->text(), "RSI Details...");
    EXPECT_TRUE(w->findChild<QAction*>("DetailsItem")->isVisible());
    EXPECT_FALSE(w->findChild<QAction*>("DetailsItem")->isEnabled());
    properties->trigger();
    pane_menu->hide();
    EXPECT_EQ(shown, 1);
    // The cast holds because this very analysis was put into the pane above. Emptying the caption
    // in place shows that the popup reads it anew each time it opens.
    static_cast<TCaptionedAnalysis*>(first->Analysis())->details.clear();
    emit first->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(w->findChild<QAction*>("DetailsItem")->isVisible()) << "an empty caption hides the item";
    pane_menu->hide();

    // Cancel closes the pane; a tag with no form opens none.
    accept = false;
    chart_item->trigger();
    EXPECT_EQ(studies.PaneCount(), 2);
    // The constructor cleared all option forms and this test installed one for "maosc" alone, so
    // this tag has none. The command must log that and leave the panes as they are.
    w->findChild<QAction*>("mnutiADX5")->trigger();
    EXPECT_EQ(studies.PaneCount(), 2);
    EXPECT_EQ(log.lines.back().second, "ADX is not built yet");

    // Nine panes at most: the tenth is refused with the pane manager's message.
    accept = true;
    while (studies.PaneCount() < 9) chart_item->trigger();
    // Drops earlier messages, so the single one expected below is the refusal.
    prompt_.messages.clear();
    chart_item->trigger();
    EXPECT_EQ(studies.PaneCount(), 9);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0], "Unable to open a new window. Close an existing time study window and try again.");
}

// ---- swings ----

namespace {

// Swings whose kind and unsaved state are fixed when they are made. Clearing lowers a flag and
// selecting raises it again and notes the number, with 0 meaning nothing was selected. The unsaved
// state doesn't change when the primary set is cleared, so a test that needs a clean start makes a
// new object.
class TChartWindowCommandsKindSwings : public TFakeSwings {
public:
    TChartWindowCommandsKindSwings(int kind, bool modified) : TFakeSwings({300, 320, 340}), kind_(kind), modified_(modified) {}
    int GetKind() override { return kind_; }
    bool IsPrimaryModified() override { return modified_; }
    // Both must agree: the base class holds the swings, and the flag lets a test take them away
    // through ClearPrimary().
    bool HasPrimarySwings() const override { return primary && TFakeSwings::HasPrimarySwings(); }
    bool HasReferenceSwings() const override { return reference; }
    void ClearPrimary() override { primary = false; }
    void ClearReference() override { reference = false; }
    void SelectReference(int n) override {
        reference = true;
        selected_reference = n;
    }
    void SelectPrimary(int n) override {
        primary = true;
        selected_primary = n;
    }
    bool primary = true;
    bool reference = true;
    int selected_primary = 0;
    int selected_reference = 0;

private:
    int kind_;
    bool modified_;
};

}  // namespace

// Walks through the commands in sequence on one window, so the counter new_swings runs on from
// step to step. The answer has to be given to the prompt before the command is triggered, since
// the question is asked and answered inside it.
TEST_F(ChartWindowCommands, SwingCommandsAskTheirQuestionsFirst) {
    ChartBoxSwingsKinds().make = [](TQvChartBox&, int kind) {
        return std::unique_ptr<TChartBoxSwings>(std::make_unique<TChartWindowCommandsKindSwings>(kind, false));
    };
    TChartChildWindow* w = OpenBeta();
    // The window already has its swings by now, so the factory is taken out before the first
    // ASSERT can leave the test.
    ChartBoxSwingsKinds().make = nullptr;
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    int new_swings = 0;
    // Returns no dialog: the counter alone tells that the command got past its question.
    PendingForms().NewSwings.Fill([&](QWidget*, TQvChartBox& pane) -> std::unique_ptr<QDialog> {
        EXPECT_EQ(&pane, box);
        ++new_swings;
        return nullptr;
    });

    // No saved swing sets: the offer to make one, and "Manual Swings" on Yes.
    QAction* load = w->findChild<QAction*>("mnuSwingsLoadPriSwings");
    prompt_.Answer(kMrNo);
    load->trigger();
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text, "There are no Swing Files for this data file.\n\rWould you like to make one?");
    EXPECT_EQ(prompt_.questions[0].buttons, kBtnYes | kBtnNo);
    EXPECT_EQ(new_swings, 0);
    prompt_.Answer(kMrYes);
    load->trigger();
    EXPECT_EQ(new_swings, 1);

    // Unsaved automatic swings ask before "Manual Swings"; only Yes goes on.
    box->SetSwingsManager(std::make_unique<TChartWindowCommandsKindSwings>(kAutoSwingsKind, true));
    // Two questions were recorded above, one per click; clearing them lets the next check count
    // from one.
    prompt_.questions.clear();
    QAction* make = w->findChild<QAction*>("MakeSwingFile");
    prompt_.Answer(kMrNo);
    make->trigger();
    ASSERT_EQ(prompt_.questions.size(), 1u);
    EXPECT_EQ(prompt_.questions[0].text,
              "Your current swing file(s) has not been saved. Do you want to continue?\n\r"
              " (Click \"yes\" to continue, \"no\" to save.)");
    EXPECT_EQ(new_swings, 1);
    prompt_.Answer(kMrYes);
    make->trigger();
    EXPECT_EQ(new_swings, 2);
    EXPECT_TRUE(box->GetState().SwingsShown());

    // The reference set from "Open Swings".
    PendingForms().OpenSwings.Fill([&](QWidget*, int chart_no, bool primary) -> std::optional<int> {
        // The window passes its own chart number, and `primary` is false because OpenSwingFile()
        // chooses the reference set. The 7 returned here must arrive in SelectReference().
        EXPECT_EQ(chart_no, 3);
        EXPECT_FALSE(primary);
        return 7;
    });
    w->OpenSwingFile();
    EXPECT_EQ(static_cast<TChartWindowCommandsKindSwings*>(box->SwingsManager())->selected_reference, 7);

    // Clearing the reference swings hides the marker only when no primary swings remain.
    box->Marker().ShowMarker();
    w->ClearReferenceSwings();
    EXPECT_TRUE(box->Marker().IsShown());
    // The first call lowered the flag. It is raised again so that the second
    // ClearReferenceSwings() has something to clear, this time with the primary swings gone.
    static_cast<TChartWindowCommandsKindSwings*>(box->SwingsManager())->reference = true;
    prompt_.Answer(kMrYes);  // the primary set holds unsaved edits: dropped on Yes
    w->ClearPrimarySwings();
    w->ClearReferenceSwings();
    EXPECT_FALSE(box->Marker().IsShown());
}

// Every command that would replace or drop edited manual swings asks the one
// question first: No keeps them as they are, Yes goes on.
TEST_F(ChartWindowCommands, EveryCommandThatDropsEditedSwingsAsksFirst) {
    // This factory stays in place until the end of the test, unlike in the test above, because
    // commands run later may ask it for new swings.
    ChartBoxSwingsKinds().make = [](TQvChartBox&, int kind) {
        return std::unique_ptr<TChartBoxSwings>(std::make_unique<TChartWindowCommandsKindSwings>(kind, false));
    };
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    TQvChartBox* box = w->ChartBox();
    // A saved set for chart 3 on daily bars has to exist. Without one, Load Primary Swing File
    // would offer to make a set, and the question recorded would be a different one.
    TSwingsRec saved = TSwingsRec::Create(3, 'D', TSwingParams{});
    saved.SetName("saved");
    saved.Insert(GetDbFolder());
    PendingForms().OpenSwings.Fill([](QWidget*, int, bool) -> std::optional<int> { return 7; });
    int new_swings = 0;
    PendingForms().NewSwings.Fill([&](QWidget*, TQvChartBox&) -> std::unique_ptr<QDialog> {
        ++new_swings;
        return nullptr;
    });
    const std::string question =
        "Your current swing file(s) has not been saved. Do you want to continue?\n\r"
        " (Click \"yes\" to continue, \"no\" to save.)";
    TChartWindowCommandsKindSwings* edited = nullptr;
    // Whether the command went on: the swings it replaces are gone or changed.
    auto replaced = [&] { return box->SwingsManager() != edited || !edited->primary || edited->selected_primary != 0; };
    struct Command {
        const char* what;
        std::function<void()> run;
        std::function<bool()> went_on;
    };
    // Manual Swings is judged by its counter: the form filled in above returns no dialog, so
    // nothing replaces the swings and `replaced` couldn't tell Yes from No.
    const Command commands[] = {
        {"Load Primary Swing File + OK", [&] { w->findChild<QAction*>("mnuSwingsLoadPriSwings")->trigger(); },
         replaced},
        {"Unload Primary Swings", [&] { w->ClearPrimarySwings(); }, replaced},
        {"Make New Manual Swing File", [&] { w->MakeManualSwingFile(); }, [&] { return new_swings > 0; }},
        {"automatic swings", [&] { w->ChooseAutoSwings(false); }, replaced},
    };
    for (const Command& c : commands) {
        for (const int answer : {kMrNo, kMrYes}) {
            // A fresh object for each of the eight rounds, with its primary set present, nothing
            // selected and edits unsaved. Otherwise a Yes in one round would decide the next.
            box->SetSwingsManager(std::make_unique<TChartWindowCommandsKindSwings>(kManualSwingsKind, true));
            edited = static_cast<TChartWindowCommandsKindSwings*>(box->SwingsManager());
            new_swings = 0;
            prompt_.questions.clear();
            prompt_.Answer(answer);
            c.run();
            // Exactly one question, so a command that works by way of another guarded one must not
            // ask twice.
            ASSERT_EQ(prompt_.questions.size(), 1u) << c.what;
            EXPECT_EQ(prompt_.questions[0].text, question) << c.what;
            EXPECT_EQ(c.went_on(), answer == kMrYes) << c.what << (answer == kMrNo ? ": No" : ": Yes");
        }
    }
    ChartBoxSwingsKinds().make = nullptr;
}

// ---- the top panel and the columns' popups ----

TEST_F(ChartWindowCommands, TheTopPanelAndTheColumnPopupsOfferTheirCommands) {
    TChartChildWindow* w = OpenBeta();
    ASSERT_NE(w, nullptr);
    struct TButton {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const TButton& b : {TButton{"ResetMargins", "R", "Reset Margins"},
                             TButton{"FreezeScaleButton", " F", "Freeze Scale [F]"},
                             TButton{"ChartOverlaysButton", "+", "Manage Chart Overlays"},
                             TButton{"LockScrollButton", "L", "Prevent auto-scroll when new bar arrives"}}) {
        auto* button = w->findChild<QToolButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text().toStdString(), b.text);
        EXPECT_EQ(button->toolTip().toStdString(), b.hint);
    }
    EXPECT_EQ(w->findChild<QLabel*>("lastClose")->toolTip(), "Close of last bar");
    EXPECT_EQ(w->findChild<QLabel*>("BarCountLabel")->text(), "? bars");
    EXPECT_TRUE(w->findChild<QWidget*>("QuoteComPanel")->isHidden()) << "a file chart";
    // "R": the margins back and the last bar in sight.
    TChartView& view = w->ChartBox()->View();
    // Moves the view well away from the end of the 400 bars, so that the check after the click
    // can't hold by chance.
    view.SetRange(100, 200);
    QTest::mouseClick(w->findChild<QToolButton*>("ResetMargins"), Qt::LeftButton);
    EXPECT_EQ(view.LastVisibleBar, w->GetChart()->LastBarIndex());

    // The PRZ column's popup shows the column and runs its commands.
    QMenu* prz = w->findChild<QMenu*>("PRZManagementMenu");
    ASSERT_NE(prz, nullptr);
    // Triggered straight from the menu without opening it; the column has to be visible before its
    // own popup is asked for.
    prz->findChild<QAction*>("ShowPRZItem")->trigger();
    QWidget* column = w->findChild<QWidget*>("PRZColumn");
    EXPECT_TRUE(column->isVisible());
    emit column->customContextMenuRequested(QPoint(3, 3));
    EXPECT_TRUE(prz->isVisible());
    EXPECT_FALSE(prz->findChild<QAction*>("ShowPRZDetailItem")->isEnabled()) << "no analysis";
    prz->hide();
    QMenu* cpp = w->findChild<QMenu*>("CPPManagementMenu");
    cpp->findChild<QAction*>("showCPPItem")->trigger();
    emit w->findChild<QWidget*>("CPPColumn")->customContextMenuRequested(QPoint(3, 3));
    // The two items follow different rules: updating needs primary swings, while the detail item
    // is offered without them.
    EXPECT_FALSE(cpp->findChild<QAction*>("UpdateCPP1")->isEnabled()) << "no primary swings";
    EXPECT_TRUE(cpp->findChild<QAction*>("ShowCPPDetailItem")->isEnabled());
    cpp->hide();
    // The chart popup checks both columns.
    QMenu* chart_menu = w->findChild<QMenu*>("PicManagementMenu");
    chart_menu->popup(QPoint(5, 5));
    EXPECT_TRUE(w->findChild<QAction*>("PRZ1")->isChecked());
    EXPECT_TRUE(w->findChild<QAction*>("ShowCustomPriceProjection1")->isChecked());
    chart_menu->hide();
}
