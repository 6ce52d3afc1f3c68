// The custom time projection builder inside the real main window on the
// offscreen platform, reached as a user reaches it: the Reports menu's CTP
// item opens "Report  Manager", "Make a New Report" the report window, and
// its "Click to build a Custom Time Report..." the builder. The pressed span
// buttons preview their spans on the chart, "Done" hands the report exactly
// the flags of the pressed buttons and builds it, a Time3 tool's lines go
// when the user declines them, the CD buttons are off on a weekly chart, and
// the built report prints its summary and its long table.
#include "chart/line_set.h"
#include "chart/time_line.h"
#include "chart/trend.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "core/chart.h"
#include "core/global_options.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/text_recorder.h"
#include "shell/base/command_entries.h"
#include "shell/base/pending_forms.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/swings_plugin.h"
#include "tools/fib_time_tools.h"
#include "tools/primary_pivots.h"
#include "tools/ui/ctp_build_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/run_report_form.h"
#include "tools/ui/table_printer.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

class CtpBuilderUi : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        saved_snap_ = GlobalOptions().UseSnap;
        GlobalOptions().UseSnap = false;
        WriteCtpSets();
        RegisterSwings();
        ClearStartupFormMakers();
        RegisterToolsWindows();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1100, 760);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        if (TfrmCTPbuild* b = CtpBuilderWindow()) b->close();
        if (TfrmRunReport* r = RunReportWindow()) r->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();
        ClearStartupFormMakers();
        PendingForms().ReportManager.Clear();
        CustomTimeBuilderWindow().Clear();
        for (const char* name : {"DTPAction", "FTBAction", "CTPAction"}) InstallCommandEntry(name, {});
        SetPrinterChooser({});
        GlobalOptions().UseSnap = saved_snap_;
        TDemoChartFixture::TearDown();
    }
    void WriteCtpSets() {
        std::filesystem::create_directories(base_ / "sets");
        std::ofstream tcr(base_ / "sets" / "default.tcr");
        tcr << ",Ratio,Dist,TR.1,TR.3,TR.5,ATP1,ATP2,C:C,C,C:DC,DC:C\n";
        for (const char* r : {"0.382", "0.5", "0.618", "1", "1.618"}) tcr << "," << r << ",2,3,2,1,2,1,2,1,1,1\n";
        for (const char* kind : {"td", "cd"}) {
            std::ofstream counts(base_ / "sets" / (std::string("default.") + kind));
            counts << ",Count,Dist,7,6,5,4,3,2,1\n";
            for (int n : {3, 5, 8, 13, 21}) counts << "," << n << ",1,1,1,1,1,1,1,1\n";
        }
    }
    // A chart whose closes turn at the points (bar, close), opened maximized
    // with automatic ATR swings and the marker on its last primary pivot.
    void OpenTurningChart(const std::vector<std::pair<int, float>>& turns, char bar_type = 'D') {
        TChartOpenRequest request;
        request.chart_no = AddTurningChart("Turns", turns);
        request.bar_type = bar_type;
        window_ = OpenChartWindow(*main_->ScreenManager(), request);
        ASSERT_TRUE(window_);
        main_->ScreenManager()->AddWindowTab(window_);
        window_->showMaximized();
        QApplication::processEvents();
        box_ = main_->ActiveChartBox();
        ASSERT_TRUE(box_);
        auto* atr = qobject_cast<QAbstractButton*>(main_->CommandWidget(TCommandId::SetupAutoATRSwingsButton));
        ASSERT_TRUE(atr);
        atr->click();
        QApplication::processEvents();
        ASSERT_TRUE(box_->HasPrimarySwings());
        pivots_ = TPrimaryPivots(box_->PaneSwings());
        ASSERT_GT(pivots_.LastIndex(), 1);
        Key(Qt::Key_M);
        Key(Qt::Key_End);
        const int last_pivot_bar = box_->GetChart()->FindBarIndex(pivots_.Pivot(pivots_.LastIndex()).Date);
        while (box_->Marker().BarIndex() > last_pivot_bar) {
            const int before = box_->Marker().BarIndex();
            Key(Qt::Key_Left);
            ASSERT_LT(box_->Marker().BarIndex(), before);
        }
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        main_->activateWindow();
        box_->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box_, key, modifiers);
        QApplication::processEvents();
    }
    void Press(QAbstractButton* b) {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        b->click();
        QApplication::processEvents();
    }
    // Reports menu, CTP; "Make a New Report"; "Click to build a Custom Time Report...".
    TfrmCTPbuild* OpenBuilder() {
        TfrmReportManager* manager = OpenReportManager(*main_, TCommandId::CTPAction);
        if (!manager) return nullptr;
        EXPECT_TRUE(manager->TypeButton(2)->isChecked());
        Press(manager->NewButton());
        TfrmRunReport* report = RunReportWindow();
        EXPECT_TRUE(report && report->isVisible());
        if (!report) return nullptr;
        EXPECT_EQ(report->windowTitle().toStdString(), "Custom time projection");
        QPushButton* build = nullptr;
        for (QPushButton* b : report->findChildren<QPushButton*>())
            if (b->text() == "Click to build a Custom Time Report...") build = b;
        EXPECT_TRUE(build && build->isVisible());
        if (!build) return nullptr;
        Press(build);
        TfrmCTPbuild* builder = CtpBuilderWindow();
        EXPECT_TRUE(builder && builder->isVisible());
        EXPECT_TRUE(report->IsRolledUp());
        EXPECT_LT(report->height(), 100) << "rolled up to its caption";
        return builder;
    }
    TLineSet* Preview() const { return box_->FurtherSet(TQvChartBox::TFurtherSet::kPreview); }
    TLineSet* Custom() const { return box_->FurtherSet(TQvChartBox::TFurtherSet::kCustomProjection); }
    // The mouse moved over the pane to the bar, whatever window lies above it.
    void MoveTo(int bar) {
        const QPoint at = At(bar);
        QMouseEvent move(QEvent::MouseMove, at, box_->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box_, &move);
        QApplication::processEvents();
    }
    QPoint At(int bar) const {
        TChartView& view = box_->View();
        return {view.BarToX(bar), view.PriceToY(box_->GetChart()->GetClose(bar))};
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
    TQvChartBox* box_ = nullptr;
    TPrimaryPivots pivots_;
    bool saved_snap_ = true;
};

// Seven turns; the detector keeps the inner ones as primary pivots.
const std::vector<std::pair<int, float>> kCtpTurns = {{1, 60},    {25, 120}, {50, 90}, {75, 135},
                                                      {100, 100}, {125, 140}, {150, 105}};

TEST_F(CtpBuilderUi, SpansPreviewAndDoneSetsTheFlagsOfThePressedButtons) {
    OpenTurningChart(kCtpTurns);
    TfrmCTPbuild* b = OpenBuilder();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->RollBar()->Caption().toStdString(), "Cust Time Proj.");
    ASSERT_TRUE(Preview());
    ASSERT_TRUE(Custom());
    EXPECT_EQ(Preview()->Count(), 0);
    for (int n = 1; n <= 7; ++n) EXPECT_TRUE(b->CdButton(n)->isEnabled()) << "a daily chart counts calendar days";
    EXPECT_TRUE(b->ToolButton(4)->isEnabled());

    // The marker sits on the last pivot: pivot 1. TR.1 spans pivots 2 to 1;
    // DC:C needs pivot 6, which exists only with six or more pivots.
    const int n = pivots_.LastIndex();
    Press(b->SpanButton(0));
    Press(b->SpanButton(8));
    const int expected = n >= 6 ? 2 : 1;
    ASSERT_EQ(Preview()->Count(), expected) << n << " primary pivots";
    auto* tr1 = dynamic_cast<TTrend*>(Preview()->GetLine(0));
    ASSERT_TRUE(tr1);
    EXPECT_EQ(tr1->Color, 0x800000);
    EXPECT_EQ(tr1->Width, 3);
    EXPECT_EQ(tr1->Extension, 0);
    const TChart& chart = *box_->GetChart();
    EXPECT_DOUBLE_EQ(tr1->Point1.Date, chart.GetBarNearDate(pivots_.Pivot(n - 1).Date).Date);
    EXPECT_DOUBLE_EQ(tr1->Point2.Date, chart.GetBarNearDate(pivots_.Pivot(n).Date).Date);

    // "None" clears the preview; only TD 1 pressed marks pivot 1 in silver.
    Press(b->NoneButton());
    EXPECT_EQ(Preview()->Count(), 0);
    Press(b->TdButton(1));
    ASSERT_EQ(Preview()->Count(), 1);
    auto* mark = dynamic_cast<TTime*>(Preview()->GetLine(0));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Color, 0xC0C0C0);
    EXPECT_EQ(mark->Width, 21);
    EXPECT_EQ(mark->Extension, 2);

    // "Done": exactly the flags of TD 1 (and columns 10 to 14), the report
    // built, the builder closed with both sets gone and the report rolled down.
    TScriptedPrompt prompt;
    TfrmRunReport* report = RunReportWindow();
    report->Request().TcrFlags.fill(true);
    report->Request().CdFlags.fill(true);
    Press(b->DoneButton());
    EXPECT_FALSE(b->isVisible());
    const TReportRequest& r = report->Request();
    for (size_t i = 0; i < 9; ++i) EXPECT_FALSE(r.TcrFlags[i]) << "TCR column " << i + 3;
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(r.TdFlags[i], i >= 6) << "TD column " << i + 3;
        EXPECT_EQ(r.CdFlags[i], i >= 7) << "CD column " << i + 3;
    }
    EXPECT_FALSE(Preview());
    EXPECT_FALSE(Custom());
    EXPECT_FALSE(report->IsRolledUp());
    EXPECT_GT(report->height(), 300) << "its height back";
    ASSERT_GT(report->TableCells().RowCount(), 1) << (prompt.messages.empty() ? "" : prompt.messages.back());
    for (int row = 1; row < report->TableCells().RowCount(); ++row)
        EXPECT_EQ(report->TableCells().Cell(3, row), "TD") << "only TD rows, row " << row;
}

TEST_F(CtpBuilderUi, NoAfterATime3ToolTakesItsLinesOffAndAddsNoValue) {
    OpenTurningChart(kCtpTurns);
    TfrmCTPbuild* b = OpenBuilder();
    ASSERT_TRUE(b);
    TfrmRunReport* report = RunReportWindow();
    const int last = box_->GetChart()->LastBarIndex();
    TScriptedPrompt prompt;
    for (const int answer : {kMrNo, kMrYes}) {
        Press(b->ToolButton(3));
        EXPECT_TRUE(b->ToolButton(3)->isChecked());
        ASSERT_TRUE(dynamic_cast<TTime3ForCustomPriceReportTool*>(LineToolSlot().CurrentTool()));
        EXPECT_EQ(window_->MouseMode(), kMouseLineTool);
        prompt.Answer(answer);
        for (int bar : {last - 60, last - 40, last - 20}) {
            MoveTo(bar);
            QTest::mouseClick(box_, Qt::LeftButton, {}, At(bar));
            QApplication::processEvents();
        }
        ASSERT_FALSE(prompt.questions.empty());
        EXPECT_EQ(prompt.questions.back().text, "Do you want to add this to the report?");
        EXPECT_FALSE(b->ToolButton(3)->isChecked()) << "the tools are released once a tool is done";
        if (answer == kMrNo) {
            EXPECT_EQ(Custom()->Count(), 0) << "No takes the tool's lines off the chart";
            EXPECT_TRUE(report->Request().Custom.empty());
        }
    }
    EXPECT_EQ(Custom()->Count(), 1);
    ASSERT_EQ(report->Request().Custom.size(), 1u);
    const TCustomTimeValue& v = report->Request().Custom[0];
    EXPECT_EQ(v.KindCode, 7);
    EXPECT_EQ(v.FirstBar, last - 60);
    // The second and third anchors are where the tool's moves put them, on
    // calendar days the bar of the date under the mouse: a pixel's rounding
    // may give the bar before.
    EXPECT_NEAR(v.SecondBar, last - 40, 1);
    EXPECT_NEAR(v.OriginBar, last - 20, 1);
    EXPECT_EQ(prompt.questions.size(), 2u);

    // "Clear" starts over; "Cancel" closes without building.
    Press(b->ClearButton());
    EXPECT_EQ(Custom()->Count(), 0);
    EXPECT_TRUE(report->Request().Custom.empty());
    Press(b->CancelButton());
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(Custom());
    EXPECT_FALSE(report->IsRolledUp());
}

TEST_F(CtpBuilderUi, WeeklyChartHasNoCalendarDayButtons) {
    OpenTurningChart(kCtpTurns, 'W');
    ASSERT_EQ(box_->GetChart()->GetIntervalCode(), 'W');
    TfrmCTPbuild* b = OpenBuilder();
    ASSERT_TRUE(b);
    for (int n = 1; n <= 7; ++n) {
        EXPECT_FALSE(b->CdButton(n)->isEnabled()) << "CD " << n;
        EXPECT_TRUE(b->TdButton(n)->isEnabled()) << "TD " << n;
    }
    EXPECT_FALSE(b->ToolButton(4)->isEnabled()) << "CD Counts";
}

TEST_F(CtpBuilderUi, BuiltReportPrintsItsSummaryAndItsLongTableToPdf) {
    OpenTurningChart(kCtpTurns);
    TfrmCTPbuild* b = OpenBuilder();
    ASSERT_TRUE(b);
    Press(b->AllButton());
    TScriptedPrompt prompt;
    Press(b->DoneButton());
    TfrmRunReport* report = RunReportWindow();
    ASSERT_GT(report->TableCells().RowCount(), 1) << (prompt.messages.empty() ? "" : prompt.messages.back());
    report->Pages()->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_TRUE(report->PrintSummaryButton()->isVisible());
    // On screen the built report shows its dates, headers and score axis whole.
    EXPECT_EQ(clipped_texts::Find(report), std::vector<std::string>{});

    QTemporaryDir dir;
    QString path;
    int asked = 0;
    QSize page;
    int dpi = 0;
    SetPrinterChooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        page = QSize(printer.width(), printer.height());
        dpi = printer.logicalDpiX();
        return true;
    });
    path = dir.filePath("summary.pdf");
    Press(report->PrintSummaryButton());
    path = dir.filePath("long.pdf");
    Press(report->PrintLongButton());
    EXPECT_EQ(asked, 2);
    for (const char* name : {"summary.pdf", "long.pdf"}) {
        const QFileInfo pdf(dir.filePath(name));
        EXPECT_TRUE(pdf.exists()) << name;
        EXPECT_GT(pdf.size(), 1000) << name;
    }
    // On paper the long table keeps the margin of the summary: nothing of
    // its first page lies within half an inch of the sheet's left edge.
    const QString png = dir.filePath("long");
    if (std::system(("pdftoppm -r 72 -png -f 1 -singlefile '" + dir.filePath("long.pdf") + "' '" + png +
                     "' 2>/dev/null")
                        .toStdString()
                        .c_str()) == 0) {
        const QImage sheet(png + ".png");
        ASSERT_FALSE(sheet.isNull());
        int first_dark = sheet.width();
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < first_dark; ++x)
                if (qGray(sheet.pixel(x, y)) < 128) first_dark = x;
        EXPECT_GE(first_dark, 36) << "the first printed column, in 72nds of an inch";
    }

    // The long table measured on the printer's page: every cell's text is
    // printed whole, inside the page's half-inch margins, clear of the next
    // text on its line.
    ASSERT_GT(dpi, 0);
    TTextRecorder long_page(page.width(), page.height(), dpi);
    {
        QPainter painter(&long_page);
        PaintStringTable(painter, TablePrintArea(long_page), report->TableCells(), report->LongTableOptions(),
                         [] { return false; });
    }
    std::map<double, std::vector<TRecordedText>> lines;
    for (const TRecordedText& t : long_page.Drawn()) lines[t.y].push_back(t);
    const TStringTable& cells = report->TableCells();
    ASSERT_GT(lines.size(), 3u);
    int checked = 0;
    for (auto& [y, texts] : lines) {
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_GE(texts[i].x, dpi / 2) << texts[i].text;
            EXPECT_LE(texts[i].x + texts[i].width, page.width() - dpi / 2) << texts[i].text;
            if (i + 1 < texts.size()) { EXPECT_LT(texts[i].x + texts[i].width, texts[i + 1].x) << texts[i].text; }
        }
        // A line of cells holds the texts of one table row, none cut.
        if (texts.size() < 5) continue;
        bool row_found = false;
        for (int r = 0; r < cells.RowCount() && !row_found; ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < cells.ColCount() - 1; ++c)
                if (!cells.Cell(c, r).empty()) row.push_back(cells.Cell(c, r));
            std::vector<std::string> got;
            for (const TRecordedText& t : texts) got.push_back(t.text);
            row_found = got == row;
        }
        EXPECT_TRUE(row_found) << "a printed line that is no row: " << texts.front().text;
        ++checked;
    }
    EXPECT_GT(checked, 3);
    // A cancelled choice prints nothing.
    SetPrinterChooser([](QPrinter&, QWidget*) { return false; });
    path = dir.filePath("none.pdf");
    Press(report->PrintSummaryButton());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.pdf")));
}

}  // namespace

// The builder belongs to its report: closing the report (its roll bar
// rolled down, then "Close") closes the builder too.
TEST_F(CtpBuilderUi, ClosingTheReportClosesItsBuilder) {
    TScriptedPrompt prompt;
    OpenTurningChart(kCtpTurns);
    TfrmCTPbuild* builder = OpenBuilder();
    ASSERT_TRUE(builder);
    TfrmRunReport* report = RunReportWindow();
    ASSERT_TRUE(report->RollBar());
    const TPixelRect roll = report->RollBar()->ButtonRects().roll_up;
    QTest::mouseClick(report->RollBar(), Qt::LeftButton, {}, QPoint((roll.left + roll.right) / 2, (roll.top + roll.bottom) / 2));
    QApplication::processEvents();
    EXPECT_FALSE(report->IsRolledUp());
    ASSERT_TRUE(report->CloseButton()->isVisible());
    prompt.Answer(kMrNo);
    Press(report->CloseButton());
    EXPECT_FALSE(report->isVisible());
    EXPECT_FALSE(builder->isVisible());
}
