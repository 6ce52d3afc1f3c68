// The roll bar on a tool window, driven by the mouse on the offscreen
// platform: the window loses its own caption, the bar sits on top with the
// form's contents below it, its buttons roll the window up (held at the
// bar's height) and down, minimize and close it, and dragging the bar moves
// the window.
#include "core/ui/tests/qt_test_support.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/roll_bar.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Integer division is close enough for a click: the close button at {245, 0, 260, 13} gives (252,
// 6), well inside its edges.
QPoint Centre(const TPixelRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Each test gets its own shown tool window of 200 by 150 pixels, with one label in a layout and
// the bar as a child of the form, so deleting the form frees both.
class RollBarTest : public ::testing::Test {
protected:
    RollBarTest() {
        TestApp();
        form = new QWidget(nullptr, Qt::Tool);
        form->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(form);
        label = new QLabel("Retracement ratios", form);
        layout->addWidget(label);
        bar = new TQVRollBar(form);
        bar->SetCaption("Fib Price");
        form->setGeometry(100, 100, 200, 150);
        form->show();
        // Pending show and layout events are handled here, so the tests start from settled
        // geometry.
        QCoreApplication::processEvents();
    }
    // The test that closes the form has already freed it; the QPointer is null by then and
    // deleting null does nothing.
    ~RollBarTest() override { delete form.data(); }
    void Click(const TPixelRect& r) { QTest::mouseClick(bar, Qt::LeftButton, {}, Centre(r)); }

    // Becomes null when the form is destroyed. The two raw pointers below do not, so a test must
    // not use them once the form is gone.
    QPointer<QWidget> form;
    TQVRollBar* bar = nullptr;
    QLabel* label = nullptr;
};

TEST_F(RollBarTest, TakesTheCaptionsPlaceAtopTheForm) {
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->height(), 150);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 200, 13));
    EXPECT_GE(label->y(), 13) << "the form's contents keep below the bar";
    EXPECT_FALSE(bar->ShowMinimize());
    EXPECT_FALSE(bar->ShowIcon());
    EXPECT_TRUE(bar->ShowClose());
    EXPECT_TRUE(bar->ShowRollUp());
    EXPECT_TRUE(bar->AllowRollUp());
    EXPECT_FALSE(bar->AnimateRollup());
    form->resize(260, 150);
    EXPECT_EQ(bar->width(), 260);
    // Buttons are 15 pixels wide and laid from the right edge: 260 - 15 = 245. The resize must
    // have moved them.
    EXPECT_EQ(bar->ButtonRects().close, (TPixelRect{245, 0, 260, 13}));
    SaveShot(form, "roll-bar-down");
}

TEST_F(RollBarTest, RolledUpWindowCannotBeMadeTallerUntilRolledDown) {
    std::vector<std::string> events;
    bar->OnBeforeRollup = [&](TRollBar* sender) {
        EXPECT_EQ(sender, bar);
        // The state is read inside the handlers: before the roll it is still the old one, after it
        // the new one.
        events.push_back(bar->IsRolledUp() ? "before, up" : "before, down");
    };
    bar->OnAfterRollup = [&](TRollBar*) { events.push_back(bar->IsRolledUp() ? "after, up" : "after, down"); };
    Click(bar->ButtonRects().roll_up);
    EXPECT_TRUE(bar->IsRolledUp());
    EXPECT_EQ(form->height(), 14);
    EXPECT_EQ(form->maximumHeight(), 14);
    EXPECT_EQ(form->minimumHeight(), 14);
    SaveShot(form, "roll-bar-up");
    form->resize(200, 300);
    EXPECT_EQ(form->height(), 14);
    form->resize(320, 300);
    EXPECT_EQ(form->width(), 320) << "only the height is held";
    Click(bar->ButtonRects().roll_up);
    EXPECT_FALSE(bar->IsRolledUp());
    // Rolling down brings back the height from before the roll, not the 300 asked for in between.
    EXPECT_EQ(form->height(), 150);
    form->resize(320, 300);
    EXPECT_EQ(form->height(), 300);
    EXPECT_EQ(events, (std::vector<std::string>{"before, down", "after, up", "before, up", "after, down"}));
    // Not allowed, the button does nothing but its events.
    bar->SetAllowRollUp(false);
    bar->ToggleRollUp();
    EXPECT_FALSE(bar->IsRolledUp());
}

TEST_F(RollBarTest, WithoutCloseTheRollUpButtonSitsAtTheRightEdge) {
    bar->SetShowClose(false);
    EXPECT_EQ(bar->ButtonRects().roll_up, (TPixelRect{185, 0, 200, 13}));
    EXPECT_TRUE(bar->ButtonRects().close.IsEmpty());
    // x = 195 lies in 185..200, the place the close button held before, so this click must roll
    // the window and not close it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(195, 6));
    EXPECT_TRUE(bar->IsRolledUp());
}

TEST_F(RollBarTest, LimitsAnswerTheWindowSystemWhereAboveZero) {
    bar->SetMinWidth(120);
    bar->SetMaxHeight(400);
    EXPECT_EQ(form->minimumWidth(), 120);
    EXPECT_EQ(form->maximumHeight(), 400);
    // While rolled up, the held height of 14 replaces the 400 limit; rolling down puts 400 back.
    bar->ToggleRollUp();
    EXPECT_EQ(form->maximumHeight(), 14);
    bar->ToggleRollUp();
    EXPECT_EQ(form->maximumHeight(), 400);
    EXPECT_EQ(form->minimumWidth(), 120);
}

TEST_F(RollBarTest, MinimizeAndCloseButtons) {
    bar->SetShowMinimize(true);
    Click(bar->ButtonRects().minimize);
    EXPECT_TRUE(form->isMinimized());
    form->showNormal();
    Click(bar->ButtonRects().close);
    // Deletion on close is only posted, and no event loop runs here, so the deferred delete has to
    // be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "closed and freed";
}

TEST_F(RollBarTest, DraggingTheBarMovesTheWindow) {
    const QPoint start = form->pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 6));
    // The held left button makes this move a drag. From (40, 6) to (70, 26) is 30 right and 20
    // down, the shift expected below.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 26), bar->mapToGlobal(QPointF(70, 26)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(70, 26));
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
}

TEST_F(RollBarTest, IconShowsTheApplicationsWhenTheFormHasNoneAndOpensTheMenu) {
    QPixmap red(32, 32);
    red.fill(Qt::red);
    // The application icon is shared by the whole process, so it is kept and put back before the
    // test ends.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(red));
    form->setWindowIcon(QIcon());
    bar->SetShowIcon(true);
    const QImage shown = bar->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(6, 6)), QColor(Qt::red));
    QApplication::setWindowIcon(before);

    QMenu menu;
    menu.addAction("Help");
    bar->SetPopupMenu(&menu);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), bar->mapToGlobal(QPoint(0, 13)));
    menu.close();
}

TEST(RollBar, GoingGivesTheFormBackItsOwnLimits) {
    TestApp();
    QWidget form;
    form.setMaximumHeight(500);
    auto* bar = new TRollBar(&form);
    bar->ToggleRollUp();
    EXPECT_EQ(form.maximumHeight(), 14);
    // Deleted while still rolled up: the form must get back its 500 limit, not keep 14, and lose
    // the top margin. Deleting a child also removes it from its parent, so the form does not free
    // it again.
    delete bar;
    EXPECT_EQ(form.maximumHeight(), 500);
    EXPECT_EQ(form.contentsMargins().top(), 0);
}

}  // namespace
