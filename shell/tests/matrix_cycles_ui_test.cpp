// The matrix cycles and the label windows in the real main window, on the
// offscreen platform, driven as a user would: "Matrix Cycles..." from the
// menu applies a market and template and the pane paints their bands with
// the margins they ask, points numbered 3 cannot be hit, and the inversions
// travel with a saved and reopened workspace; a quarterly chart shows only
// the warning; "Edit Matrix Cycles..." saves and loads a market; "Matrix
// Cycles Labels" and the pivot-label, bar-label and add-text buttons open
// their windows, which place labels and text on the chart.
#include "chart/line_set.h"
#include "chart/text_objects.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "core/bar_list.h"
#include "core/chart.h"
#include "core/qv_desk_ini.h"
#include "core/scripted_prompt.h"
#include "core/ui/color_combo.h"
#include "core/ui/font_dialog.h"
#include "core/ui/message_forms.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/base/startup_forms.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/printed_lines.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "shell/ui/shell_start.h"
#include "swings/ui/swings_plugin.h"
#include "tools/label_tools.h"
#include "tools/matrix_cycles.h"
#include "tools/ui/label_windows.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/fib_price_form.h"
#include "tools/ui/matrix_cycles_forms.h"
#include "tools/ui/matrix_cycles_pane.h"
#include "tools/ui/matrix_cycles_windows.h"
#include "tools/ui/text_label_forms.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace matrix_cycles_ui_test {

namespace fs = std::filesystem;

class MatrixCyclesWindows : public TDemoChartFixture {
protected:
    void SetUp() override {
        TDemoChartFixture::SetUp();
        WriteMatrixFiles();
        ClearStartupFormMakers();
        RegisterToolsWindows();
        RegisterSwings();
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->resize(1000, 700);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        CreateStartupForms(*main_);
        OpenChart(3);
    }
    void TearDown() override {
        LineToolSlot().CancelCurrentTool();
        for (QWidget* w : {static_cast<QWidget*>(MatrixCyclesWindow()), static_cast<QWidget*>(AddTextWindow()),
                           static_cast<QWidget*>(PivotLabelsWindow()), static_cast<QWidget*>(MatrixCyclesLabelWindow())})
            if (w) w->hide();
        main_->ScreenManager()->CloseWorkspace(false);
        main_.reset();
        StopProgramServices();
        ClearStartupFormMakers();
        TDemoChartFixture::TearDown();
    }
    void OpenChart(int32_t chart_no) {
        window_ = OpenChartWithTab(*main_, chart_no, true);
        ASSERT_TRUE(window_);
        box_ = window_->ChartBox();
    }
    // Beta's bars run on weekdays from 3 January 2022 into July 2023:
    // anchors in February, April and May 2023, and a market "Demo".
    void WriteMatrixFiles() const {
        const fs::path mc = base_ / "MatrixCycles";
        fs::create_directories(mc / "Templates");
        fs::create_directories(mc / "Markets" / "Demo");
        for (const char* t : {"MT1", "MT2", "MT3", "MT4"})
            std::ofstream(mc / "Templates" / t) << "M/d/yyyy\n1,2/1/2023\n1,4/3/2023\n1,5/15/2023\n";
        std::ofstream(mc / "Templates" / "Lunar") << "M/d/yyyy\n1,2/1/2023\n2,3/3/2023\n3,4/3/2023\n4,5/2/2023\n";
        std::ofstream(mc / "Markets" / "Demo" / "Cycle1.mc") << "1,10\n2,30\n3,45\n";
        for (int n = 2; n <= 4; ++n)
            std::ofstream(mc / "Markets" / "Demo" / ("Cycle" + std::to_string(n) + ".mc"))
                << "1,15,10,20\n0,5\n2,35,30,40\n3,50,45,55\n";
    }
    TMatrixCycleManager& Manager() const { return *PaneMatrixCycleManager(*main_->ActiveChartBox()); }
    void RunMenu(TCommandId id) {
        main_->UpdateCommandStates();
        QAction* a = main_->CommandAction(id);
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        a->trigger();
        QApplication::processEvents();
    }
    QAbstractButton* MainButton(TCommandId id) const {
        return qobject_cast<QAbstractButton*>(main_->CommandWidget(id));
    }
    template <class T>
    static T* Child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(name);
        EXPECT_TRUE(c) << name;
        return c;
    }
    // "Check All", the market "Demo" and the template "Lunar" in the window.
    static void ChooseEveryCycleOfDemoAndLunar(TMatrixCyclesForm* form) {
        Child<QPushButton>(form, "CheckAllButton")->click();
        auto* folders = Child<QComboBox>(form, "FoldersComboBox");
        ASSERT_GE(folders->findText("Demo"), 0);
        folders->setCurrentIndex(folders->findText("Demo"));
        auto* templates = Child<QListWidget>(form, "TemplatesListBox");
        ASSERT_FALSE(templates->findItems("Lunar", Qt::MatchExactly).isEmpty());
        templates->setCurrentItem(templates->findItems("Lunar", Qt::MatchExactly).front());
    }
    // "Open File" in the editor, then the market `name` chosen and "Select".
    static void ChooseMarketInEditor(TEditMatrixCyclesForm* form, const char* name) {
        Child<QPushButton>(form, "OpenFileButton")->click();
        ASSERT_TRUE(form->SelectFolderPanel->isVisible());
        auto found = form->MarketFoldersListBox->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name;
        form->MarketFoldersListBox->setCurrentItem(found.front());
        Child<QPushButton>(form, "SelectButton")->click();
    }
    // The point of a cycle with the number, painted inside the pane.
    static TMatrixDataPoint* PaintedPoint(TMatrixCycle& cycle, int id) {
        for (TMatrixDataPoint& p : cycle.Points)
            if (p.Id == id && p.X > 0) return &p;
        return nullptr;
    }
    std::string Bands(const TMatrixCycle& cycle) const {
        std::string s;
        for (const TMatrixDataPoint& p : cycle.Points) s += p.InTopBand() ? 'T' : 'B';
        return s;
    }

    std::unique_ptr<TQuovaneMainForm> main_;
    TChartChildWindow* window_ = nullptr;
    TQvChartBox* box_ = nullptr;
};

TEST_F(MatrixCyclesWindows, AppliedFromTheMenuPaintedHitAndSavedWithTheWorkspace) {
    // Nothing selected: the 3 pixels at each edge are still asked for.
    window_->RepaintChart();
    EXPECT_EQ(box_->View().MarginRequests[1].top, 3);
    EXPECT_EQ(box_->View().MarginRequests[1].bottom, 3);
    const QImage plain = box_->Image().copy();

    RunMenu(TCommandId::MatrixCyclesAction);
    TMatrixCyclesForm* form = MatrixCyclesWindow();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_FALSE(form->IntradayWarningLabel->isVisible());
    ChooseEveryCycleOfDemoAndLunar(form);
    Child<QPushButton>(form, "cmdOK")->click();
    QApplication::processEvents();
    window_->RepaintChart();

    TMatrixCycleManager& m = Manager();
    EXPECT_EQ(m.DataPath, "Demo");
    EXPECT_EQ(m.ShortTerm->Points.size(), 9u);
    EXPECT_EQ(m.MidTerm->Points.size(), 12u);  // the 0 line is a point too, never shown in the editor
    EXPECT_EQ(m.Template->Points.size(), 4u);
    EXPECT_EQ(box_->View().MarginRequests[1].top, 3 + 3 * 21);
    EXPECT_FALSE(plain == box_->Image()) << "the bands are painted";

    // Numbers 1 and 2 can be hit, 3 cannot.
    TMatrixDataPoint* one = PaintedPoint(*m.MidTerm, 1);
    TMatrixDataPoint* three = PaintedPoint(*m.MidTerm, 3);
    ASSERT_TRUE(one && three);
    EXPECT_TRUE(box_->MatrixCycleAt(three->X, three->Y) == std::nullopt);
    TMatrixDataPoint* two = PaintedPoint(*m.LongTerm, 2);
    ASSERT_TRUE(two);
    std::optional<TMatrixCycleHit> hit = box_->MatrixCycleAt(two->X + 2, two->Y);
    ASSERT_TRUE(hit);
    const std::string laid_out = Bands(*m.LongTerm);
    hit->toggle_inversion();
    const std::string inverted = Bands(*m.LongTerm);
    EXPECT_NE(inverted, laid_out);

    const std::string path = (base_ / "mc.qvw").string();
    SaveCloseAndReopen(*main_->ScreenManager(), path);
    ASSERT_TRUE(main_->ActiveChartBox());
    TMatrixCycleManager& reopened = Manager();
    EXPECT_EQ(reopened.LongTerm->Selected, 1);
    EXPECT_EQ(Bands(*reopened.LongTerm), inverted);
    std::ifstream saved(path);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("<Inversion Date=\""), std::string::npos);
}

// Anchors from a year before Beta's first bar give points the chart has no
// date for: they are neither drawn (not stacked on the first bar) nor hit,
// and a click where they would have been stacked inverts nothing.
TEST_F(MatrixCyclesWindows, PointsBeforeTheFirstBarAreNeitherDrawnNorHit) {
    for (const char* t : {"MT1", "MT2", "MT3", "MT4"})
        std::ofstream(base_ / "MatrixCycles" / "Templates" / t) << "M/d/yyyy\n1,2/1/2021\n1,2/1/2023\n";
    box_->View().SetRange(1, 120);
    RunMenu(TCommandId::MatrixCyclesAction);
    TMatrixCyclesForm* form = MatrixCyclesWindow();
    ASSERT_TRUE(form && form->isVisible());
    ChooseEveryCycleOfDemoAndLunar(form);
    Child<QPushButton>(form, "cmdOK")->click();
    QApplication::processEvents();
    window_->RepaintChart();

    TMatrixCycleManager& m = Manager();
    const TChart* chart = box_->View().GetChart();
    ASSERT_TRUE(chart);
    const int first_x = box_->View().DateToX(chart->GetFirstBarDate());
    const std::vector<TMatrixCycle*> cycles = {m.ShortTerm, m.MidTerm, m.LongTerm};
    int before = 0;
    std::vector<std::string> bands;
    for (TMatrixCycle* cycle : cycles) {
        bands.push_back(Bands(*cycle));
        for (const TMatrixDataPoint& p : cycle->Points) {
            if (p.Date1 >= chart->GetFirstBarDate()) continue;
            ++before;
            EXPECT_EQ(p.X, TMatrixDataPoint::kNotShown) << "point " << p.Id << " is not drawn";
        }
    }
    ASSERT_GT(before, 0) << "the fixture has points before the first bar";
    // Clicks down the first bar's column, where such points were stacked.
    for (int y = 0; y < box_->Image().height(); y += 3)
        for (const int x : {first_x - 3, first_x, first_x + 3})
            if (std::optional<TMatrixCycleHit> hit = box_->MatrixCycleAt(x, y)) hit->toggle_inversion();
    for (std::size_t i = 0; i < cycles.size(); ++i) EXPECT_EQ(Bands(*cycles[i]), bands[i]) << "cycle " << i;
}

// The cycles' marks printed at the printer's resolution keep the thickness
// they have on the screen: at 600 and 1200 dpi the ranges of the mid-term
// (circles) and long-term (squares) cycles are as many times wider as the
// page's pixels are smaller.
TEST_F(MatrixCyclesWindows, PrintedMarksKeepTheirScreenThickness) {
    // One point 20 days after each anchor, its range 20 days to either side:
    // lines much longer than the marks, clear of the next anchor's.
    for (const char* file : {"Cycle2.mc", "Cycle3.mc"})
        std::ofstream(base_ / "MatrixCycles" / "Markets" / "Demo" / file) << "1,20,0,40\n";
    box_->View().SetRange(270, 400);
    RunMenu(TCommandId::MatrixCyclesAction);
    TMatrixCyclesForm* form = MatrixCyclesWindow();
    ASSERT_TRUE(form && form->isVisible());
    auto* folders = Child<QComboBox>(form, "FoldersComboBox");
    ASSERT_GE(folders->findText("Demo"), 0);
    folders->setCurrentIndex(folders->findText("Demo"));
    // Colours nothing else on the chart is drawn in.
    const int32_t fuchsia = 0xFF00FF, blue = 0xFF0000;
    const auto& basic = TColorCombo::BasicColors();
    auto basic_index = [&](int32_t c) { return static_cast<int>(std::find(basic.begin(), basic.end(), c) - basic.begin()); };
    Child<QCheckBox>(form, "MidTermSelectedCheckBox")->setChecked(true);
    Child<TColorCombo>(form, "MidTermColorComboBox")->setCurrentIndex(basic_index(fuchsia));
    Child<QCheckBox>(form, "LongTermSelectedCheckBox")->setChecked(true);
    Child<TColorCombo>(form, "LongTermColorComboBox")->setCurrentIndex(basic_index(blue));
    Child<QPushButton>(form, "cmdOK")->click();
    QApplication::processEvents();
    window_->RepaintChart();
    ASSERT_TRUE(Manager().MidTerm->Selected && Manager().LongTerm->Selected);

    struct TMarkKind {
        const char* what;
        QRgb color;
        int width;  // in screen pixels
    };
    const TMarkKind kinds[] = {{"mid-term range", qRgb(255, 0, 255), 2}, {"long-term range", qRgb(0, 0, 255), 2}};
    const QImage shown = box_->Image().convertToFormat(QImage::Format_RGB32);
    for (const TMarkKind& k : kinds)
        EXPECT_EQ(printed_lines::LineThickness(shown, shown.rect(), k.color, true), k.width) << k.what << " on the screen";
    const int screen_dpi = window_->logicalDpiX();
    for (const int dpi : {96, 600, 1200}) {
        QImage page(4 * dpi + dpi / 2, 4 * dpi + dpi / 2, QImage::Format_RGB32);
        page.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        page.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            window_->PrintToRect(painter, QRect(dpi / 4, dpi / 4, 4 * dpi, 4 * dpi));
        }
        const TPixelRect& r = box_->PrintRect();
        const QRect chart_area(r.left, r.top, r.Width(), r.Height());
        for (const TMarkKind& k : kinds) {
            const int expected = static_cast<int>(std::lround(static_cast<double>(k.width) * dpi / screen_dpi));
            EXPECT_NEAR(printed_lines::LineThickness(page, chart_area, k.color, true), expected, 1)
                << k.what << " at " << dpi << " dpi";
        }
    }
}

TEST_F(MatrixCyclesWindows, FontColourAndEffectsKeptThroughAWorkspace) {
    // The chart font in navy, underlined and struck out, through "Set Chart Font".
    WhenModalShown([](QWidget* w) {
        auto* d = qobject_cast<TFontDialog*>(w);
        ASSERT_TRUE(d) << "the program's font dialog";
        d->findChild<TColorCombo*>("FontColorCombo")->SetSelectedColor(0x800000);
        d->findChild<QCheckBox*>("UnderlineCheck")->setChecked(true);
        d->findChild<QCheckBox*>("StrikeOutCheck")->setChecked(true);
        d->findChild<QPushButton*>("OKButton")->click();
    });
    RunMenu(TCommandId::ChartFontAction);
    EXPECT_EQ(box_->PaneFontColor, QColor(0, 0, 0x80));
    EXPECT_TRUE(box_->PaneFont.underline());
    EXPECT_TRUE(box_->PaneFont.strikeOut());

    // An added text in red, underlined and struck out, through the Add Text window's "Font".
    MainButton(TCommandId::xcmdAddText)->click();
    QApplication::processEvents();
    TfrmAddText* form = AddTextWindow();
    ASSERT_TRUE(form && form->isVisible());
    WhenModalShown([](QWidget* w) {
        auto* d = qobject_cast<TFontDialog*>(w);
        ASSERT_TRUE(d);
        d->findChild<TColorCombo*>("FontColorCombo")->SetSelectedColor(0x0000FF);
        d->findChild<QCheckBox*>("UnderlineCheck")->setChecked(true);
        d->findChild<QCheckBox*>("StrikeOutCheck")->setChecked(true);
        d->findChild<QSpinBox*>("FontSizeEdit")->setValue(12);
        d->findChild<QPushButton*>("OKButton")->click();
    });
    Child<QPushButton>(form, "FontButton")->click();
    form->Memo()->setPlainText("Marked");
    // The memo shows the text in the chosen colour, not in black (its
    // blinking text cursor, drawn in black while it has the keyboard, aside).
    form->Memo()->setCursorWidth(0);
    QApplication::processEvents();
    const QImage memo = form->Memo()->viewport()->grab().toImage();
    int red = 0, black = 0;
    for (int y = 0; y < memo.height(); ++y)
        for (int x = 0; x < memo.width(); ++x) {
            const QColor c = memo.pixelColor(x, y);
            red += c.red() > 160 && c.green() < 90 && c.blue() < 90;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(red, 20) << "the memo's text in red";
    EXPECT_EQ(black, 0) << "no text in black";
    Child<QPushButton>(form, "ContinueButton")->click();
    const int bar = box_->View().LastVisibleBar - 20;
    QTest::mouseClick(box_, Qt::LeftButton, {},
                      {box_->View().BarToX(bar), box_->View().PriceToY(box_->GetChart()->GetClose(bar))});
    form->hide();

    const std::string path = (base_ / "fonts.qvw").string();
    SaveCloseAndReopen(*main_->ScreenManager(), path);
    TQvChartBox* reopened = main_->ActiveChartBox();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->PaneFontColor, QColor(0, 0, 0x80));
    EXPECT_TRUE(reopened->PaneFont.underline());
    EXPECT_TRUE(reopened->PaneFont.strikeOut());
    TText* text = nullptr;
    for (int i = 0; i < reopened->Lines().Count(); ++i)
        if (auto* t = dynamic_cast<TText*>(reopened->Lines().GetLine(i)); t && t->GetLines() == "Marked") text = t;
    ASSERT_TRUE(text) << "the added text came back";
    EXPECT_EQ(text->Font.Color, 0x0000FF);
    EXPECT_TRUE(text->Font.Underline);
    EXPECT_TRUE(text->Font.StrikeOut);
    EXPECT_EQ(text->Font.Size, 12);
}

TEST_F(MatrixCyclesWindows, QuarterlyChartShowsOnlyTheWarning) {
    box_->GetChart()->BarList()->SetFormat('Q', box_->GetChart()->GetPriceType());
    main_->UpdateCommandStates();
    EXPECT_FALSE(main_->CommandAction(TCommandId::MatrixCyclesAction)->isEnabled());
    // The chart window's "Setup..." of a matrix-cycle point binds it all the same.
    QAction* setup = window_->findChild<QAction*>("MatrixCycleSetupItem");
    ASSERT_TRUE(setup);
    setup->trigger();
    TMatrixCyclesForm* form = MatrixCyclesWindow();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_TRUE(form->IntradayWarningLabel->isVisible());
    EXPECT_EQ(form->IntradayWarningLabel->text(), "Matrix Cycles - Not available for Quarterly charts");
    EXPECT_FALSE(Child<QWidget>(form, "MatrixCycleControls")->isVisible());
    // While it shows, the command-state update binds it to the active pane as it is now.
    box_->GetChart()->BarList()->SetFormat('D', box_->GetChart()->GetPriceType());
    main_->UpdateCommandStates();
    EXPECT_FALSE(form->IntradayWarningLabel->isVisible());
    EXPECT_TRUE(Child<QWidget>(form, "MatrixCycleControls")->isVisible());
}

TEST_F(MatrixCyclesWindows, EditorSavesAndLoadsMarketsFromTheMenu) {
    TScriptedPrompt prompt;
    const fs::path demo2 = base_ / "MatrixCycles" / "Markets" / "Demo2";
    bool ran = false;
    WhenShown<TEditMatrixCyclesForm>([&](TEditMatrixCyclesForm* form) {
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), "Edit Matrix Cycles");
        auto* save3 = Child<QPushButton>(form, "SaveCycle3Button");
        EXPECT_FALSE(save3->isEnabled());
        form->NameEdit->setText("Demo2");
        form->mcGrid->item(0, 2)->setText("40");
        ASSERT_TRUE(save3->isEnabled());
        prompt.Answer(kMrYes);
        save3->click();
        std::ifstream in(demo2 / "Cycle3.mc");
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line.substr(0, line.find('\r')), "1,40,10,70");
        // Saving again asks to replace; No keeps the file.
        prompt.Answer(kMrNo);
        save3->click();
        ASSERT_FALSE(prompt.questions.empty());
        EXPECT_EQ(prompt.questions.back().text,
                  "Cylcle 3 exists in market \"Demo2\".\nDo you want to replace it? \n\nIf not, click No to cancel "
                  "and enter a new Market name.");
        // Rows 1 to 5 and 7 filled: five lines.
        for (int r : {0, 1, 2, 3, 4, 6}) form->mcGrid->item(r, 3)->setText(QString::number(10 * (r + 1)));
        prompt.Answer(kMrYes);
        Child<QPushButton>(form, "SaveCycle4Button")->click();
        EXPECT_EQ(prompt.questions.back().text,
                  "\"Point 6\" of \"MC-4\" is blank, so the points end there: \"Point 7\" and the points after it "
                  "are not saved.\n5 valid points found. Do you want to save?");
        std::ifstream four(demo2 / "Cycle4.mc");
        int lines = 0;
        for (std::string l; std::getline(four, l);) ++lines;
        EXPECT_EQ(lines, 5);
        // A file its owner made read-only stays as it was, and the message names it and says why.
        const fs::path four_path = demo2 / "Cycle4.mc";
        std::ifstream before_in(four_path, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(before_in)), std::istreambuf_iterator<char>());
        fs::permissions(four_path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        form->mcGrid->item(0, 3)->setText("99");
        prompt.Answer(kMrYes);
        prompt.Answer(kMrYes);
        Child<QPushButton>(form, "SaveCycle4Button")->click();
        ASSERT_FALSE(prompt.messages.empty());
        EXPECT_EQ(prompt.messages.back(),
                  "Cannot write " + four_path.string() + ": The file is read-only. The file as it was is kept.");
        std::ifstream after_in(four_path, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), std::istreambuf_iterator<char>()), before);
        fs::permissions(four_path, fs::perms::owner_write, fs::perm_options::add);
        // Choosing "Demo" loads it; its 0 line is left out.
        ASSERT_NO_FATAL_FAILURE(ChooseMarketInEditor(form, "Demo"));
        EXPECT_EQ(form->NameEdit->text(), "Demo");
        EXPECT_EQ(form->mcGrid->item(0, 1)->text(), "15");
        EXPECT_EQ(form->mcGrid->item(1, 1)->text(), "35");
        EXPECT_EQ(form->mcGrid->item(2, 1)->text(), "50");
        EXPECT_EQ(form->mcGrid->item(3, 1)->text(), "");
        ran = true;
        form->accept();
    });
    RunMenu(TCommandId::EditMatrixCyclesAction);
    EXPECT_TRUE(ran);
}

// A market's files written by a spreadsheet start with a byte-order mark:
// chosen in the editor, their "Point 1" shows its number, and saving the
// market again writes no mark.
TEST_F(MatrixCyclesWindows, EditorReadsMarketFilesThatStartWithAByteOrderMark) {
    TScriptedPrompt prompt;
    const fs::path sheet = base_ / "MatrixCycles" / "Markets" / "Sheet";
    fs::create_directories(sheet);
    std::ofstream(sheet / "Cycle1.mc", std::ios::binary) << "\xEF\xBB\xBF" "1,20\r\n2,40\r\n";
    std::ofstream(sheet / "Cycle2.mc", std::ios::binary) << "\xEF\xBB\xBF" "1,25,20,30\r\n";
    bool ran = false;
    WhenShown<TEditMatrixCyclesForm>([&](TEditMatrixCyclesForm* form) {
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(ChooseMarketInEditor(form, "Sheet"));
        EXPECT_EQ(form->mcGrid->item(0, 0)->text(), "20");
        EXPECT_EQ(form->mcGrid->item(1, 0)->text(), "40");
        EXPECT_EQ(form->mcGrid->item(0, 1)->text(), "25");
        ASSERT_TRUE(Child<QPushButton>(form, "SaveCycle1Button")->isEnabled());
        prompt.Answer(kMrYes);   // the file is replaced
        prompt.Answer(kMrYes);   // with its two points
        Child<QPushButton>(form, "SaveCycle1Button")->click();
        std::ifstream in(sheet / "Cycle1.mc", std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(saved.substr(0, 4), "1,20") << saved;
        ran = true;
        form->accept();
    });
    RunMenu(TCommandId::EditMatrixCyclesAction);
    EXPECT_TRUE(ran);
}

// A market name that would leave the markets folder is refused by "Save n"
// in the program's own box over the editor, which says why; no question is
// asked, nothing is written, and the keyboard is back in the name's field.
TEST_F(MatrixCyclesWindows, EditorTellsWhyAMarketNameIsRefused) {
    TQtPrompt prompt;
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"EUR/USD", "its name may not hold \"/\" or \"\\\""},
        {"EUR\\USD", "its name may not hold \"/\" or \"\\\""},
        {"..", "\".\" and \"..\" name the markets folder and the folder above it"},
    };
    const auto folders = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(base_ / "MatrixCycles")) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = folders();
    bool ran = false;
    WhenShown<TEditMatrixCyclesForm>([&](TEditMatrixCyclesForm* form) {
        ASSERT_TRUE(form);
        ASSERT_TRUE(ActivateForKeys(form));
        form->mcGrid->item(0, 0)->setText("40");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            form->NameEdit->setText(QString::fromUtf8(c.name));
            auto* save = Child<QPushButton>(form, "SaveCycle1Button");
            ASSERT_TRUE(save->isEnabled());
            form->mcGrid->setFocus();
            std::string told;
            bool over_editor = false;
            WhenShown<TQVMessageBox>([&](TQVMessageBox* box) {
                ASSERT_TRUE(box);
                told = box->MessageLabel->text().toStdString();
                over_editor = box->windowHandle() && box->windowHandle()->transientParent() == form->windowHandle();
                QTest::keyClick(box, Qt::Key_Return);
            });
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_NE(told.find("\"" + std::string(c.name) + "\""), std::string::npos) << told;
            EXPECT_NE(told.find(c.why), std::string::npos) << told;
            EXPECT_TRUE(over_editor) << "the box stands over another window";
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == form->NameEdit; }))
                << "the keyboard is not back in the market's name";
            EXPECT_TRUE(form->isVisible());
        }
        ran = true;
        form->accept();
    });
    RunMenu(TCommandId::EditMatrixCyclesAction);
    EXPECT_TRUE(ran);
    EXPECT_EQ(folders(), before) << "a refused name wrote or made something";
    EXPECT_FALSE(fs::exists(base_ / "MatrixCycles" / "EUR")) << "the name reached outside the markets folder";
}

// A market file saved in the editor is read again by the next "Apply"; an
// "Apply" with the files unchanged keeps the points and their inversions.
TEST_F(MatrixCyclesWindows, ApplyReadsAMarketFileEditedSinceItWasLoaded) {
    TScriptedPrompt prompt;
    RunMenu(TCommandId::MatrixCyclesAction);
    TMatrixCyclesForm* form = MatrixCyclesWindow();
    ASSERT_TRUE(form && form->isVisible());
    ChooseEveryCycleOfDemoAndLunar(form);
    auto* apply = Child<QPushButton>(form, "cmdOK");
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    TMatrixCycleManager& m = Manager();
    ASSERT_EQ(m.ShortTerm->Points.size(), 9u) << "three offsets from three anchors";

    // Unchanged files: Apply keeps the points as they are, inversions too.
    window_->RepaintChart();
    TMatrixDataPoint* two = PaintedPoint(*m.LongTerm, 2);
    ASSERT_TRUE(two);
    std::optional<TMatrixCycleHit> hit = box_->MatrixCycleAt(two->X + 2, two->Y);
    ASSERT_TRUE(hit);
    hit->toggle_inversion();
    const std::string inverted = Bands(*m.LongTerm);
    apply->click();
    EXPECT_EQ(Bands(*m.LongTerm), inverted);

    // MC 1 of "Demo" cut to two offsets in the editor.
    bool edited = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TEditMatrixCyclesForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        ASSERT_NO_FATAL_FAILURE(ChooseMarketInEditor(editor, "Demo"));
        ASSERT_EQ(editor->mcGrid->item(2, 0)->text(), "45");
        editor->mcGrid->item(2, 0)->setText("");
        prompt.Answer(kMrYes);  // replace the file
        prompt.Answer(kMrYes);  // 2 valid points
        Child<QPushButton>(editor, "SaveCycle1Button")->click();
        edited = true;
        editor->accept();
    });
    RunMenu(TCommandId::EditMatrixCyclesAction);
    ASSERT_TRUE(edited);
    EXPECT_EQ(prompt.questions.back().text, "2 valid points found. Do you want to save?");

    ASSERT_TRUE(form->isVisible());
    apply->click();
    EXPECT_EQ(m.ShortTerm->Points.size(), 6u) << "the edited file was read again";
    EXPECT_EQ(Bands(*m.LongTerm), inverted) << "the unchanged files were not";
}

TEST_F(MatrixCyclesWindows, LabelPalettesPlaceLabelsAndPressTheNextButton) {
    RunMenu(TCommandId::MatrixCyclesLabelsAction);
    TMatrixCyclesLabelForm* labels = MatrixCyclesLabelWindow();
    ASSERT_TRUE(labels && labels->isVisible());
    auto captions = [&] {
        QStringList list;
        for (TLabelPaletteButton* b : labels->Buttons()) list << b->text();
        return list.join(' ').toStdString();
    };
    labels->TabControl->setCurrentIndex(2);
    EXPECT_EQ(captions(), "1 (1) 2 3 4 5 6 7 8 9 10 11 (11)");
    labels->TabControl->setCurrentIndex(1);
    EXPECT_EQ(captions(), "1 2 3 4 5 6 7 8");

    // The last button placed wraps to the first.
    TLabelPaletteButton* last = labels->Buttons().back();
    QTest::mouseClick(last, Qt::LeftButton);
    ASSERT_TRUE(dynamic_cast<TPivotLabelsTool*>(LineToolSlot().CurrentTool()));
    const int before = box_->Lines().Count();
    const int bar = box_->View().LastVisibleBar - 10;
    QTest::mouseClick(box_, Qt::LeftButton, {},
                      {box_->View().BarToX(bar), box_->View().PriceToY(box_->GetChart()->GetHigh(bar))});
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    auto* placed = dynamic_cast<TPivotLabel*>(box_->Lines().GetLine(box_->Lines().Count() - 1));
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Label, "8");
    EXPECT_TRUE(labels->Buttons().front()->isChecked());
    EXPECT_FALSE(last->isChecked());
    labels->CloseClick();
    EXPECT_FALSE(LineToolSlot().CurrentTool());

    // "Label pivots" shows the pivot palette.
    MainButton(TCommandId::xcmdPivotLabels)->click();
    QApplication::processEvents();
    TfrmPivotLabels* pivots = PivotLabelsWindow();
    ASSERT_TRUE(pivots && pivots->isVisible());
    ASSERT_TRUE(box_->HasPrimarySwings());
    QToolButton* hot = pivots->HotPivotsButton();
    ASSERT_TRUE(hot->isVisible()) << "shown with primary swings";
    EXPECT_FALSE(hot->isChecked());
    hot->click();
    EXPECT_TRUE(box_->HotPivots);
    EXPECT_TRUE(hot->isChecked());
    // The main window's own Hot pivots button tells the shown palette.
    MainButton(TCommandId::cmdHotPivots)->click();
    EXPECT_FALSE(box_->HotPivots);
    EXPECT_FALSE(hot->isChecked());
}

TEST_F(MatrixCyclesWindows, BarLabelOptionsFromTheRightClick) {
    // An intraday chart: "Number of CDs" cleared and disabled, stored "No".
    {
        TQvDeskIni ini;
        ini.WriteYesNo("BarLabelOptions", "DeltaCD", true);
    }
    box_->GetChart()->BarList()->SetFormat('I', box_->GetChart()->GetPriceType());
    RightClickDialog(MainButton(TCommandId::xcmdDates), "Bar Date-Price Label Options", [](QDialog& d) {
        auto* cds = d.findChild<QCheckBox*>("DeltaCDCheckBox");
        ASSERT_TRUE(cds);
        EXPECT_FALSE(cds->isChecked());
        EXPECT_FALSE(cds->isEnabled());
        d.findChild<QCheckBox*>("DateCheckBox")->setChecked(true);
        d.findChild<QPushButton*>("OKButton")->click();
    });
    EXPECT_FALSE(TQvDeskIni().ReadYesNo("BarLabelOptions", "DeltaCD"));
    EXPECT_TRUE(TQvDeskIni().ReadYesNo("BarLabelOptions", "Date"));
    EXPECT_TRUE(dynamic_cast<TBarLabelsTool*>(LineToolSlot().CurrentTool())) << "OK starts the bar-label tool";

    // "Auto" with neither pivot box ticked: no tool, no labels.
    box_->GetChart()->BarList()->SetFormat('D', box_->GetChart()->GetPriceType());
    ASSERT_TRUE(box_->HasPrimarySwings());
    const int before = box_->Lines().Count();
    RightClickDialog(MainButton(TCommandId::xcmdDates), "Bar Date-Price Label Options", [](QDialog& d) {
        auto* automatic = d.findChild<QPushButton*>("AutoButton");
        ASSERT_TRUE(automatic && automatic->isEnabled());
        automatic->click();
    });
    EXPECT_FALSE(LineToolSlot().CurrentTool());
    EXPECT_EQ(box_->Lines().Count(), before);
}

TEST_F(MatrixCyclesWindows, AddTextPlacesTheTypedText) {
    MainButton(TCommandId::xcmdAddText)->click();
    QApplication::processEvents();
    TfrmAddText* form = AddTextWindow();
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    auto* go = Child<QPushButton>(form, "ContinueButton");
    go->click();
    EXPECT_FALSE(LineToolSlot().CurrentTool()) << "an empty memo starts no tool";

    // The window took the keyboard as it opened: the letters are the text, and
    // "o" (colour bars) and the other chart keys run nothing.
    ASSERT_EQ(QApplication::focusWidget(), form->Memo());
    const bool colour_bars = main_->CommandAction(TCommandId::ColorBarsMenuItem)->isChecked();
    QTest::keyClicks(QApplication::focusWidget(), "Target zone");
    EXPECT_EQ(form->Memo()->toPlainText(), "Target zone");
    EXPECT_EQ(main_->CommandAction(TCommandId::ColorBarsMenuItem)->isChecked(), colour_bars);
    go->click();
    ASSERT_TRUE(dynamic_cast<TAddTextTool*>(LineToolSlot().CurrentTool()));
    const int before = box_->Lines().Count();
    const int bar = box_->View().LastVisibleBar - 20;
    QTest::mouseClick(box_, Qt::LeftButton, {},
                      {box_->View().BarToX(bar), box_->View().PriceToY(box_->GetChart()->GetClose(bar))});
    ASSERT_EQ(box_->Lines().Count(), before + 1);
    auto* text = dynamic_cast<TText*>(box_->Lines().GetLine(box_->Lines().Count() - 1));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetLines(), "Target zone");
}

// A tool window opened on one chart (Matrix Cycles from the menu, Fib Price
// and the Line Tools panel from their buttons); the user then chooses
// another chart, by its tab or by File > New Chart, and closes the tool
// window: the chart chosen last stays the active one, with the keyboard in
// it, and the next command acts on it, not on the chart the tool opened on.
TEST_F(MatrixCyclesWindows, ClosingAToolWindowKeepsTheChartChosenLastActive) {
    auto button = [this](TCommandId id) { return MainButton(id); };
    struct Tool {
        const char* name;
        std::function<QWidget*()> open;  // the tool window it showed
        std::function<QAbstractButton*(QWidget*)> close;
    };
    const Tool tools[] = {
        {"Matrix Cycles",
         [this] {
             RunMenu(TCommandId::MatrixCyclesAction);
             return static_cast<QWidget*>(MatrixCyclesWindow());
         },
         [](QWidget* w) { return static_cast<QAbstractButton*>(w->findChild<QPushButton*>("cmdCancel")); }},
        {"Fib Price",
         [&] {
             button(TCommandId::xcmdFibPrice)->click();
             return static_cast<QWidget*>(FibPriceWindow());
         },
         [](QWidget* w) { return static_cast<QAbstractButton*>(w->findChild<QPushButton*>("CloseButton")); }},
        {"Line Tools",
         [&] {
             button(TCommandId::ShowLineToolsButton)->click();
             return main_->CommandWidget(TCommandId::LineToolsPanel);
         },
         [&](QWidget*) { return button(TCommandId::CloseLineToolsPanelButton); }},
    };
    auto active_chart = [this] { return qobject_cast<TChartChildWindow*>(main_->MdiArea()->activeSubWindow()); };
    // The user clicks into a window: the window system activates it.
    auto click_into = [](QWidget* w) {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    // The chart's tab clicked, then its pane: it is the chart the user works in.
    auto choose_by_tab = [&](TChartChildWindow* chart) {
        ASSERT_TRUE(click_into(main_.get()));
        const auto order = main_->ScreenManager()->WindowsInTabOrder();
        const auto at = std::find(order.begin(), order.end(), chart);
        ASSERT_NE(at, order.end());
        QTabBar* tabs = main_->ChartTabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(static_cast<int>(at - order.begin())).center());
        ASSERT_TRUE(WaitFor([&] { return active_chart() == chart; })) << "the tab chose no chart";
    };
    auto new_chart = [&]() -> TChartChildWindow* {
        EXPECT_TRUE(click_into(main_.get()));
        WhenModalShown([](QWidget* w) {
            auto* charts = w ? w->findChild<QTableWidget*>("grdCharts") : nullptr;
            ASSERT_TRUE(charts);
            w->findChild<QTableWidget*>("grdPortfolios")->selectRow(1);  // "Demo"
            const QList<QTableWidgetItem*> found = charts->findItems("Alpha", Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty());
            charts->selectRow(found.front()->row());
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        // File > "New Chart..." (Ctrl+N).
        main_->UpdateCommandStates();
        EXPECT_TRUE(main_->NewChartAction()->isEnabled());
        main_->NewChartAction()->trigger();
        QApplication::processEvents();
        return active_chart();
    };
    TChartChildWindow* first = window_;
    for (const Tool& tool : tools) {
        for (bool by_tab : {true, false}) {
            SCOPED_TRACE(std::string(tool.name) + (by_tab ? ", another chart by its tab" : ", a new chart"));
            choose_by_tab(first);
            ASSERT_TRUE(click_into(main_.get()));
            first->ChartBox()->setFocus(Qt::MouseFocusReason);
            ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == first->ChartBox(); }));
            QWidget* tool_window = tool.open();
            ASSERT_TRUE(tool_window && tool_window->isVisible());
            ASSERT_TRUE(click_into(tool_window));

            TChartChildWindow* chosen = nullptr;
            if (by_tab) {
                const auto order = main_->ScreenManager()->WindowsInTabOrder();
                const auto other = std::find_if(order.begin(), order.end(), [&](auto* w) { return w != first; });
                if (other == order.end()) {
                    chosen = new_chart();
                    ASSERT_TRUE(chosen && chosen != first);
                    choose_by_tab(first);
                } else {
                    chosen = qobject_cast<TChartChildWindow*>(*other);
                }
                ASSERT_TRUE(chosen);
                choose_by_tab(chosen);
            } else {
                chosen = new_chart();
                ASSERT_TRUE(chosen && chosen != first) << "no new chart opened";
            }
            ASSERT_EQ(main_->ActiveChartBox(), chosen->ChartBox());

            ASSERT_TRUE(click_into(tool_window));
            QAbstractButton* close = tool.close(tool_window);
            ASSERT_TRUE(close && close->isVisible());
            QTest::mouseClick(close, Qt::LeftButton);
            ASSERT_FALSE(tool_window->isVisible());
            ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == main_.get(); }))
                << "the keyboard did not come back to the main window";
            QApplication::processEvents();
            EXPECT_EQ(active_chart(), chosen) << "the chart the tool opened on is active again";
            EXPECT_EQ(main_->ActiveChartBox(), chosen->ChartBox()) << "the next command acts on another chart";
            QWidget* keys = QApplication::focusWidget();
            EXPECT_TRUE(keys && !first->isAncestorOf(keys)) << "the keyboard went back to the first chart";
        }
    }
}

}  // namespace matrix_cycles_ui_test
