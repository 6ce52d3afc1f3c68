// The colour button and its pop-up palette, driven as a user drives them on
// the offscreen platform: the click that opens the palette, pointer moves,
// presses and releases on its cells, Esc, the "&More..." colour dialog, and
// the "Color" prompt the chart window opens through its slot.
#include "chart/ui/object_color_prompt.h"
#include "core/tests/recording_log.h"
#include "core/ui/ini_controls.h"
#include "core/ui/tests/qt_test_support.h"
#include "tools/color_palette.h"
#include "tools/tests/ui/shots.h"
#include "tools/ui/color_button.h"
#include "tools/ui/get_color_form.h"
#include "tools/ui/tools_windows.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a colour button, its pop-up palette and the prompt built round it with synthetic mouse
// and key events, then checks the colour taken, the number of change callbacks and when the pop-up
// goes away. Open() clicks the button and returns the pop-up from the static Current(); Settle()
// runs deferred deletes, so that a closed pop-up is really gone. Modal dialogs block their caller,
// so their handling is registered with WhenModalShown beforehand. Colours are integers with red in
// the low byte: 255 is red, 16711680 blue.
QPoint CellCentre(int cell) {
    const TPixelRect r = PaletteCellRect(cell);
    return {r.left + 8, r.top + 8};
}

// Lets the closed pop-up go, so Current() answers for what is left.
void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The application is made before the fixture's windows.
struct TAppFirst {
    TAppFirst() { TestApp(); }
};

// TAppFirst is a base and not a member because bases are constructed before members: Qt aborts if
// `window` is built while no application object exists.
class ColorButtonTest : public ::testing::Test, private TAppFirst {
protected:
    ColorButtonTest() {
        window.resize(300, 200);
        button = new TWin95ColorButton(&window);
        button->move(20, 20);
        // Counts each change raised, also those from a test's own SetColor, so a test that sets a
        // starting colour must allow for it or reset `changes`.
        button->OnColorChange = [this](TWin95ColorButton* sender) {
            EXPECT_EQ(sender, button);
            ++changes;
        };
        window.show();
    }
    ~ColorButtonTest() override {
        // A test that stops at a failed ASSERT may leave the pop-up open. It is closed and deleted
        // here, while the button and the window still exist, since members are destroyed only
        // after this body.
        if (TPopUpColorBox::Current()) TPopUpColorBox::Current()->close();
        Settle();
    }
    // Returns null when the click opened nothing, so callers assert on the result before using it.
    TPopUpColorBox* Open() {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        return TPopUpColorBox::Current();
    }

    QWidget window;
    // Owned by `window`, its Qt parent, so nothing here deletes it.
    TWin95ColorButton* button = nullptr;
    int changes = 0;
};

TEST_F(ColorButtonTest, StartsWhiteAndSameColourRaisesNoChange) {
    EXPECT_EQ(button->Color(), 16777215);
    EXPECT_EQ(button->size(), QSize(46, 24));
    EXPECT_EQ(button->ButtonCaption(), "&More...");
    button->SetColor(16777215);
    EXPECT_EQ(changes, 0);
    button->SetColor(255);
    // The first call turns white into 255 and counts one; this one finds 255 already set and must
    // not count.
    button->SetColor(255);
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorButtonTest, SwatchShowsTheColourOrTheFaceWhenDisabled) {
    button->SetColor(255);
    EXPECT_EQ(QColor(button->grab().toImage().pixel(12, 12)), QColor(255, 0, 0));
    button->setEnabled(false);
    EXPECT_EQ(QColor(button->grab().toImage().pixel(12, 12)), button->palette().color(QPalette::Button));
}

TEST_F(ColorButtonTest, PaletteColourHighlightsItsCellWithoutTheExtraCell) {
    button->SetColor(8388608);  // navy
    int clicks = 0;
    // Opening the palette is also an ordinary click, so OnClick has to fire once for it.
    button->OnClick = [&](TWin95ColorButton*) { ++clicks; };
    TPopUpColorBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->size(), QSize(78, 128));
    // The local point (0, height) is just under the button's lower left corner, where the pop-up's
    // top left belongs when the screen has room.
    EXPECT_EQ(popup->pos(), button->mapToGlobal(QPoint(0, button->height())));
    // Cells count from 0, and cell 8 holds 8388608. The other tests rely on 1 for red, 3 for blue
    // and 7 for green, so reordering the palette breaks them.
    EXPECT_EQ(popup->Highlighted(), 8);
    EXPECT_FALSE(popup->ExtraShown());
    EXPECT_TRUE(popup->MoreButton()->hasFocus());
    // The pointer moves the highlight; nothing is picked by moving.
    QTest::mouseMove(popup, CellCentre(17));
    EXPECT_EQ(popup->Highlighted(), 17);
    EXPECT_EQ(button->Color(), 8388608);
    SaveShot(popup, "colour-popup-palette");
}

TEST_F(ColorButtonTest, OtherColourShowsTheExtraCellAndPickingItKeepsTheColour) {
    button->SetColor(0x123456);
    // Setting 0x123456 has already counted one change; the reset leaves only what the pop-up
    // causes.
    changes = 0;
    TPopUpColorBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Highlighted(), kExtraCell);
    EXPECT_TRUE(popup->ExtraShown());
    SaveShot(popup, "colour-popup-extra");
    // The extra cell stands for the button's own colour, which no palette cell holds, so picking
    // it closes the pop-up without a change.
    QTest::mouseClick(popup, Qt::LeftButton, {}, CellCentre(kExtraCell));
    EXPECT_FALSE(popup->isVisible());
    Settle();
    EXPECT_EQ(TPopUpColorBox::Current(), nullptr);
    EXPECT_EQ(button->Color(), 0x123456);
    EXPECT_EQ(changes, 0);
}

TEST_F(ColorButtonTest, ReleaseOnThePressedCellPicksItAndCloses) {
    TPopUpColorBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(popup, Qt::LeftButton, {}, CellCentre(3));
    EXPECT_EQ(button->Color(), 16711680);  // blue
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(popup->isVisible());
    // Picking the button's own palette colour closes too, with no change.
    popup = Open();
    ASSERT_NE(popup, nullptr);
    // The button is blue since the first pick, so cell 3 now matches its colour and the count
    // stays at 1.
    QTest::mouseClick(popup, Qt::LeftButton, {}, CellCentre(3));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorButtonTest, PressAndReleaseApartPickNothingAndEscCloses) {
    TPopUpColorBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    QTest::mousePress(popup, Qt::LeftButton, {}, CellCentre(1));
    QTest::mouseMove(popup, CellCentre(2));
    // Pressed on cell 1, released on cell 2: a pick needs both on the same cell, so the pop-up
    // stays open.
    QTest::mouseRelease(popup, Qt::LeftButton, {}, CellCentre(2));
    // A press on the separator and a release on a cell pick nothing either.
    QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(30, 96));
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(30, 96));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(button->Color(), 16777215);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(changes, 0);
}

TEST_F(ColorButtonTest, KeysAndMouseOpenItOnlyWhenEnabledAndReleasedOnIt) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool opens;
    };
    const Case cases[] = {
        {"Space", [&] { QTest::keyClick(button, Qt::Key_Space); }, true},
        {"Enter", [&] { QTest::keyClick(button, Qt::Key_Return); }, true},
        {"release outside",
         [&] {
             QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
             // Built by hand so that the event says the left button is still held. The button is
             // 46 pixels wide, so x = 80 is outside it, and IsPressed() must drop to false.
             QMouseEvent move(QEvent::MouseMove, QPointF(80, 10), button->mapToGlobal(QPointF(80, 10)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(button, &move);
             EXPECT_FALSE(button->IsPressed());
             QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(80, 10));
         },
         false},
        {"disabled",
         [&] {
             button->setEnabled(false);
             QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
             button->setEnabled(true);
         },
         false},
    };
    for (const Case& c : cases) {
        button->setFocus();
        c.act();
        TPopUpColorBox* popup = TPopUpColorBox::Current();
        EXPECT_EQ(popup != nullptr && popup->isVisible(), c.opens) << c.what;
        // Every row starts without a pop-up. One left open by "Enter" would otherwise be taken as
        // opened by "release outside".
        if (popup) popup->close();
        Settle();
    }
}

TEST_F(ColorButtonTest, NearTheScreensLowerRightItOpensAboveAndShiftedLeft) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Leaving any window frame aside, the button's left edge is 50 pixels before screen.right(),
    // too few for the 78-pixel pop-up, and its lower edge is 6 above screen.bottom(), too few for
    // 128.
    window.move(screen.right() - 60, screen.bottom() - 40);
    button->move(10, 10);  // ends 4 pixels short of the right edge
    QCoreApplication::processEvents();
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // Makes sure the pop-up really cannot fit below, or the test would prove nothing. bottom() is
    // the last row inside the screen, so + 1 is the first one beyond it.
    ASSERT_GT(corner.y() + button->height() + 128, screen.bottom() + 1);
    TPopUpColorBox* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->geometry().bottom() + 1, corner.y()) << "its bottom at the button's top";
    EXPECT_EQ(popup->geometry().right(), screen.right()) << "its right edge at the screen's";
}

TEST_F(ColorButtonTest, OnlyOnePopupAtATime) {
    auto* other = new TWin95ColorButton(&window);
    other->move(100, 20);
    other->show();
    // A QPointer turns null when its object is deleted, which tells a freed pop-up from one that
    // is only hidden.
    QPointer<TPopUpColorBox> first = Open();
    QTest::keyClick(other, Qt::Key_Return);
    Settle();
    EXPECT_EQ(first, nullptr) << "the first pop-up was closed and freed";
    ASSERT_NE(TPopUpColorBox::Current(), nullptr);
    EXPECT_EQ(TPopUpColorBox::Current()->parentWidget(), other);
}

TEST_F(ColorButtonTest, MoreRunsTheColourDialogAndTakesWhatIsConfirmed) {
    // Reject comes first: the button is then still white in the second round, and the dialog's
    // starting colour can be checked against white in both.
    for (const bool confirm : {false, true}) {
        TPopUpColorBox* popup = Open();
        ASSERT_NE(popup, nullptr);
        bool seen = false;
        WhenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(popup->isVisible()) << "the pop-up hides while the dialog is up";
            EXPECT_EQ(dialog->currentColor(), QColor(255, 255, 255));
            seen = true;
            // Set in both rounds, so the rejected one shows that a chosen colour is dropped.
            dialog->setCurrentColor(QColor(1, 2, 3));
            confirm ? dialog->accept() : dialog->reject();
        });
        // The accelerator letter of "&More..." clicks it.
        QTest::keyClick(popup->MoreButton(), Qt::Key_M);
        // Without this, a dialog that never appeared would go unnoticed in the rejecting round,
        // where the colour stays white anyway.
        EXPECT_TRUE(seen);
        Settle();
        EXPECT_EQ(TPopUpColorBox::Current(), nullptr);
        EXPECT_EQ(button->Color(), confirm ? WindowsFromColor(QColor(1, 2, 3)) : 16777215) << confirm;
    }
    EXPECT_EQ(changes, 1);
}

TEST_F(ColorButtonTest, CustomColoursReachTheColourDialog) {
    button->SetColorDlgCustomColors({"ColorA=FF0000", "ColorB=nonsense", "ColorQ=00FF00", "junk"});
    int32_t color = 0;
    WhenModalShown([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(button->RunColorDialog(&window, color));
    // FF0000 has its high byte as blue, hence QColor(0, 0, 255). The custom colours are static in
    // QColorDialog, so they outlive the dialog that was rejected.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0, 0, 255));  // stored blue-green-red
}

// Folded, the colour dialog offers the basic and custom colours; "Define
// Custom Colors >>" unfolds the picker. Unfolded is the default.
TEST_F(ColorButtonTest, FoldedColourDialogUnfoldsOnDefineCustomColors) {
    // The picker is a class private to Qt, so it is found by its class name; endsWith also accepts
    // a namespace in front. A missing picker is a failure of its own, not read as a hidden one.
    const auto picker_shown = [](QColorDialog& d) {
        for (QWidget* w : d.findChildren<QWidget*>())
            if (QByteArray(w->metaObject()->className()).endsWith("QColorPicker")) return w->isVisible();
        ADD_FAILURE() << "no colour picker";
        return false;
    };
    int32_t color = 255;
    EXPECT_TRUE(button->ColorDlgFullOpen());
    WhenModalShown([&](QWidget* w) {
        auto& dialog = *static_cast<QColorDialog*>(w);
        EXPECT_TRUE(picker_shown(dialog));
        EXPECT_EQ(dialog.findChild<QPushButton*>("DefineCustomColorsButton"), nullptr);
        dialog.reject();
    });
    EXPECT_FALSE(button->RunColorDialog(&window, color));

    button->SetColorDlgFullOpen(false);
    WhenModalShown([&](QWidget* w) {
        auto& dialog = *static_cast<QColorDialog*>(w);
        EXPECT_FALSE(picker_shown(dialog));
        auto* unfold = dialog.findChild<QPushButton*>("DefineCustomColorsButton");
        ASSERT_NE(unfold, nullptr);
        QTest::mouseClick(unfold, Qt::LeftButton);
        EXPECT_TRUE(picker_shown(dialog));
        // Unfolding goes one way: once the picker shows, the button has nothing left to do.
        EXPECT_FALSE(unfold->isEnabled());
        dialog.setCurrentColor(QColor(0, 128, 0));
        dialog.accept();
    });
    EXPECT_TRUE(button->RunColorDialog(&window, color));
    // `color` is passed by reference and receives the confirmed colour: green 128 in the second
    // byte is 128 * 256 = 32768.
    EXPECT_EQ(color, 32768);
}

// The "Color" prompt as the chart window opens it: shown at the object's
// colour, a colour picked from the palette, then OK or Cancel.
TEST(GetColorForm, ChartWindowPromptPicksAColourOnOk) {
    TestApp();
    QWidget owner;
    // The slot is process-wide, so a test that ran earlier may have filled it; it is emptied to
    // get the answer for an unregistered window.
    ObjectColorPrompt().Clear();
    {
        TRecordingLog log;
        EXPECT_EQ(AskObjectColor(&owner, 255), std::nullopt);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, "Color is not built yet");
    }
    RegisterToolsWindows();
    for (const bool ok : {true, false}) {
        WhenModalShown([ok](QWidget* w) {
            auto* form = qobject_cast<TGetColorForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), "Color");
            EXPECT_EQ(form->GetColor(), 255);
            auto* colour = form->findChild<TWin95ColorButton*>("ColorButton");
            ASSERT_NE(colour, nullptr);
            QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(10, 10));
            TPopUpColorBox* popup = TPopUpColorBox::Current();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->Highlighted(), 1);
            SaveShot(form, "get-color-form");
            QTest::mouseClick(popup, Qt::LeftButton, {}, CellCentre(7));  // green
            // The pick reaches the form at once, before OK or Cancel, so only AskObjectColor's
            // result below tells the two apart.
            EXPECT_EQ(form->GetColor(), 32768);
            QTest::mouseClick(form->findChild<QPushButton*>(ok ? "OKButton" : "CancelButton"), Qt::LeftButton);
        });
        EXPECT_EQ(AskObjectColor(&owner, 255), ok ? std::optional<int32_t>(32768) : std::nullopt) << ok;
    }
}

}  // namespace
