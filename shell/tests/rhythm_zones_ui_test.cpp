// The rhythm-zone windows reached from the running main window on the
// offscreen platform: the Reports menu's PRZ command shows "Price Rhythm
// Zones" with a report in the chart window's PRZ column, the TRZ command
// opens a "TRZ" pane with its report; the chart window's PRZ column popup
// opens the price detail.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_box_parts.h"
#include "chart/ui/histogram_makers.h"
#include "chart/ui/indicator_option_forms.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/markee.h"
#include "chart/ui/price_box.h"
#include "chart/ui/time_box.h"
#include "chart/ui/time_study_pane.h"
#include "chart/ui/time_study_pane_manager.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/message_forms.h"
#include "core/ui/tests/clipped_texts.h"
#include "core/ui/tests/qt_test_support.h"
#include "core/ui/tests/text_recorder.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/tests/demo_swings.h"
#include "shell/tests/element_verdict.h"
#include "shell/tests/printed_lines.h"
#include "shell/tests/run_command.h"
#include "shell/base/charts_lock.h"
#include "shell/base/program_host.h"
#include "shell/command_ids.h"
#include "shell/key_map.h"
#include "shell/print_layout.h"
#include "shell/tests/window_place_checks.h"
#include "shell/ui/key_map_filter.h"
#include "shell/ui/main_form.h"
#include "shell/ui/main_window_keys.h"
#include "shell/ui/screen_manager.h"
#include "swings/tests/swing_fixtures.h"
#include "swings/ui/rhythm_zone_detail.h"
#include "swings/ui/rhythm_zone_reports.h"
#include "swings/ui/rhythm_zone_windows.h"
#include "swings/ui/swings_plugin.h"
#include "studies/ui/studies_plugin.h"
#include "tools/ui/line_tool_slot.h"
#include "tools/ui/tools_windows.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace rz_shell_test {

class RhythmZonesFromMainWindow : public TMainWindowChartFixture {
protected:
    void SetUp() override {
        ClearTimeStudyAnalysisMakers();
        TMainWindowChartFixture::SetUp();
        RegisterSwings();
        InstallDemoSwings(*box_);
        box_->Marker().ShowMarker();
        main_->ScreenManager()->UpdateMainCommands();
        QApplication::processEvents();
    }
    void TearDown() override {
        TMainWindowChartFixture::TearDown();
        ResetChartWindowServices();
        ClearTimeStudyAnalysisMakers();
    }
    // A key as the window system sends it: to the focused widget. The user
    // gives the chart the keys back with a click in its pane, which the
    // window system answers by activating the main window.
    void PressChartKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        if (QApplication::focusWidget() != box_) {
            ASSERT_TRUE(ActivateForKeys(main_.get()));
            QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 2, 5));
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, box_) << (focus ? focus->metaObject()->className() : "none") << " "
                               << (focus ? focus->objectName().toStdString() : "");
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    // The detail window shows its texts and its whole grid, maximized as it
    // opens and restored by the user, when it stands beside the main window.
    void ExpectWholeMaximizedAndRestored(QDialog* detail) {
        const std::string title = detail->windowTitle().toStdString();
        QApplication::processEvents();
        EXPECT_TRUE(detail->isMaximized()) << title;
        ExpectWhole(detail, title + " maximized");
        detail->showNormal();
        QApplication::processEvents();
        EXPECT_FALSE(detail->isMaximized()) << title;
        ExpectWhole(detail, title + " restored");
        ExpectBesideTheMainWindow(*main_, detail, title + " restored");
    }
    // The swing grid that `button` of the detail window opens shows its
    // texts and every cell whole, centred on the screen.
    static void ExpectWholeSwingGrid(QDialog* detail, const char* button, const QString& title) {
        auto* more = detail->findChild<QPushButton*>(button);
        ASSERT_TRUE(more);
        AnswerDialogOpenedBy([more] { more->click(); }, title, [&](QDialog& grid) {
            QApplication::processEvents();
            ExpectWhole(&grid, title.toStdString());
            const QRect screen = grid.screen()->availableGeometry();
            EXPECT_LE(std::abs(grid.frameGeometry().center().x() - screen.center().x()), 1) << title.toStdString();
            EXPECT_LE(std::abs(grid.frameGeometry().center().y() - screen.center().y()), 1) << title.toStdString();
            grid.accept();
        });
    }
    // No text of the window cut, every cell of its grid inside the grid's
    // view, and the window's frame on the screen's free area.
    static void ExpectWhole(QWidget* w, const std::string& what) {
        EXPECT_EQ(clipped_texts::Find(w), std::vector<std::string>{}) << what;
        auto* grid = w->findChild<QTableWidget*>();
        ASSERT_TRUE(grid) << what;
        ASSERT_GT(grid->rowCount(), 0) << what;
        // Cells inside the grid's view and the view inside the window.
        const QRect view = grid->viewport()->rect();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QRect cell = grid->visualRect(grid->model()->index(r, c));
                const QRect in_window(grid->viewport()->mapTo(w, cell.topLeft()), cell.size());
                EXPECT_TRUE(view.contains(cell) && w->rect().contains(in_window))
                    << what << ": row " << r << " column " << c << " at " << in_window.x() << "," << in_window.y()
                    << " " << cell.width() << "x" << cell.height() << " in a window of " << w->width() << "x"
                    << w->height();
            }
        // Labels and buttons inside the window.
        for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible()) continue;
            EXPECT_TRUE(w->rect().contains(child->geometry()))
                << what << ": " << clipped_texts::Name(child) << " at " << child->x() << "," << child->y() << " "
                << child->width() << "x" << child->height() << " in a window of " << w->width() << "x" << w->height();
        }
        const QRect screen = w->screen()->availableGeometry();
        const QRect frame = w->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << what << ": frame at " << frame.x() << "," << frame.y() << " "
                                            << frame.width() << "x" << frame.height();
    }
    void Run(TCommandId id) { RunMainCommand(*main_, id); }
    // The marker, on the last pivot, goes one pivot back by key, and the TRZ
    // command projects from there into a pane of its own.
    void OpenTrzPane() {
        box_->GetState().ShowSwings();
        PressChartKey(Qt::Key_End);
        PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(box_->MarkerBarNumber(), 380);
        box_->View().SetRange(280, 400);   // End scrolled the view; the zone's pivots back in sight
        Run(TCommandId::TRZAction);
    }
    // Once a modal window of class TDetail shows, the user's Esc closes it;
    // `closed` tells whether it did.
    template <class TDetail>
    static void CloseWithEscWhenShown(bool& closed) {
        closed = false;
        WhenShown<TDetail>([&closed](TDetail* detail) {
            if (ActivateForKeys(detail)) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = !detail->isVisible();
            if (!closed) detail->close();
        });
    }
};

}  // namespace rz_shell_test

using rz_shell_test::RhythmZonesFromMainWindow;

TEST_F(RhythmZonesFromMainWindow, PrzCommandShowsTheWindowAndTheColumnsDetail) {
    Run(TCommandId::PRZAction);
    auto* form = window_->findChild<TfrmPriceRhythmZones*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    auto* column = window_->findChild<TQvPriceStudyBox*>("PRZColumn");
    ASSERT_TRUE(column->isVisible());
    auto* report = dynamic_cast<TPRZReport*>(column->Analysis());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ProjectFromIndex, 10) << "the marker went to the last pivot";
    // The window follows the marker as the user moves it with the chart's keys.
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(box_->MarkerBarNumber(), 380);
    report = dynamic_cast<TPRZReport*>(column->Analysis());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ProjectFromIndex, 9) << "the marker went back one pivot";
    EXPECT_TRUE(form->isVisible());
    form->findChild<QPushButton*>("cmdOk")->click();
    EXPECT_FALSE(form->isVisible());

    // The PRZ column's popup offers the detail, which opens modal.
    bool seen = false;
    WhenShown<TfrmZoneDetail>([&](TfrmZoneDetail* detail) {
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->windowTitle(), "Price Rhythm Zone Detail");
        ExpectWholeMaximizedAndRestored(detail);
        ExpectWholeSwingGrid(detail, "cmdRetDetail", "PRZ Swings");
        ExpectWholeSwingGrid(detail, "cmdAltDetail", "PRZ Swings");
        seen = true;
        detail->accept();
    });
    QAction* item = window_->findChild<QMenu*>("PRZManagementMenu")->findChild<QAction*>("ShowPRZDetailItem");
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(RhythmZonesFromMainWindow, TrzCommandOpensAPaneWithTheReport) {
    OpenTrzPane();
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 1);
    auto* report = dynamic_cast<TTRZReport*>(window_->TimeStudies().PaneAt(1)->Analysis());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->ProjectFromIndex, 9);
    EXPECT_EQ(report->GetProjectFromType(), 'H');

    // Its "Details..." button opens the time detail.
    bool seen = false;
    WhenShown<TTimeRhythmZoneDetailForm>([&](TTimeRhythmZoneDetailForm* detail) {
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->windowTitle(), "Time Rhythm Zone Detail");
        ExpectWholeMaximizedAndRestored(detail);
        ExpectWholeSwingGrid(detail, "cmdRetDetail", "TRZ Swings");
        ExpectWholeSwingGrid(detail, "cmdAltDetail", "TRZ Swings");
        seen = true;
        detail->accept();
    });
    QPushButton* details = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == "Details...") details = b;
    ASSERT_TRUE(details);
    details->click();
    EXPECT_TRUE(seen);
}

namespace rz_print_test {

QRectF AreaOf(const TPixelRect& r) { return QRectF(r.left, r.top, r.Width(), r.Height()); }

// Two boxes that share more than an edge.
bool Overlap(const QRectF& a, const QRectF& b) {
    constexpr double kEdge = 0.5;
    return a.left() + kEdge < b.right() && b.left() + kEdge < a.right() && a.top() + kEdge < b.bottom() &&
           b.top() + kEdge < a.bottom();
}

bool Within(const QRectF& inner, const QRectF& outer) {
    constexpr double kEdge = 0.5;
    return inner.left() >= outer.left() - kEdge && inner.right() <= outer.right() + kEdge &&
           inner.top() >= outer.top() - kEdge && inner.bottom() <= outer.bottom() + kEdge;
}

std::string Describe(const TRecordedText& t) {
    const QRectF b = t.Box();
    return "'" + t.text + "' at " + std::to_string(static_cast<int>(b.left())) + "," +
           std::to_string(static_cast<int>(b.top())) + " " + std::to_string(static_cast<int>(b.width())) + "x" +
           std::to_string(static_cast<int>(b.height()));
}

// The texts that are more than blanks whose baseline starts in `area`.
std::vector<TRecordedText> TextsIn(const TTextRecorder& page, const QRectF& area) {
    std::vector<TRecordedText> out;
    for (const TRecordedText& t : page.Drawn())
        if (!QString::fromStdString(t.text).trimmed().isEmpty() && area.contains(QPointF(t.x, t.y)))
            out.push_back(t);
    return out;
}

std::vector<std::string> OverlappingPairs(const std::vector<TRecordedText>& texts) {
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (Overlap(texts[i].Box(), texts[j].Box()))
                out.push_back(Describe(texts[i]) + " and " + Describe(texts[j]));
    return out;
}

struct TPrintCase {
    int dpi;
    int first_bar, last_bar;  // the view printed
};

}  // namespace rz_print_test

// The chart with its TRZ pane (and a time band under it) printed on a
// landscape letter page at a printer's resolution: the time axis chooses its
// labels from the widths they have on paper, so no two labels, no two texts
// of the pane and no price label and its tick share a pixel, and everything
// lies on the page, in its pane.
TEST_F(RhythmZonesFromMainWindow, PrintedChartKeepsItsTextsApartAtPrinterResolution) {
    using namespace rz_print_test;
    OpenTrzPane();
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 1);
    TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(1);
    ASSERT_TRUE(dynamic_cast<TTRZReport*>(pane->Analysis()));
    const TChart& chart = *box_->GetChart();
    pane->SetTimeBand(true, chart.GetBar(330).Date, chart.GetBar(300).Date, 0, 30, 0, 60, "Band");

    const TPrintCase cases[] = {{300, 280, 400}, {600, 280, 400}, {300, 1, 400},
                                {600, 1, 400},   {600, 370, 400}, {1200, 280, 400}};
    for (const TPrintCase& c : cases) {
        const std::string row = std::to_string(c.dpi) + " dpi, bars " + std::to_string(c.first_bar) + "-" +
                                std::to_string(c.last_bar);
        box_->View().SetRange(c.first_bar, c.last_bar);
        QApplication::processEvents();
        TTextRecorder page(11 * c.dpi, 17 * c.dpi / 2, c.dpi);
        const TRect r = PrintPageRect(page.width(), page.height(), c.dpi, c.dpi, ReadPrintMargins(true));
        {
            QPainter painter(&page);
            window_->PrintToRect(painter, QRect(r.left, r.top, r.width, r.height));
        }
        const QRectF paper = page.PageRect();
        // No text over another anywhere on the page (the last price's label
        // aside, written on its own background over the price axis).
        const QRectF prices = AreaOf(window_->PriceBox()->PrintRect());
        std::vector<TRecordedText> all_texts;
        for (const TRecordedText& t : TextsIn(page, paper))
            if (!(t.text[0] == ' ' && prices.contains(QPointF(t.x, t.y)))) all_texts.push_back(t);
        EXPECT_EQ(OverlappingPairs(all_texts), std::vector<std::string>{}) << row;
        for (const TRecordedText& t : page.Drawn())
            EXPECT_TRUE(Within(t.Box(), paper)) << row << ": off the page: " << Describe(t);

        // The time axis: ticks a sixteenth of an inch long, labels apart and in the axis.
        const QRectF axis = AreaOf(window_->TimeBox()->PrintRect());
        const std::vector<TRecordedText> labels = TextsIn(page, axis);
        EXPECT_GE(labels.size(), 5u) << row;
        EXPECT_EQ(OverlappingPairs(labels), std::vector<std::string>{}) << row;
        for (const TRecordedText& t : labels)
            EXPECT_TRUE(t.Box().top() >= axis.top() && t.Box().bottom() <= axis.bottom())
                << row << ": out of the axis: " << Describe(t);
        int ticks = 0;
        for (const TRecordedLine& l : page.Lines()) {
            const QLineF& line = l.line;
            if (line.x1() != line.x2() || !axis.contains(line.p1())) continue;
            ++ticks;
            EXPECT_EQ(std::abs(line.y2() - line.y1()), c.dpi / 16) << row << ": tick at " << line.x1();
        }
        EXPECT_GE(ticks, static_cast<int>(labels.size())) << row;

        // The pane: TRZ's line of ranges at the top and the band's caption at
        // the bottom, none over another, all inside the pane.
        const QRectF pane_area = AreaOf(pane->PrintRect());
        const std::vector<TRecordedText> pane_texts = TextsIn(page, pane_area);
        EXPECT_GE(pane_texts.size(), 5u) << row;
        EXPECT_EQ(OverlappingPairs(pane_texts), std::vector<std::string>{}) << row;
        for (const TRecordedText& t : pane_texts)
            EXPECT_TRUE(Within(t.Box(), pane_area)) << row << ": out of the pane: " << Describe(t);

        // The price axis: grid labels apart, inside the axis, clear of every
        // tick. The last price's label starts with a blank and is written on
        // its own background over the axis, as on screen.
        std::vector<TRecordedText> grid_labels;
        for (const TRecordedText& t : TextsIn(page, prices))
            if (t.text[0] != ' ') grid_labels.push_back(t);
        EXPECT_GE(grid_labels.size(), 5u) << row;
        EXPECT_EQ(OverlappingPairs(grid_labels), std::vector<std::string>{}) << row;
        for (const TRecordedText& t : grid_labels) {
            const QRectF box = t.Box();
            EXPECT_TRUE(box.left() >= prices.left() && box.right() <= prices.right())
                << row << ": out of the axis: " << Describe(t);
            for (const TRecordedLine& l : page.Lines()) {
                const QLineF& line = l.line;
                if (line.y1() != line.y2() || !prices.contains(line.p1())) continue;
                const bool crosses = line.y1() > box.top() && line.y1() < box.bottom() &&
                                     std::max(line.x1(), line.x2()) >= box.left() &&
                                     std::min(line.x1(), line.x2()) <= box.right();
                EXPECT_FALSE(crosses) << row << ": the tick at row " << line.y1() << " crosses " << Describe(t);
            }
        }
    }

    // The print command's own way onto a PDF, rendered: the time axis under
    // its tick rows is mostly paper, not a band of ink.
    box_->View().SetRange(280, 400);
    for (const int dpi : {300, 600}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(dpi);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Landscape);
        const std::string pdf = (base_ / ("chart" + std::to_string(dpi) + ".pdf")).string();
        printer.setOutputFileName(QString::fromStdString(pdf));
        main_->ScreenManager()->PrintActiveChart(printer);
        const std::string png = (base_ / ("chart" + std::to_string(dpi))).string();
        if (std::system(("pdftoppm -r 150 -png -singlefile '" + pdf + "' '" + png + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "pdftoppm is not installed";
        const QImage sheet(QString::fromStdString(png + ".png"));
        ASSERT_FALSE(sheet.isNull());
        const TPixelRect axis = window_->TimeBox()->PrintRect();
        const double k = 150.0 / dpi;
        const int top = static_cast<int>((axis.top + dpi / 16) * k) + 1, bottom = static_cast<int>(axis.bottom * k);
        const int left = static_cast<int>(axis.left * k) + 1, right = static_cast<int>(axis.right * k);
        ASSERT_LT(top, bottom);
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (qGray(sheet.pixel(x, y)) < 128) ++dark;
        EXPECT_LT(dark, (bottom - top) * (right - left) / 6) << dpi << " dpi: the labels' strip is mostly ink";
    }
}

// A detail window gives the keyboard back to the window it was opened from
// as it closes: Esc then closes the time rhythm-zone window, and after the
// price detail the chart's keys work again.
TEST_F(RhythmZonesFromMainWindow, ClosedDetailsGiveTheKeyboardBackToTheirOpener) {
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_End);
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    box_->View().SetRange(280, 400);
    Run(TCommandId::TRZAction);
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_TRUE(ActivateForKeys(form));
    auto* details = form->findChild<QPushButton*>("cmdDetails");
    ASSERT_TRUE(details);
    details->setFocus();
    bool closed = false;
    CloseWithEscWhenShown<TTimeRhythmZoneDetailForm>(closed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // "Details..."
    ASSERT_TRUE(closed) << "Esc closed the time detail";
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }))
        << "the keyboard went to " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    ASSERT_TRUE(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible()) << "Esc reached the time rhythm-zone window";

    // The price detail from the PRZ column's popup: back to the chart.
    Run(TCommandId::PRZAction);
    auto* prz = window_->findChild<TfrmPriceRhythmZones*>();
    ASSERT_TRUE(prz);
    prz->hide();
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    CloseWithEscWhenShown<TfrmZoneDetail>(closed);
    QAction* item = window_->findChild<QMenu*>("PRZManagementMenu")->findChild<QAction*>("ShowPRZDetailItem");
    ASSERT_TRUE(item);
    item->trigger();
    ASSERT_TRUE(closed) << "Esc closed the price detail";
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == main_.get(); }));
    EXPECT_EQ(QApplication::focusWidget(), box_) << "the chart has the keys again";
}

// "Details..." clicked as soon as the time rhythm-zone window shows, before
// the window system's activation of it came (the main window still holds the
// keyboard): the closed detail gives the keyboard to the rhythm-zone window
// all the same, and Esc there closes it.
TEST_F(RhythmZonesFromMainWindow, DetailsClickedBeforeTheWindowWasActivatedGiveItTheKeyboard) {
    OpenTrzPane();
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_TRUE(ActivateForKeys(main_.get()));
    box_->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box_);
    auto* details = form->findChild<QPushButton*>("cmdDetails");
    ASSERT_TRUE(details);
    bool closed = false;
    CloseWithEscWhenShown<TTimeRhythmZoneDetailForm>(closed);
    QTest::mouseClick(details, Qt::LeftButton);
    ASSERT_TRUE(closed) << "Esc closed the time detail";
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }))
        << "the keyboard went to "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    ASSERT_TRUE(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible()) << "Esc reached the time rhythm-zone window";
}

// A discard the rhythm-zone windows refuse ("60"), their Ok clicked (which
// has the keyboard as the box shows): once the box is answered, and the
// window manager has answered its close by activating the main window
// (passing over the tool window), the keyboard is in the discard field.
// "12" typed there replaces the text, and Return gives it with no box told.
TEST_F(RhythmZonesFromMainWindow, AfterARefusedDiscardTheKeyboardIsInTheField) {
    TQtPrompt boxes;
    const struct {
        const char* what;
        std::function<QWidget*()> open;
    } cases[] = {
        {"PRZ", [this]() -> QWidget* {
             Run(TCommandId::PRZAction);
             return window_->findChild<TfrmPriceRhythmZones*>();
         }},
        {"TRZ", [this]() -> QWidget* {
             OpenTrzPane();
             return window_->findChild<TfrmTimeRhythmZones*>();
         }},
    };
    for (const auto& c : cases) {
        QWidget* form = c.open();
        ASSERT_TRUE(form && form->isVisible()) << c.what;
        ASSERT_TRUE(ActivateForKeys(form)) << c.what;
        auto* discard = form->findChild<QAbstractSpinBox*>("txtHighLowDiscard");
        auto* ok = form->findChild<QPushButton*>("cmdOk");
        ASSERT_TRUE(discard && ok) << c.what;
        discard->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([discard] { return discard->hasFocus(); })) << c.what;
        QTest::keyClick(discard, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(discard, "60");
        int told = 0;
        WhenModalShown([&told](QWidget* box) {
            ++told;
            if (ActivateForKeys(box)) KeyClickWhereSent(Qt::Key_Return);
            if (box->isVisible()) box->close();
        });
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_EQ(told, 1) << c.what << ": the refusal was not told once";
        TActivationSeen answer(main_.get());
        main_->activateWindow();   // the window manager's own choice, as the box goes
        ASSERT_TRUE(WaitFor([&answer] { return answer.seen; })) << c.what;
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form && QApplication::focusWidget() == discard; }))
            << c.what << ": the keyboard is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_EQ(ModalWindowsDuring([&] {
                      QTest::keyClicks(QApplication::focusWidget(), "12");
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                  }),
                  0)
            << c.what << ": told again";
        EXPECT_EQ(static_cast<QSpinBox*>(discard)->value(), 12) << c.what;
        form->close();
        QApplication::processEvents();
    }
}

// In a small window the time-study pane shares the height with the price
// pane instead of keeping its own while the price pane shrinks to a strip;
// in a large one it has its set height.
TEST_F(RhythmZonesFromMainWindow, TimeStudyPaneSharesASmallWindowsHeight) {
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_End);
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    Run(TCommandId::TRZAction);
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 1);
    TQvTimeStudyBox* pane = window_->TimeStudies().PaneAt(1);
    const int set_height = window_->TimeStudies().PaneHeight();
    ASSERT_TRUE(pane && pane->isVisible());
    struct Case {
        QSize size;
        bool small;
    };
    window_->showNormal();
    for (const Case& c : {Case{{380, 200}, true}, Case{{380, 260}, true}, Case{{800, 700}, false}}) {
        window_->resize(c.size);  // as tiling or the user's drag leaves it
        QApplication::processEvents();
        const std::string what = std::to_string(c.size.width()) + "x" + std::to_string(c.size.height());
        EXPECT_GT(pane->height(), 0) << what;
        if (c.small) {
            ASSERT_LT(window_->widget()->height(), 3 * set_height) << what;
            EXPECT_LE(pane->height(), box_->height()) << what << ": no taller than the price pane";
        } else {
            EXPECT_EQ(pane->height(), set_height) << what;
        }
        EXPECT_LE(pane->geometry().bottom(), window_->widget()->height() - 1) << what;
    }
}

namespace rz_pen_test {

QRect AreaOf(const TPixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace rz_pen_test

class PrintedPens : public RhythmZonesFromMainWindow {
protected:
    void SetUp() override {
        RhythmZonesFromMainWindow::SetUp();
        // Swings of unequal lengths in bars and price, so that both zones
        // have a width to draw: the demo's even swings give zones of one
        // date and one price. The reference pivots and the marker's pivots
        // stay at 300, 350 and 380.
        auto m = std::make_unique<swing_fixtures::TListManager>(MakeSwingsPane(*box_), &box_->GetState());
        const TChart& chart = *box_->GetChart();
        m->lists[1] = swing_fixtures::PivotsAt(chart, {300, 306, 321, 329, 344, 350, 357, 371, 380, 390}, true);
        m->lists[2] = swing_fixtures::PivotsAt(chart, {300, 350, 380}, true);
        InstallSwingsManager(*box_, std::move(m));
        box_->View().SetRange(280, 400);
    }
    void TearDown() override {
        RhythmZonesFromMainWindow::TearDown();
        SetHistogramAnalysisMaker(nullptr);
        ClearIndicatorOptionForms();
        for (const std::string& name : ChartBoxPartNames()) RegisterChartBoxPart(name, {});
    }
    // The pane's tab clicked, as the user brings a pane to the front: the
    // page shows the front pane of tabbed panes.
    void BringToFront(TQvTimeStudyBox* pane) {
        auto* tabs = window_->findChild<QTabBar*>();
        ASSERT_TRUE(tabs);
        int index = -1;
        for (int i = 1; i <= window_->TimeStudies().PaneCount(); ++i)
            if (window_->TimeStudies().PaneAt(i) == pane) index = i - 1;
        ASSERT_GE(index, 0);
        if (tabs->currentIndex() != index) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(tabs->currentIndex(), index);
    }
};

// The chart with its PRZ column, its TRZ pane and an RSI pane, printed at
// the printer's resolution: a line keeps the thickness it has on the
// screen, so at 600 and 1200 dpi it is as many times wider as the page's
// pixels are smaller; on the screen the lines keep their widths.
TEST_F(PrintedPens, LinesKeepTheirScreenThicknessOnThePage) {
    using namespace rz_pen_test;
    using printed_lines::LineThickness;
    RegisterStudies();
    OpenTrzPane();
    Run(TCommandId::PRZAction);   // projected from the marker's pivot too
    ASSERT_NO_FATAL_FAILURE(AddRsiPane(2));
    auto* prz = window_->findChild<TQvPriceStudyBox*>("PRZColumn");
    ASSERT_TRUE(prz && prz->isVisible());
    TQvTimeStudyBox* trz = window_->TimeStudies().PaneAt(1);
    TQvTimeStudyBox* rsi = window_->TimeStudies().PaneAt(2);
    ASSERT_TRUE(dynamic_cast<TTRZReport*>(trz->Analysis()));
    ASSERT_TRUE(dynamic_cast<TPRZReport*>(prz->Analysis()));

    const QRgb purple = qRgb(128, 0, 128), teal = qRgb(0, 128, 128), silver = qRgb(192, 192, 192), black = qRgb(0, 0, 0);
    struct TLineKind {
        const char* what;
        QWidget* pane;
        TQvTimeStudyBox* front;  // the tabbed pane the page shows
        std::function<TPixelRect()> printed;
        QRgb color;
        bool horizontal;
        int width;  // in screen pixels
    };
    // The PRZ column's zones stand upright, retracements in teal left of the
    // middle, alternates in purple right of it; the TRZ pane's lie across,
    // retracements in purple above the middle, alternates in teal below.
    const TLineKind kinds[] = {
        {"PRZ retracement zone", prz, trz, [prz] { return prz->PrintRect(); }, teal, false, 2},
        {"PRZ alternate zone", prz, trz, [prz] { return prz->PrintRect(); }, purple, false, 2},
        {"TRZ retracement zone", trz, trz, [trz] { return trz->PrintRect(); }, purple, true, 2},
        {"TRZ alternate zone", trz, trz, [trz] { return trz->PrintRect(); }, teal, true, 2},
        {"TRZ pane's frame", trz, trz, [trz] { return trz->PrintRect(); }, black, false, 1},
        // Measured right of the middle: the pane's title and value boxes
        // stand over its left part, on the page as on the screen.
        {"RSI band level", rsi, rsi,
         [rsi] {
             TPixelRect r = rsi->PrintRect();
             r.left = (r.left + r.right) / 2;
             return r;
         },
         silver, true, 1},
    };
    // On the screen.
    for (const TLineKind& k : kinds) {
        const QImage shown = k.pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(LineThickness(shown, shown.rect(), k.color, k.horizontal), k.width) << k.what << " on the screen";
    }
    // On pages of 96, 600 and 1200 dpi, four inches square.
    const int screen_dpi = window_->logicalDpiX();
    for (const int dpi : {96, 600, 1200}) {
        QImage page(4 * dpi + dpi / 2, 4 * dpi + dpi / 2, QImage::Format_RGB32);
        page.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        page.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        TQvTimeStudyBox* printed_front = nullptr;
        for (const TLineKind& k : kinds) {
            if (k.front != printed_front) {
                BringToFront(k.front);
                page.fill(Qt::white);
                QPainter painter(&page);
                window_->PrintToRect(painter, QRect(dpi / 4, dpi / 4, 4 * dpi, 4 * dpi));
                printed_front = k.front;
            }
            const int expected = static_cast<int>(std::lround(static_cast<double>(k.width) * dpi / screen_dpi));
            const int drawn = LineThickness(page, AreaOf(k.printed()), k.color, k.horizontal);
            EXPECT_NEAR(drawn, expected, 1) << k.what << " at " << dpi << " dpi";
        }
        // The chart area's frame: a screen pixel wide, inside the chart's edge.
        const int frame = static_cast<int>(std::lround(static_cast<double>(dpi) / screen_dpi));
        const QRect chart = AreaOf(window_->ChartBox()->PrintRect());
        const QRect left_edge(chart.left(), chart.top(), 3 * frame + 2, chart.height());
        EXPECT_NEAR(LineThickness(page, left_edge, black, false), std::max(frame, 1), 1)
            << "the chart area's frame at " << dpi << " dpi";
    }
}

// A drawing tool armed when a rhythm-zone window comes up: the window holds
// the charts lock, under which every tool button is dim, so the tool goes
// back to the default mouse mode as the window shows, and the click that
// gives the chart the keyboard draws nothing. A lock taken for the armed
// tool's own window keeps the tool.
class ArmedToolUnderRhythmZones : public RhythmZonesFromMainWindow {
protected:
    void SetUp() override {
        RegisterToolsWindows();
        RhythmZonesFromMainWindow::SetUp();
        // The windows reach the main window as the program's start lets them.
        SetProgramHost(main_->ScreenManager());
    }
    void TearDown() override {
        SetProgramHost(nullptr);
        RhythmZonesFromMainWindow::TearDown();
    }
    void ArmTrendLine() {
        main_->RunControlCommand("xcmdTrendLine");
        QApplication::processEvents();
        ASSERT_NE(LineToolSlot().CurrentTool(), nullptr) << "the trend line tool is armed";
    }
    bool ArrowDown() const {
        auto* arrow = qobject_cast<QToolButton*>(main_->CommandWidget(TCommandId::xcmdArrow));
        return arrow && arrow->isChecked();
    }
};

TEST_F(ArmedToolUnderRhythmZones, TheWindowDisarmsTheToolAndAClickOnTheChartDrawsNothing) {
    box_->GetState().ShowSwings();
    PressChartKey(Qt::Key_End);
    PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
    box_->View().SetRange(280, 400);
    const struct {
        const char* window;
        TCommandId command;
    } cases[] = {{"Time Rhythm Zones", TCommandId::TRZAction}, {"Price Rhythm Zones", TCommandId::PRZAction}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(ArmTrendLine()) << c.window;
        Run(c.command);
        QWidget* form = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == c.window) form = w;
        ASSERT_TRUE(form) << c.window;
        EXPECT_TRUE(main_->ChartsLocked()) << c.window;
        EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr) << c.window << ": the tool is still armed";
        EXPECT_EQ(static_cast<int>(box_->GetState().ToolMode()), static_cast<int>(kMouseNormal)) << c.window;
        EXPECT_TRUE(ArrowDown()) << c.window;
        // The user clicks the chart to give it the keys, twice as a line takes.
        const int lines = box_->Lines().Count();
        QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 3, box_->height() / 2));
        QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(2 * box_->width() / 3, box_->height() / 3));
        QApplication::processEvents();
        EXPECT_EQ(box_->Lines().Count(), lines) << c.window << ": the click drew";
        EXPECT_TRUE(form->isVisible()) << c.window;
        form->hide();
        QApplication::processEvents();
        EXPECT_FALSE(main_->ChartsLocked()) << c.window;
        if (HasFatalFailure()) return;
    }
}

TEST_F(ArmedToolUnderRhythmZones, TheToolsOwnWindowKeepsItsTool) {
    ASSERT_NO_FATAL_FAILURE(ArmTrendLine());
    TChartsLock tools_own(TChartsLock::kKeepTool), other;
    tools_own.Take(main_->ScreenManager());
    EXPECT_NE(LineToolSlot().CurrentTool(), nullptr);
    tools_own.Release();
    other.Take(main_->ScreenManager());
    EXPECT_EQ(LineToolSlot().CurrentTool(), nullptr);
    EXPECT_TRUE(ArrowDown());
    other.Release();
}

// A rhythm-zone window is its chart window's child and goes with it without
// hiding first: however it ends (its chart window closed, the workspace
// closed, the program ended), the charts are let go, and the main window's
// menus and the next chart's commands work again.
class RhythmZoneWindowsEnd : public ArmedToolUnderRhythmZones {
protected:
    // The marker one pivot back from the last, the zone's pivots in sight.
    void MarkerOnAPivot() {
        box_->GetState().ShowSwings();
        PressChartKey(Qt::Key_End);
        PressChartKey(Qt::Key_Left, Qt::ShiftModifier);
        box_->View().SetRange(280, 400);
    }
    // Beta opened again as the active chart with its swings.
    void ReopenBeta() {
        ShowChartMaximized(3);
        InstallDemoSwings(*box_);
        box_->Marker().ShowMarker();
        MarkerOnAPivot();
    }
    QPointer<QWidget> Shown(const char* title) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title) return w;
        return nullptr;
    }
    static constexpr struct {
        const char* window;
        TCommandId command;
    } kWindows[] = {{"Time Rhythm Zones", TCommandId::TRZAction}, {"Price Rhythm Zones", TCommandId::PRZAction}};
};

TEST_F(RhythmZoneWindowsEnd, ClosingItsChartOrTheWorkspaceLetsTheChartsGo) {
    const struct {
        const char* how;
        std::function<void(TChartChildWindow*)> end;
    } ends[] = {
        {"its chart window closed", [](TChartChildWindow* w) { w->close(); }},
        {"the workspace closed", [this](TChartChildWindow*) { main_->ScreenManager()->CloseWorkspace(false); }},
    };
    TScriptedPrompt prompt;
    MarkerOnAPivot();
    for (const auto& e : ends) {
        for (const auto& c : kWindows) {
            const std::string what = std::string(c.window) + ", " + e.how;
            Run(c.command);
            QPointer<QWidget> form = Shown(c.window);
            ASSERT_TRUE(form) << what;
            ASSERT_TRUE(main_->ChartsLocked()) << what;
            ASSERT_FALSE(main_->CommandAction(TCommandId::File1)->isEnabled()) << what;
            prompt.Answer(kMrNo);  // "Do you want to save ...": No
            e.end(window_);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_TRUE(form.isNull()) << what << ": the window outlived its chart";
            EXPECT_FALSE(main_->ChartsLocked()) << what;
            // No chart is left: the chart menus wait for one, File and Tools work.
            for (TCommandId menu : {TCommandId::File1, TCommandId::Tools1})
                EXPECT_TRUE(main_->CommandAction(menu)->isEnabled()) << what;
            // The next chart is not held either: its window takes the user,
            // every menu works on it.
            ReopenBeta();
            EXPECT_TRUE(window_->isEnabled()) << what;
            EXPECT_FALSE(main_->ChartsLocked()) << what;
            main_->UpdateCommandStates();
            for (TCommandId menu : {TCommandId::File1, TCommandId::Chart1, TCommandId::Indicators1,
                                    TCommandId::Statistics1, TCommandId::Tools1})
                EXPECT_TRUE(main_->CommandAction(menu)->isEnabled()) << what;
            if (HasFatalFailure()) return;
        }
    }
}

// The program ends while a rhythm-zone window holds the charts: the main
// window goes first, the window with it, and nothing reaches the main
// window once it is going (the sanitizers would tell).
TEST_F(RhythmZoneWindowsEnd, TheProgramEndsWhileAWindowHoldsTheCharts) {
    MarkerOnAPivot();
    for (const auto& c : kWindows) {
        Run(c.command);
        ASSERT_TRUE(Shown(c.window)) << c.window;
        ASSERT_TRUE(main_->ChartsLocked()) << c.window;
        main_.reset();
        EXPECT_FALSE(Shown(c.window)) << c.window;
        main_ = std::make_unique<TQuovaneMainForm>();
        main_->show();
        SetProgramHost(main_->ScreenManager());
        ReopenBeta();
        EXPECT_FALSE(main_->ChartsLocked()) << c.window;
        if (HasFatalFailure()) return;
    }
}

// ---- the charts lock holds every road to the swings ----

namespace rz_lock_test {

using enum TCommandId;

// The pane's swings as a window measuring them sees them: the manager, the
// degrees in use and the pivots of every degree.
struct TSwingsSeen {
    const void* manager = nullptr;
    int primary = -1, reference = -1;
    std::vector<std::vector<int>> bars;
    bool operator==(const TSwingsSeen&) const = default;
};

TSwingsSeen SwingsOf(TQvChartBox& box) {
    TSwingsSeen seen;
    seen.manager = box.SwingsManager();
    TSwingsManager* m = PaneSwingsManager(box);
    if (!m) return seen;
    seen.primary = m->PrimaryDegree;
    seen.reference = m->ReferenceDegree;
    for (int d = m->FirstDegree(); d <= m->LastDegree(); ++d) {
        std::vector<int>& bars = seen.bars.emplace_back();
        for (int i = 1; i <= m->LastPivotIndex(d); ++i) bars.push_back(m->GetPivotBar(d, i));
    }
    return seen;
}

std::string SeenText(const TSwingsSeen& s) {
    std::string text = "primary " + std::to_string(s.primary) + ", reference " + std::to_string(s.reference);
    for (const auto& bars : s.bars) text += ", " + std::to_string(bars.size()) + " pivots";
    return text;
}

// A key as the user presses it: its Qt key and modifiers.
struct TRoadKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

std::string Named(const TRoadKey& k) {
    return QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString();
}

// Every key the key map knows, with and without Shift and Ctrl.
std::vector<TRoadKey> EveryMapKey() {
    std::vector<Qt::Key> keys;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) keys.push_back(static_cast<Qt::Key>(k));
    for (int k = Qt::Key_1; k <= Qt::Key_4; ++k) keys.push_back(static_cast<Qt::Key>(k));
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        if (k != Qt::Key_F3) keys.push_back(static_cast<Qt::Key>(k));   // F3 hides the tool bars: no swings
    for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right,
                      Qt::Key_Up, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Comma, Qt::Key_Period,
                      Qt::Key_BracketLeft, Qt::Key_BracketRight, Qt::Key_Plus, Qt::Key_Minus})
        keys.push_back(k);
    std::vector<TRoadKey> all;
    for (Qt::Key k : keys)
        for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier},
                                        Qt::KeyboardModifiers{Qt::ControlModifier}})
            all.push_back({k, m});
    return all;
}

// The commands that change a pane's swings or load swing files: the degree
// actions, the manual swing buttons' actions, the pivot edit of the keys and
// every item of the swings popup.
bool ChangesSwings(TCommandId id, const QMenu& swings_popup) {
    switch (id) {
    case Primary1Action: case Primary2Action: case Primary3Action: case Primary4Action:
    case Reference2Action: case Reference3Action: case Reference4Action:
    case ManualPrimaryAction: case ManualReferenceAction: case EditPivotAtMarker:
        return true;
    default: break;
    }
    for (const QAction* a : swings_popup.actions())
        if (!a->objectName().isEmpty() && CommandFromName(a->objectName().toStdString()) == id) return true;
    return false;
}

// The swings panel's buttons and what runs them.
constexpr TCommandId kSwingButtons[] = {Primary1Button,      Primary2Button,      Primary3Button,
                                        Primary4Button,      Reference2Button,    Reference3Button,
                                        Reference4Button,    ManualPrimaryButton, ManualReferenceButton,
                                        MakeSwingsButton,    SetupAutoATRSwingsButton};

// The windows reach the main window as the program's start lets them.
class SwingsUnderTheLock : public ::ArmedToolUnderRhythmZones {
protected:
    void SetUp() override {
        ArmedToolUnderRhythmZones::SetUp();
        keys_ = main_->findChild<TMainWindowKeys*>();
        ASSERT_TRUE(keys_);
        box_->GetState().ShowSwings();
        main_->ScreenManager()->UpdateMainCommands();
        // The degree buttons follow at the next idle update.
        ASSERT_TRUE(WaitFor([&] { return main_->CommandWidget(Primary2Button)->isEnabled(); }));
    }
    void FocusTheChart() {
        if (QApplication::focusWidget() == box_) return;
        ASSERT_TRUE(ActivateForKeys(main_.get()));
        QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(box_->width() / 2, 5));
        ASSERT_EQ(QApplication::focusWidget(), box_);
    }
    // What the key map decides for `k` with the keyboard in the chart.
    TKeyDecision Decided(const TRoadKey& k) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        return DecideKey(KeyPressFromEvent(press), keys_->KeyContext());
    }
    // The keys of the map that run a swing command now.
    std::vector<TRoadKey> SwingKeys() {
        std::vector<TRoadKey> found;
        QMenu& popup = *main_->CommandMenu(TCommandId::kNone);
        for (const TRoadKey& k : EveryMapKey())
            if (ChangesSwings(Decided(k).command, popup)) found.push_back(k);
        return found;
    }
    // The pane's own popup, as a right click on an empty spot asks for it; the popup shown, if any.
    QMenu* RightClickOnThePane() { return RightClickOnEmptyPane(box_); }
    // A left and a right click on `w` as the user gives them.
    static void ClickBothButtons(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        const QPoint at = w->rect().center();
        QTest::mousePress(w, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &request);
        QTest::mouseRelease(w, Qt::RightButton, {}, at);
        QApplication::processEvents();
    }
    static void ClosePopups() {
        while (QWidget* p = QApplication::activePopupWidget()) p->close();
    }

    // With `window` up and holding the charts, every road to the swings is
    // walked: the keys of the map that ran a swing command before, the
    // swings panel's buttons, the chart's popup, the menus that hold swing
    // items. Nothing opens and the swings stay; once `close` ends the
    // window, the keys run their commands again.
    void WalkTheRoads(const char* window, const std::function<void()>& open, const char* close) {
        FocusTheChart();
        const std::vector<TRoadKey> roads = SwingKeys();
        std::vector<std::string> names;
        for (const TRoadKey& k : roads) names.push_back(Named(k));
        for (const char* expected : {"F5", "F4", "Ctrl+F4", "Ctrl+2", "Del", "H", "L"})
            ASSERT_NE(std::find(names.begin(), names.end(), expected), names.end())
                << window << ": " << expected << " runs no swing command before the lock";
        std::vector<QWidget*> shown_buttons;
        for (TCommandId id : kSwingButtons)
            if (main_->CommandWidget(id)->isVisibleTo(main_.get())) shown_buttons.push_back(main_->CommandWidget(id));
        ASSERT_GE(shown_buttons.size(), 9u) << window << ": the seven degree buttons and the two swing buttons";
        for (QWidget* b : shown_buttons) ASSERT_TRUE(b->isEnabled()) << window << ": " << b->objectName().toStdString();
        QMenu* before = RightClickOnThePane();
        ASSERT_TRUE(before) << window << ": the chart's popup before the lock";
        ClosePopups();

        open();
        auto* form = main_->findChild<QWidget*>(window);
        ASSERT_TRUE(form && form->isVisible()) << window;
        ASSERT_TRUE(main_->ChartsLocked()) << window;
        const TSwingsSeen seen = SwingsOf(*box_);

        // The state the key map asks: no swing command may run.
        const TKeyContext locked = keys_->KeyContext();
        QMenu& swings_popup = *main_->CommandMenu(TCommandId::kNone);
        for (std::size_t i = 1; i < kCommandCount; ++i) {
            const auto id = static_cast<TCommandId>(i);
            if (ChangesSwings(id, swings_popup)) {
                EXPECT_FALSE(locked.controls.Enabled(id)) << window << ": " << CommandName(id) << " runs under the lock";
            }
        }
        EXPECT_FALSE(main_->CommandAction(Chart1)->isEnabled()) << window << ": the Chart menu";
        EXPECT_FALSE(swings_popup.isEnabled()) << window << ": the swings popup";

        for (const TRoadKey& k : roads) {
            const int dialogs = ModalWindowsDuring([&] {
                FocusTheChart();
                QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
                QApplication::processEvents();
            });
            EXPECT_EQ(dialogs, 0) << window << ": " << Named(k) << " opened a window";
            EXPECT_TRUE(prompt_.questions.empty() && prompt_.messages.empty())
                << window << ": " << Named(k) << " asked or told something";
            EXPECT_TRUE(SwingsOf(*box_) == seen)
                << window << ": " << Named(k) << " changed the swings to " << SeenText(SwingsOf(*box_));
            EXPECT_TRUE(main_->ChartsLocked() && form->isVisible()) << window << ": after " << Named(k);
        }
        for (QWidget* b : shown_buttons) {
            const std::string name = b->objectName().toStdString();
            EXPECT_FALSE(b->isEnabled()) << window << ": " << name;
            const int dialogs = ModalWindowsDuring([&] { ClickBothButtons(b); });
            EXPECT_EQ(dialogs, 0) << window << ": " << name << " opened a window";
            EXPECT_TRUE(prompt_.questions.empty() && prompt_.messages.empty())
                << window << ": " << name << " asked or told something";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << window << ": " << name << " opened a popup";
            ClosePopups();
            EXPECT_TRUE(SwingsOf(*box_) == seen)
                << window << ": " << name << " changed the swings to " << SeenText(SwingsOf(*box_));
        }
        FocusTheChart();
        EXPECT_EQ(RightClickOnThePane(), nullptr) << window << ": the chart's popup under the lock";
        ClosePopups();
        EXPECT_TRUE(SwingsOf(*box_) == seen) << window;
        EXPECT_TRUE(main_->ChartsLocked() && form->isVisible()) << window << ": at the end of the walk";

        // The window ends: the keys and buttons are the user's again.
        form->findChild<QPushButton*>(close)->click();
        QApplication::processEvents();
        ASSERT_FALSE(main_->ChartsLocked()) << window;
        ASSERT_TRUE(WaitFor([&] { return main_->CommandWidget(Primary2Button)->isEnabled(); })) << window;
        FocusTheChart();
        std::vector<std::string> after;
        for (const TRoadKey& k : SwingKeys()) after.push_back(Named(k));
        EXPECT_EQ(after, names) << window << ": the keys after the window closed";
        // The chart has no swing files yet: F5 runs its command, which offers to make one.
        ASSERT_TRUE(prompt_.questions.empty()) << window << ": " << prompt_.questions.front().text;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        ASSERT_EQ(prompt_.questions.size(), 1u) << window << ": F5 after the window closed";
        EXPECT_EQ(prompt_.questions[0].text.rfind("There are no Swing Files for this data file.", 0), 0u)
            << prompt_.questions[0].text;
        FocusTheChart();
        const int primary = SwingsOf(*box_).primary;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(SwingsOf(*box_).primary, primary == 2 ? -1 : 2) << window << ": Ctrl+2 after the window closed";
    }

    TMainWindowKeys* keys_ = nullptr;
    // What the commands ask or tell, answered Cancel.
    TScriptedPrompt prompt_;
};

}  // namespace rz_lock_test

using rz_lock_test::SwingsUnderTheLock;

TEST_F(SwingsUnderTheLock, PriceRhythmZonesHoldEveryRoadToTheSwings) {
    WalkTheRoads("frmPriceRhythmZones", [&] { Run(TCommandId::PRZAction); }, "cmdClosePRZ");
}

TEST_F(SwingsUnderTheLock, TimeRhythmZonesHoldEveryRoadToTheSwings) {
    WalkTheRoads("frmTimeRhythmZones", [&] { OpenTrzPane(); }, "cmdCancelTRZ");
}

// A TRZ report pane is the user's work the workspace keeps: made by Reports >
// Time Rhythm Zone, Ok, on a freshly saved workspace, it is asked for by the
// chart's close box, Close Workspace and the program's close; the verdict is
// the file's (the element a save writes differs from the saved one), and Yes
// writes the pane.
class TrzPaneRoads : public RhythmZonesFromMainWindow, public ::testing::WithParamInterface<int> {};

TEST_P(TrzPaneRoads, ATrzPaneIsAskedForOnTheWayOut) {
    const std::filesystem::path folder = std::filesystem::path(GetGroupsFolder()) / "Trz";
    std::filesystem::create_directories(folder);
    const std::string workspace = (folder / "trz.qvw").string();
    TScreenManager& manager = *main_->ScreenManager();
    ASSERT_TRUE(manager.WriteWorkspaceFile(workspace));
    ASSERT_FALSE(window_->IsModified());
    const std::string id = window_->ChartId();
    const std::string saved = FileChartElement(workspace, id);
    OpenTrzPane();
    auto* form = window_->findChild<TfrmTimeRhythmZones*>();
    ASSERT_TRUE(form && form->isVisible());
    QTest::mouseClick(form->findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(form->isVisible());
    ASSERT_EQ(window_->TimeStudies().PaneCount(), 1);
    const std::string now = ElementWouldWrite(*window_);
    ASSERT_NE(now, saved) << "a save writes the pane";

    TScriptedPrompt prompt;
    prompt.Answer(kMrYes);
    QPointer<TChartChildWindow> w(window_);
    switch (GetParam()) {
        case 0:
            w->close();
            break;
        case 1:
            RunMainCommand(*main_, TCommandId::CloseWorkspaceMenuItem);
            break;
        default:
            main_->close();
            break;
    }
    QApplication::processEvents();
    ASSERT_TRUE(WaitFor([&] { return !w || w->IsClosed(); }, 2000));
    window_ = nullptr;
    box_ = nullptr;
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].text, "Do you want to save your current workspace first?");
    EXPECT_EQ(FileChartElement(workspace, id), now) << "Yes wrote the pane";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(workspace.c_str()));
    EXPECT_TRUE(doc.select_node("//chart/timeStudies/trz")) << "the file holds the TRZ report";
}

std::string TrzRoadName(const ::testing::TestParamInfo<int>& info) {
    const char* const names[] = {"CloseBox", "CloseWorkspace", "ProgramClose"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Roads, TrzPaneRoads, ::testing::Values(0, 1, 2), TrzRoadName);
