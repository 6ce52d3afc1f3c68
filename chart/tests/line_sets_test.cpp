// Tests of the drawn-object sets, the text and label objects and their XML,
// on an in-memory chart of 100 weekday bars in a fake pane with a base
// folder of its own (QvDesk.Ini holds the bar-label and regression options):
// the round trip of every kind, reading defaults and legacy dates, the set
// operations, hit tests, bar-label figures and drawing, the regression set
// through the indicator library, and hostile input.
#include "chart/line_set.h"
#include "chart/line_xml.h"
#include "chart/price_line.h"
#include "chart/regression_set.h"
#include "chart/tests/fake_pane.h"
#include "chart/tests/line_set_fixture.h"
#include "chart/text_objects.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "common/tests/comma_locale.h"
#include "core/date_locale.h"
#include "core/global_options.h"
#include "core/tests/chart_fixtures.h"
#include "core/tests/desk_fixture.h"
#include "core/tests/recording_log.h"
#include "core/time_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Bar 1 falls on this Monday and weekends are left out, so bar 5 is Friday the 5th, bar 6 Monday
// the 8th and bar 15 Friday 19 January. The calendar-day figures expected below rest on this.
const double kLineSetsMonday = fixtures::Day(2024, 1, 1);

// A surface that records what is drawn: lines as "x1,y1-x2,y2", text as
// "'text'@x,y"; text 10 pixels high and 6 pixels a character wide.
class TRecordingSurface : public TDrawSurface, public TFontSurface {
public:
    // Sizes pass through unscaled, so the pixel figures in the tests are the drawing code's own
    // numbers.
    int Scaled(int n) const override { return n; }
    void PushPen() override { pens_.push_back(pen_); }
    // A pop needs an earlier push, because back() on an empty vector is undefined. The pen is kept
    // and restored but never written to drawn, so the tests see a pen mistake only as a missing
    // push or pop.
    void PopPen() override {
        pen_ = pens_.back();
        pens_.pop_back();
    }
    void SetPenColor(int32_t color) override { pen_.color = color; }
    void SetPenStyle(int style) override { pen_.style = style; }
    void SetPenWidth(int width) override { pen_.width = width; }
    void MoveTo(int x, int y) override { x_ = x, y_ = y; }
    void LineTo(int x, int y) override {
        drawn.push_back(std::to_string(x_) + "," + std::to_string(y_) + "-" + std::to_string(x) + "," +
                        std::to_string(y));
        // The end of one line is the start of the next, as on a real canvas, so a chain of LineTo
        // calls after one MoveTo is recorded as joined segments.
        x_ = x, y_ = y;
    }
    void Rectangle(int x1, int y1, int x2, int y2) override {
        drawn.push_back("rect " + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                        std::to_string(y2));
    }
    void PushFontColor() override { colors_.push_back(font_color); }
    void PopFontColor() override {
        font_color = colors_.back();
        colors_.pop_back();
    }
    void SetFontColor(int32_t color) override { font_color = color; }
    void TextOut(int x, int y, const std::string& text) override {
        drawn.push_back("'" + text + "'@" + std::to_string(x) + "," + std::to_string(y));
    }
    int TextHeight(const std::string&) const override { return 10; }
    void PushFont() override { fonts_.push_back(font); }
    void PopFont() override {
        font = fonts_.back();
        fonts_.pop_back();
    }
    // The font is kept as a short text of name and size. That is enough to tell whether a paint
    // put the earlier font back; bold, italic and the like are not recorded.
    void SetFont(const TTextFont& f) override { font = f.Name + " " + std::to_string(f.Size); }
    void UseBarLabelFont() override { font = "bar label font"; }
    // The width counts bytes, so a letter that takes two bytes in UTF-8 is 12 pixels wide here.
    // The drawing tests use plain ASCII text, such as "P12" at 18 pixels.
    int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
    int PixelsPerInch() const override { return 144; }
    bool IsPrinter() const override { return printer; }

    std::vector<std::string> drawn;
    std::string font = "canvas font";
    int32_t font_color = 0;
    bool printer = false;
    // True when each push has had its pop. It says nothing about the values restored; the tests
    // compare font and font_color for that.
    bool Balanced() const { return pens_.empty() && colors_.empty() && fonts_.empty(); }

private:
    struct TPen {
        int32_t color = 0;
        int style = 0, width = 1;
    };
    TPen pen_;
    std::vector<TPen> pens_;
    std::vector<int32_t> colors_;
    std::vector<std::string> fonts_;
    int x_ = 0, y_ = 0;
};

// Bars 11..30 shown 10 pixels apart (bar n at x = (n - 10) * 10) in a pane
// 210 wide and 100 high whose rows are y = 199 - price. Bar n closes at
// 100 + n (weekday bars of chart_fixtures: high 101 + n, low 98 + n).
class SetsTest : public DeskTest {
protected:
    // The global options outlive a test, so the snap setting is saved here and put back in
    // TearDown. The base class is set up first and torn down last.
    void SetUp() override {
        DeskTest::SetUp();
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        UseInterval('D');
    }
    void TearDown() override {
        GlobalOptions().UseSnap = saved_snap_;
        DeskTest::TearDown();
    }
    // The bars are the same weekdays whatever the interval letter, so a weekly chart here still
    // has daily dates. The call replaces the pane's chart, so points that take their dates from it
    // are made afterwards. With 100 price units over 100 rows from 200 down, one unit is one
    // pixel: price 150 lies on row 49.
    void UseInterval(char interval) {
        pane.chart = TChart::CreateFromBars(interval, 2, fixtures::Weekdays(kLineSetsMonday, 100));
        pane.view.SetRange(11, 30);
        pane.view.TopPrice = 200;
        pane.view.PriceSpan = 100;
    }
    TChartPoint At(int bar, float price) const { return line_fixture::Point(*pane.chart, bar, price); }
    TChartView& View() { return pane.view; }
    // The value defaults to 1 because the price removals pass over levels whose value is 0 or
    // less.
    std::unique_ptr<TPrice> Level(int bar, float price, float value = 1) {
        auto p = std::make_unique<TPrice>(View(), At(bar, price));
        p->Value = value;
        return p;
    }
    std::unique_ptr<TTrend> Trend(int bar1, float price1, int bar2, float price2) {
        auto t = std::make_unique<TTrend>(View(), At(bar1, price1));
        t->Point2 = At(bar2, price2);
        // Extension 0 keeps the line between its two points; the reading default would be 1.
        t->Extension = 0;
        return t;
    }
    std::unique_ptr<TBarLabel> Label(int bar, float price) {
        // The point's price of 500 is far above the pane's top of 200. The figures in the label
        // come from BarPrice, so a mix-up of the two would show in the expected texts.
        auto l = std::make_unique<TBarLabel>(View(), At(bar, 500));
        l->BarPrice = price;
        return l;
    }
    // The set read from a document's first element into a fresh top-level set.
    std::unique_ptr<TLineSet> Read(const std::string& xml) {
        // The document is destroyed on return, so what the tests look at afterwards is the set's
        // own data. A parse error is reported with the XML, and the test goes on with whatever was
        // loaded.
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
        auto set = std::make_unique<TLineSet>(View());
        set->ReadElement(doc.document_element());
        return set;
    }
    // "kind@price" of every object, nested sets in brackets.
    static std::string Shape(const TLineSet& set) {
        // Prices are rounded to whole numbers and the other attributes are left out, so Shape
        // checks kind, order and nesting only. An empty set shows as its name with empty brackets,
        // for example "timeSet[]".
        std::string s;
        for (const auto& c : set.Items()) {
            if (!s.empty()) s += " ";
            s += c->ElementName();
            if (const auto* nested = dynamic_cast<const TLineSet*>(c.get()))
                s += "[" + Shape(*nested) + "]";
            else
                s += "@" + std::to_string(static_cast<int>(std::lround(c->Point1.Price)));
        }
        return s;
    }

    TFakePane pane{210, 100};

private:
    bool saved_snap_ = true;
};

// ---- XML ----

TEST_F(SetsTest, EveryKindComesBackWithItsAttributesAndOrderAndSavesToTheSameBytes) {
    TLineSet top(View());
    line_fixture::Build(top, View(), *pane.chart);
    const std::string first = line_fixture::Xml(top);

    // Elements of other names, comments and text inside the sets are skipped.
    std::string noisy = first;
    // Sets are written last to first, so the first "<trend" in the text is the child of the square
    // that was added last, and the noise lands inside a nested set. "<Trend />" differs from a
    // known name by one capital. If the name searched for is not there, insert throws and the test
    // fails at once.
    noisy.insert(noisy.find("<trend"), "<!-- a note --><ellipse width=\"9\" /><Trend />text ");
    // The price inside the unknown element must not turn up in the set around it: an unknown
    // element is skipped with all it holds.
    noisy.insert(noisy.find("<fibSet"), "<unknown><price price1=\"1\" /></unknown>");
    const auto read = Read(noisy);

    // Shape comes first since it gives a short, readable difference; the byte comparison after it
    // covers the attributes.
    EXPECT_EQ(Shape(*read), Shape(top));
    EXPECT_EQ(line_fixture::Xml(*read), first) << "a second save gives the same bytes";

    // A few fields checked one by one, beyond the bytes.
    const auto* text = dynamic_cast<const TText*>(read->GetLine(4));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines, (std::vector<std::string>{"first line", "second & last"}));
    EXPECT_EQ(text->Font.Name, "Courier New");
    EXPECT_TRUE(text->Font.Bold && text->Font.Italic && text->Font.Underline && text->Font.StrikeOut);
    EXPECT_EQ(text->Font.Color, 0x00FF00) << "the font takes the object's colour";
    EXPECT_EQ(text->TextWidth, 40);
    const auto* pivot = dynamic_cast<const TPivotLabel*>(read->GetLine(5));
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->Label, "P1 <top>");
    const auto* trend = read->GetLine(1);
    EXPECT_EQ(trend->Point2.Date, top.GetLine(1)->Point2.Date);
    // The fixture gave 108.75 and Style added 1.5. Both are exact in a float, so the comparison
    // can be exact.
    EXPECT_EQ(trend->Point2.Price, 110.25f);
    EXPECT_EQ(trend->Text, "obj 1 <&\"'>");
    EXPECT_EQ(read->Width, 2);
    EXPECT_EQ(read->Color, 0x0000FF) << "the top-level set takes its stored attributes";
}

TEST_F(SetsTest, TheFuzzSeedIsTheRoundTripFixture) {
    TLineSet top(View());
    line_fixture::Build(top, View(), *pane.chart);
    // The temporary stream is closed at the end of this statement, so the new seed is on disk
    // before it is opened for reading. With the variable set the test compares the file with what
    // it has just written. Binary mode keeps line ends as they are on every platform.
    if (std::getenv("QV_WRITE_SEED")) std::ofstream(QV_LINE_SET_SEED, std::ios::binary) << line_fixture::Xml(top);
    std::ifstream in(QV_LINE_SET_SEED, std::ios::binary);
    std::stringstream seed;
    seed << in.rdbuf();
    // An absent seed file reads as an empty text and fails here. A change to the fixture or to the
    // writer calls for a new seed.
    EXPECT_EQ(seed.str(), line_fixture::Xml(top)) << "run with QV_WRITE_SEED=1 to write the seed from the fixture";
}

TEST_F(SetsTest, ASetReadsBackInTheOrderItWasSavedFromWhileWritingLastToFirst) {
    // Written the old way (last to first), a set of A, B, C holds C, B, A in the file.
    const auto set = Read(R"(<lineSet><price price1="3"/><price price1="2"/><price price1="1"/></lineSet>)");
    // The reader goes from the last element back, which undoes the writer's order: price 1 stands
    // last in the file and comes first in the set.
    EXPECT_EQ(Shape(*set), "price@1 price@2 price@3");
    const std::string xml = line_fixture::Xml(*set);
    EXPECT_LT(xml.find("price1=\"3\""), xml.find("price1=\"1\"")) << "still written last to first";

    // Undo snapshots go the same way: the children straight under the node.
    pugi::xml_document doc;
    // The node's name is not a set's name, and the set still reads from it: ReadElement on the
    // top-level set takes the children of the node it is given. WriteChildren leaves out an
    // element for the set itself.
    pugi::xml_node root = doc.append_child("QV4UNDO");
    set->WriteChildren(root);
    TLineSet back(View());
    back.ReadElement(root);
    EXPECT_EQ(Shape(back), "price@1 price@2 price@3");
}

TEST_F(SetsTest, ABarLabelSetReadsInDateOrderAndDropsOtherKinds) {
    // Read from the bottom up, the labels arrive as 55, 3, 9 and 5. The one of 5 has the same date
    // as the one of 55 and goes in after it, which gives 3, 55, 5, 9.
    const double d3 = pane.chart->GetBar(3).Date, d5 = pane.chart->GetBar(5).Date, d9 = pane.chart->GetBar(9).Date;
    std::ostringstream xml;
    xml << "<lineSet><barLabelSet>"
        << "<barLabel time1F=\"" << d5 << "\" barPrice=\"5\"/>"
        << "<trend time1F=\"" << d3 << "\"/>"
        << "<barLabel time1F=\"" << d9 << "\" barPrice=\"9\"/>"
        << "<barLabel time1F=\"" << d3 << "\" barPrice=\"3\"/>"
        << "<barLabel time1F=\"" << d5 << "\" barPrice=\"55\"/>"
        << "</barLabelSet></lineSet>";
    const auto set = Read(xml.str());
    const auto* labels = set->FindBarLabelSet();
    ASSERT_NE(labels, nullptr);
    std::string prices;
    // An object of another kind would show up as -1 in the list, so the cast is made only after
    // the name has been checked.
    for (const auto& l : labels->Items()) prices += std::to_string(static_cast<int>(l->ElementName() == std::string("barLabel") ? static_cast<const TBarLabel&>(*l).BarPrice : -1)) + " ";
    // Written last to first, the label of price 55 stood before the one of 5 on the same date.
    EXPECT_EQ(prices, "3 55 5 9 ") << "ascending dates; the trend is dropped; equal dates keep their saved order";
}

TEST_F(SetsTest, MissingAttributesTakeTheTableDefaults) {
    // The settings say the opposite of the file's defaults for Date. The label must still come
    // back with Date on, while SwingRatios, which the file does not hold, must follow the
    // settings.
    WriteDesk("[BarLabelOptions]\nSwingRatios=Yes\nDate=No\n");
    // As saved: the last object first.
    const auto set = Read("<lineSet><trend/><PTsqr/><pivotLabel/><text/><barLabel/><time/><price/></lineSet>");
    ASSERT_EQ(set->Count(), 7);
    for (const auto& line : set->Items()) {
        SCOPED_TRACE(line->ElementName());
        EXPECT_EQ(line->Width, 1);
        EXPECT_EQ(line->Color, 0);
        EXPECT_EQ(line->PenStyle, 0);
        EXPECT_EQ(line->Extension, 1);
        EXPECT_EQ(line->LabelType, 1);
        EXPECT_EQ(line->Text, "");
        EXPECT_EQ(line->Point1.Price, 0);
        EXPECT_EQ(line->Point2.Price, 0);
    }
    // The casts rely on the reversed order of the elements: price at 0, time at 1, then bar label,
    // text, pivot label, square and trend. Reordering the XML without the indexes makes a
    // static_cast to the wrong type, which is undefined.
    const auto& price = static_cast<const TPrice&>(*set->GetLine(0));
    EXPECT_EQ(price.EndOfWave, 1);
    EXPECT_FALSE(price.UsePercent || price.UseClose);
    EXPECT_EQ(price.Value, 0);
    EXPECT_EQ(static_cast<const TTime&>(*set->GetLine(1)).Value, 1);
    const auto& label = static_cast<const TBarLabel&>(*set->GetLine(2));
    EXPECT_EQ(label.Value, 1);
    EXPECT_EQ(label.BarPrice, 0);
    const TBarLabelOptions& o = label.Options;
    EXPECT_TRUE(o.Date && o.Price && o.PriceChange && o.PercentChange && o.DeltaTD && o.DeltaCD && o.ShowClose &&
                o.ROC)
        << "the eight flags come from the file";
    EXPECT_TRUE(o.SwingRatios) << "the swing ratios come from the settings";
    const auto& text = static_cast<const TText&>(*set->GetLine(3));
    EXPECT_EQ(text.TextWidth, 10);
    EXPECT_EQ(text.TextHeight, 10);
    EXPECT_EQ(text.Font.Name, "Arial");
    EXPECT_EQ(text.Font.Size, 12);
    EXPECT_FALSE(text.Font.Bold || text.Font.Italic || text.Font.Underline || text.Font.StrikeOut);
    EXPECT_TRUE(text.Lines.empty());
    const auto& pivot = static_cast<const TPivotLabel&>(*set->GetLine(4));
    EXPECT_EQ(pivot.Font.Name, "Arial");
    EXPECT_EQ(pivot.Label, "");
    const auto& square = static_cast<const TPTSqrLineSet&>(*set->GetLine(5));
    EXPECT_FALSE(square.Ticks || square.ShowLabel || square.DrawBorder);
    // The top-level set read from an element without attributes.
    EXPECT_EQ(set->Width, 1);
    EXPECT_EQ(set->Color, 0);
}

TEST_F(SetsTest, LegacyDateTextsAreReadAndWithoutAnyDateTheObjectGetsToday) {
    const auto set = Read(R"(<lineSet>
        <trend price1="3"/>
        <trend time1F="45000.5" time1="1/1/2000" price1="2"/>
        <trend time1="3/15/2024" time2="3/18/2024 2:30 PM" price1="1"/>
        </lineSet>)");
    ASSERT_EQ(set->Count(), 3);
    // Index 0 is the last element in the text, the one that has only date texts.
    EXPECT_EQ(set->GetLine(0)->Point1.Date, fixtures::Day(2024, 3, 15));
    // Half past two in the afternoon is 14.5 / 24 of a day, which has no exact binary form, so
    // this comparison allows for rounding. Whole days and 45000.5 are exact and are compared
    // directly.
    EXPECT_DOUBLE_EQ(set->GetLine(0)->Point2.Date, fixtures::At(2024, 3, 18, 14, 30));
    EXPECT_EQ(set->GetLine(1)->Point1.Date, 45000.5) << "the number wins over the text";
    EXPECT_EQ(set->GetLine(2)->Point1.Date, std::trunc(NowSerial()));
    EXPECT_EQ(set->GetLine(2)->Point2.Date, std::trunc(NowSerial()));
}

TEST_F(SetsTest, AnObjectWhoseDateTextIsNoDateIsSkippedWithAWarningAndTheRestLoads) {
    // The log has to exist before Read, as the warnings are written during the read.
    TRecordingLog log;
    const auto set = Read(R"(<lineSet>
        <price price1="1"/>
        <trend time1="3/15/2024" time2="someday" price1="2"/>
        <lineSet time1="31/31/2024"><price price1="9"/></lineSet>
        <price price1="3"/>
        </lineSet>)");
    // The nested set goes as a whole when its own date is bad, so its good child at price 9 is
    // missing too. The objects on either side are kept.
    EXPECT_EQ(Shape(*set), "price@3 price@1");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].first, kLogWarning);
    // Read from the last element back, so the nested set's warning comes first.
    EXPECT_NE(log.lines[0].second.find("\"lineSet\""), std::string::npos) << log.lines[0].second;
    EXPECT_NE(log.lines[0].second.find("\"time1\""), std::string::npos) << log.lines[0].second;
    EXPECT_NE(log.lines[1].second.find("\"trend\""), std::string::npos) << log.lines[1].second;
    EXPECT_NE(log.lines[1].second.find("\"time2\" holds \"someday\""), std::string::npos) << log.lines[1].second;
}

TEST_F(SetsTest, DateTextsInTheUsersFormat) {
    struct Case {
        const char* format;
        const char* text;
        double date;  // 0: not a date
    };
    // Outer blanks are ignored and a two-digit 99 means 1999. A day the month does not have, an
    // hour of 13 with PM, an absent year, an empty part and trailing letters are each refused, not
    // repaired. 12:15 AM is a quarter past midnight. A month name must be one the current locale
    // knows, so "Dez" fails where "Dec" reads.
    const Case cases[] = {
        {"M/d/yyyy", "12/31/1999", fixtures::Day(1999, 12, 31)},
        {"M/d/yyyy", " 2/29/2024 ", fixtures::Day(2024, 2, 29)},
        {"M/d/yyyy", "2/30/2024", 0},
        {"dd.MM.yyyy", "31.12.1999", fixtures::Day(1999, 12, 31)},
        {"dd.MM.yyyy", "31.12.99", fixtures::Day(1999, 12, 31)},
        {"yyyy-MM-dd", "2024-01-05 09:07:03", fixtures::At(2024, 1, 5, 9, 7, 3)},
        {"M/d/yyyy", "1/5/2024 12:15 AM", fixtures::At(2024, 1, 5, 0, 15)},
        {"M/d/yyyy", "1/5/2024 13:15 PM", 0},
        {"M/d/yyyy", "1/5/2024 25:00", 0},
        {"M/d/yyyy", "1/5", 0},
        {"M/d/yyyy", "", 0},
        {"M/d/yyyy", "1//2024", 0},
        {"M/d/yyyy", "1/5/2024x", 0},
        // The plain locale's short date names the month.
        {"d mmm yyyy", "11 Dec 2026", fixtures::Day(2026, 12, 11)},
        {"d mmm yyyy", "11 Dec 2026 10:15:30", fixtures::At(2026, 12, 11, 10, 15, 30)},
        {"d mmm yyyy", "11 Dez 2026", 0},
        // The stored form reads under any order.
        {"dd.MM.yyyy", "2026-12-11 10:15:30", fixtures::At(2026, 12, 11, 10, 15, 30)},
    };
    // The date locale is shared by the whole program, so it is put back at the end. The checks are
    // EXPECT ones, which let the loop run on to that point after a mismatch.
    const TDateLocale saved = CurrentDateLocale();
    for (const auto& c : cases) {
        TDateLocale l = saved;
        // Only the format changes; the month names and the rest stay those of the saved locale.
        l.ShortDateFormat = c.format;
        SetDateLocale(l);
        if (c.date == 0)
            EXPECT_THROW(ParseDateTimeText(c.text), std::invalid_argument) << c.text;
        else
            EXPECT_DOUBLE_EQ(ParseDateTimeText(c.text), c.date) << c.text;
    }
    SetDateLocale(saved);
}

TEST_F(SetsTest, SetsNestedDeeperThanAnyToolMakesAreRefusedWithALogLine) {
    TRecordingLog log;
    std::string xml;
    // The sets nest far beyond the limit, with a price at the very bottom that must never be
    // reached.
    for (int i = 0; i < 5000; ++i) xml += "<lineSet>";
    xml += "<price price1=\"1\"/>";
    for (int i = 0; i < 5000; ++i) xml += "</lineSet>";
    const auto set = Read(xml);
    // 64 levels are read (the outermost is the chart's own set), the rest refused.
    int depth = 0;
    // The 64th set was read but its only child was refused, so its count is 0 and the walk ends
    // there with 63 counted. That end also keeps the cast from meeting an object that is not a
    // set.
    for (const TLineSet* s = set.get(); s->Count() > 0; s = dynamic_cast<const TLineSet*>(s->GetLine(0))) ++depth;
    EXPECT_EQ(depth, kMaxSetDepth - 1);
    // One line, not thousands: the reader does not go down into a set it has refused.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].second.find("nested deeper than 64"), std::string::npos) << log.lines[0].second;
}

TEST_F(SetsTest, UnusableValuesReadAsTheirDefaults) {
    // Each value fails in its own way. 300 does not fit in eight bits and would wrap to 44 in a
    // plain cast, 1e39 is beyond the largest float of about 3.4e38, "nan" is no usable price, and
    // "x" is no number at all. None is clamped to the nearest limit; the default is taken instead.
    const auto set = Read(R"(<lineSet>
        <text width="100000" penStyle="9" extension="-1" labelType="300" time1F="1e300" time1="1/2/2024"
              price1="1e39" price2="nan" fontSize="100000" textWidth="x"/>
        </lineSet>)");
    ASSERT_EQ(set->Count(), 1);
    const auto& t = static_cast<const TText&>(*set->GetLine(0));
    EXPECT_EQ(t.Width, 1);
    EXPECT_EQ(t.PenStyle, 0);
    EXPECT_EQ(t.Extension, 1);
    EXPECT_EQ(t.LabelType, 1);
    EXPECT_EQ(t.Point1.Date, fixtures::Day(2024, 1, 2)) << "a number that is no calendar day falls back to the text";
    EXPECT_EQ(t.Point1.Price, 0);
    EXPECT_EQ(t.Point2.Price, 0) << "the text object's second point is its first";
    EXPECT_EQ(t.Font.Size, 12);
    EXPECT_EQ(t.TextWidth, 10);
}

TEST_F(SetsTest, APivotLabelIsCutToEightCharacters) {
    TTextFont font;
    EXPECT_EQ(TPivotLabel(View(), font, "ABCDEFGHIJ", At(12, 100)).Label, "ABCDEFGH");
    // The eight accented letters take two bytes each in UTF-8, so a cut after eight bytes would
    // leave just four of them. Reading from XML applies the same limit as the constructor.
    EXPECT_EQ(TPivotLabel(View(), font, "äöüßéèêëz", At(12, 100)).Label, "äöüßéèêë") << "whole characters";
    const auto set = Read(R"(<lineSet><pivotLabel text="0123456789"/></lineSet>)");
    EXPECT_EQ(static_cast<const TPivotLabel&>(*set->GetLine(0)).Label, "01234567");
}

// ---- set operations ----

TEST_F(SetsTest, RemovingTheLastObjectOfANestedSetFreesTheSetButAnEmptySetStays) {
    TLineSet top(View());
    // Add takes ownership and returns a plain pointer, which stays good until the object is
    // removed. Each pointer below is therefore passed to Remove once.
    TLine* a = top.Add(Level(12, 100));
    auto group = std::make_unique<TPriceLineSet>(View());
    TLine* b = group->Add(Level(12, 101));
    auto inner = std::make_unique<TFibLineSet>(View());
    TLine* c = inner->Add(Level(12, 102));
    group->Add(std::move(inner));
    top.Add(std::move(group));
    // This set is empty from the start. It shows that a set goes only when a removal has just
    // emptied it, not because it happens to be empty.
    top.Add(std::make_unique<TTimeLineSet>(View()));  // already empty

    struct Step {
        TLine* removed;
        const char* shape;
    };
    // The steps build on each other: each shape is what is left after all removals so far. Once c
    // is gone, b is the price set's last object, so removing b takes the price set along.
    const Step steps[] = {
        {c, "price@100 priceSet[price@101] timeSet[]"},  // the emptied Fibonacci set goes with it
        {b, "price@100 timeSet[]"},                       // and the price set emptied in turn
        {nullptr, "price@100 timeSet[]"},                 // removing nothing keeps the empty set
        {a, "timeSet[]"},
    };
    for (const auto& s : steps) {
        top.Remove(s.removed);
        EXPECT_EQ(Shape(top), s.shape);
    }
}

TEST_F(SetsTest, RemoveOutsideByRangeMode) {
    // Bars 1..100 are real; a level dated at bar 101's date (none) lies outside.
    const TChartPoint after = At(100, 100);
    // The two flags say which of the two levels is dated past the last bar. An empty shape means
    // that the nested set has gone from the top-level one.
    struct Case {
        int mode;
        bool first_outside, second_outside, empty;
        const char* shape;  // of a top-level set holding the nested set
    };
    // In mode 0 a set is outside when no child is inside, so one good child saves both, and an
    // empty set counts as outside. In modes 1 and 2 the first child decides for the whole set:
    // with only the second outside the set stays, with only the first outside it goes. An empty
    // one has no first child and stays.
    const Case cases[] = {
        {0, false, false, false, "lineSet[price@1 price@2]"},
        {0, false, true, false, "lineSet[price@1 price@2]"},  // a nested set is kept or removed whole
        {0, true, true, false, ""},
        {0, false, false, true, ""},  // an empty plain set counts as outside
        {1, false, true, false, "lineSet[price@1 price@2]"},
        {1, true, false, false, ""},
        {1, false, false, true, "lineSet[]"},  // an empty set of mode 1 or 2 is not
        {2, true, false, false, ""},
        {2, false, false, true, "lineSet[]"},
    };
    for (const auto& c : cases) {
        TLineSet top(View());
        auto nested = std::make_unique<TLineSet>(View());
        nested->RangeMode = static_cast<uint8_t>(c.mode);
        if (!c.empty) {
            auto p1 = Level(12, 1);
            auto p2 = Level(13, 2);
            // Seven days after bar 100, and so past the last date the chart has.
            if (c.first_outside) p1->Point1.Date = after.Date + 7;
            if (c.second_outside) p2->Point1.Date = after.Date + 7;
            nested->Add(std::move(p1));
            nested->Add(std::move(p2));
        }
        top.Add(std::move(nested));
        top.RemoveOutside();
        EXPECT_EQ(Shape(top), c.shape) << "mode " << c.mode << " first out " << c.first_outside << " second out "
                                       << c.second_outside << " empty " << c.empty;
    }
    // Mode 1 also looks at the first child's second date; mode 2 does not.
    for (int mode : {1, 2}) {
        TLineSet top(View());
        auto nested = std::make_unique<TLineSet>(View());
        nested->RangeMode = static_cast<uint8_t>(mode);
        auto t = Trend(12, 1, 13, 2);
        // The first date stays at bar 12, inside the chart, so only a mode that looks at the
        // second date removes the set.
        t->Point2.Date = after.Date + 7;
        nested->Add(std::move(t));
        top.Add(std::move(nested));
        top.RemoveOutside();
        EXPECT_EQ(top.Count(), mode == 1 ? 0 : 1) << "mode " << mode;
    }
    // A top-level set whose objects are all outside is cleared.
    TLineSet all(View());
    auto p = Level(12, 1);
    p->Point1.Date = after.Date + 7;
    all.Add(std::move(p));
    // The top-level set itself remains and can be used on; only its contents go.
    all.RemoveOutside();
    EXPECT_EQ(all.Count(), 0);
}

TEST_F(SetsTest, PriceRemovalsGroupRemovalsKeepOnlyAndFindOwner) {
    TLineSet top(View());
    top.Add(Level(12, 90, 0));       // an anchor: value 0
    top.Add(Level(12, 95, -1));      // value below 0
    top.Add(Level(12, 96, 0.5f));
    top.Add(Level(12, 104, 1.5f));
    top.Add(Level(12, 110, 0));
    top.Add(std::make_unique<TLastDayProjectionPrice>(View(), At(12, 97)));
    top.Add(std::make_unique<TPreviousDayLevelsPrice>(View(), At(12, 98)));
    // A value above 0 makes these two count as levels for the price removals, like the plain ones
    // at 96 and 104.
    for (TLine* l : {top.GetLine(5), top.GetLine(6)}) static_cast<TPrice*>(l)->Value = 1;

    TLineSet below(View());
    // The clones have the same prices but are not price objects, so the removal by price must
    // leave all seven alone, even those under 100.
    for (const auto& l : top.Items()) below.Add(l->Clone());  // clones are trends: nothing to remove
    below.RemovePricesBelow(100);
    EXPECT_EQ(below.Count(), 7);

    top.RemovePricesBelow(100);
    // Below 100 the level at 96 and the two special ones at 97 and 98 go. 90 and 95 are just as
    // low but have the values 0 and -1.
    EXPECT_EQ(Shape(top), "price@90 price@95 price@104 price@110") << "levels of value 0 or less stay";
    top.Add(std::make_unique<TLastDayProjectionPrice>(View(), At(12, 97)));
    top.Add(std::make_unique<TPreviousDayLevelsPrice>(View(), At(12, 98)));
    static_cast<TPrice*>(top.GetLine(4))->Value = 1;
    top.RemovePricesAbove(100);
    // Only 104 goes: 110 is above the limit as well but has value 0, and the two at 97 and 98 are
    // below it.
    EXPECT_EQ(Shape(top), "price@90 price@95 price@110 ldProjPrice@97 pdl@98");
    top.RemoveLastDayProjections();
    EXPECT_EQ(Shape(top), "price@90 price@95 price@110 pdl@98");
    top.Add(std::make_unique<TLastDayProjectionPrice>(View(), At(12, 97)));
    top.RemovePreviousDayLevels();
    EXPECT_EQ(Shape(top), "price@90 price@95 price@110 ldProjPrice@97");

    // FindOwner through nested sets, KeepOnly inside the owner.
    auto group = std::make_unique<TPriceLineSet>(View());
    auto inner = std::make_unique<TFibRetLineSet>(View());
    TLine* deep = inner->Add(Level(14, 50));
    inner->Add(Level(14, 51));
    TLineSet* inner_ptr = inner.get();
    group->Add(Level(14, 52));
    group->Add(std::move(inner));
    top.Add(std::move(group));
    // The owner is the set that holds the object directly, here two levels down, not the top-level
    // set the search began in.
    EXPECT_EQ(top.FindOwner(deep), inner_ptr);
    EXPECT_EQ(top.FindOwner(top.GetLine(0)), &top);
    // This level was never added to a set, so the search has to end without an owner.
    TPrice stranger(View(), At(14, 1));
    EXPECT_EQ(top.FindOwner(&stranger), nullptr);
    // The call goes to the owner itself. It drops the level at 51 and leaves the sets around it as
    // they were.
    inner_ptr->KeepOnly(deep);
    EXPECT_EQ(Shape(*inner_ptr), "price@50");
    top.SetColorAll(0x0000FF);
    top.SetWidthAll(3);
    // Index 4 is the group. It takes the new colour itself but does not pass colour or width on to
    // the objects inside it.
    EXPECT_EQ(top.GetLine(4)->Color, 0x0000FF);
    EXPECT_EQ(deep->Width, 1) << "only direct children";
}

// ---- hit tests ----

TEST_F(SetsTest, ASetWalksItsChildrenAndKeepsTheEarlierOneOnEqualDistance) {
    TLineSet top(View());
    TLine* first = top.Add(Level(11, 100));   // row 99
    TLine* second = top.Add(Level(11, 104));  // row 95
    TLine* nearer = top.Add(Level(11, 101));  // row 98
    // best goes in as the limit and comes out as the distance of the hit. Only something strictly
    // nearer than best counts, so 11 means a reach of 10 pixels, and it has to be set again before
    // each call.
    int best = 11;
    EXPECT_EQ(top.HitTest(50, 97, best), nearer);
    EXPECT_EQ(best, 1);
    best = 11;
    // At row 107 the three levels are 8, 12 and 9 pixels away, so the first wins although the
    // third was added last.
    EXPECT_EQ(top.HitTest(50, 97 + 10, best), first) << "first at 8, second at 12";
    TLineSet tie(View());
    TLine* a = tie.Add(Level(11, 100));
    tie.Add(Level(11, 102));  // row 97: both 1 pixel from row 98
    best = 11;
    // The second level is also 1 pixel away, which is not less than the best already found, so the
    // first is kept.
    EXPECT_EQ(tie.HitTest(50, 98, best), a);
    best = 11;
    EXPECT_EQ(top.HitTest(50, 40, best), nullptr);
    // Without a hit best must stay untouched, because callers go on to use it as the limit for the
    // next object.
    EXPECT_EQ(best, 11);
    (void)second;
}

TEST_F(SetsTest, ATextIsHitAnywhereInItsBoxButALaterLineAtDistanceZeroWins) {
    TLineSet top(View());
    TTextFont font;
    TLine* text = top.Add(std::make_unique<TText>(View(), At(12, 150), 60, 30, std::vector<std::string>{"note"}, font));
    // Box: x 20..80, y 49..79.
    int best = 11;
    // Two corners of a rule: a point inside the box counts as distance 1 however deep it lies, and
    // one pixel past the right edge at 80 is no hit at all.
    EXPECT_EQ(top.HitTest(79, 78, best), text);
    EXPECT_EQ(best, 1);
    best = 11;
    EXPECT_EQ(top.HitTest(81, 60, best), nullptr);
    TLine* line = top.Add(Level(11, 135));  // row 64
    best = 11;
    // The text has already set best to 1, and the line at distance 0 is still nearer.
    EXPECT_EQ(top.HitTest(40, 64, best), line);
    EXPECT_EQ(best, 0);
    best = 11;
    EXPECT_EQ(top.HitTest(40, 66, best), text) << "the line is 2 away, the text counts as 1";
}

TEST_F(SetsTest, APriceTimeSquareTestsItsChildrenThenItsBorderInOrder) {
    // Square from bar 12 (x 20) to bar 16 (x 60), price 150 (row 49) to 120 (row 79).
    TPTSqrLineSet square(View(), false);
    square.Point1 = At(12, 150);
    square.Point2 = At(16, 120);
    struct Case {
        int x, y;
        bool hit;
        int best;
    };
    // The edges are tried in the order left, right, price 1, price 2, and a later one must be
    // strictly nearer. The point 40,60 is 20, 20, 11 and 19 pixels from them, so nothing beats the
    // limit of 11. The point 20,90 is in line with the left edge but below its end at row 79, so
    // that edge does not count.
    const Case cases[] = {
        {22, 60, true, 2},   // left edge
        {57, 60, true, 3},   // right edge
        {40, 51, true, 2},   // edge at price 1
        {40, 75, true, 4},   // edge at price 2
        {21, 78, true, 1},   // left edge 1 away beats the price-2 edge 1 away: the earlier test
        {40, 60, false, 11}, // inside, 11 from every edge
        {10, 60, false, 11}, // left of the left edge by 10 would be a hit at 10
        {20, 90, false, 11}, // below the square: the edges do not reach
    };
    for (const auto& c : cases) {
        // The point at x 10 is exactly 10 pixels from the left edge. With the limit lowered to 10
        // it must miss, which pins the comparison as strictly less.
        int best = c.x == 10 ? 10 : 11;
        EXPECT_EQ(square.HitTest(c.x, c.y, best) != nullptr, c.hit) << c.x << "," << c.y;
        EXPECT_EQ(best, c.hit ? c.best : (c.x == 10 ? 10 : 11)) << c.x << "," << c.y;
    }
    TLine* child = square.Add(Trend(12, 150, 16, 120));
    int best = 11;
    // The point is 1 pixel from the left edge and from the top edge as well, yet the child on the
    // diagonal is returned and not the square.
    EXPECT_EQ(square.HitTest(21, 50, best), child) << "a hit child wins";
    EXPECT_FALSE(square.CanErase());
    EXPECT_TRUE(square.IsGroup());
}

TEST_F(SetsTest, AnEmptySquareWithoutBorderStillDrawsItsOutline) {
    TPTSqrLineSet square(View(), false);
    square.Point1 = At(12, 150);
    square.Point2 = At(16, 120);
    square.DrawBorder = false;
    square.ShowLabel = false;
    TRecordingSurface s;
    square.Paint(s);
    // The outline starts at the lower left corner, goes up, across and down, and closes along the
    // bottom. Price 150 is row 49 and price 120 row 79.
    EXPECT_EQ(s.drawn, (std::vector<std::string>{"20,79-20,49", "20,49-60,49", "60,49-60,79", "60,79-20,79"}));
    square.Add(Trend(12, 150, 16, 120));
    s.drawn.clear();
    square.Paint(s);
    // The one line left is the child's diagonal, since border and label are both switched off.
    EXPECT_EQ(s.drawn.size(), 1u) << "with a child only the child";
    EXPECT_TRUE(s.Balanced());
}

// ---- bar labels ----

struct BuildLinesCase {
    const char* name;
    char interval;
    int prev_bar;  // 0: the first label
    float prev_price;
    int bar;
    float price;
    bool date, price_line, change, percent, roc, td, cd, close;
    std::vector<std::string> lines;
};

TEST_F(SetsTest, BuildLinesByOptionsAndInterval) {
    // From bar 10 to bar 15, a move from 100 to 110 is 10 percent, and 10 over 5 bars gives the
    // rate 2.00. Bars 10 and 15 are Fridays a week apart, hence 7CD. On weekly and monthly charts
    // the calendar days are left out when the bar count is shown, but appear when they are asked
    // for alone. The quarterly count has no unit.
    const BuildLinesCase cases[] = {
        {"first label", 'D', 0, 0, 15, 121, true, true, true, true, true, true, true, false,
         {"19Jan24", "121.00, 0.00", "0.00%, 0.00", "0TB, 0CD"}},
        {"two on one bar", 'D', 15, 121, 15, 121, false, false, false, false, false, true, true, false, {"0TB, 0CD"}},
        {"weekly", 'W', 11, 100, 15, 110, false, false, false, false, false, true, true, false, {"4 Wk"}},
        {"only calendar days", 'W', 10, 100, 15, 110, false, false, false, false, false, false, true, false,
         {"7CD"}},
        {"percent and rate", 'D', 10, 100, 15, 110, false, false, false, true, true, false, false, false,
         {"10.00%, 2.00"}},
        {"rate alone", 'D', 10, 100, 15, 90, false, false, false, false, true, false, false, false, {"-2.00"}},
        {"change alone", 'D', 10, 100, 15, 90, false, false, true, false, false, false, false, false, {"-10.00"}},
        {"close", 'D', 10, 100, 15, 90, false, true, false, false, false, false, false, true, {"90.00C"}},
        {"monthly", 'M', 10, 100, 12, 90, false, false, false, false, false, true, true, false, {"2 Mn"}},
        {"intraday", 'I', 10, 100, 12, 90, false, false, false, false, false, true, false, false, {"2 Bars"}},
        {"yearly", 'A', 10, 100, 12, 90, false, false, false, false, false, true, false, false, {"2 Yr"}},
        {"quarterly", 'Q', 10, 100, 12, 90, false, false, false, false, false, true, false, false, {"2"}},
    };
    for (const auto& c : cases) {
        for (const char* locale : kNumberLocales) {
            // The locale holds until the end of this pass. The expected texts are the same under
            // each one, so the numbers need a decimal point even where the locale uses a comma.
            const TNumericLocale numbers(locale);
            UseInterval(c.interval);
            // The label is made after UseInterval, as its date is looked up in the chart that call
            // has just put in place.
            auto label = Label(c.bar, c.price);
            TBarLabelOptions& o = label->Options;
            o.Date = c.date;
            o.Price = c.price_line;
            o.PriceChange = c.change;
            o.PercentChange = c.percent;
            o.ROC = c.roc;
            o.DeltaTD = c.td;
            o.DeltaCD = c.cd;
            o.ShowClose = c.close;
            std::unique_ptr<TBarLabel> previous;
            if (c.prev_bar) previous = Label(c.prev_bar, c.prev_price);
            label->ComputeDeltas(previous.get());
            EXPECT_EQ(label->BuildLines(), c.lines) << c.name << " under " << locale;
        }
    }
}

TEST_F(SetsTest, APreviousLabelAtPriceZeroGivesNoPercentChange) {
    auto previous = Label(11, 0);
    auto label = Label(12, 50);
    label->PercentChange = 55;  // left from an earlier pair
    label->ComputeDeltas(previous.get());
    // The division by the earlier price of 0 is avoided, and the old 55 has to be overwritten, not
    // merely left alone. The change in price still works out as 50.
    EXPECT_EQ(label->PercentChange, 0);
    EXPECT_EQ(label->PriceChange, 50);
    auto next = Label(13, 75);
    next->ComputeDeltas(label.get());
    // From 50 to 75 is half as much again; the label compared with must be the one given, not the
    // one at price 0.
    EXPECT_FLOAT_EQ(next->PercentChange, 50);
}

TEST_F(SetsTest, ABelowBarLabelDrawsUpFromTheBottomAndItsHintReadsAsTheScreen) {
    for (int type : {6, 7}) {
        auto label = Label(15, 121);
        label->LabelType = static_cast<uint8_t>(type);
        // This drops whatever options the label was made with, so that just the date and the price
        // give a line each.
        label->Options = TBarLabelOptions();
        label->Options.Date = label->Options.Price = true;
        label->ComputeDeltas(nullptr);
        // Requests from the pass before are cleared, so entry 0 holds what this paint asks for.
        pane.view.ClearMarginRequests();
        TRecordingSurface s;
        label->Paint(s);
        EXPECT_TRUE(s.Balanced());
        EXPECT_EQ(s.font, "canvas font") << "the font is restored";
        // x of bar 15 is 50; text 16 to the left; lines 10 high.
        if (type == 6) {
            // Type 6 stacks its lines downwards from the top of the pane, 9 rows apart, and the
            // arrow follows from row 21 to its tip at 29. The arrow head goes back 3 pixels to
            // either side. ArrowY is the end of the shaft next to the text.
            EXPECT_EQ(s.drawn, (std::vector<std::string>{"'19Jan24'@34,3", "'121.00'@34,12", "50,21-50,29",
                                                         "47,26-50,29", "53,26-50,29"}));
            EXPECT_EQ(label->ArrowY, 21);
            EXPECT_EQ(pane.view.MarginRequests[0].top, 32);
            EXPECT_EQ(pane.view.MarginRequests[0].bottom, 0);
            EXPECT_EQ(label->HintText(), "19Jan24\n121.00");
        } else {
            // Type 7 starts at the bottom and goes up, so the first line, the date, is the lowest
            // at row 89 and the arrow points up from 80 to 72. The hint turns the lines round to
            // match what is seen from top to bottom.
            EXPECT_EQ(s.drawn, (std::vector<std::string>{"'19Jan24'@34,89", "'121.00'@34,80", "50,80-50,72",
                                                         "47,75-50,72", "53,75-50,72"}));
            EXPECT_EQ(label->ArrowY, 80);
            EXPECT_EQ(pane.view.MarginRequests[0].top, 0);
            EXPECT_EQ(pane.view.MarginRequests[0].bottom, 31);
            EXPECT_EQ(label->HintText(), "121.00\n19Jan24") << "the date stands lowest";
        }
        int best = 11;
        // The hit is measured from ArrowY, which Paint sets, so the label has to be painted before
        // it can be tested.
        EXPECT_EQ(label->HitTest(52, label->ArrowY + 3, best), label.get());
        EXPECT_EQ(best, 3);
    }
    // On a printer page the label asks for no margins.
    auto label = Label(15, 121);
    label->LabelType = 6;
    pane.view.ClearMarginRequests();
    TRecordingSurface printer;
    // The flag has to be set before Paint, which asks the surface whether it is a printer.
    printer.printer = true;
    label->Paint(printer);
    EXPECT_EQ(pane.view.MarginRequests[0].top, 0);
}

TEST_F(SetsTest, TheBarLabelSetComputesEachLabelAgainstTheOneBeforeItWhenItPaints) {
    TBarLabelSet set(View());
    // The labels go in as bars 15, 12, 20 and are kept as 12, 15, 20, so the indexes below follow
    // the dates.
    set.AddSorted(Label(15, 110));
    set.AddSorted(Label(12, 100));
    set.AddSorted(Label(20, 99));
    TRecordingSurface s;
    set.Paint(s);
    const auto& a = static_cast<const TBarLabel&>(*set.GetLine(0));
    const auto& b = static_cast<const TBarLabel&>(*set.GetLine(1));
    const auto& c = static_cast<const TBarLabel&>(*set.GetLine(2));
    EXPECT_EQ(a.DeltaTD, 0);
    // Bars 12, 15 and 20 are 16, 19 and 26 January. The first gap has no weekend, 3 bars and 3
    // days; the second has one, 5 bars and 7 days.
    EXPECT_EQ(b.DeltaTD, 3);
    EXPECT_EQ(b.DeltaCD, 3);
    EXPECT_FLOAT_EQ(b.PercentChange, 10);
    EXPECT_EQ(c.DeltaTD, 5);
    EXPECT_EQ(c.DeltaCD, 7);
    // Add gives back null for another kind and leaves the set as it was, so callers must check the
    // result before using it.
    EXPECT_FALSE(set.Add(Level(12, 100))) << "only bar labels";
    EXPECT_EQ(set.Count(), 3);
}

TEST_F(SetsTest, TextAndPivotLabelDrawInTheirFontAndRestoreIt) {
    TTextFont font;
    font.Name = "Serif";
    // The size is negative here, and the line spacing comes from its magnitude: 10 * 144 / 72 = 20
    // pixels.
    font.Size = -10;
    font.Color = 0x00FF00;
    TText text(View(), At(12, 150), 60, 30, {"one", "two"}, font);
    TPivotLabel pivot(View(), font, "P12", At(15, 120));
    TRecordingSurface s;
    text.Paint(s);
    pivot.Paint(s);
    // 10 points at 144 pixels per inch: 20 pixels, then 2 between lines.
    EXPECT_EQ(s.drawn, (std::vector<std::string>{"'one'@20,49", "'two'@20,71", "'P12'@41,74"}));
    EXPECT_EQ(s.font, "canvas font");
    EXPECT_EQ(s.font_color, 0);
    EXPECT_TRUE(s.Balanced());
}

TEST_F(SetsTest, TheTimeSetDrawsItsConnectorAndTellsOutsideByItsLabelledLines) {
    TTimeLineSet set(View());
    // The lines go in out of date order, at x 80, 20 and 50, so the connector has to search for
    // the earliest and the latest and cannot rely on the order of adding.
    for (int bar : {18, 12, 15}) {
        auto t = std::make_unique<TTime>(View(), At(bar, 150));
        t->Point2.Price = 120;
        t->LabelType = 0;
        t->Color = 0xFF0000;
        set.Add(std::move(t));
    }
    set.Color = 0x00FF00;
    TRecordingSurface s;
    set.Paint(s);
    ASSERT_FALSE(s.drawn.empty());
    EXPECT_EQ(s.drawn.back(), "20,79-80,79") << "from the earliest to the latest line at the last one's price 2";
    // Unlabelled lines never make the set outside; labelled ones do.
    set.GetLine(1)->Point1.Date = set.GetLine(1)->Point2.Date = pane.chart->GetBar(100).Date + 30;
    EXPECT_FALSE(set.IsOutsideChart());
    for (const auto& l : set.Items()) l->LabelType = 5;
    EXPECT_TRUE(set.IsOutsideChart());
    set.GetLine(1)->LabelType = 38;  // free text is not judged
    EXPECT_FALSE(set.IsOutsideChart());
}

// ---- regression ----

#ifdef QV_HAVE_INDICALC4
TEST_F(SetsTest, ARegressionSetFollowsNewBarsToTheLastVisibleDate) {
    // The settings are written before the options object is made, so that it starts from them. The
    // price type is then set in code.
    WriteDesk("[RegressionOptions]\nUpperSDs=2\nLowerSDs=1\nLine Color=255\n");
    TRegressionOptions options;
    options.PriceType = kFieldClose;
    TRegressionLineSet set(View(), options, pane.chart->GetBar(12).Date);
    ASSERT_EQ(set.Count(), 3) << "upper, lower, then the trend";
    const TLine& trend = *set.GetLine(2);
    EXPECT_EQ(trend.Point2.Date, pane.view.GetLastVisibleDate());
    // The trend line has a colour of its own; the Line Color of the settings shows up on the band
    // at index 0.
    EXPECT_EQ(trend.Color, 0x808000);
    // Closes rise by one a bar (112 at bar 12): the line runs through the
    // closes themselves, from the first bar's to the last visible one's.
    EXPECT_NEAR(trend.Point1.Price, 112, 1e-3);
    EXPECT_NEAR(trend.Point2.Price, 130, 1e-3);
    EXPECT_EQ(set.GetLine(0)->Color, 255);

    // New bars: the view now ends later and the fit follows.
    pane.view.SetRange(11, 60);
    // The lines are fetched anew after this call, because a recalculation can replace them. The
    // count must still be 3: the new lines take the place of the old ones and do not join them.
    // The start stays at bar 12 while the end moves to bar 60, which closes at 160.
    set.Recalculate();
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set.GetLine(2)->Point1.Date, pane.chart->GetBar(12).Date);
    EXPECT_EQ(set.GetLine(2)->Point2.Date, pane.chart->GetBar(60).Date);
    EXPECT_NEAR(set.GetLine(2)->Point2.Price, 160, 1e-3);

    // Read from a file: the options of the settings (no trend line, no bands).
    WriteDesk("[RegressionOptions]\nShowTrendLine=0\nShowSDBands=0\n");
    std::ostringstream xml;
    xml << "<lineSet><regressionSet><trend time1F=\"" << pane.chart->GetBar(20).Date
        << "\"/></regressionSet><regressionSet/></lineSet>";
    auto top = Read(xml.str());
    // The call on the top-level set reaches the nested regression sets. The one with a trend is
    // fitted again from that line's date; the other has no line to start from.
    top->Recalculate();
    EXPECT_EQ(Shape(*top), "regressionSet[] regressionSet[]")
        << "without trend line and bands the fit leaves nothing; the empty set stays as it was";
    WriteDesk("[RegressionOptions]\nShowSDBands=0\n");
    top = Read(xml.str());
    top->Recalculate();
    // Reading reverses the order, so the set with the trend, first in the XML, is at index 1. With
    // just the bands switched off the trend line alone remains, and it runs to the last visible
    // date.
    ASSERT_EQ(static_cast<const TLineSet&>(*top->GetLine(1)).Count(), 1);
    EXPECT_EQ(static_cast<const TLineSet&>(*top->GetLine(1)).GetLine(0)->Point2.Date,
              pane.view.GetLastVisibleDate());
}
#endif

}  // namespace
