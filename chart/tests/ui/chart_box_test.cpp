// Tests of the chart pane on the offscreen platform: a chart loaded from
// fixture tables and a data file written byte by byte, painted in each bar
// type with pixels read at a known bar's high, low and close; the hot bar's
// highlight; the keyboard marker stepping through bars and pivots and
// telling its listeners; the paint order with its gates; loading failures.
#include "chart/chart_scale_context.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/hot_bar.h"
#include "chart/ui/markee.h"
#include "chart/tests/fake_swings.h"
#include "core/chart_rec.h"
#include "core/global_options.h"
#include "core/log.h"
#include "core/scripted_prompt.h"
#include "core/table_schema.h"
#include "core/tests/csi_fixture.h"
#include "core/text_utils.h"
#include "core/ui/tests/qt_test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

const QColor kBlack(Qt::black), kWhite(Qt::white), kRed(Qt::red);
const QColor kSilver(0xC0, 0xC0, 0xC0), kOlive(0x80, 0x80, 0x00), kBlue(0, 0, 0xFF), kMaroon(0x80, 0, 0);

// QColor built from a QRgb ignores the alpha byte and comes out opaque, so the result compares
// equal to the opaque constants above whatever alpha the image stores.
QColor ChartBoxAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// The rectangle is clipped to the image first, so a search zone reaching over the edge counts just
// the pixels inside it, and one wholly outside gives 0. QRect's bottom() and right() are the last
// row and column themselves, hence the <= in both loops.
int ChartBoxCountColor(const QImage& image, const QRect& r, const QColor& color) {
    int n = 0;
    const QRect box = r.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (ChartBoxAt(image, x, y) == color) ++n;
    return n;
}

// Installs itself as the log for its own lifetime: the constructor keeps what SetLog hands back
// and the destructor puts it there again. It has to be a scoped local, and nested ones must end in
// reverse order, or the wrong log is restored.
class TCapturedLog : public TLog {
public:
    TCapturedLog() { previous_ = SetLog(this); }
    ~TCapturedLog() override { SetLog(previous_); }
    // A captured line is the level, a space and the text, which is why the expected strings below
    // begin with "0 ". The text is copied into a string because the view need not outlive the
    // call.
    void AddLine(int level, std::string_view text, bool) override {
        lines.push_back(std::to_string(level) + " " + std::string(text));
    }
    std::vector<std::string> lines;

private:
    TLog* previous_ = nullptr;
};

// 60 weekday bars from Monday 1 Jan 2024: open p, high p + 3, low p - 2,
// close p + 1.5 with p = 110 + i / 2; bar 20 falls (open and close swapped).
std::vector<TBar> FixtureBars() {
    std::vector<TBar> bars;
    double d = static_cast<double>(civil::SerialFromYmd(2024, 1, 1));
    // d advances on every pass but i only when a bar is kept, so weekends leave gaps in the dates
    // and none in the prices. Sixty weekdays are twelve full weeks: bar 1 is Monday 1 January and
    // bar 60 Friday 22 March 2024.
    for (int i = 0; static_cast<int>(bars.size()) < 60; d += 1) {
        if (civil::DayOfWeek(d) == 1 || civil::DayOfWeek(d) == 7) continue;
        // The vector counts from 0 and the chart from 1, so bar n has p = 110 + (n - 1) / 2. Bar
        // 21: p = 120, open 120, high 123, low 118, close 121.5. Bar 60 has the highest high,
        // 142.5, and bar 1 the lowest low, 108, so the frozen scale of 100 to 160 holds them all.
        const float p = 110 + 0.5f * static_cast<float>(i++);
        TBar b;
        b.Date = d;
        b.Open = p;
        b.High = p + 3;
        b.Low = p - 2;
        b.Close = p + 1.5f;
        b.Volume = 1000;
        // The size is read before the push, so 19 bars stored means this one becomes bar 20: open
        // 121, close 119.5. It is the single falling bar of the set, and the candle colours rely
        // on it.
        if (bars.size() == 19) std::swap(b.Open, b.Close);
        bars.push_back(b);
    }
    return bars;
}

// Common ground of the tests below: a 400 by 300 pane in a shown window, installation tables, a
// price folder with two items and one record pointing at the first. The constructor opens no
// chart, so a test can set swings, hits or paint steps first and then call Open, or hand over its
// own bars with SetChart.
class ChartBoxTest : public ::testing::Test, public TTestBase {
protected:
    ChartBoxTest() {
        GlobalOptions().ShowChartIndicatorValues = true;
        window.resize(400, 300);
        // The window is the pane's Qt parent and deletes it, so the fixture keeps a plain pointer
        // and must not delete it itself.
        box = new TQvChartBox(&window);
        box->setGeometry(0, 0, 400, 300);
        window.show();
        CreateInstallationTables(root_ / "db");
        // The second item is the first with all four prices 10 lower on the same dates. A
        // difference of the two is therefore 10 on every bar, which the spread test counts on.
        std::vector<TBar> lower = FixtureBars();
        for (TBar& b : lower) {
            b.Open -= 10;
            b.High -= 10;
            b.Low -= 10;
            b.Close -= 10;
        }
        csi::WriteFolder(root_ / "data", {{"FIRST CO", "FRST", FixtureBars()}, {"SECOND CO", "SCND", lower}});
        TChartRec rec;
        rec.SetName("First");
        rec.Type = 'D';
        rec.Vendor = "CSI";
        rec.Dir = (root_ / "data").string();
        rec.File = "FIRST CO";
        rec.Insert(root_ / "db");
        // The key is read after Insert, since the record gets its number when it is stored; the
        // tests open the chart by that number.
        chart_no = rec.GetKey();
    }

    // The fixture chart opened from its record, bars 1..last shown between the frozen prices 100 and 160.
    void Open(int first = 1, int last = 40) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // run on without a chart. The scale is frozen so that a price keeps its row whichever bars
        // are in view, and the repaint brings Image() up to date with the new range.
        ASSERT_EQ(box->OpenChart(chart_no, 'D', {}), 0);
        box->FreezeAt(100, 160);
        box->View().SetRange(first, last);
        box->RepaintNow();
    }

    struct TPixels {
        int x, high, low, open, close;
    };
    // The columns and rows come from the pane's conversions as they stand at the call, so take
    // them after the chart and the range are set, and again after a change of range. Rows grow
    // downwards: a higher price has the smaller number.
    TPixels PixelsOf(int n) {
        const TBar& b = box->GetChart()->GetBar(n);
        return {box->BarToX(n), box->PriceToPixel(b.High), box->PriceToPixel(b.Low), box->PriceToPixel(b.Open),
                box->PriceToPixel(b.Close)};
    }

    QWidget window;
    TQvChartBox* box;
    int32_t chart_no = 0;
};

TEST_F(ChartBoxTest, EachBarTypeDrawsAtTheBarsHighLowAndClose) {
    Open();
    ASSERT_EQ(box->GetChart()->LastBarIndex(), 60);
    const int k = 21;  // a rising bar: close above open
    const TPixels p = PixelsOf(k);
    // Bar 21 opens at 120 and closes at 121.5, so the close lies on a smaller row. Were the two on
    // one row, the probes for the candle's body and its top edge would mean nothing.
    ASSERT_LT(p.close, p.open);
    // Colour by period alternates with the week: an odd week index is olive, an even one blue. The
    // colour is worked out from the bar's date so that the test doesn't depend on which parity
    // that week has.
    const QColor period = WeekIndex(box->GetChart()->GetBar(k).Date) % 2 ? kOlive : kBlue;
    struct Case {
        const char* name;
        int type;
        QColor high, low, close;  // at the high, the low and the close
        // The close is probed where the bar type draws it: 3 columns right of the bar for the
        // tick, 3 left for the edge of a candle's body, and on the bar's own column for the line
        // through the closes.
        int close_dx;             // the close's column from the bar's
    };
    const Case cases[] = {
        {"OHLC", kBarOHLC, kBlack, kBlack, kBlack, 3},
        {"candles", kBarCandles, kBlack, kBlack, kBlack, -3},     // the body's top edge for a rising bar
        {"closes", kBarCloseLine, kWhite, kWhite, kBlack, 0},     // only the line through the closes
        {"colour bars", kBarColor, kSilver, kSilver, kOlive, 3},  // rising: the increasing colour
        {"by period", kBarPeriod, period, period, period, 3},
    };
    // The chart and the range stay the same through the loop, so the pixels taken once in p hold
    // for all five types; only the type changes, and it needs a repaint before the image is read.
    for (const Case& c : cases) {
        box->GetState().SetBarType(c.type);
        box->RepaintNow();
        const QImage& img = box->Image();
        EXPECT_EQ(ChartBoxAt(img, p.x, p.high), c.high) << c.name << " high";
        EXPECT_EQ(ChartBoxAt(img, p.x, p.low), c.low) << c.name << " low";
        EXPECT_EQ(ChartBoxAt(img, p.x + c.close_dx, p.close), c.close) << c.name << " close";
        EXPECT_EQ(ChartBoxAt(img, p.x, p.high - 3), kWhite) << c.name << " nothing above the high";
    }
    // Candle bodies: the rising bar in CandleUp, the falling bar 20 in CandleDown.
    box->GetState().SetBarType(kBarCandles);
    box->RepaintNow();
    // The body is probed halfway between open and close and one column left of the bar's own,
    // which is where the high and low were found black. A probe on that column could not tell the
    // body's fill from the stem.
    EXPECT_EQ(ChartBoxAt(box->Image(), p.x - 1, (p.open + p.close) / 2), kSilver);
    const TPixels down = PixelsOf(20);
    EXPECT_EQ(ChartBoxAt(box->Image(), down.x - 1, (down.open + down.close) / 2), kBlack);
}

TEST_F(ChartBoxTest, ProvisionalLastBarIsRedInEveryBarType) {
    Open(1, 62);
    // The added bar becomes number 61, after the 60 of the file. It must exist before PixelsOf(61)
    // can read its prices, and the range to 62 leaves room to the right of it.
    box->GetChart()->AddProvisionalBar();
    box->View().SetRange(1, 62);
    const TPixels p = PixelsOf(61);
    const TPixels before = PixelsOf(60);
    for (int type : {kBarOHLC, kBarCandles, kBarColor, kBarPeriod}) {
        box->GetState().SetBarType(type);
        box->RepaintNow();
        EXPECT_EQ(ChartBoxAt(box->Image(), p.x, p.high + 1), kRed) << "type " << type;
        // Bar 60 is checked as well, so that a pane painting everything red would not pass.
        EXPECT_NE(ChartBoxAt(box->Image(), before.x, before.high + 1), kRed) << "type " << type;
    }
    box->GetState().SetBarType(kBarCloseLine);
    box->RepaintNow();
    // A line through the closes has no bar to colour, so the segment arriving at bar 61 carries
    // the red. It is read 2 columns before the bar, at the height of the close.
    EXPECT_EQ(ChartBoxAt(box->Image(), p.x - 2, p.close), kRed) << "the segment into the last bar";
}

TEST_F(ChartBoxTest, CandleWithOpenAtTheCloseIsALineSixPixelsWide) {
    std::vector<TBar> bars = FixtureBars();
    // Index 9 is bar 10: its open moves from 114.5 to its close of 116, which leaves the candle a
    // body without height. The chart is set directly, so the frozen scale and the range that Open
    // would give are set here by hand.
    bars[9].Open = bars[9].Close;
    box->SetChart(TChart::CreateFromBars('D', 2, bars));
    box->GetState().SetBarType(kBarCandles);
    box->FreezeAt(100, 160);
    box->View().SetRange(1, 40);
    box->RepaintNow();
    const TPixels p = PixelsOf(10);
    // Ten columns are searched, from x - 5 to x + 4, where the line should take the six from x - 3
    // to x + 2. The two spare columns on each side make a line that is too wide count as more than
    // 6.
    EXPECT_EQ(ChartBoxCountColor(box->Image(), QRect(p.x - 5, p.close, 10, 1), kBlack), 6);
    EXPECT_EQ(ChartBoxAt(box->Image(), p.x - 3, p.close), kBlack);
    EXPECT_EQ(ChartBoxAt(box->Image(), p.x + 2, p.close), kBlack);
}

TEST_F(ChartBoxTest, HotBarHighlightsTheBarUnderTheMouseAndGivesItBack) {
    box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{10, 30}));
    Open(1, 40);
    // Moving the hot bar changes the pane's image in place, so the plain picture is kept as a copy
    // to compare with later.
    const QImage plain = box->Image().copy();
    const TPixels a = PixelsOf(21), b = PixelsOf(25);
    box->HotBar().Track(a.x, 150, false);
    EXPECT_EQ(box->HotBarNumber(), 21);
    EXPECT_EQ(ChartBoxAt(box->Image(), a.x, a.high), kHotBarColor);
    EXPECT_EQ(ChartBoxAt(box->Image(), a.x + 3, a.close), kHotBarColor);
    EXPECT_EQ(ChartBoxAt(box->Image(), a.x, a.high - 3), kWhite);
    box->HotBar().Track(b.x, 150, false);
    EXPECT_EQ(box->HotBarNumber(), 25);
    EXPECT_EQ(ChartBoxAt(box->Image(), b.x, b.low), kHotBarColor);
    // The rectangle runs 8 pixels past the bar on each side, hence 17 across (8 + 1 + 8) and the
    // bar's height plus 17 down. Besides the bar itself it covers the tick and the ground around
    // it, so a remnant of the highlight beside the stem is found too.
    const QRect around_a(a.x - 8, a.high - 8, 17, a.low - a.high + 17);
    EXPECT_EQ(box->Image().copy(around_a), plain.copy(around_a)) << "bar 21 as it was";

    // The last argument switches tracking from bars to pivots. The mouse is over bar 12, which is
    // 2 bars from the pivot at 10 and 18 from the one at 30, so 10 becomes hot.
    box->HotBar().Track(box->BarToX(12), 150, true);
    EXPECT_EQ(box->HotBarNumber(), 10) << "hot pivots: the nearest pivot's bar";

    box->View().SetRange(1, 400);  // beyond the future bars
    box->RepaintNow();
    box->HotBar().Track(399, 150, false);
    EXPECT_EQ(box->HotBarNumber(), 10) << "a column beyond the future bars leaves the hot bar";

    box->View().SetRange(1, 40);
    box->GetState().SetBarsMode(TQvState::kBarsHidden);
    box->RepaintNow();
    // The reference is taken after the repaint without bars. Tracking must still move the number
    // to 21, since others read it, while the picture stays identical.
    const QImage hidden = box->Image().copy();
    box->HotBar().Track(a.x, 150, false);
    EXPECT_EQ(box->HotBarNumber(), 21);
    EXPECT_EQ(box->Image(), hidden) << "bars hidden: nothing drawn";
}

TEST_F(ChartBoxTest, MarkerStepsThroughPivotsAndBarsAndTellsItsListeners) {
    box->GetState().ShowSwings();
    box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{1, 12, 18, 30}));
    Open(1, 40);
    TMarkee& marker = box->Marker();
    EXPECT_EQ(box->MarkerBarNumber(), 30) << "placed on the last pivot when the chart came";
    std::vector<int> told;
    // The first number handed out here is 2, so one listener was there before. The loop then takes
    // the numbers from 3 to the maximum, and one more registration is refused with -1; the
    // listener refused must not be called, which the counter shows at the end.
    EXPECT_EQ(marker.AddListener([&](int bar) { told.push_back(bar); }, this), 2);
    int never = 0;
    for (int i = 3; i <= TMarkee::kMaxListeners; ++i) EXPECT_EQ(marker.AddListener([](int) {}, this), i);
    EXPECT_EQ(marker.AddListener([&](int) { ++never; }, this), -1);

    // M shows the marker, M again removes it without a trace.
    const QImage plain = box->Image().copy();
    const int x30 = box->BarToX(30);
    marker.HandleKey(kKeyM, {});
    EXPECT_TRUE(marker.IsShown());
    EXPECT_GT(ChartBoxCountColor(box->Image(), QRect(x30, 0, 1, 300), kMaroon), 50);
    marker.HandleKey(kKeyLowerM, {});
    // The whole image is compared, not just the marker's column: hiding the marker has to give
    // back the bars and the ground it covered.
    EXPECT_EQ(box->Image(), plain);
    marker.HandleKey(kKeyM, {});

    struct Step { int key; bool ctrl; int bar; };
    // A plain arrow goes to the next pivot on that side, with Ctrl to the next bar. From 30: Left
    // gives 18, Ctrl+Left 17, Right the pivot 18 again, Ctrl+Right 19, then Left 18, 12 and 1. At
    // bar 1 neither form of Left moves any further.
    const Step steps[] = {
        {kKeyLeft, false, 18}, {kKeyLeft, true, 17}, {kKeyRight, false, 18}, {kKeyRight, true, 19},
        {kKeyLeft, false, 18}, {kKeyLeft, false, 12}, {kKeyLeft, false, 1}, {kKeyLeft, true, 1},
        {kKeyLeft, false, 1},
    };
    for (const Step& s : steps) {
        marker.HandleKey(s.key, s.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(box->MarkerBarNumber(), s.bar) << "key " << s.key << (s.ctrl ? " with Ctrl" : "");
    }
    // Nine keys but seven calls: listeners hear of a change of bar, not of a key press, so the
    // last two steps on bar 1 add nothing.
    EXPECT_EQ(told, (std::vector<int>{18, 17, 18, 19, 18, 12, 1})) << "Ctrl+Left on bar 1 tells no one";
    EXPECT_EQ(never, 0);

    // The paint draws the shown marker at its bar.
    box->RepaintNow();
    EXPECT_GT(ChartBoxCountColor(box->Image(), QRect(box->BarToX(1), 0, 1, 300), kMaroon), 50);

    marker.HandleKey(kKeyEnd, {});
    EXPECT_EQ(box->MarkerBarNumber(), 30);
    EXPECT_EQ(box->GetFirstVisibleBar(), 30) << "End: the last pivot at the left edge";
    marker.HandleKey(kKeyHome, {});
    EXPECT_EQ(box->GetFirstVisibleBar(), 1);

    box->View().SetRange(1, 20);
    marker.HandleKey(kKeyRight, {});  // 1 -> 12: still visible
    marker.HandleKey(kKeyRight, {});  // 12 -> 18
    marker.HandleKey(kKeyRight, {});  // 18 -> 30: beyond the view
    EXPECT_EQ(box->MarkerBarNumber(), 30);
    // The marker at 30 lies beyond the view of 1 to 20, so the view moves until its last bar is
    // 31. With the difference of 19 kept, it now shows bars 12 to 31.
    EXPECT_EQ(box->View().LastVisibleBar, 31) << "the marker's bar is the last but one";
    EXPECT_EQ(box->View().LastVisibleBar - box->View().FirstVisibleBar, 19) << "the width kept";

    // The listener is removed by the number AddListener returned. The next Left does move the
    // marker, from 30 to the pivot 18, so an empty list means the listener is gone and not that
    // nothing happened.
    marker.RemoveListener(2);
    told.clear();
    marker.HandleKey(kKeyLeft, {});
    EXPECT_TRUE(told.empty());
}

TEST_F(ChartBoxTest, PaintOrderAndItsGates) {
    std::vector<std::string> order;
    // The stages stand here in the order they are to be painted, the same as the first case
    // expects. Each gets a step that notes its name instead of drawing.
    const std::pair<TPaintStage, const char*> stages[] = {
        {TPaintStage::kClampHotBar, "clamp"},   {TPaintStage::kWaveBands, "waves"},
        {TPaintStage::kBacktestHits, "hits"},   {TPaintStage::kSwings, "swings"},
        {TPaintStage::kAnalyses, "analyses"},   {TPaintStage::kDrawnObjects, "objects"},
        {TPaintStage::kMatrixCycles, "cycles"}, {TPaintStage::kFurtherSets, "sets"},
        {TPaintStage::kBars, "bars"},           {TPaintStage::kOverlays, "overlays"},
        {TPaintStage::kGrid, "grid"},           {TPaintStage::kMarker, "marker"},
        {TPaintStage::kLastValues, "values"},
    };
    // The name is copied into the step as a string of its own, because a structured binding cannot
    // be captured by its plain name before C++20. The list is captured by reference, so all steps
    // write into one.
    for (const auto& [stage, name] : stages)
        box->SetPaintStep(stage, [&order, n = std::string(name)](TCanvas&) { order.push_back(n); });
    box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{5, 10}));

    struct Case {
        const char* name;
        bool swings, bars, analyses, hits, values;
        std::vector<std::string> order;
    };
    // With everything off, seven of the thirteen stages remain: they run whatever the switches
    // say. The marker has no column in this table, yet its stage drops out along with the others.
    const Case cases[] = {
        {"everything on", true, true, true, true, true,
         {"clamp", "waves", "hits", "swings", "analyses", "objects", "cycles", "sets", "bars", "overlays", "grid",
          "marker", "values"}},
        {"everything off", false, false, false, false, false,
         {"clamp", "waves", "objects", "cycles", "sets", "overlays", "grid"}},
    };
    for (const Case& c : cases) {
        c.swings ? box->GetState().ShowSwings() : box->GetState().HideSwings();
        box->GetState().SetBarsMode(c.bars ? TQvState::kBarsShown : TQvState::kBarsHidden);
        box->ShowOverlayAnalyses = c.analyses;
        box->ShowBacktestHits = c.hits;
        GlobalOptions().ShowChartIndicatorValues = c.values;
        // Cleared after the switches and before Open, so that only what Open paints is listed. The
        // whole list is compared, so a second paint inside Open would double it and fail the case.
        order.clear();
        Open();
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST_F(ChartBoxTest, BarsAndMarkerAreThePanesOwnStages) {
    box->GetState().ShowSwings();
    box->GetState().ShowMarker();
    box->SetSwingsManager(std::make_unique<TFakeSwings>(std::vector<int>{5, 10}));
    box->SetGrid(true);
    Open();
    const TPixels p = PixelsOf(12);
    EXPECT_EQ(ChartBoxAt(box->Image(), p.x, p.high), kBlack) << "bars drawn";
    // The marker is placed on bar 10, the last of the two pivots. More than 50 maroon pixels in
    // its one column tell a drawn line from a stray pixel.
    EXPECT_GT(ChartBoxCountColor(box->Image(), QRect(box->BarToX(10), 0, 1, 300), kMaroon), 50)
        << "the marker on the last pivot";
    // The grid goes over the bars: a grid row crossing a bar shows silver beside it.
    const int y = box->PriceToPixel(130);
    EXPECT_GT(ChartBoxCountColor(box->Image(), QRect(0, y, 400, 1), kSilver), 100);
}

// Bytes of a file, written as they are.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, with no change of line ends. The stream is a
    // temporary, closed at the end of the statement, so the file is complete when a reader opens
    // it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Two bytes, low one first: 101 gives 0x65, 0x00. Built from a list of characters, the string
// keeps its zero bytes, which a C string would end at. Values must be below 65536, as higher bits
// are lost.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A file the reader opened and found wanting is told in one line naming the
// file and what is wrong with it: never also as a file that cannot be
// opened, nor as the record's folder and item.
TEST_F(ChartBoxTest, AFileFoundWantingIsToldOnceNamingIt) {
    TCapturedLog log;
    // A CT folder whose one record is zero bytes: damaged at record 1. The
    // MASTER: its header of 53 bytes, then one entry of 53 (file 1, 7 fields).
    std::string entry = std::string(1, '\1') + Le16(101) + std::string(1, 28) + std::string(1, 7) + std::string(2, '\0') +
                        "INTL BUS MACH   " + std::string(2, '\0') + std::string(8, '\0') + "D" + Le16(0) +
                        "IBM           " + "  " + std::string(1, '\0');
    // The entry is pieced together from padded fields; a space too few in one would shift all that
    // follow, and the reader would refuse the folder for another reason than the one meant here.
    ASSERT_EQ(entry.size(), 53u);
    WriteBytes(root_ / "ct" / "MASTER", Le16(1) + Le16(1) + std::string(49, '\0') + entry);
    // The data file has 56 bytes: a header of 2 + 2 + 24 = 28 and one record of 28 zero bytes. The
    // header has to be in order so that the damage is found at record 1 and not before.
    WriteBytes(root_ / "ct" / "F1.DAT", Le16(0) + Le16(2) + std::string(24, '\0') + std::string(28, '\0'));
    // An AIQ file shorter than its header block; a database folder whose MASTER is cut short.
    WriteBytes(root_ / "aiq" / "X.DTA", std::string(100, '\0'));
    WriteBytes(root_ / "kx" / "MASTER", std::string(20, '\0'));
    struct Case { const char* vendor; std::filesystem::path dir; std::string file; std::string told; };
    // The last string of each case is the beginning of the expected line, level included, and not
    // the whole of it: the reason that follows for the database folder is not spelled out here.
    const Case cases[] = {
        {"CT", root_ / "ct", "IBM" + std::string(13, ' ') + "D",
         "0 " + (root_ / "ct" / "F1.DAT").string() + ": the file is damaged at record 1; no bar from there on is shown"},
        {"AIQ", root_ / "aiq", "X",
         "0 " + (root_ / "aiq" / "X.DTA").string() + ": the file is shorter than its header block of 512 bytes"},
        {"KXDB", root_ / "kx", "S1 D", "0 " + (root_ / "kx").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        TChartRec rec;
        rec.SetName(c.vendor);
        rec.Type = 'D';
        rec.Vendor = c.vendor;
        rec.Dir = c.dir.string();
        rec.File = c.file;
        rec.Insert(root_ / "db");
        // One log serves all cases, so it is emptied before each open; the count of one line then
        // belongs to this case alone.
        log.lines.clear();
        EXPECT_EQ(box->OpenChart(rec.GetKey(), 'D', {}), -1);
        EXPECT_EQ(box->GetChart(), nullptr);
        ASSERT_EQ(log.lines.size(), 1u) << (log.lines.empty() ? "" : log.lines.back());
        // The database folder's refusal gives the library's reason after the file it names.
        EXPECT_EQ(log.lines[0].find(c.told), 0u) << log.lines[0];
        EXPECT_EQ(log.lines[0].find("Unable to open file"), std::string::npos) << log.lines[0];
        const std::string item = (c.dir / c.file).string();
        EXPECT_EQ(log.lines[0].find(item + ":"), std::string::npos) << "not the item: " << log.lines[0];
        // The line must not end in the record's folder and item either. The smaller of the two
        // sizes is taken off because the sizes are unsigned: with a line of 30 characters and an
        // item of 40 the plain difference would wrap round and substr would throw.
        EXPECT_NE(log.lines[0].substr(log.lines[0].size() - std::min(log.lines[0].size(), item.size())), item);
    }
}

TEST_F(ChartBoxTest, LoadingFailuresAndTraining) {
    TScriptedPrompt prompt;
    TCapturedLog log;
    EXPECT_EQ(box->OpenChart(0, 'D', {}), -1);
    // Chart number 0 is refused with a message to the user, whereas a number without a record,
    // tried next, is told in the log. Both leave the pane empty and return -1.
    EXPECT_EQ(prompt.messages, (std::vector<std::string>{"System Error: Trying to create Scenario; Bad ChartNo."}));
    EXPECT_EQ(box->GetChart(), nullptr);

    EXPECT_EQ(box->OpenChart(chart_no + 50, 'D', {}), -1) << "no such record";
    EXPECT_EQ(box->GetChart(), nullptr);
    ASSERT_FALSE(log.lines.empty());
    // With no record there is no file to name, so this line ends without the colon and path that
    // the cases below expect.
    EXPECT_EQ(log.lines.back(), "0 Unable to open file. It may be missing or corrupted");

    // The line names the file the reader could not open, not the record's
    // folder and item: a record whose folder is gone, and a folder that
    // lists the item while its data file is gone.
    // A file that holds no bars says so and names it.
    csi::WriteFolder(root_ / "prices", {{"ACME INDUSTRIES", "ACME", FixtureBars()}});
    // The file is removed after the folder is written, so the folder still lists the item. The
    // failure then comes from the data file, f001.dta, and not from the folder's list as in the
    // "Moved" case.
    std::filesystem::remove(root_ / "prices" / "f001.dta");
    csi::WriteFolder(root_ / "empty", {{"EMPTY CO", "EMPTY", {}}});
    const std::string cannot = "0 Unable to open file. It may be missing or corrupted: ";
    const std::string no_bars = "0 The data file holds no bars: ";
    // A tick item without its tick file is named by that file, ".xt" and all.
    std::filesystem::create_directories(root_ / "ticks");
    // The vendor stands last and defaults to CSI, so only the tick case has to give one.
    struct Case { const char* name; std::filesystem::path dir; const char* file; std::string told; const char* vendor = "CSI"; };
    const Case cases[] = {
        {"Moved", root_ / "gone", "FIRST CO", cannot + (root_ / "gone" / "qmaster").string()},
        {"Acme", root_ / "prices", "ACME INDUSTRIES", cannot + (root_ / "prices" / "f001.dta").string()},
        {"Empty", root_ / "empty", "EMPTY CO", no_bars + (root_ / "empty" / "f001.dta").string()},
        {"Ticks", root_ / "ticks", "SP_98M", no_bars + (root_ / "ticks" / "SP_98M.xt").string(), "XT"},
    };
    for (const Case& c : cases) {
        TChartRec rec;
        rec.SetName(c.name);
        rec.Type = 'D';
        rec.Vendor = c.vendor;
        rec.Dir = c.dir.string();
        rec.File = c.file;
        rec.Insert(root_ / "db");
        EXPECT_EQ(box->OpenChart(rec.GetKey(), 'D', {}), -1) << c.name;
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), c.told);
        EXPECT_EQ(box->GetChart(), nullptr) << c.name;
    }

    // A feed without live charts here: a line in the log, nothing opened.
    log.lines.clear();
    TLiveChartRequest live;
    live.symbol = "ESZ6";
    live.data_feed = kFeedESignal;
    EXPECT_EQ(box->OpenLiveChart(live, {}), -1);
    EXPECT_EQ(box->GetChart(), nullptr);
    // Two lines are expected: first which feed is lacking and for which symbol, then the general
    // failure to open.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 Live charts of data feed 2 are not available: ESZ6 was not opened",
                                                   "0 Cannot access data file. Check symbol and try again."}));

    Open();
    box->SetTrainingLastBar(3);
    EXPECT_TRUE(box->StepTraining(-5));
    EXPECT_EQ(box->GetTrainingLastBar(), 3);
    // Setting the cut-off to 3 leaves the 60 bars loaded, and the step back of 5, which would end
    // at -2, changes neither the cut-off nor the bars.
    EXPECT_EQ(box->GetChart()->LastBarIndex(), 60);
    EXPECT_TRUE(box->StepTraining(7));
    // 3 + 7 = 10: a step that goes through loads the bars again up to the new cut-off. The next
    // one would reach 110 and ends at 60.
    EXPECT_EQ(box->GetChart()->LastBarIndex(), 10);
    EXPECT_TRUE(box->StepTraining(100));
    EXPECT_EQ(box->GetTrainingLastBar(), 60) << "lowered to the last real bar";

    // Reloading a chart whose record went away leaves the pane without a chart.
    box->Request.chart_number = chart_no + 50;
    // LoadBars gives up the old chart when it fails, unlike ReloadBars in the next test, which
    // keeps the bars shown.
    EXPECT_EQ(box->LoadBars(0), -1);
    EXPECT_EQ(box->GetChart(), nullptr);
}

TEST_F(ChartBoxTest, ReloadsThatFailKeepTheBarsAndLeaveThePaneFree) {
    Open();
    // The busy state nests and is given back on every way out, an exception included.
    try {
        // The scopes count: the end of the inner one must not free the pane while the outer one
        // lives. The throw leaves the outer scope by unwinding, so its destructor has run by the
        // time the busy state is checked after the handler.
        TQvChartBox::TBusyScope outer(*box);
        {
            TQvChartBox::TBusyScope inner(*box);
        }
        EXPECT_TRUE(box->IsBusy()) << "the outer work still runs";
        throw std::runtime_error("reader failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(box->IsBusy());

    TCapturedLog log;
    box->SetTrainingLastBar(40);
    // This is the data file of the fixture's own chart, taken away while its bars are in the pane.
    // The record and the folder stay, so the three reloads below fail at reading the prices.
    std::filesystem::remove(root_ / "data" / "f001.dta");
    EXPECT_FALSE(box->ReloadBars());
    EXPECT_EQ(box->ReloadWithCount(10), -1);
    // The three ways of reloading report failure in their own manner: false, -1 and false. The
    // step would have made the cut-off 41; it is still 40 because it changes only together with
    // the bars.
    EXPECT_FALSE(box->StepTraining(1));
    EXPECT_EQ(box->GetTrainingLastBar(), 40) << "the cut-off stays with the bars";
    ASSERT_NE(box->GetChart(), nullptr);
    EXPECT_EQ(box->GetChart()->LastBarIndex(), 60);
    // Fatal if it fails, since the first line is read by index further on.
    ASSERT_EQ(log.lines.size(), 3u) << "one line per failed reload";
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.rfind("0 Unable to reload \"First\": ", 0), 0u) << line;
    EXPECT_NE(log.lines[0].find("The bars shown are kept."), std::string::npos);
    box->RepaintNow();
    EXPECT_GT(ChartBoxCountColor(box->Image(), box->Image().rect(), kBlack), 100) << "the bars are painted";
}

TEST_F(ChartBoxTest, PointXValues) {
    Open();
    const TChart& chart = *box->GetChart();
    const double d5 = chart.GetBar(5).Date;
    // A date before the first bar has no place on the axis and gives -1. Counting by bars, a bar's
    // date gives its number; counting by calendar days, it gives the date itself, as a float.
    EXPECT_EQ(box->PointXValue(chart.GetFirstBarDate() - 1), -1);
    EXPECT_EQ(box->PointXValue(d5), 5);
    box->GetState().SetCountMode(TQvState::kCalendarDays);
    EXPECT_FLOAT_EQ(box->PointXValue(d5), static_cast<float>(d5));
}

TEST_F(ChartBoxTest, BarsUpdatedMovesTheHotBarAndRecomputes) {
    auto swings = std::make_unique<TFakeSwings>(std::vector<int>{5, 10});
    // The pointer is taken before the swings are moved into the pane, which owns them from then
    // on; it is good for as long as the pane keeps this manager.
    TFakeSwings* fake = swings.get();
    box->SetSwingsManager(std::move(swings));
    Open();
    int analyses = 0;
    // Set after Open, so the count takes in only the update that follows.
    box->SetBarsUpdatedStep(TBarsUpdatedStep::kAnalyses, [&] { ++analyses; });
    box->GetChart()->AppendBar(box->GetChart()->GetLastBar().Date + 3, 140, 142, 139, 141, 0, 0);
    // Appending changes the chart alone; this call is what makes the pane follow: the hot bar goes
    // to the new bar 61, and swings and analyses are each computed once. Called before the append
    // it would still find 60 bars.
    box->BarsUpdated();
    EXPECT_EQ(box->HotBarNumber(), 61);
    EXPECT_EQ(fake->recomputes, 1);
    EXPECT_EQ(analyses, 1);
}

TEST_F(ChartBoxTest, SpreadOfTwoDataFiles) {
    TSpreadRequest spread;
    spread.is_spread = true;
    spread.dir = (root_ / "data").string();
    spread.file = "SECOND CO";
    spread.chart_name = "Second";
    spread.vendor = "CSI";
    spread.operation = '-';
    ASSERT_EQ(box->OpenChart(chart_no, 'D', spread), 0);
    const TChart& chart = *box->GetChart();
    ASSERT_EQ(chart.LastBarIndex(), 60);
    // Both items have the same form, so close minus close is 10 even on bar 20, where open and
    // close are swapped in both.
    for (int n : {1, 20, 60}) EXPECT_FLOAT_EQ(chart.GetClose(n), 10) << "bar " << n;
    EXPECT_EQ(box->GetChartCaption(), "Spread - (First, Second)");
}

TEST_F(ChartBoxTest, SpreadCaptions) {
    Open();
    struct Case { char op; double f1, f2, f3; const char* caption; };
    // The caption leaves out a factor of 1. Factor 2 goes before the first chart's name, factor 3
    // before the second's and factor 1 before the bracket: 3, 1 and 0.5 give "3*(First, 0.5*B)".
    // Only the request is changed between cases, so the caption is made from it without loading
    // again.
    const Case cases[] = {
        {'-', 1, 2, 1, "Spread - (2*First, B)"},
        {'*', 1, 1, 1, "Product - (First, B)"},
        {'/', 3, 1, 0.5, "Ratio - 3*(First, 0.5*B)"},
    };
    for (const Case& c : cases) {
        box->Request.spread.is_spread = true;
        box->Request.spread.chart_name = "B";
        box->Request.spread.operation = c.op;
        box->Request.spread.factor1 = c.f1;
        box->Request.spread.factor2 = c.f2;
        box->Request.spread.factor3 = c.f3;
        EXPECT_EQ(box->GetChartCaption(), c.caption);
    }
    box->Request.spread.is_spread = false;
    EXPECT_EQ(box->GetChartCaption(), "First");
}

}  // namespace

namespace {

// Hits at bars given with their marker kinds.
class THitsAt : public TStudyHits {
public:
    explicit THitsAt(std::map<int, int> kinds) : kinds_(std::move(kinds)) {}
    // For a bar without a hit, kind is left as the caller had it; it may be read only after true.
    bool FindBar(int bar, int& kind) const override {
        auto it = kinds_.find(bar);
        if (it == kinds_.end()) return false;
        kind = it->second;
        return true;
    }

private:
    std::map<int, int> kinds_;
};

TEST_F(ChartBoxTest, StudyHitMarkersByKind) {
    box->SetStudyHits(std::make_unique<THitsAt>(std::map<int, int>{{5, 0}, {9, 1}, {13, 3}, {17, 4}, {21, 7}}));
    Open();
    const QImage& img = box->Image();
    struct Case { int bar; bool above; QColor color; };
    const Case cases[] = {
        {5, true, kHotBarColor}, {9, false, kHotBarColor}, {13, false, kBlue}, {17, true, kBlue},
    };
    for (const Case& c : cases) {
        const TPixels p = PixelsOf(c.bar);
        // The zones leave the bar itself out: above they cover the rows from high - 8 to high - 2,
        // below those from low + 1 to low + 7. Pixels of the bar therefore cannot be taken for a
        // marker.
        const QRect zone = c.above ? QRect(p.x - 3, p.high - 8, 7, 7) : QRect(p.x - 3, p.low + 1, 7, 7);
        EXPECT_GT(ChartBoxCountColor(img, zone, c.color), 2) << "bar " << c.bar;
    }
    const TPixels p = PixelsOf(21);
    EXPECT_EQ(ChartBoxCountColor(img, QRect(p.x - 3, p.high - 8, 7, 7), kHotBarColor) +
                  ChartBoxCountColor(img, QRect(p.x - 3, p.low + 1, 7, 7), kBlue),
              0)
        << "kind 7 draws nothing";
}

TEST_F(ChartBoxTest, DayLinesOnIntradayChartsAndWhiteFutureCloses) {
    // Hourly bars of three days: 9:00 .. 15:00, seven a day.
    std::vector<TBar> bars;
    // Seven bars a day make 21: bars 1 to 7, 8 to 14 and 15 to 21. Bars 8 and 15 are the first of
    // their days, and the view from 8 on puts one of them at its left edge.
    for (int day = 0; day < 3; ++day)
        for (int h = 9; h <= 15; ++h) {
            TBar b;
            b.Date = civil::SerialFromYmd(2024, 3, 4 + day) + h / 24.0;
            b.Open = b.Close = 120 + h;
            b.High = b.Close + 1;
            b.Low = b.Close - 1;
            bars.push_back(b);
        }
    box->SetChart(TChart::CreateFromBars('I', 2, bars));
    box->GetState().SetBarType(kBarCloseLine);
    box->GetState().ShowDayLines();
    box->View().SetRange(8, 25);  // from the second day's first bar into the future
    box->RepaintNow();
    const QImage& img = box->Image();
    const int top = 20;
    EXPECT_NE(ChartBoxAt(img, box->BarToX(8), top), kSilver) << "the first visible bar gets no day line";
    EXPECT_EQ(ChartBoxAt(img, box->BarToX(15), top), kSilver) << "the third day's first bar does";
    EXPECT_EQ(ChartBoxAt(img, box->BarToX(14), top), kWhite);
    // Past the last real bar (21) the line through the closes is white.
    const int y = box->PriceToPixel(box->GetChart()->GetClose(22));
    EXPECT_EQ(ChartBoxAt(img, (box->BarToX(22) + box->BarToX(23)) / 2, y), kWhite);
    const int y20 = box->PriceToPixel(box->GetChart()->GetClose(20));
    // The counterpart to the white line: bar 20 is a real bar, 14:00 on the third day with a close
    // of 134, and the line there is black.
    EXPECT_EQ(ChartBoxAt(img, box->BarToX(20), y20), kBlack);
}

TEST_F(ChartBoxTest, OverlayBarsInTheirOwnScale) {
    Open();
    // The same chart shifted by 50 in a scale from 150 to 250 over the pane.
    std::unique_ptr<TChart> other = TChart::CreateFromBars('D', 2, FixtureBars());
    TChartScaleContext scale;
    // The high comes before the low in this call. The two checks show the range laid between
    // margins of 7 rows at the top and 4 at the bottom: 250 falls on row 6 and 150 on row 295 of
    // the 300.
    box->InitOverlayScale(scale, 250, 150);
    EXPECT_EQ(scale.PriceToPixel(250), 7 - 1) << "the high at the top margin";
    EXPECT_EQ(scale.PriceToPixel(150), 300 - 4 - 1) << "the low at the bottom margin";
    TOverlayBars overlay;
    // The overlay holds plain pointers to the chart and the scale, so both must live through the
    // repaint that calls DrawOverlay.
    overlay.chart = other.get();
    overlay.scale = &scale;
    overlay.bar_type = kBarOHLC;
    // The offset is added to the prices before the scale is applied: the high of bar 21, 123, is
    // drawn at 173. Without it the bars, between 108 and 142.5, would fall below the scale's 150.
    overlay.price_offset = 50;
    overlay.first = 1;
    overlay.last = 40;
    box->SetPaintStep(TPaintStage::kOverlays, [&](TCanvas& canvas) { box->DrawOverlay(canvas, overlay); });
    // With the pane's own bars hidden, a black pixel can come only from the overlay, and the white
    // one at the pane's own row for the high shows which scale was used.
    box->GetState().SetBarsMode(TQvState::kBarsHidden);
    box->RepaintNow();
    const TBar& b = other->GetBar(21);
    const int x = box->BarToX(21);
    EXPECT_EQ(ChartBoxAt(box->Image(), x, scale.PriceToPixel(b.High + 50)), kBlack);
    EXPECT_EQ(ChartBoxAt(box->Image(), x, scale.PriceToPixel(b.Low + 50)), kBlack);
    EXPECT_EQ(ChartBoxAt(box->Image(), x + 3, scale.PriceToPixel(b.Close + 50)), kBlack);
    EXPECT_EQ(ChartBoxAt(box->Image(), x, box->PriceToPixel(b.High)), kWhite) << "not in the pane's own scale";
}

}  // namespace

namespace {

TEST_F(ChartBoxTest, ColourByPeriodIsBlackOnWeeklyCharts) {
    std::vector<TBar> bars = FixtureBars();
    // The i-th bar moves i weeks on, so neighbours that were 1 day apart are now 8, and those over
    // a weekend 10. No two bars share a calendar week, as on a weekly chart.
    for (size_t i = 0; i < bars.size(); ++i) bars[i].Date += 7.0 * static_cast<double>(i);
    box->SetChart(TChart::CreateFromBars('W', 2, bars));
    box->GetState().SetBarType(kBarPeriod);
    box->View().SetRange(1, 40);
    box->RepaintNow();
    // Two neighbouring bars are tried so that colours alternating from bar to bar would show on
    // one of them at least.
    for (int n : {20, 21}) {
        const TPixels p = PixelsOf(n);
        EXPECT_EQ(ChartBoxAt(box->Image(), p.x, (p.high + p.low) / 2), kBlack) << "bar " << n;
    }
}

TEST_F(ChartBoxTest, PrintedBarsKeepTheirProportions) {
    Open();
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    TPaintContext printer;
    printer.target = TPaintContext::kPrinter;
    // Page and resolution are both twice the screen's: 800 by 600 against 400 by 300. Lengths and
    // pen widths should therefore double as well.
    printer.dpi_x = printer.dpi_y = 2 * box->logicalDpiX();
    box->SetPrintRect(0, 0, 800, 600);
    {
        // The block ends the painter before the page's pixels are read.
        QPainter painter(&page);
        box->PrintTo(painter, printer);
    }
    box->SetPrintRect(0, 0, 0, 0);
    // Column and row conversions answer for the page only while printing is set and the print
    // rectangle is given. They are read in that state and the pane is then switched back.
    box->SetPrinting(true);  // the page's conversions
    box->SetPrintRect(0, 0, 800, 600);
    const TBar& b = box->GetChart()->GetBar(21);
    const int x = box->BarToX(21), y = box->PriceToPixel(b.Close);
    box->SetPrinting(false);
    // The close tick is twice 3 pixels long in a pen twice as wide.
    EXPECT_EQ(ChartBoxAt(page, x + 5, y), kBlack);
    EXPECT_EQ(ChartBoxAt(page, x + 9, y), kWhite);
}

}  // namespace

namespace {

class THitList : public TBacktestHits {
public:
    std::vector<TBacktestHitView> hits;
    int Count() const override { return static_cast<int>(hits.size()); }
    bool GetHit(int i, TBacktestHitView& hit) const override {
        // An index out of range leaves the caller's hit untouched and returns false.
        if (i < 0 || i >= Count()) return false;
        hit = hits[i];
        return true;
    }
    // Four bars held from the hit's bar on: a hit at bar 8 has its target line from 8 to 12.
    int HoldingBars() const override { return 4; }
};

TEST_F(ChartBoxTest, BacktestHitsByOutcome) {
    auto list = std::make_unique<THitList>();
    // The last flag tells whether the hit has run its course and the one before whether the target
    // was reached. Bar 30 has both false and is expected silver, not red, so an unfinished hit
    // doesn't count as missed. The hit at 58 is there for the end of the chart.
    list->hits = {{8, 1, 125, true, true}, {20, 2, 114, false, true}, {30, 1, 118, false, false}, {58, 1, 150, true, true}};
    box->SetBacktestHits(std::move(list));
    // Bars are hidden so that the pixels read below belong to the hits.
    box->GetState().SetBarsMode(TQvState::kBarsHidden);
    Open();
    const QImage& img = box->Image();
    // The lift is the direction of the triangle in rows, so -1 is up. Its apex stands over the
    // middle of the target line, as many rows away as the line has columns: x2 - x1.
    struct Case { int b1, b2; float target; int lift; QColor color; };
    const Case cases[] = {
        {8, 12, 125, -1, QColor(0, 0x80, 0)},  // long, reached: green, pointing up
        {20, 24, 114, 1, kRed},                // short, missed: red, pointing down
        {30, 34, 118, -1, kSilver},            // still running: silver
    };
    for (const Case& c : cases) {
        const int x1 = box->BarToX(c.b1), x2 = box->BarToX(c.b2);
        const int y = box->PriceToPixel(c.target);
        EXPECT_EQ(ChartBoxAt(img, (x1 + x2) / 2, y), c.color) << "target line of bar " << c.b1;
        EXPECT_EQ(ChartBoxAt(img, (x1 + x2) / 2, y + c.lift * (x2 - x1)), c.color) << "apex of bar " << c.b1;
        // Three rows to the other side must be blank, which shows that the triangle points one way
        // only.
        EXPECT_EQ(ChartBoxAt(img, (x1 + x2) / 2, y - c.lift * 3), kWhite) << "nothing on the other side of bar " << c.b1;
        const int yc = box->PriceToPixel(box->GetChart()->GetClose(c.b1));
        EXPECT_EQ(ChartBoxAt(img, x1 + 1, yc), c.color) << "close line of bar " << c.b1;
    }
    // A hit near the end stops at the last real bar.
    box->View().SetRange(41, 70);
    box->RepaintNow();
    const int y = box->PriceToPixel(150);
    // The hit at 58 would run to 62, but the last real bar is 60: its line still has the colour
    // there, and two columns further on the ground is white.
    EXPECT_EQ(ChartBoxAt(box->Image(), box->BarToX(60), y), QColor(0, 0x80, 0));
    EXPECT_EQ(ChartBoxAt(box->Image(), box->BarToX(60) + 2, y), kWhite);
}

}  // namespace
