// The swing table and anniversary windows on the offscreen platform: made
// from their pending-form slots for the demo chart's pane, as the main
// window's menu makes them, and over small fixed swing sets; their pages,
// options, clicks, text saves and printouts to PDF files.
#include "core/scripted_prompt.h"
#include "core/ini_access.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/tests/ui/swings_chart_fixture.h"
#include "swings/ui/ann_dates_form.h"
#include "swings/ui/stats_printing.h"
#include "swings/ui/swing_table_form.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QCheckBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <functional>
#include <sstream>

namespace swing_stats_ui_test {

// Read as binary, so the bytes come back just as written and can be compared exactly. A file that
// can't be opened gives an empty string, which then fails the caller's own checks.
std::string ReadStatsFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixed swings on the demo chart's pane: a primary pivot every 15 bars from
// bar 10 (a low first), a reference pivot on every third of them.
inline void UseSwingStatsPivots(TQvChartBox& box) {
    const TChart& chart = *box.GetChart();
    // The manager works on a pane over the box's chart and points at the box's state. It is filled
    // while held here and handed over only at the end.
    auto m = std::make_unique<swing_fixtures::TListManager>(MakeSwingsPane(box), &box.GetState());
    std::vector<int> primary, reference;
    // Gives bars 10, 25, 40 and so on, ending at least 10 bars before the chart's last one. A
    // chart too short for bar 10 would give no pivots.
    for (int bar = 10; bar <= chart.LastBarIndex() - 10; bar += 15) primary.push_back(bar);
    // Takes the primary pivots numbered 0, 3, 6, which are bars 10, 55 and 100. The step is odd so
    // that a reference list starting with a low keeps the same kinds as the primary one: pivot 0
    // is a low, 3 a high, 6 a low.
    for (size_t k = 0; k < primary.size(); k += 3) reference.push_back(primary[k]);
    // Slot 1 of the lists holds the primary pivots and slot 2 the reference ones; the tests that
    // build their own manager fill the same slots.
    m->lists[1] = swing_fixtures::PivotsAt(chart, primary, false);
    m->lists[2] = swing_fixtures::PivotsAt(chart, reference, false);
    // Ownership goes to the box here and m is null afterwards, so the lists must be complete
    // before this call.
    InstallSwingsManager(box, std::move(m));
}

// Fixture for tests on the demo chart. Its tests open windows through Make, and each printout goes
// to a numbered PDF under root_ which ExpectPrinted then reads back.
class SwingStatsWindows : public TSwingsChartTest {
protected:
    // The base SetUp comes first because box_, with its chart and view, is used straight after.
    // The pivots are in place before a test makes a window.
    void SetUp() override {
        TSwingsChartTest::SetUp();
        UseSwingStatsPivots(*box_);
        // All the chart's bars in view: several reference swings are visible.
        box_->View().SetRange(1, box_->GetChart()->LastBarIndex());
        // Each call makes a new printer and raises the counter before building the file name, so
        // the first printout is print1.pdf and printed_ is always the number of the latest one.
        // The lambda holds this, so it must be taken out again before the fixture goes.
        SetStatsPrinterMaker([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(300);
            const std::filesystem::path pdf = root_ / ("print" + std::to_string(++printed_) + ".pdf");
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            return printer;
        });
    }
    // Undoes SetUp in reverse: the printer maker that points at this fixture goes first, then the
    // pending-form slots are cleared, and the base class takes down the chart and window last.
    void TearDown() override {
        SetStatsPrinterMaker(nullptr);
        PendingForms().SwingTable.Clear();
        PendingForms().AnnDates.Clear();
        TSwingsChartTest::TearDown();
    }
    // The last printout: a PDF with something in it.
    void ExpectPrinted(const char* what) {
        // Uses the latest number given out by the printer maker, so call this directly after the
        // printout it is to check.
        const std::string pdf = ReadStatsFile(root_ / ("print" + std::to_string(printed_) + ".pdf"));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test that doesn't scan the whole file.
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u) << what;
        EXPECT_GT(pdf.size(), 1000u) << what;
    }
    // Calls the slot as the menu would, with the main window and chart box, and gives the dialog
    // back as its real type. The caller owns it.
    template <class TForm>
    std::unique_ptr<TForm> Make(const TPaneDialogMaker& slot) {
        std::unique_ptr<QDialog> made = slot(window_, *box_);
        // A dialog of another type gives null here. Made still owns it then, and deletes it on the
        // early return.
        auto* form = dynamic_cast<TForm*>(made.get());
        if (!form) return nullptr;
        // Let go of the dialog before the new pointer takes it, so that it has one owner and is
        // deleted once.
        made.release();
        return std::unique_ptr<TForm>(form);
    }
    // Looks the label up by object name. An unknown name gives null and the tests use the result
    // directly, so the names must match those set in the form.
    QLabel* Label(QWidget& w, const char* name) { return w.findChild<QLabel*>(name); }

    // Count of printers made so far in this test, and the number in the latest PDF's name.
    int printed_ = 0;
};

// Every bin's range under the graph is drawn whole, and no two overlap.
void ExpectBinLabelsWhole(TfrmSwingTable& form, const char* what) {
    // The ASSERT checks in this helper leave only the helper, not the test that called it; the
    // test goes on with the failure recorded.
    auto* view = form.findChild<QChartView*>("grfSwings");
    ASSERT_TRUE(view) << what;
    // Lets pending layout and paint events run, since the label texts and rectangles read below
    // are those of the scene as last laid out.
    QApplication::processEvents();
    const auto axes = view->chart()->axes(Qt::Horizontal);
    ASSERT_FALSE(axes.isEmpty()) << what;
    // The cast is unchecked: it relies on the first horizontal axis being the category axis that
    // carries the bins' ranges.
    const QStringList categories = static_cast<QBarCategoryAxis*>(axes.front())->categories();
    std::vector<QRectF> drawn;
    // The scene holds other texts too, so only visible, non-blank ones equal to a category are
    // collected. A label shortened to fit equals no category and is left out, which is how a cut
    // range shows up in the count below.
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty()) continue;
        // The drawn text runs its blanks together.
        const QString shown = text->toPlainText().simplified();
        // Both sides have their blanks collapsed, or a category with padding would never equal its
        // drawn text.
        if (std::any_of(categories.begin(), categories.end(), [&](const QString& c) { return c.simplified() == shown; }))
            drawn.push_back(text->sceneBoundingRect());
    }
    int labelled = 0;
    // A blank category draws nothing that is collected above, so it must not be expected either.
    for (const QString& c : categories) labelled += c.trimmed().isEmpty() ? 0 : 1;
    // Without this, a graph with no ranges at all would pass, as zero drawn equals zero expected.
    EXPECT_GT(labelled, 0) << what;
    EXPECT_EQ(static_cast<int>(drawn.size()), labelled) << what << ": some ranges are drawn cut";
    // Compares each pair once. Every rectangle is shrunk by one unit on each side first, so labels
    // that merely touch at their edges don't count as overlapping.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE(drawn[i].adjusted(1, 1, -1, -1).intersects(drawn[j].adjusted(1, 1, -1, -1)))
                << what << ": labels " << i << " and " << j << " overlap";
}

}  // namespace swing_stats_ui_test

using swing_stats_ui_test::SwingStatsWindows;

TEST_F(SwingStatsWindows, SwingTablePagesClicksSaveAndPrintouts) {
    // Gathers the messages the windows would show, so the tests can count and read them. It is
    // declared before the form and so outlives it.
    TScriptedPrompt prompt;
    auto form = Make<TfrmSwingTable>(PendingForms().SwingTable);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->HasReference());
    form->show();
    EXPECT_TRUE(prompt.messages.empty());
    const TPivotInfoList* list = form->PivotList();
    ASSERT_TRUE(list && list->Count() > 4);
    // Row 0 of the grid is the header, hence one row more than there are pivots; the loops over
    // data start at 1.
    EXPECT_EQ(form->Grid().RowCount(), list->Count() + 1);
    EXPECT_EQ(form->windowTitle(), "Swings: Table  Graphs  Statistics");
    // The narrow columns are wide enough for their texts (" High", " Wed").
    QTableView* view = form->TableView();
    for (int c : {kSwColDay, kSwColType})
        for (int r = 1; r < form->Grid().RowCount(); ++r)
            EXPECT_GE(view->columnWidth(c),
                      view->fontMetrics().horizontalAdvance(QString::fromStdString(form->Grid().Cell(c, r))))
                << "column " << c << " row " << r;

    // Sorting by "Swing%" (column 6) orders the rows by their raw percents.
    form->SortByHeader(kSwColPercent);
    // Starts at 2 because each row is compared with the one before it and row 1 is the first with
    // data. Equal percents are allowed.
    for (int r = 2; r < form->Grid().RowCount(); ++r)
        EXPECT_LE(std::stof(form->Grid().Cell(kSwColRawPercent, r - 1)),
                  std::stof(form->Grid().Cell(kSwColRawPercent, r)));
    // Clicking a column that can't be sorted by must not disturb the choice of \"Swing%\" made
    // before: the graph page shown next still takes the percent column.
    form->SortByHeader(kSwColPrice);  // not a sorting column
    EXPECT_EQ(form->SortColumn(), kSwColDate) << "the graph keeps its column until it is shown";

    // The graph page: 8 bins of advances, the four-line message of a bin.
    form->Notebook()->setCurrentIndex(1);
    EXPECT_EQ(form->SortColumn(), kSwColPercent);
    EXPECT_EQ(form->Series()->count(), 8);
    EXPECT_EQ(Label(*form, "lblGrfSortedBy")->text(), "% Price Change");
    EXPECT_TRUE(Label(*form, "lblGrfSwingsUsed")->text().startsWith("All adv ("));
    // The bar's index counts from 0 while the message counts from 1, so bar 0 is told as \"Bin
    // 1\".
    form->GraphBarClicked(0);
    ASSERT_EQ(prompt.messages.size(), 1u);
    const std::string message = prompt.messages.back();
    EXPECT_EQ(message.rfind("Bin 1 has ", 0), 0u) << message;
    // Four lines are parted by three line breaks, with none after the last.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 3) << message;
    EXPECT_NE(message.find("\nMin value = "), std::string::npos);
    EXPECT_NE(message.find("\n% of total = "), std::string::npos);
    swing_stats_ui_test::ExpectBinLabelsWhole(*form, "8 bins");
    // A value set from code is taken at once, unlike typed keys, which wait for Enter or for
    // leaving the field. The graph is checked right after.
    form->findChild<QSpinBox*>("txtBinCount")->setValue(20);
    EXPECT_EQ(form->Series()->count(), 20);
    swing_stats_ui_test::ExpectBinLabelsWhole(*form, "20 bins");
    ASSERT_TRUE(form->PrintGraph());
    ExpectPrinted("graph");

    // The statistics page.
    form->Notebook()->setCurrentIndex(2);
    EXPECT_GT(Label(*form, "lblSwAdvCnt")->text().toInt(), 0);
    EXPECT_EQ(Label(*form, "lblAdvLower")->text(), "10%");
    EXPECT_EQ(Label(*form, "lblAdvUpper")->text(), "90%");
    EXPECT_EQ(Label(*form, "lblAdvTimeCaption")->text(), "Advance in CDs");
    EXPECT_FALSE(Label(*form, "lblDecPricePctMed")->text().isEmpty());
    // The upper percent mirrors the lower one: 10 gives 90, and 50 gives 50. At 50 both limits
    // fall on the median, so all three texts must be the same.
    form->findChild<QSpinBox*>("txtLowerPct")->setValue(50);
    EXPECT_EQ(Label(*form, "lblAdvPricePctLwr")->text(), Label(*form, "lblAdvPricePctMed")->text());
    EXPECT_EQ(Label(*form, "lblAdvPricePctUpr")->text(), Label(*form, "lblAdvPricePctMed")->text());
    ASSERT_TRUE(form->PrintStats());
    ExpectPrinted("statistics");

    // The table's text save and printout.
    form->Notebook()->setCurrentIndex(0);
    const std::filesystem::path saved = root_ / "table.txt";
    form->SaveAscii(saved.string());
    // The expected text is built from the grid's own rows without the header row, so this checks
    // that the file holds what the table shows, in its present order.
    std::vector<std::vector<std::string>> rows;
    for (int r = 1; r < form->Grid().RowCount(); ++r) rows.push_back(form->Grid().Row(r));
    EXPECT_EQ(swing_stats_ui_test::ReadStatsFile(saved), SwingTableAsciiText(rows));
    ASSERT_TRUE(form->PrintTable());
    ExpectPrinted("table");
}

// Typed as keys, a bin count or lower percent is taken only when given
// (Enter): the graph and the statistics never follow a number halfway
// typed, and one out of range is refused naming the field's label. Close
// then leaves the window, dropping it.
TEST_F(SwingStatsWindows, SwingTableFieldsFollowOnlyWhatWasGiven) {
    TScriptedPrompt prompt;
    auto form = Make<TfrmSwingTable>(PendingForms().SwingTable);
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    form->SortByHeader(kSwColPercent);
    // One typed entry: where it is typed, what the window shows before and after Enter, and which
    // field name a refusal must quote. A null name means the entry is taken without a message.
    struct Case {
        int page;
        const char* field;
        const char* typed;
        const char* named;  // none: taken
        std::function<QString()> shown;
        const char* before;
        const char* after;
    };
    // Reads the number of bars in the graph, the visible effect of the bin count, rather than the
    // field's own text.
    auto bins = [&form] { return QString::number(form->Series()->count()); };
    auto lower = [&form, this] { return Label(*form, "lblAdvLower")->text(); };
    const Case kCases[] = {
        {1, "txtBinCount", "150", "\"Bins\"", bins, "8", "8"},
        {1, "txtBinCount", "0", "\"Bins\"", bins, "8", "8"},
        {1, "txtBinCount", "12", nullptr, bins, "8", "12"},
        {2, "txtLowerPct", "60", "\"Lower percent\"", lower, "10%", "10%"},
        {2, "txtLowerPct", "25", nullptr, lower, "10%", "25%"},
    };
    for (const Case& c : kCases) {
        form->Notebook()->setCurrentIndex(c.page);
        auto* field = form->findChild<QSpinBox*>(c.field);
        // Puts the field back to a known start, 8 bins or 10 percent, so that no case depends on
        // the value left by the one before.
        field->setValue(c.page == 1 ? 8 : 10);
        field->setFocus();
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); })) << c.field;
        field->selectAll();
        // Keys go to whatever widget has the focus, as at a real keyboard, which is why the focus
        // is waited for first. The selected text is replaced by the first key.
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        EXPECT_EQ(c.shown(), c.before) << c.field << " <- " << c.typed << ": followed before it was given";
        // Remembered just before Enter, so that exactly one new message can be required of a
        // refusal and none of an accepted number.
        const size_t told = prompt.messages.size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(c.shown(), c.after) << c.field << " <- " << c.typed;
        EXPECT_TRUE(form->isVisible()) << "Enter closes nothing";
        // An accepted number ends the case here; what follows concerns the text still standing in
        // the field after a refusal.
        if (!c.named) {
            EXPECT_EQ(prompt.messages.size(), told) << c.typed;
            continue;
        }
        ASSERT_EQ(prompt.messages.size(), told + 1) << c.field << " <- " << c.typed;
        EXPECT_NE(prompt.messages.back().find(c.named), std::string::npos) << prompt.messages.back();
        EXPECT_EQ(field->text(), c.typed) << "the text typed stays to be mended";
        // Close leaves the window all the same, with no word: the text is
        // dropped and what the window shows stays.
        QTest::mouseClick(form->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible()) << c.field << " <- " << c.typed << ": Close";
        EXPECT_EQ(prompt.messages.size(), told + 1) << prompt.messages.back();
        EXPECT_EQ(c.shown(), c.after) << c.field << " <- " << c.typed << ": Close";
        // Close has hidden the window, and the next case needs it visible and active again before
        // its field can get the focus.
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
}

// Leaving a field by Tab with a text it refuses tells it, naming the field,
// as Enter does: the text and the focus stay, the statistics keep the
// percent they use. Esc, the close box and Close leave the window all the
// same, with no word: the text is dropped, the statistics keep the percent
// they use, and the window shown again shows it. A number is taken on the
// way out.
TEST_F(SwingStatsWindows, LeavingAFieldWithARefusedTextTellsIt) {
    TScriptedPrompt prompt;
    auto form = Make<TfrmSwingTable>(PendingForms().SwingTable);
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    form->Notebook()->setCurrentIndex(2);
    auto* field = form->findChild<QSpinBox*>("txtLowerPct");
    ASSERT_TRUE(field);
    // The percent the statistics must keep through every refusal below.
    field->setValue(10);
    auto lower = [&form, this] { return Label(*form, "lblAdvLower")->text(); };
    // Two numbers out of the field's range and one text that is no number; all three must be
    // handled alike.
    for (const char* typed : {"75", "0", "abc"}) {
        field->setFocus();
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); })) << typed;
        field->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        const size_t told = prompt.messages.size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Waits rather than checking at once, because the message may come only after the focus
        // change has been worked through.
        ASSERT_TRUE(WaitFor([&] { return prompt.messages.size() == told + 1; })) << typed << ": left in silence";
        EXPECT_NE(prompt.messages.back().find("\"Lower percent\""), std::string::npos) << prompt.messages.back();
        EXPECT_TRUE(WaitFor([field] { return field->hasFocus(); })) << typed << ": the field keeps the keyboard";
        EXPECT_EQ(field->text(), typed);
        EXPECT_EQ(lower(), "10%") << typed;
        for (const char* way : {"Esc", "close box", "Close"}) {
            const std::string name = std::string(typed) + ", " + way;
            // The first way, Esc, starts from the window still open with the text refused after
            // Tab. The other two find it closed by the way before, so it is shown again and the
            // bad text typed anew.
            if (!form->isVisible()) {
                form->show();
                form->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << name;
                form->Notebook()->setCurrentIndex(2);
                field->setFocus();
                ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); })) << name;
                field->selectAll();
                QTest::keyClicks(QApplication::focusWidget(), typed);
            }
            // Counted after the typing, so that any message from here on can come only from
            // closing the window.
            const size_t before = prompt.messages.size();
            if (std::string(way) == "Esc") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (std::string(way) == "Close") QTest::mouseClick(form->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
            else form->windowHandle()->close();  // as the close box or the window manager asks
            // Lets a late message or a delayed close come out before the checks.
            QApplication::processEvents();
            EXPECT_FALSE(form->isVisible()) << name << ": the window stayed";
            EXPECT_EQ(prompt.messages.size(), before) << name << ": " << prompt.messages.back();
            EXPECT_EQ(lower(), "10%") << name;
            // The field itself must fall back to 10 too, not only the statistics' label.
            EXPECT_EQ(field->value(), 10) << name;
        }
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get())) << typed;
        form->Notebook()->setCurrentIndex(2);
        EXPECT_EQ(field->text(), "10") << typed << ": shown again, the text dropped is back";
    }
    // The last round of the loop left the window shown, active and on the statistics page, so the
    // field can take the focus directly.
    field->setFocus();
    ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "25");
    const size_t told = prompt.messages.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A refusal may be told late, so pending events run before the count is taken to show that
    // there was none.
    QApplication::processEvents();
    EXPECT_EQ(prompt.messages.size(), told);
    EXPECT_EQ(lower(), "25%") << "a number is taken on the way out";
}

TEST_F(SwingStatsWindows, SwingTableWithoutReferenceOrPivots) {
    TScriptedPrompt prompt;
    // The reference goes before the window is made, since the pages and options are checked right
    // after that, before it is shown.
    Manager()->ClearReference();
    auto form = Make<TfrmSwingTable>(PendingForms().SwingTable);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->Notebook()->isTabEnabled(1));
    EXPECT_FALSE(form->Notebook()->isTabEnabled(2));
    EXPECT_FALSE(form->findChild<QRadioButton*>("optBull")->isEnabled());
    EXPECT_FALSE(form->findChild<QRadioButton*>("optBear")->isEnabled());
    EXPECT_TRUE(form->findChild<QRadioButton*>("optAll")->isChecked());
    form->show();
    EXPECT_TRUE(prompt.messages.empty()) << "the table still lists the visible pivots";
    EXPECT_GT(form->Grid().RowCount(), 1);
    // The first window is destroyed before the primary pivots it lists are cleared.
    form.reset();

    Manager()->ClearPrimary();
    form = Make<TfrmSwingTable>(PendingForms().SwingTable);
    ASSERT_TRUE(form);
    form->show();
    // Compares the whole list of messages: the window without pivots gives this one, and the
    // earlier window gave none.
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"No pivots available"});
    EXPECT_FALSE(form->Notebook()->isEnabled());
    // Only the header row is left.
    EXPECT_EQ(form->Grid().RowCount(), 1);
    EXPECT_FALSE(form->PrintTable()) << "no table to print";
}

TEST_F(SwingStatsWindows, BearWithoutBearSwingsGoesBackToTheTable) {
    using namespace swing_fixtures;
    // Reference swings: one bull swing (low to high); primary swings inside it.
    std::vector<HLC> bars(40, HLC{110, 90, 100});
    // The chart, manager and window are declared in this order so that they are destroyed in
    // reverse: the window points at the manager, and the pane the manager owns points at the
    // chart.
    auto chart = ChartOf(bars);
    auto pane = std::make_unique<TFakeSwingsPane>();
    pane->chart = chart.get();
    pane->first = 1;
    pane->last = 40;
    // The pane moves into the manager here, so its chart and visible range have to be set before.
    TListManager m(std::move(pane));
    m.lists[1] = PivotsAt(*chart, {2, 6, 10, 14, 18, 22, 26}, false);
    m.lists[2] = PivotsAt(*chart, {2, 26}, false);
    m.AttachToChart(chart.get());
    ASSERT_TRUE(m.HasReference());
    TScriptedPrompt prompt;
    TfrmSwingTable form(window_, &m);
    form.show();
    ASSERT_TRUE(form.PivotList() && form.PivotList()->Count() > 0);
    form.Notebook()->setCurrentIndex(1);
    form.findChild<QRadioButton*>("optBull")->click();
    EXPECT_EQ(form.Notebook()->currentIndex(), 1) << "bull swings are there";
    // The only reference swing runs from bar 2 up to bar 26, so the bear choice leaves the list
    // empty and the window returns to page 0.
    form.findChild<QRadioButton*>("optBear")->click();
    EXPECT_EQ(form.PivotList()->Count(), 0);
    EXPECT_EQ(form.Notebook()->currentIndex(), 0) << "no bear swings: back to the table";
    // While the list is empty, asking for another page leads back to the table too.
    form.Notebook()->setCurrentIndex(2);
    EXPECT_EQ(form.Notebook()->currentIndex(), 0);
    // Exactly one message for the whole test: the bear choice and the page change after it don't
    // each give one.
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"No pivots available"});
}

TEST_F(SwingStatsWindows, AnniversaryOfADailyChart) {
    auto form = Make<TfrmAnnDates>(PendingForms().AnnDates);
    ASSERT_TRUE(form);
    form->show();
    std::string name;
    Manager()->GetPrimaryName(name);
    EXPECT_EQ(form->windowTitle().toStdString(),
              "Anniversary Statistics - " + name + " - [" + box_->GetChart()->GetName() + "]");
    // Finds a button by the text it shows, and gives null when none has it.
    auto radio = [&](const char* text) {
        for (QRadioButton* b : form->findChildren<QRadioButton*>())
            if (b->text() == text) return b;
        // The cast gives both returns the same type; a bare nullptr would keep the lambda's return
        // type from being deduced.
        return static_cast<QRadioButton*>(nullptr);
    };
    EXPECT_TRUE(radio("Month")->isVisible());
    EXPECT_TRUE(radio("Month")->isChecked());
    EXPECT_FALSE(radio("Time of Day")->isVisible());
    EXPECT_FALSE(form->findChild<QSpinBox*>("BinMinutesEdit")->isVisible());
    EXPECT_FALSE(form->findChild<QCheckBox*>()->isEnabled()) << "no closing bars on a daily chart";

    // Every listed pivot counted in its month; the chart's last pivot never listed.
    const TPivotInfoList* list = form->PivotList();
    ASSERT_TRUE(list && list->Count() > 0);
    EXPECT_LT(list->LastIndex, Manager()->GetPrimaryLastIndex());
    // One bar for each month.
    EXPECT_EQ(form->Totals()->count(), 12);
    EXPECT_EQ(form->Counter().TotalHighs() + form->Counter().TotalLows(), list->LastIndex - list->FirstIndex);
    EXPECT_EQ(form->findChild<QLabel*>("PivotCountLabel")->text(), QString("Total pivots: %1").arg(list->Count()));
    EXPECT_EQ(form->Grid().RowCount(), list->Count() + 1);
    {
        // The date reads from the left; H/L, CDs and Bars are centred; the rest on the right.
        auto* view = form->findChild<QTableView*>("grdAnnDates");
        ASSERT_TRUE(view);
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, centre = Qt::AlignHCenter | Qt::AlignVCenter,
                            right = Qt::AlignRight | Qt::AlignVCenter;
        // Listed by column number: the date is column 1, and columns 3, 6 and 7 are the centred
        // ones. The header row, row 0, is the one asked.
        const Qt::Alignment expected[10] = {right, left, right, centre, right, right, centre, centre, right, right};
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(view->model()->data(view->model()->index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                      expected[c])
                << "column " << c << " (" << form->Grid().Cell(c, 0) << ")";
    }

    // Weekdays: five bars; a press shows the bin's text, a release hides it.
    radio("Day of Week")->click();
    EXPECT_EQ(form->Totals()->count(), 5);
    // Press and release are called directly in place of the mouse, so the text can be checked
    // while the bar is held down.
    form->BarPressed(0);
    EXPECT_TRUE(form->HintLabel()->isVisible());
    EXPECT_TRUE(form->HintLabel()->text().startsWith("  low: ")) << form->HintLabel()->text().toStdString();
    EXPECT_EQ(form->HintLabel()->text().count('\n'), 2);
    form->BarReleased();
    EXPECT_FALSE(form->HintLabel()->isVisible());

    // The date header reverses the order.
    const std::string first = form->Grid().Cell(1, 1);
    form->SortByHeader(1);
    EXPECT_TRUE(form->Descending());
    EXPECT_EQ(form->Grid().Cell(1, form->Grid().RowCount() - 1), first);

    const std::filesystem::path saved = root_ / "ann.txt";
    form->SaveToFile(saved.string());
    const std::string text = swing_stats_ui_test::ReadStatsFile(saved);
    EXPECT_EQ(text.rfind("  Pivot Date Price  H/L ", 0), 0u) << text.substr(0, 40);
    // One line for each grid row with the header included, each ended by a line break.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), form->Grid().RowCount());
    ASSERT_TRUE(form->PrintGraph());
    ExpectPrinted("anniversary graph");
    ASSERT_TRUE(form->PrintTable());
    ExpectPrinted("anniversary table");
}

TEST_F(SwingStatsWindows, AnniversaryOfAnIntradayChart) {
    using namespace swing_fixtures;
    // 5-minute bars from 9:30 to 16:00 over two days.
    std::vector<TBar> bars;
    // A day is 78 steps of 5 minutes, or 390 minutes, from 9:30 to 16:00. Both ends have a bar, so
    // that is 79 bars a day and 158 in all. Times are in days, hence the division by 1440 minutes.
    for (int day = 0; day < 2; ++day)
        for (int k = 0; k <= 78; ++k)
            bars.push_back(fixtures::Bar(fixtures::At(2023, 1, 2 + day, 9, 30) + k * 5.0 / 1440, 100, 101, 99, 100));
    auto chart = TChart::CreateFromBars('I', 2, bars);
    auto pane = std::make_unique<TFakeSwingsPane>();
    pane->chart = chart.get();
    pane->first = 1;
    pane->last = static_cast<int>(bars.size());
    TListManager m(std::move(pane));
    m.lists[1] = PivotsAt(*chart, {1, 10, 30, 60, 90, 120, 150}, false);
    m.AttachToChart(chart.get());
    // Written before the window is made, so that the checked box below shows that the setting was
    // read.
    WriteIniBool("QV.INI", "Ann Dates", "Closing Bars", true);
    TfrmAnnDates form(window_, &m);
    form.show();
    auto radio = [&](const char* text) {
        for (QRadioButton* b : form.findChildren<QRadioButton*>())
            if (b->text() == text) return b;
        return static_cast<QRadioButton*>(nullptr);
    };
    auto* closing = form.findChild<QCheckBox*>();
    auto* minutes = form.findChild<QSpinBox*>("BinMinutesEdit");
    EXPECT_FALSE(radio("Month")->isVisible());
    EXPECT_TRUE(radio("Day of Week")->isChecked());
    EXPECT_TRUE(radio("Time of Day")->isVisible());
    EXPECT_TRUE(closing->isChecked()) << "read from QV.INI";
    // The closing-bars box and the minutes apply to the time-of-day bins only, so both stay
    // disabled, though filled in, until that choice is made.
    EXPECT_FALSE(closing->isEnabled());
    EXPECT_FALSE(minutes->isEnabled());
    EXPECT_EQ(minutes->value(), 30);

    radio("Time of Day")->click();
    EXPECT_TRUE(minutes->isEnabled());
    EXPECT_TRUE(closing->isEnabled());
    // The 390 minutes of the day in bins of 30 make 13.
    EXPECT_EQ(form.Counter().BinCount(), 13);
    EXPECT_EQ(form.Highs()->count(), 13);
    // From 9:26 to 9:55 is 30 minutes with both ends counted, which takes in the 5-minute bars
    // from 9:30 to 9:55.
    EXPECT_EQ(form.Counter().Label(1, true), "9:26\r9:55");
    // Typed as keys, the minutes are taken once given (Enter); a bin of no
    // minutes is refused naming the field's label, which keeps the text.
    TScriptedPrompt prompt;
    form.activateWindow();
    minutes->setFocus();
    ASSERT_TRUE(WaitFor([minutes] { return minutes->hasFocus(); }));
    // The refused 0 comes first and its text stays in the field; selecting it all lets the 7
    // replace it instead of being added to it.
    for (const char* typed : {"0", "7"}) {
        minutes->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        EXPECT_EQ(form.Counter().BinCount(), 13) << typed << ": followed before it was given";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The 7 is accepted, so the checks of a refusal don't apply to it; its effect is checked
        // after the loop.
        if (std::string(typed) == "7") break;
        ASSERT_EQ(prompt.messages.size(), 1u) << typed;
        EXPECT_NE(prompt.messages.back().find("\"Interval\""), std::string::npos) << prompt.messages.back();
        EXPECT_EQ(minutes->text(), typed) << "the text typed stays to be mended";
        EXPECT_EQ(form.Counter().BinMinutes, 30);
    }
    EXPECT_EQ(prompt.messages.size(), 1u);
    // 390 minutes in bins of 7 make 55.7, so a 56th bin takes the remainder.
    EXPECT_EQ(form.Counter().BinCount(), 56);
    closing->click();
    // The default given is true, so a missing entry would read as true; only a false really
    // written by the click passes.
    EXPECT_FALSE(ReadIniBool("QV.INI", "Ann Dates", "Closing Bars", true)) << "written back";
}


// The graph of a choice with no swing to count (bear swings, advances: the
// one primary swing inside the bear swing is a decline) after a choice with
// bins: the empty graph shows no range of the graph before.
TEST_F(SwingStatsWindows, AnEmptyGraphKeepsNoBinLabelsOfTheGraphBefore) {
    using namespace swing_fixtures;
    // Reference swings: a bull swing (bars 2 to 20), then a bear swing (20 to
    // 38). Primary swings: five inside the bull swing, one decline (20 to 29)
    // inside the bear swing, and the advance from 29 to 39 past its end.
    std::vector<HLC> bars(40, HLC{110, 90, 100});
    // Bars are numbered from 1 and the vector from 0, hence b - 1. These are the high pivots, each
    // with its own height: bar 8 reaches 138 and bar 20 reaches 150.
    for (int b : {8, 14, 20, 39}) bars[static_cast<size_t>(b - 1)] = HLC{130.0f + static_cast<float>(b), 100, 120};
    // The low pivots, also all different: bar 2 falls to 62 and bar 17 to 77. The bull swing's
    // advances thus run from 62 to 138, 72 to 144 and 77 to 150, and differ in size, so there are
    // bins to draw.
    for (int b : {2, 12, 17, 29}) bars[static_cast<size_t>(b - 1)] = HLC{100, 60.0f + static_cast<float>(b), 80};
    auto chart = ChartOf(bars);
    auto pane = std::make_unique<TFakeSwingsPane>();
    pane->chart = chart.get();
    pane->first = 1;
    pane->last = 40;
    TListManager m(std::move(pane));
    m.lists[1] = PivotsAt(*chart, {2, 8, 12, 14, 17, 20, 29, 39}, false);
    m.lists[2] = PivotsAt(*chart, {2, 20, 38}, false);
    m.AttachToChart(chart.get());
    ASSERT_TRUE(m.HasReference());
    TScriptedPrompt prompt;
    TfrmSwingTable form(window_, &m);
    form.resize(900, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SortByHeader(kSwColPercent);
    form.Notebook()->setCurrentIndex(1);
    form.findChild<QRadioButton*>("optBull")->click();
    auto* view = form.findChild<QChartView*>("grfSwings");
    ASSERT_TRUE(view);
    auto* x = static_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).front());
    // Kept with blanks collapsed, in the form in which the drawn texts are compared further down.
    QStringList before;
    for (const QString& c : x->categories())
        if (!c.trimmed().isEmpty()) before << c.simplified();
    ASSERT_FALSE(before.isEmpty()) << "the bull swings' advances have bins";
    swing_stats_ui_test::ExpectBinLabelsWhole(form, "bull advances");

    form.findChild<QRadioButton*>("optBear")->click();
    // The decline from 20 to 29 keeps the list from being empty, so the window stays on the graph
    // page instead of going back to the table. That is what makes an empty graph possible here.
    ASSERT_EQ(form.Notebook()->currentIndex(), 1) << "the bear swing has a swing to list";
    ASSERT_TRUE(form.PivotList() && form.PivotList()->Count() > 0);
    ASSERT_TRUE(form.findChild<QRadioButton*>("optAdvances")->isChecked());
    EXPECT_TRUE(Label(form, "lblGrfSwingsUsed")->text().startsWith("Bear adv (0)"))
        << Label(form, "lblGrfSwingsUsed")->text().toStdString();
    // Forces a paint and runs pending events, so that the scene searched below is that of the
    // empty graph and not of the one before.
    view->repaint();
    QApplication::processEvents();
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty()) continue;
        // Any text equal to one of the earlier ranges is a leftover; other texts in the scene,
        // such as titles, are allowed.
        EXPECT_FALSE(before.contains(text->toPlainText().simplified()))
            << "the empty graph still shows " << text->toPlainText().toStdString();
    }

    // Back to a choice with bins: their labels are drawn again.
    form.findChild<QRadioButton*>("optBull")->click();
    swing_stats_ui_test::ExpectBinLabelsWhole(form, "bull advances again");
}
