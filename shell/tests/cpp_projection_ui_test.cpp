// The custom price projection in the real main window on the offscreen
// platform: the Reports menu's CPP command opens the report manager, whose
// "Make a New Report" shows the Fib price window in its custom price layout;
// the main window's RET and APP buttons then report their levels to the
// chart window's grid, whose bins the CPP column paints; the projection is
// saved, the workspace saved, closed and opened again. Also the Fib price
// window's own rules: the bin size kept in [CPP], Close with unsaved rows,
// the end-of-wave layout reporting nothing, "Hot pivots" only with swings.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/price_box.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tool_window_places.h"
#include "shell/base/pending_forms.h"
#include "shell/base/shell_prompts.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/element_verdict.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/ways_out_steps.h"
#include "shell/ui/main_form.h"
#include "shell/ui/manage_workspaces_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/swings_plugin.h"
#include "tools/demo_ratio_sets.h"
#include "tools/fib_price_tools.h"
#include "tools/histogram_store.h"
#include "tools/ui/color_button.h"
#include "tools/ui/cpp_grid_form.h"
#include "tools/ui/roll_bar.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/price_histogram.h"
#include "tools/ui/report_manager_form.h"
#include "tools/ui/small_prompts.h"
#include "tools/ui/table_printer.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTableWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

namespace cpp_projection_ui_test {

class CppProjectionWindow : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        WriteRatioSets();
        RegisterSwings();
        ClearStartupFormMakers();
        RegisterToolsWindows();
        PendingForms().NewCppHistogramName.Fill(
            [this](QWidget*, int, int, const std::string&) -> std::optional<std::string> { return next_name_; });
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1100, 750);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        const int32_t chart_no =
            AddTurningChart("Zigzag", {{1, 25}, {21, 120}, {41, 100}, {61, 130}, {81, 110}, {101, 140}, {121, 105},
                                       {141, 125}, {161, 95}, {181, 135}, {201, 100}, {221, 128}});
        ASSERT_TRUE(OpenChartWithTab(*main_, chart_no, true));
        ASSERT_TRUE(Box());
        Click(TCommandId::SetupAutoATRSwingsButton);
        ASSERT_TRUE(Box()->HasPrimarySwings());
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        if (TfrmFibPrice* fib = FibPriceWindow()) fib->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();
        ClearStartupFormMakers();
        PendingForms().ReportManager.Clear();
        PendingForms().NewCppHistogramName.Clear();
        CppGridHooks() = {};
        SetCppHistogramLoader(nullptr);
        LoadCppHistogram().Clear();
        CustomPriceProjectionWindow().Clear();
        ChartWindowServices().ShowCPPGrid.Clear();
        ShellPrompts().Progress.Clear();
        TCPPGridForm::SetProgressDelayMs(500);
        TDemoChartFixture::TearDown();
    }

    // Two ratios each, so every tool reports a few levels.
    virtual void WriteRatioSets() {
        std::ofstream(base_ / "QvDesk.Ini") << "[FibPriceRetRatios]\nR1=1,0.5\nR2=1,0.618\n"
                                            << "[FibPriceAppRatios]\nR1=1,1\nR2=1,1.618\n";
    }
    TQvChartBox* Box() const { return main_->ActiveChartBox(); }
    TChartChildWindow* Window() const { return main_->GetActiveChartWindow(); }
    TCPPGridForm* Grid() const { return qobject_cast<TCPPGridForm*>(Window()->CPPGridForm()); }
    auto* Column() const { return dynamic_cast<TQvPriceStudyBox*>(Window()->CPPStudyColumn()); }
    TPriceHistogram* Histogram() const { return dynamic_cast<TPriceHistogram*>(Column()->Analysis()); }
    void Click(TCommandId id) {
        auto* b = qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
        ASSERT_TRUE(b) << CommandName(id);
        b->click();
        QApplication::processEvents();
    }
    void Press(QAbstractButton* b) {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        b->click();
        QApplication::processEvents();
    }
    // Reports > "Custom Price Projection (CPP)", with the price projections listed.
    TfrmReportManager* ShowReportManager() {
        TfrmReportManager* m = OpenReportManager(*main_, TCommandId::CPPAction);
        if (!m) return nullptr;
        Press(m->TypeButton(3));
        return m;
    }
    // Then "Make a New Report".
    TfrmFibPrice* NewProjection() {
        TfrmReportManager* m = ShowReportManager();
        if (!m) return nullptr;
        Press(m->NewButton());
        return FibPriceWindow();
    }
    // A bar's point on the pane at its close, counted back from the last visible bar.
    QPoint At(int back) const {
        TChartView& view = Box()->View();
        const int bar = view.LastVisibleBar - back;
        return {view.BarToX(bar), view.PriceToY(Box()->GetChart()->GetClose(bar))};
    }
    // The main window's button starts the tool; the clicks place it; the
    // question whether to add it to the report gets `answer`.
    void DrawTool(TCommandId button, std::initializer_list<int> backs, TScriptedPrompt& prompt, int answer = kMrYes) {
        Click(button);
        ASSERT_TRUE(dynamic_cast<TFibPriceTool*>(LineToolSlot().CurrentTool()));
        prompt.Answer(answer);
        for (int back : backs) {
            QTest::mouseMove(Box(), At(back) + QPoint(0, 8));
            QTest::mouseMove(Box(), At(back));
            QTest::mouseClick(Box(), Qt::LeftButton, {}, At(back));
        }
        QApplication::processEvents();
    }
    std::vector<std::string> RawPrices(const TCppProjection& p) const {
        std::vector<std::string> v;
        for (const auto& r : p.SortedRows()) v.push_back(r.Cells[12]);
        return v;
    }
    int CountPixels(const QImage& image, QRgb colour) const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    std::optional<std::string> next_name_ = std::string("Mine");
};

TEST_F(CppProjectionWindow, RetracementAndAlternateBinnedSavedAndBackWithTheWorkspace) {
    TScriptedPrompt prompt;
    TfrmFibPrice* fib = NewProjection();
    ASSERT_TRUE(fib && fib->isVisible());
    ASSERT_TRUE(fib->CustomPriceMode());
    TCPPGridForm* grid = Grid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->Projection().RowCount(), 0);
    EXPECT_TRUE(Column()->isVisible()) << "the CPP column comes up with the projection";

    DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
    EXPECT_EQ(prompt.questions.back().text, kAddToReportQuestion);
    const int after_ret = grid->Projection().RowCount();
    EXPECT_GE(after_ret, 2);
    DrawTool(TCommandId::cmdAPPup, {50, 30, 10}, prompt);
    const TCppProjection& p = grid->Projection();
    EXPECT_GT(p.RowCount(), after_ret);
    EXPECT_TRUE(p.Changed());
    for (int i = 1; i < p.RowCount(); ++i)
        EXPECT_LE(p.Row(i - 1).RawPrice, p.Row(i).RawPrice);
    ASSERT_FALSE(p.Bins().empty());
    int counted = 0;
    for (const TCppBin& b : p.Bins()) counted += b.Count;
    EXPECT_EQ(counted, p.RowCount());
    EXPECT_EQ(grid->Table().RowCount(), p.RowCount() + 1);
    EXPECT_TRUE(Box()->FurtherSet(TQvChartBox::TFurtherSet::kCustomPriceLines)->Count() >= 2)
        << "the reported levels show on the chart";

    // The column paints the bins: the largest maroon, beside the prices.
    ASSERT_TRUE(Histogram());
    Column()->RepaintNow();
    EXPECT_GT(CountPixels(Column()->Image(), qRgb(128, 0, 0)), 0);

    SaveShot(main_.get(), "cpp-main-window");
    // A click in the column highlights the bin under it in the grid.
    const TCppBin bin = p.Bins().front();
    const int y = Column()->PriceToPixel((bin.Low + bin.High) / 2);
    QTest::mouseClick(Column(), Qt::LeftButton, {}, QPoint(Column()->width() - 3, y));
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(p.HasHighlight());
    EXPECT_EQ(grid->RemoveButton()->isEnabled(), p.CanEditHighlighted());
    // The price column keeps at least 9 X and takes the width the others leave.
    QTableView* table = grid->View();
    int shown = 0;
    for (int c = 0; c < TProjectionRow::kCells; ++c)
        if (!table->isColumnHidden(c)) shown += table->columnWidth(c);
    EXPECT_GE(table->columnWidth(0), 9 * table->fontMetrics().horizontalAdvance('X'));
    EXPECT_GE(shown, table->viewport()->width());
    const int before = table->columnWidth(0);
    grid->resize(grid->width() + 200, grid->height());
    QApplication::processEvents();
    EXPECT_NEAR(table->columnWidth(0), before + 200, 2) << "a wider window widens the price column";
    SaveShot(grid, "cpp-grid");
    SaveShot(fib, "cpp-fib-price");
    // Every cell shows its text whole: the kinds " Ret" and " App" too.
    EXPECT_EQ(clipped_texts::Find(grid), std::vector<std::string>{});

    Press(fib->SaveButton());
    const int number = Histogram()->HistogramNumber();
    ASSERT_GE(number, 0);
    EXPECT_FALSE(p.Changed());
    EXPECT_TRUE(grid->windowTitle().endsWith(" - Mine"));
    const auto stored = LoadCppProjection(GetDbFolder(), number);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->Rows.size(), static_cast<size_t>(p.RowCount()));
    const std::vector<std::string> prices = RawPrices(p);
    const size_t bins = p.Bins().size();
    const double bin_size = p.BinSize();

    Press(fib->findChild<QPushButton*>("CloseButton"));
    EXPECT_FALSE(fib->isVisible());
    SaveCloseAndReopen(*main_->ScreenManager(), (base_ / "cpp.qvw").string());
    ASSERT_TRUE(Window());
    TCPPGridForm* again = Grid();
    ASSERT_TRUE(again);
    EXPECT_EQ(RawPrices(again->Projection()), prices);
    EXPECT_EQ(again->Projection().Bins().size(), bins);
    EXPECT_DOUBLE_EQ(again->BinSize(), bin_size);
    EXPECT_EQ(again->Projection().Name(), "Mine");
    ASSERT_TRUE(Histogram());
    EXPECT_EQ(Histogram()->HistogramNumber(), number);
    EXPECT_TRUE(Column()->isVisible());
    Column()->RepaintNow();
    EXPECT_GT(CountPixels(Column()->Image(), qRgb(128, 0, 0)), 0) << "the same bars come back";

    // Cleared, the column paints no bars.
    again->Clear();
    Column()->RepaintNow();
    EXPECT_EQ(CountPixels(Column()->Image(), qRgb(128, 0, 0)), 0);
    EXPECT_EQ(CountPixels(Column()->Image(), qRgb(192, 192, 192)), 0);
}

// Rolled up and down with its caption bar's button, closed and opened again,
// the window comes back as tall as it opened, every control whole: in both
// of its layouts.
TEST_F(CppProjectionWindow, RolledUpAndDownTheFibPriceWindowComesBackWhole) {
    struct Mode { const char* name; std::function<TfrmFibPrice*()> open; };
    const Mode modes[] = {
        {"end of wave", [this] {
             Click(TCommandId::xcmdFibPrice);
             return FibPriceWindow();
         }},
        {"custom price projection", [this] { return NewProjection(); }},
    };
    TScriptedPrompt prompt;   // no question is expected
    for (const Mode& mode : modes) {
        TfrmFibPrice* fib = mode.open();
        ASSERT_TRUE(fib && fib->isVisible()) << mode.name;
        // Each control's height while it stands as it opened.
        const auto heights = [fib] {
            std::vector<int> h;
            for (QWidget* w : fib->findChildren<QWidget*>())
                if (w->isVisible() && w->parentWidget() == fib) h.push_back(w->height());
            return h;
        };
        const int opened = fib->height();
        const std::vector<int> controls = heights();
        ASSERT_GE(opened, fib->layout()->totalMinimumSize().height()) << mode.name;

        TRollBar* bar = fib->RollBar();
        const TPixelRect r = bar->ButtonRects().roll_up;
        const QPoint roll((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(bar, Qt::LeftButton, {}, roll);
        ASSERT_TRUE(bar->IsRolledUp()) << mode.name;
        EXPECT_LT(fib->height(), opened / 4) << mode.name;
        QTest::mouseClick(bar, Qt::LeftButton, {}, roll);
        ASSERT_FALSE(bar->IsRolledUp()) << mode.name;
        EXPECT_EQ(fib->height(), opened) << mode.name << ": rolled down";

        Press(fib->findChild<QPushButton*>("CloseButton"));
        ASSERT_FALSE(fib->isVisible()) << mode.name;
        fib = mode.open();
        ASSERT_TRUE(fib && fib->isVisible()) << mode.name;
        EXPECT_EQ(fib->height(), opened) << mode.name << ": opened again";
        EXPECT_EQ(heights(), controls) << mode.name << ": a control squeezed";
        for (TWin95ColorButton* colour : fib->findChildren<TWin95ColorButton*>()) {
            if (colour->isVisible()) {
                EXPECT_GE(colour->height(), colour->minimumSizeHint().height()) << mode.name;
            }
        }
        Press(fib->findChild<QPushButton*>("CloseButton"));
    }
    EXPECT_TRUE(prompt.questions.empty());
}

// "Detail table..." of the Fib price window: the table opens owned by the
// main window, beside it and on the screen, clear of the Fib price window
// where the screen has room for that, never at the screen's corner over the
// menus.
TEST_F(CppProjectionWindow, DetailTableOpensBesideTheMainWindowClearOfTheFibPriceWindow) {
    TScriptedPrompt prompt;
    main_->showNormal();
    main_->setGeometry(0, 0, std::max(main_->minimumSizeHint().width(), 200), 560);
    QApplication::processEvents();
    TfrmFibPrice* fib = NewProjection();
    ASSERT_TRUE(fib && fib->isVisible());
    ASSERT_FALSE(Grid() && Grid()->isVisible());
    Press(fib->findChild<QPushButton*>("DetailTableButton"));
    TCPPGridForm* grid = Grid();
    ASSERT_TRUE(grid && grid->isVisible());
    const QRect screen = main_->screen()->availableGeometry();
    const QRect frame = grid->frameGeometry();
    const std::string at = std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                           std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    EXPECT_NE(frame.topLeft(), screen.topLeft()) << "at the screen's corner";
    if (frame.width() <= screen.width() && frame.height() <= screen.height()) {
        EXPECT_TRUE(screen.contains(frame)) << at;
    } else {
        EXPECT_TRUE(screen.intersects(frame)) << at;
    }
    const QWidget* viewport = main_->MdiArea()->viewport();
    const QRect free = PlaceBeside(main_->frameGeometry(), QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()),
                                   frame.size(), screen, {fib->frameGeometry()});
    if (!free.intersects(fib->frameGeometry())) {
        EXPECT_FALSE(frame.intersects(fib->frameGeometry())) << at << " covers the Fib price window";
    }
    EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).intersects(main_->frameGeometry()) ||
                frame.adjusted(-1, -1, 1, 1).intersects(fib->frameGeometry()))
        << at << ": apart from the main window";
    ASSERT_TRUE(grid->windowHandle());
    EXPECT_EQ(grid->windowHandle()->transientParent(), main_->windowHandle()) << "not owned by the main window";
    Press(fib->findChild<QPushButton*>("CloseButton"));
}

// "Print Table..." prints the detail table with its title centred over the
// table, as the column titles stand in their cells: the printer gets a page
// of the table, and the same page painted shows the title's middle at the
// table's.
TEST_F(CppProjectionWindow, ThePrintedTableHasItsTitleCentredOverIt) {
    TScriptedPrompt prompt;
    TfrmFibPrice* fib = NewProjection();
    ASSERT_TRUE(fib && fib->isVisible());
    DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
    Press(fib->findChild<QPushButton*>("DetailTableButton"));
    TCPPGridForm* grid = Grid();
    ASSERT_TRUE(grid && grid->isVisible());
    ASSERT_GT(grid->Projection().RowCount(), 0);

    // The printed page is kept where QV_PRINT_SHOT names, to be looked at.
    const char* shots = std::getenv("QV_PRINT_SHOT");
    QTemporaryDir dir;
    const QString path = shots ? QString(shots) + "/cpp-table.pdf" : dir.filePath("cpp.pdf");
    int asked = 0;
    SetPrinterChooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
    Press(grid->PrintButton());
    SetPrinterChooser({});
    EXPECT_EQ(asked, 1);
    EXPECT_GT(QFileInfo(path).size(), 0) << "the page was printed";

    // The same page on a letter-sized page at 96 dots an inch.
    QImage page(816, 1056, QImage::Format_RGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    const TTablePrintOptions options = grid->PrintOptions();
    ASSERT_FALSE(options.title.empty());
    {
        QPainter painter(&page);
        PaintStringTable(painter, TablePrintArea(page), grid->Table(), options, [] { return false; });
    }
    if (shots) page.save(QString(shots) + "/cpp-table.png");
    // The ink of a band of rows: its first and last columns.
    const auto ink = [&page](int top, int bottom) {
        int first = page.width(), last = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) first = std::min(first, x), last = std::max(last, x);
        return std::pair(first, last);
    };
    const int line = QFontMetrics(QFont(options.font_family, options.font_points)).height() * 13 / 10;
    const auto [title_first, title_last] = ink(0, line - 1);
    ASSERT_LT(title_first, title_last) << "a title";
    // The table's cells: from the printed column titles' row down.
    const int header = options.header_size + line;
    const auto [table_first, table_last] = ink(header, header + 4 * line);
    ASSERT_LT(table_first, table_last);
    EXPECT_NEAR((title_first + title_last) / 2.0, (table_first + table_last) / 2.0, 12)
        << "title from " << title_first << " to " << title_last << ", table from " << table_first << " to "
        << table_last;
    Press(fib->findChild<QPushButton*>("CloseButton"));
}

TEST_F(CppProjectionWindow, BinSizeCloseQuestionEndOfWaveModeAndHotPivots) {
    TScriptedPrompt prompt;
    WriteDeskFloat("CPP", "BinSize", 0.5);
    TfrmFibPrice* fib = NewProjection();
    ASSERT_TRUE(fib && fib->isVisible());
    EXPECT_DOUBLE_EQ(fib->BinSizeField()->value(), 0.5);
    EXPECT_DOUBLE_EQ(Grid()->BinSize(), 0.5);
    EXPECT_EQ(fib->RollBar()->Caption(), "Cust Price Proj.");
    EXPECT_FALSE(fib->LabelsBox()->isVisible());
    EXPECT_TRUE(fib->DetailButton()->isVisible());
    EXPECT_TRUE(fib->HotPivotsButton()->isVisible());
    EXPECT_EQ(fib->HelpContext(), 8060);

    // Saved once, then one more level: unsaved rows.
    DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
    Press(fib->SaveButton());
    ASSERT_GE(Histogram()->HistogramNumber(), 0);
    DrawTool(TCommandId::cmdRETup, {40, 20}, prompt);
    ASSERT_TRUE(Grid()->Changed());
    Press(fib->DetailButton());
    ASSERT_TRUE(Grid()->isVisible());
    fib->BinSizeField()->setValue(0.75);
    EXPECT_DOUBLE_EQ(Grid()->BinSize(), 0.75);

    prompt.Answer(kMrCancel);
    Press(fib->findChild<QPushButton*>("CloseButton"));
    EXPECT_EQ(prompt.questions.back().text, kCppChangedQuestion);
    EXPECT_TRUE(fib->isVisible());
    EXPECT_TRUE(Grid()->isVisible());
    prompt.Answer(kMrNo);
    Press(fib->findChild<QPushButton*>("CloseButton"));
    EXPECT_FALSE(fib->isVisible());
    EXPECT_FALSE(Grid()->isVisible());
    EXPECT_EQ(Histogram()->HistogramNumber(), -1) << "the workspace no longer points at the saved projection";
    EXPECT_DOUBLE_EQ(ReadDeskFloat("CPP", "BinSize", 0), 0.75);

    // The next projection starts from the size written last.
    fib = NewProjection();
    ASSERT_TRUE(fib);
    EXPECT_DOUBLE_EQ(fib->BinSizeField()->value(), 0.75);
    EXPECT_EQ(Grid()->Projection().RowCount(), 0);
    Press(fib->findChild<QPushButton*>("CloseButton"));

    // In end-of-wave mode a retracement reports nothing.
    Click(TCommandId::xcmdFibPrice);
    ASSERT_TRUE(fib->isVisible());
    EXPECT_FALSE(fib->CustomPriceMode());
    EXPECT_EQ(fib->RollBar()->Caption(), "EOW");
    EXPECT_FALSE(fib->BinSizeField()->isVisible());
    Click(TCommandId::cmdRETdn);
    auto* tool = dynamic_cast<TFibPriceTool*>(LineToolSlot().CurrentTool());
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->Grid, nullptr);
    const size_t asked = prompt.questions.size();
    for (int back : {60, 30}) QTest::mouseClick(Box(), Qt::LeftButton, {}, At(back));
    EXPECT_EQ(prompt.questions.size(), asked) << "no report question outside report mode";
    EXPECT_EQ(Grid()->Projection().RowCount(), 0);

    // A wave tool started from the window dims the side panels' buttons
    // until the window's "Close" ends it.
    const auto side = main_->CommandWidget(TCommandId::DocLeft)->findChildren<QToolButton*>();
    ASSERT_FALSE(side.empty());
    EXPECT_TRUE(side.front()->isEnabled());
    Press(fib->WaveButton(2));
    ASSERT_TRUE(LineToolSlot().CurrentTool());
    for (QToolButton* b : side) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    Press(fib->findChild<QPushButton*>("CloseButton"));
    EXPECT_FALSE(LineToolSlot().CurrentTool());
    EXPECT_TRUE(side.front()->isEnabled());
    Click(TCommandId::xcmdFibPrice);
    ASSERT_TRUE(fib->isVisible());

    // Without primary swings there is no "Hot pivots".
    Box()->ClearPrimarySwings();
    ASSERT_FALSE(Box()->HasPrimarySwings());
    fib->LoadSettings();
    EXPECT_FALSE(fib->HotPivotsButton()->isVisible());
}

// The window's close box and the window manager's close ask as "Close"
// does: with unsaved rows the question comes, Cancel keeps the window and
// the grid, No closes both; a bar width typed is kept in [CPP].
TEST_F(CppProjectionWindow, TheCloseBoxAndTheWindowManagerAskAsCloseDoes) {
    TScriptedPrompt prompt;
    const struct {
        const char* way;
        std::function<void(TfrmFibPrice&)> close;
    } ways[] = {
        {"the close box", [](TfrmFibPrice& fib) { fib.close(); }},
        {"the window manager's close", [](TfrmFibPrice& fib) { fib.windowHandle()->close(); }},
    };
    double size = 0.25;
    for (const auto& w : ways) {
        TfrmFibPrice* fib = NewProjection();
        ASSERT_TRUE(fib && fib->isVisible()) << w.way;
        DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
        ASSERT_TRUE(Grid()->Changed()) << w.way;
        Press(fib->DetailButton());
        size += 0.25;
        ASSERT_TRUE(ActivateForKeys(fib)) << w.way;
        fib->BinSizeField()->setFocus();
        fib->BinSizeField()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QString::number(size));
        const size_t asked = prompt.questions.size();
        prompt.Answer(kMrCancel);
        w.close(*fib);
        QApplication::processEvents();
        ASSERT_EQ(prompt.questions.size(), asked + 1) << w.way << ": closed without the question";
        EXPECT_EQ(prompt.questions.back().text, kCppChangedQuestion) << w.way;
        EXPECT_TRUE(fib->isVisible()) << w.way;
        EXPECT_TRUE(Grid()->isVisible()) << w.way;
        prompt.Answer(kMrNo);
        w.close(*fib);
        QApplication::processEvents();
        EXPECT_FALSE(fib->isVisible()) << w.way;
        EXPECT_FALSE(Grid()->isVisible()) << w.way;
        EXPECT_DOUBLE_EQ(ReadDeskFloat("CPP", "BinSize", 0), size) << w.way;
    }
}

// The roads that close the chart with the Fib price window working on its
// projection: the chart window's close box, Workspaces > Close Workspace,
// Workspaces > Open Workspace... (whose dialog, once the workspace closed,
// is cancelled) and File > Exit, each answered No to saving the workspace.
class CppProjectionClosedWithItsChart : public CppProjectionWindow {
protected:
    struct Road {
        const char* name;
        std::function<void()> close;
    };
    std::vector<Road> Roads() {
        return {
            {"the chart window's close box", [this] { Window()->close(); }},
            {"Workspaces > Close Workspace",
             [this] { main_->CommandAction(TCommandId::CloseWorkspaceMenuItem)->trigger(); }},
            // Open Workspace and the File menu are refused while the
            // projection holds the charts; the main window's close box is not.
            {"the main window's close box", [this] { main_->close(); }},
        };
    }
    // A new projection with a retracement's rows not saved, on the chart
    // opened again when an earlier road closed it.
    TfrmFibPrice* UnsavedProjection(TScriptedPrompt& prompt) {
        if (!Window()) {
            EXPECT_TRUE(OpenChartWithTab(*main_, chart_no_, true));
            if (!Box()) return nullptr;
            Click(TCommandId::SetupAutoATRSwingsButton);
        }
        TfrmFibPrice* fib = NewProjection();
        if (!fib || !fib->isVisible()) return nullptr;
        DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
        EXPECT_GE(Grid()->Projection().RowCount(), 2);
        EXPECT_TRUE(Grid()->Changed());
        return fib;
    }
    bool ChartOpen(TChartChildWindow* window) const {
        for (QMdiSubWindow* w : main_->MdiArea()->subWindowList())
            if (w == window && !window->IsClosed()) return true;
        return false;
    }
    static long Asked(const TScriptedPrompt& prompt) {
        return std::count_if(prompt.questions.begin(), prompt.questions.end(),
                             [](const auto& q) { return q.text == kCppChangedQuestion; });
    }
    // Both the projection and its chart stay as they were, and the program.
    void ExpectBothKept(TfrmFibPrice* fib, TChartChildWindow* chart, const char* answer) {
        EXPECT_TRUE(fib->isVisible()) << answer << " closed the Fib price window";
        EXPECT_TRUE(fib->CustomPriceMode()) << answer;
        EXPECT_TRUE(ChartOpen(chart)) << answer << " closed the chart";
        EXPECT_TRUE(Grid() && Grid()->Changed()) << answer << " dropped the rows";
        EXPECT_TRUE(main_->isVisible()) << answer << " ended the program";
    }
    // Both gone, and nothing of the program left locked.
    void ExpectBothClosed(TfrmFibPrice* fib, TChartChildWindow* chart, const char* answer) {
        EXPECT_FALSE(fib->isVisible()) << answer;
        EXPECT_FALSE(ChartOpen(chart)) << answer;
        EXPECT_FALSE(main_->ChartsLocked()) << answer << ": the charts stay locked";
        for (TCommandId menu : {TCommandId::File1, TCommandId::Tools1})
            EXPECT_TRUE(main_->CommandAction(menu)->isEnabled()) << answer << ": " << CommandName(menu) << " greyed";
    }
    int32_t chart_no_ = 0;
};

// Every road asks for the unsaved rows as the Fib price window's own Close
// does, before the workspace's question, as the time report's comes:
// Cancel keeps both windows, No closes both and leaves nothing greyed.
TEST_F(CppProjectionClosedWithItsChart, CancelKeepsBothAndNoClosesBoth) {
    TScriptedPrompt prompt;
    prompt.AnswerEach("Do you want to save your current workspace first?", kMrNo);
    chart_no_ = Box()->GetChart()->ChartNumber();
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        TfrmFibPrice* fib = UnsavedProjection(prompt);
        ASSERT_TRUE(fib);
        TChartChildWindow* chart = Window();
        const long before = Asked(prompt);

        prompt.AnswerEach(kCppChangedQuestion, kMrCancel);
        road.close();
        QApplication::processEvents();
        ASSERT_EQ(Asked(prompt), before + 1) << "the rows went without the question";
        ExpectBothKept(fib, chart, "Cancel");

        prompt.AnswerEach(kCppChangedQuestion, kMrNo);
        road.close();
        QApplication::processEvents();
        EXPECT_EQ(Asked(prompt), before + 2);
        ExpectBothClosed(fib, chart, "No");
        EXPECT_TRUE(ListHistograms(GetDbFolder(), chart_no_, 3).empty()) << "No saved the projection";
    }
    EXPECT_FALSE(main_->isVisible()) << "File > Exit ended the program";
}

// A projection without rows goes with its chart unasked, and the Fib price
// window with it: the program is not left locked.
TEST_F(CppProjectionClosedWithItsChart, AProjectionWithoutRowsGoesUnasked) {
    TScriptedPrompt prompt;
    prompt.AnswerEach("Do you want to save your current workspace first?", kMrNo);
    TfrmFibPrice* fib = NewProjection();
    ASSERT_TRUE(fib && fib->isVisible());
    ASSERT_TRUE(main_->ChartsLocked());
    TChartChildWindow* chart = Window();
    chart->close();
    QApplication::processEvents();
    EXPECT_EQ(Asked(prompt), 0);
    ExpectBothClosed(fib, chart, "the close box");
}

// Yes saves under a name as the window's own Close does; a name dialog
// cancelled keeps both windows, a name given saves and the road goes on.
TEST_F(CppProjectionClosedWithItsChart, YesSavesTheProjectionUnderAName) {
    TScriptedPrompt prompt;
    prompt.AnswerEach("Do you want to save your current workspace first?", kMrNo);
    prompt.AnswerEach(kCppChangedQuestion, kMrYes);
    chart_no_ = Box()->GetChart()->ChartNumber();
    int saved = 0;
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        TfrmFibPrice* fib = UnsavedProjection(prompt);
        ASSERT_TRUE(fib);
        TChartChildWindow* chart = Window();
        const long before = Asked(prompt);

        next_name_ = std::nullopt;
        road.close();
        QApplication::processEvents();
        ASSERT_EQ(Asked(prompt), before + 1);
        ExpectBothKept(fib, chart, "Yes, then no name");
        EXPECT_EQ(ListHistograms(GetDbFolder(), chart_no_, 3).size(), static_cast<size_t>(saved));

        next_name_ = std::string("Kept ") + std::to_string(++saved);
        road.close();
        QApplication::processEvents();
        EXPECT_EQ(Asked(prompt), before + 2);
        ExpectBothClosed(fib, chart, "Yes");
        const auto stored = ListHistograms(GetDbFolder(), chart_no_, 3);
        ASSERT_EQ(stored.size(), static_cast<size_t>(saved));
        EXPECT_EQ(stored.back().Name, *next_name_);
        const auto rows = LoadCppProjection(GetDbFolder(), stored.back().Number);
        ASSERT_TRUE(rows);
        EXPECT_FALSE(rows->Rows.empty());
    }
    EXPECT_FALSE(main_->isVisible()) << "File > Exit ended the program";
}

// Every question of a way out comes before anything goes: after No to the
// projection's rows, a Cancel to saving the workspace, or a Yes whose save
// the unsaved swings keep from leaving, keeps the projection with its rows,
// the Fib price window and the chart, on every way out; the workspace file
// is written only by a save answered Yes. No to both then closes both.
TEST_F(CppProjectionClosedWithItsChart, NoThenAnAnswerThatStaysKeepsEverythingOnEveryWayOut) {
    MakeUnsavedManualSwings(*main_);
    TScriptedPrompt drawing;
    TfrmFibPrice* fib = UnsavedProjection(drawing);
    ASSERT_TRUE(fib);
    TChartChildWindow* chart = Window();
    const int32_t chart_no = Box()->GetChart()->ChartNumber();
    const int rows = Grid()->Projection().RowCount();
    const std::filesystem::path path = KeptWorkspace(*main_);
    EveryWayOutKeeps(*main_, path, kCppChangedQuestion, [&](const char* answer) {
        ExpectBothKept(fib, chart, answer);
        EXPECT_EQ(Grid()->Projection().RowCount(), rows) << "rows dropped";
    });
    TScriptedPrompt prompt;
    prompt.AnswerEach(kCppChangedQuestion, kMrNo);
    prompt.AnswerEach(kSaveWorkspaceFirst, kMrNo);
    main_->CommandAction(TCommandId::CloseWorkspaceMenuItem)->trigger();
    QApplication::processEvents();
    ExpectBothClosed(fib, chart, "No and No");
    EXPECT_TRUE(ListHistograms(GetDbFolder(), chart_no, 3).empty()) << "No saved the projection";
}

// A projection saved under a name, then given rows that are not saved: No to
// its rows, then Yes to saving the workspace, writes a workspace that names
// no projection, on every way out; the chart opened from it shows none (the
// saved one under the declined rows is not what the user kept).
TEST_F(CppProjectionClosedWithItsChart, NoToTheRowsThenYesToTheWorkspaceNamesNoProjection) {
    const std::filesystem::path path = KeptWorkspace(*main_);
    const auto reopen = [&] {
        main_->ScreenManager()->ReadWorkspaceFile(path.string(), false);
        QApplication::processEvents();
    };
    TfrmFibPrice* fib = nullptr;
    int saved = -1;
    for (const TWayOut& way : WaysOut()) {
        SCOPED_TRACE(way.name);
        TScriptedPrompt prompt;
        prompt.AnswerEach(kCppChangedQuestion, kMrNo);
        prompt.AnswerEach(kSaveWorkspaceFirst, kMrYes);
        if (!fib || !fib->isVisible()) {
            if (!Window()) reopen();
            ASSERT_TRUE(Window());
            if (!Box()->HasPrimarySwings()) Click(TCommandId::SetupAutoATRSwingsButton);
            // A change of the chart's own, for the workspace to have something
            // to ask for: the bars other than the file has them.
            const bool thick = child_process::FileText(path).find("thickBars=\"1\"") != std::string::npos;
            Click(thick ? TCommandId::ThinSpeedButton : TCommandId::ThickSpeedButton);
            ASSERT_NE(Box()->GetState().IsThickBars(), thick);
            fib = NewProjection();
            ASSERT_TRUE(fib && fib->isVisible());
            DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
            next_name_ = std::string("Saved before ") + way.name;
            Press(fib->SaveButton());
            ASSERT_TRUE(Histogram());
            saved = Histogram()->HistogramNumber();
            ASSERT_GE(saved, 0);
            DrawTool(TCommandId::cmdAPPup, {50, 30, 10}, prompt);
            ASSERT_TRUE(Grid()->Changed());
        }
        // The projection holds the charts: what the lock refuses is no way out.
        if (RefusedByTheLock(*main_, way)) continue;
        const size_t asked = prompt.questions.size();

        way.take(*main_);
        std::vector<std::string> questions;
        for (size_t i = asked; i < prompt.questions.size(); ++i) questions.push_back(prompt.questions[i].text);
        ASSERT_EQ(questions, (std::vector<std::string>{kCppChangedQuestion, kSaveWorkspaceFirst}));
        EXPECT_FALSE(fib->isVisible()) << "No kept the Fib price window";
        const std::string named = "histogramNumber=\"" + std::to_string(saved) + "\"";
        EXPECT_EQ(child_process::FileText(path).find(named), std::string::npos)
            << "the workspace names the projection under the declined rows";
        if (!main_->isVisible()) break;   // File > Exit, the last way
        if (!Window()) reopen();
        ASSERT_TRUE(Window());
        EXPECT_TRUE(!Histogram() || Histogram()->HistogramNumber() != saved) << "the reopened chart shows it";
    }
    EXPECT_FALSE(main_->isVisible()) << "File > Exit ended the program";
}

// The report manager's "Load" of a saved price projection fills the grid and
// brings the Fib price window up on it; a long table shows its progress.
TEST_F(CppProjectionWindow, LoadingASavedProjectionFromTheReportManager) {
    std::vector<TProjectionRow> many;
    for (int i = 0; i < 1000; ++i) {
        TProjectionRow r;
        r.RawPrice = static_cast<float>(100 + i * 0.01);
        r.Cells[12] = std::to_string(r.RawPrice);
        r.Cells[0] = r.Cells[12];
        r.Cells[2] = " Ret";
        many.push_back(r);
    }
    const int big = SaveCppProjection(GetDbFolder(), "Big", Box()->GetChart()->ChartNumber(), 0.5, many);
    bool progress_shown = false;
    ShellPrompts().Progress.Fill([&progress_shown](QWidget* owner) -> std::unique_ptr<IProgressWindow> {
        progress_shown = true;
        return std::make_unique<TprogressForm>(owner);
    });
    TCPPGridForm::SetProgressDelayMs(0);

    main_->UpdateCommandStates();
    main_->CommandAction(TCommandId::CPPAction)->trigger();
    QApplication::processEvents();
    TfrmReportManager* m = ReportManagerWindow();
    ASSERT_TRUE(m && m->isVisible());
    Press(m->TypeButton(3));
    ASSERT_EQ(m->List()->rowCount(), 1);
    m->List()->selectRow(0);
    Press(m->LoadButton());

    EXPECT_TRUE(progress_shown);
    ASSERT_TRUE(Grid());
    EXPECT_EQ(Grid()->Projection().RowCount(), 1000);
    EXPECT_EQ(Grid()->Projection().Name(), "Big");
    EXPECT_DOUBLE_EQ(Grid()->BinSize(), 0.5);
    ASSERT_TRUE(Histogram());
    EXPECT_EQ(Histogram()->HistogramNumber(), big);
    EXPECT_TRUE(Column()->isVisible());
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    EXPECT_TRUE(fib->CustomPriceMode());
    EXPECT_DOUBLE_EQ(fib->BinSizeField()->value(), 0.5);
    EXPECT_EQ(Grid()->Projection().RowCount(), 1000) << "showing the window keeps the loaded projection";
}

// The report manager, first shown with no histograms, shows the saved one's
// row and its headers ("HistogramNumber" the widest) whole once it is listed.
TEST_F(CppProjectionWindow, ReportManagerShowsASavedHistogramWhole) {
    TScriptedPrompt prompt;
    TfrmReportManager* m = ShowReportManager();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->NoneLabel()->isVisible()) << "nothing saved yet";
    Press(m->NewButton());
    TfrmFibPrice* fib = FibPriceWindow();
    ASSERT_TRUE(fib && fib->isVisible());
    DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
    next_name_ = "Weekly swing retracement";
    Press(fib->SaveButton());
    ASSERT_GE(Histogram()->HistogramNumber(), 0);
    Press(fib->findChild<QPushButton*>("CloseButton"));

    m = ShowReportManager();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->List()->isVisible());
    ASSERT_EQ(m->List()->rowCount(), 1);
    EXPECT_EQ(m->List()->item(0, 1)->text(), "Weekly swing retracement");
    EXPECT_EQ(clipped_texts::Find(m), std::vector<std::string>{});
    ASSERT_EQ(m->List()->horizontalHeaderItem(0)->text(), "HistogramNumber");
    EXPECT_EQ(clipped_texts::NarrowSections(m->List()->horizontalHeader()), std::vector<std::string>{});
    SaveShot(m, "cpp-report-manager-saved");
    Press(m->CloseButton());
}

// A new user's QvDesk.Ini as the demo step writes it: the tools' default
// ratio rows with the usual Fibonacci ratios ticked.
class CppProjectionFromDemoSets : public CppProjectionWindow {
protected:
    void WriteRatioSets() override {
        std::ofstream(base_ / "QvDesk.Ini").flush();
        ASSERT_FALSE(WriteDemoRatioSets().empty());
    }
    // The report's ratios of one kind (" Ret", " App") in thousandths, each once.
    std::set<long> Ratios(const TCppProjection& p, const std::string& kind) const {
        std::set<long> ratios;
        for (int i = 0; i < p.RowCount(); ++i)
            if (p.Row(i).Cells[2] == kind) ratios.insert(std::lround(std::stod(p.Row(i).Cells[1]) * 1000));
        return ratios;
    }
};

TEST_F(CppProjectionFromDemoSets, TheFirstProjectionReportsAndDrawsTheUsualRatios) {
    TScriptedPrompt prompt;
    TfrmFibPrice* fib = NewProjection();
    ASSERT_TRUE(fib && fib->isVisible());
    ASSERT_TRUE(Grid());
    const QImage before = Box()->grab().toImage();

    DrawTool(TCommandId::cmdRETdn, {60, 30}, prompt);
    DrawTool(TCommandId::cmdAPPup, {50, 30, 10}, prompt);
    const TCppProjection& p = Grid()->Projection();
    const std::set<long> usual = {382, 500, 618, 1000, 1272, 1618, 2618};
    EXPECT_EQ(Ratios(p, " Ret"), usual);
    EXPECT_EQ(Ratios(p, " App"), usual);
    EXPECT_EQ(p.RowCount(), 14);

    // Each tool's levels are on the chart: a line across the pane at every
    // reported price in view.
    const TLineSet* lines = Box()->FurtherSet(TQvChartBox::TFurtherSet::kCustomPriceLines);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Count(), 2);
    const QImage after = Box()->grab().toImage();
    ASSERT_EQ(after.size(), before.size());
    const TChartView& view = Box()->View();
    int in_view = 0;
    for (int i = 0; i < p.RowCount(); ++i) {
        const int y = static_cast<int>(view.PriceToY(p.Row(i).RawPrice) * after.devicePixelRatio());
        if (y < 0 || y >= after.height()) continue;
        ++in_view;
        int changed = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int x = 0; x < after.width(); ++x)
                if (y + dy >= 0 && y + dy < after.height())
                    changed += after.pixel(x, y + dy) != before.pixel(x, y + dy);
        EXPECT_GT(changed, 20) << "no line at " << p.Row(i).Cells[0] << " (" << p.Row(i).Cells[1] << p.Row(i).Cells[2]
                               << ")";
    }
    EXPECT_GT(in_view, 4);
    SaveShot(main_.get(), "cpp-first-projection-demo-sets");
}


// A saved projection loaded through the Report Manager's Load puts its
// histogram in the chart's CPP column, which the workspace keeps: on a
// freshly saved workspace the chart's close asks (the element a save writes
// differs from the file's), and Yes writes the histogram into the file.
TEST_F(CppProjectionWindow, AProjectionLoadedFromTheReportManagerIsAskedForWhenItsChartCloses) {
    TProjectionRow row;
    row.RawPrice = 101.5f;
    row.Cells[12] = "101.5";
    row.Cells[0] = row.Cells[12];
    row.Cells[2] = " Ret";
    const int number = SaveCppProjection(GetDbFolder(), "Kept", Box()->GetChart()->ChartNumber(), 0.5, {row});
    const std::filesystem::path folder = std::filesystem::path(GetGroupsFolder()) / "Marks";
    std::filesystem::create_directories(folder);
    const std::string workspace = (folder / "cpp.qvw").string();
    TScreenManager& manager = *main_->ScreenManager();
    ASSERT_TRUE(manager.WriteWorkspaceFile(workspace));
    TChartChildWindow* chart = Window();
    ASSERT_FALSE(chart->IsModified());
    const std::string id = chart->ChartId();
    const std::string saved = FileChartElement(workspace, id);

    TfrmReportManager* m = ShowReportManager();
    ASSERT_TRUE(m && m->isVisible());
    Press(m->TypeButton(3));
    ASSERT_EQ(m->List()->rowCount(), 1);
    m->List()->selectRow(0);
    Press(m->LoadButton());
    ASSERT_TRUE(Histogram());
    EXPECT_EQ(Histogram()->HistogramNumber(), number);
    const std::string now = ElementWouldWrite(*chart);
    ASSERT_NE(now, saved) << "a save writes the column's histogram";

    // The loaded projection is saved already: only the workspace is asked for.
    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    QPointer<TChartChildWindow> w(chart);
    chart->close();
    QApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return !w || w->IsClosed(); }, 2000));
    ASSERT_GE(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Do you want to save your current workspace first?");
    EXPECT_EQ(FileChartElement(workspace, id), now) << "Yes wrote the histogram";
}

}  // namespace cpp_projection_ui_test
