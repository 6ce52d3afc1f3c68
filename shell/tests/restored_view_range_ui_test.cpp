// The bars a chart window shows are the bars it was left with: a chart whose
// retracement needs the column of price labels, saved with its workspace and
// opened again, shows the first..last visible bar it stored, at every
// opening; a capture at another size (F7, "Window Size", smaller than the
// maximized window) leaves the window showing the bars it showed before.
#include "chart/line_set.h"
#include "chart/ui/chart_box.h"
#include "chart/ui/chart_child_window.h"
#include "chart/ui/price_box.h"
#include "core/chart.h"
#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/tests/capture_test_support.h"
#include "shell/tests/line_tools_window.h"
#include "shell/tests/workspace_menu_steps.h"
#include "shell/ui/capture_setup_form.h"
#include "shell/ui/main_form.h"
#include "shell/ui/screen_manager.h"
#include "tools/ui/line_tool_slot.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace restored_range_test {

using TRange = std::pair<int, int>;

// Fixture for both tests: it adds retracement ratios to the settings, draws a retracement with the
// mouse, and reads a chart's range either from the live view or from the saved workspace XML, so
// that the two can be compared as (first, last) pairs. The helpers go through box_ and window_, so
// a test that reopens the chart must repoint both before calling them.
class RestoredViewRange : public TLineToolsWindowFixture {
protected:
    void SetUp() override {
        TLineToolsWindowFixture::SetUp();
        // Opened for appending, so the section is added after whatever the file already holds.
        std::ofstream(base_ / "QvDesk.Ini", std::ios::app)
            << "[FibPriceRetRatios]\nR1=1,0.382\nR2=1,0.5\nR3=1,0.618\n";
    }
    TRange Shown() const { return {box_->View().FirstVisibleBar, box_->View().LastVisibleBar}; }
    // Pixels follow from the current range and scale, so a point must be computed after the last
    // change to the view.
    QPoint At(int bar, float price) const { return {box_->View().BarToX(bar), box_->View().PriceToY(price)}; }
    bool LabelsShown() const {
        // Looked up anew at each call; a column that does not exist counts as not shown.
        auto* labels = window_->findChild<TQvPriceLabelBox*>("PriceLabelBox");
        return labels && labels->isVisible();
    }
    // A retracement from the low to the high of bars 340..380, drawn with
    // the mouse from the Fib price panel's button; its labels' column shows.
    void DrawRetracement() {
        PressButton(TCommandId::cmdRETdn);
        const TChart& chart = *box_->GetChart();
        int low = 340, high = 380;
        // The strict comparisons keep the starting bar on a tie: a high equal to that of bar 380
        // leaves 380 chosen.
        for (int b = 340; b <= 380; ++b) {
            if (chart.GetBar(b).Low < chart.GetBar(low).Low) low = b;
            if (chart.GetBar(b).High > chart.GetBar(high).High) high = b;
        }
        // Counted relative to the lines already there, so the check does not need an empty chart.
        const int before = box_->Lines().Count();
        QTest::mouseClick(box_, Qt::LeftButton, {}, At(low, chart.GetBar(low).Low));
        QTest::mouseMove(box_, At(high, chart.GetBar(high).High));
        QTest::mouseClick(box_, Qt::LeftButton, {}, At(high, chart.GetBar(high).High));
        ASSERT_EQ(box_->Lines().Count(), before + 1);
        LineToolSlot().CancelCurrentTool();
        ASSERT_TRUE(WaitFor([&] { return LabelsShown(); }));
    }
    // The first..last visible bar the workspace file stores for its chart.
    static TRange Stored(const std::filesystem::path& file) {
        pugi::xml_document doc;
        // A file that won't load gives (-1, -1), and so does a missing node or attribute through
        // the as_int default. That cannot pass for a real range, since the caller asserts first <
        // last.
        if (!doc.load_file(file.c_str())) return {-1, -1};
        const pugi::xml_node box = doc.select_node("//chart/chartbox").node();
        return {box.attribute("firstVisibleBar").as_int(-1), box.attribute("lastVisibleBar").as_int(-1)};
    }
};

}  // namespace restored_range_test

using restored_range_test::RestoredViewRange;
using restored_range_test::TRange;

TEST_F(RestoredViewRange, AReopenedChartShowsTheStoredBarsAtEveryOpening) {
    // Bars 340 to 380 must lie within the range, because the retracement is drawn by clicking on
    // them.
    box_->View().SetRange(200, 400);
    window_->RepaintChart();
    ASSERT_NO_FATAL_FAILURE(DrawRetracement());
    // Read only once the label column is up, so the expected range is what the chart shows beside
    // the column, not an assumed 200..400.
    const TRange shown = Shown();
    ASSERT_LT(shown.first, shown.second);

    const std::filesystem::path path = std::filesystem::path(GetGroupsFolder()) / "Ranges" / "labels.qvw";
    std::filesystem::create_directories(path.parent_path());
    main_->ScreenManager()->SetWorkspaceFile(path.string());
    MenuAction(*main_, "&Save Workspace")->trigger();
    ASSERT_EQ(Stored(path), shown);
    // Each pass saves again and the next one opens that file, while the comparison stays with the
    // first range. A drift of one bar per opening would therefore add up to three bars by the last
    // pass instead of going unseen.
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        MenuAction(*main_, "&Close Workspace")->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(main_->ScreenManager()->WindowsInTabOrder().empty());
        OpenWorkspaceThroughTheMenu(*main_, path);
        const auto windows = main_->ScreenManager()->WindowsInTabOrder();
        ASSERT_EQ(windows.size(), 1u);
        // The old pointers belong to the window just closed, so they are replaced before
        // LabelsShown or Shown uses them.
        window_ = qobject_cast<TChartChildWindow*>(windows[0]);
        ASSERT_TRUE(window_);
        box_ = window_->ChartBox();
        ASSERT_TRUE(WaitFor([&] { return LabelsShown(); }));
        QTest::qWait(50);   // the relayouts queued by the opening
        EXPECT_EQ(Shown(), shown);
        MenuAction(*main_, "&Save Workspace")->trigger();
        EXPECT_EQ(Stored(path), shown);
    }
}

// The picture smaller than the maximized window, and larger than a small
// window that shows bars from near the first: there the wider picture would
// reach before bar 1.
struct TCaptureCase {
    const char* what;
    bool maximized;
    int first;
    // Kept as text because it is typed into the form; it also names the picture file, so the
    // widths must differ between cases.
    const char* width;
    const char* height;
};

// In the second case a 400 pixel window shows 301 bars (100..400); at the same spacing 600 pixels
// would take roughly 450, some 50 more than exist up to bar 400.
const TCaptureCase kCaptureCases[] = {
    {"smaller than the maximized window", true, 200, "500", "300"},
    {"larger than a small window", false, 100, "600", "450"},
};

TEST_F(RestoredViewRange, ACaptureAtAnotherSizeLeavesTheChartShowingTheSameBars) {
    ASSERT_NO_FATAL_FAILURE(DrawRetracement());
    for (const TCaptureCase& c : kCaptureCases) {
        SCOPED_TRACE(c.what);
        if (c.maximized) {
            window_->showMaximized();
        } else {
            // The case before left the window maximized, so it is restored before the resize.
            window_->showNormal();
            window_->resize(400, 300);
        }
        QApplication::processEvents();
        // Set after the resize has been processed, so the range under test belongs to the window's
        // final size.
        box_->View().SetRange(c.first, 400);
        window_->RepaintChart();
        QApplication::processEvents();
        const TRange before = Shown();
        ASSERT_EQ(before, TRange(c.first, 400));
        const QSize size_before = window_->size();
        const std::filesystem::path picture = base_ / (std::string(c.width) + ".gif");
        TScriptedPrompt prompt;
        // The handlers are installed before the command is triggered, since they have to act on
        // the dialogs while it runs. An ASSERT failing inside one leaves only that handler.
        WhenShown<QFileDialog>([picture](QFileDialog* dialog) {
            ASSERT_TRUE(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(edit);
            edit->setText(QString::fromStdString(picture.string()));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        WhenShown<TsnapshotSetupForm>([&c](TsnapshotSetupForm* setup) {
            ASSERT_TRUE(setup);
            WhenShown<TGetWindowSizeForm>([&c](TGetWindowSizeForm* form) {
                ASSERT_TRUE(form);
                form->activateWindow();
                // The keys below go to the application's focus widget, which requires this form to
                // be the active window.
                ASSERT_TRUE(QTest::qWaitForWindowActive(form));
                for (const auto& [name, text] : {std::pair{"WidthEdit", c.width}, std::pair{"HeightEdit", c.height}}) {
                    auto* field = form->findChild<QLineEdit*>(name);
                    field->setFocus();
                    ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
                    // Selecting everything makes the typed digits replace the old value rather
                    // than join it.
                    field->selectAll();
                    QTest::keyClicks(QApplication::focusWidget(), text);
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            QTest::mouseClick(setup->findChild<QPushButton*>("WindowSizeButton"), Qt::LeftButton);
            // Checks that the size form handed its width back before the capture starts.
            EXPECT_EQ(setup->CaptureWidth(), std::stoi(c.width));
            QTest::mouseClick(setup->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
        // Proves the picture really was made at the other size; without that, an unchanged range
        // would show nothing.
        EXPECT_EQ(DecodeCaptureGif(picture.string()).size(), QSize(std::stoi(c.width), std::stoi(c.height)));
        // The message is streamed only on failure, so front() is never called on an empty list.
        EXPECT_TRUE(prompt.messages.empty()) << prompt.messages.front();
        // The range is compared only once the window has its old size back.
        ASSERT_TRUE(WaitFor([&] { return window_->size() == size_before; }));
        QTest::qWait(50);   // relayouts queued by the return
        EXPECT_EQ(Shown(), before);
    }
}
