/*
 * Drives the program's modal question dialog and message box as a user would, by mouse, keys and
 * close box, and checks the answers, layout, stacking and cursor. Each test first registers a
 * handler with WhenModalShown and then makes the call that shows the box; the handler runs while
 * that call is blocked, inspects the box and must close it, or the call would not return. What the
 * handler sees is written to locals captured by reference and compared once the call is back.
 */
#include "core/ui/message_forms.h"

#include "core/message_dialogs.h"
#include "core/ui/tool_window_places.h"
#include "qt_test_support.h"
#include "recording_viewer.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>

namespace {

class MessageForms : public ::testing::Test, protected TTestBase {
protected:
    TQtPrompt prompt_;
};

// Gives null when no child has that name. A button that is not asked for is still a child, only
// hidden, so callers test isVisible rather than null.
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

TEST_F(MessageForms, TheDialogShowsTheAskedButtonsCentredInOneRow) {
    struct Case { uint16_t buttons; std::vector<const char*> shown; };
    const Case cases[] = {
        {kBtnYes | kBtnNo, {"YesButton", "NoButton"}},
        {kBtnYes | kBtnNo | kBtnCancel, {"YesButton", "NoButton", "CancelButton"}},
        {kBtnOk | kBtnYes | kBtnNo | kBtnCancel, {"OKButton", "YesButton", "NoButton", "CancelButton"}},
        {kBtnCancel | kBtnOk, {"OKButton", "CancelButton"}},
        {0, {"OKButton"}},       // nothing asked: Ok, so the dialog can be closed
        {0xFFF0, {"OKButton"}},  // higher bits show nothing
    };
    // The order here is the expected order from left to right. It does not follow how the mask was
    // written: kBtnCancel | kBtnOk still shows OK first.
    const struct { const char* name; int result; } results[] = {
        {"OKButton", kMrOk}, {"YesButton", kMrYes}, {"NoButton", kMrNo}, {"CancelButton", kMrCancel}};
    for (const auto& c : cases) {
        std::vector<std::pair<const char*, int>> seen;  // name, left edge
        int client_width = 0, w = 0;
        // The rightmost button is pressed, so over the cases OK, No and Cancel each get to give
        // their result.
        const char* press = c.shown.back();
        WhenModalShown([&](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Quovane");
            client_width = dialog->width();
            w = Button(dialog, "OKButton")->width();
            for (const auto& r : results)
                if (Button(dialog, r.name)->isVisible()) seen.emplace_back(r.name, Button(dialog, r.name)->x());
            QTest::mouseClick(Button(dialog, press), Qt::LeftButton);
        });
        const int result = ShowMessageDialog("Question?", TMsgDlgType::mtConfirmation, c.buttons);
        ASSERT_EQ(seen.size(), c.shown.size()) << c.buttons;
        const int n = static_cast<int>(seen.size());
        for (int i = 0; i < n; ++i) {
            EXPECT_STREQ(seen[i].first, c.shown[i]) << c.buttons;
            // The row is n buttons of width w with gaps of 10, centred. With a client width of
            // 360, w = 80 and n = 2, the first edge is (370 - 160 - 20) / 2 = 95 and the second
            // 185; the row ends at 265, which leaves 95 on the right too.
            EXPECT_EQ(seen[i].second, (client_width + 10 - n * w - n * 10) / 2 + i * (w + 10)) << c.buttons;
        }
        int want = 0;
        for (const auto& r : results)
            if (std::string(r.name) == press) want = r.result;
        EXPECT_EQ(result, want) << c.buttons;
    }
}

// Return where the keyboard is once the dialog is up.
void PressReturn(QWidget* dialog) {
    // The key goes to the widget that has the focus, not to the dialog, so the test depends on
    // which button holds the focus when the dialog opens. If the dialog cannot be activated, the
    // assertion returns without a key press and the caller closes the dialog.
    ASSERT_TRUE(ActivateForKeys(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Escape where the keyboard is.
void PressEscape(QWidget* dialog) {
    ASSERT_TRUE(ActivateForKeys(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST_F(MessageForms, LettersAnswerAndTheCloseBoxAndEscapeGiveTheAnswerThatChangesNothing) {
    // Return and Escape need not agree. Without kBtnYesByDefault both give the answer that changes
    // nothing; with it Return gives Yes, while Escape still gives No.
    const struct {
        uint16_t buttons;
        std::function<void(QWidget*)> act;
        int result;
        const char* what;
    } cases[] = {
        {kBtnYes | kBtnNo, [](QWidget* d) { QTest::keyClick(d, Qt::Key_N); }, kMrNo, "N"},
        {kBtnYes | kBtnNo, [](QWidget* d) { QTest::keyClick(d, Qt::Key_Y); }, kMrYes, "Y"},
        {kBtnYes | kBtnNo | kBtnCancel, [](QWidget* d) { QTest::keyClick(d, Qt::Key_C); }, kMrCancel, "C"},
        {kBtnYes | kBtnNo, [](QWidget* d) { d->close(); }, kMrNo, "close box, Yes and No"},
        {kBtnYes | kBtnNo | kBtnCancel, [](QWidget* d) { d->close(); }, kMrCancel, "close box, Yes, No and Cancel"},
        {kBtnOk | kBtnCancel, [](QWidget* d) { d->close(); }, kMrCancel, "close box, Ok and Cancel"},
        {kBtnOk, [](QWidget* d) { d->close(); }, kMrOk, "close box, Ok"},
        {kBtnYes | kBtnNo, PressReturn, kMrNo, "Return, Yes and No"},
        {kBtnYes | kBtnNo | kBtnCancel, PressReturn, kMrCancel, "Return, Yes, No and Cancel"},
        {kBtnOk | kBtnCancel, PressReturn, kMrCancel, "Return, Ok and Cancel"},
        {kBtnOk, PressReturn, kMrOk, "Return, Ok"},
        // Escape answers as the close box does.
        {kBtnYes | kBtnNo, PressEscape, kMrNo, "Escape, Yes and No"},
        {kBtnYes | kBtnNo | kBtnCancel, PressEscape, kMrCancel, "Escape, Yes, No and Cancel"},
        {kBtnOk | kBtnCancel, PressEscape, kMrCancel, "Escape, Ok and Cancel"},
        {kBtnOk, PressEscape, kMrOk, "Escape, Ok"},
        // A question whose No throws away what was just made: Return keeps it.
        {kBtnYes | kBtnNo | kBtnYesByDefault, PressReturn, kMrYes, "Return, Yes by default"},
        {kBtnYes | kBtnNo | kBtnYesByDefault, PressEscape, kMrNo, "Escape, Yes by default"},
        {kBtnYes | kBtnNo | kBtnYesByDefault, [](QWidget* d) { QTest::keyClick(d, Qt::Key_N); }, kMrNo,
         "N, Yes by default"},
    };
    for (const auto& c : cases) {
        WhenModalShown([&](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr) << c.what;
            c.act(dialog);
            // An action that did not answer would leave the modal call waiting for ever. Ending it
            // with -1 turns that into a failed comparison which names the case.
            if (dialog->isVisible()) static_cast<QDialog*>(dialog)->done(-1);  // unanswered
        });
        EXPECT_EQ(ShowMessageDialog("Question?", TMsgDlgType::mtConfirmation, c.buttons), c.result) << c.what;
    }
}

TEST_F(MessageForms, AMinimizedBoxComesBackAndStillAnswers) {
    // The returned handler keeps its own copy of the pointer, since the parameter is gone by the
    // time the box is shown. It waits until the box is no longer minimized before clicking, as a
    // modal box left minimized would block the program out of sight.
    const auto minimize_then = [](const char* press) {
        return [press](QWidget* box) {
            box->showMinimized();
            EXPECT_TRUE(WaitFor([box] { return !box->isMinimized(); })) << press;
            EXPECT_TRUE(box->isVisible()) << press;
            QTest::mouseClick(Button(box, press), Qt::LeftButton);
        };
    };
    WhenModalShown(minimize_then("NoButton"));
    EXPECT_EQ(ShowMessageDialog("Question?", TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo), kMrNo);
    // ShowMessageBox is used here without a result, so a flag tells whether the handler got as far
    // as its click.
    bool answered = false;
    WhenModalShown([&](QWidget* box) {
        minimize_then("cmdOK")(box);
        answered = true;
    });
    ShowMessageBox("Done.");
    EXPECT_TRUE(answered);
}

// A box or question opened from a form stands above that form: transient for
// it, and on top of the others when the form stays on top (else the modal box
// would sit hidden behind the form it keeps from every click). A dialog of
// the form's own stands on top with it too; one from a plain form does not.
TEST_F(MessageForms, BoxesAndDialogsStandAboveTheFormThatOpenedThem) {
    for (const bool on_top : {true, false}) {
        const char* what = on_top ? "an on-top form" : "a plain form";
        QWidget form(nullptr, Qt::Dialog);
        // The flag is set before the form is shown, because changing window flags hides a window
        // that is already visible.
        form.setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
        form.setWindowTitle("Form");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // The calls below are not told which form they come from, so the form has to be the active
        // window each time. It is activated again after every box, as closing one need not bring
        // the focus back at once.
        ASSERT_TRUE(ActivateForKeys(&form)) << what;
        // Callers pass the result of a cast, so a box of the wrong class arrives as null and is
        // reported here. A failed assertion leaves only this lambda, so the handlers still go on
        // to close the box.
        const auto check = [&](QWidget* box, const char* kind) {
            ASSERT_NE(box, nullptr) << what << ", " << kind;
            ASSERT_NE(box->windowHandle(), nullptr) << what << ", " << kind;
            EXPECT_EQ(box->windowHandle()->transientParent(), form.windowHandle()) << what << ", " << kind;
            EXPECT_EQ(ToldToStayOnTop(box), on_top) << what << ", " << kind;
        };
        WhenModalShown([&](QWidget* box) {
            check(qobject_cast<TQVMessageBox*>(box), "message box");
            if (box) static_cast<QDialog*>(box)->done(kMrOk);
        });
        ShowMessageBox("Length 0 is not between 1 and 999");
        ASSERT_TRUE(ActivateForKeys(&form)) << what;  // the user back in the form
        WhenModalShown([&](QWidget* box) {
            check(qobject_cast<TQVMessageDialogForm*>(box), "question");
            if (box) static_cast<QDialog*>(box)->done(kMrNo);
        });
        EXPECT_EQ(ShowMessageDialog("Close without saving?", TMsgDlgType::mtConfirmation, kBtnYes | kBtnNo), kMrNo);
        ASSERT_TRUE(ActivateForKeys(&form)) << what;
        // Declared after the form, this dialog is destroyed first and takes itself off its parent,
        // so the form does not try to delete an object on the stack.
        QDialog own(&form);
        own.setWindowTitle("Own");
        WhenModalShown([&](QWidget* box) {
            // Any modal window other than this very dialog counts as null and fails the check.
            check(box == &own ? box : nullptr, "dialog of its own");
            own.reject();
        });
        own.exec();
    }
}

TEST_F(MessageForms, ALineThatFitsTheBoxIsNotBroken) {
    const QString line = "There are no Swing Files for this data file.";
    int lines_wide = 0, label_width = 0, advance = 0;
    WhenModalShown([&](QWidget* dialog) {
        auto* label = dialog->findChild<QLabel*>("MessageLabel");
        label_width = label->width();
        advance = label->fontMetrics().horizontalAdvance(line);
        // Whole lines that fit the label's height. The text has one break of its own, so 2 means
        // that neither half was wrapped; a broken first line would make it 3.
        lines_wide = label->height() / label->fontMetrics().lineSpacing();
        QTest::mouseClick(Button(dialog, "NoButton"), Qt::LeftButton);
    });
    ShowMessageDialog((line + "\n\rWould you like to make one?").toStdString(), TMsgDlgType::mtConfirmation,
                      kBtnYes | kBtnNo);
    EXPECT_GT(label_width, advance);
    EXPECT_EQ(lines_wide, 2);
}

// A long name without break points is read whole: the box widens up to the
// screen's width, and a name wider still breaks anywhere; every line fits
// the message's room and the box stands on the screen.
TEST_F(MessageForms, ALongNameIsReadWhole) {
    // The path is 66 characters without a space. Repeated six times it makes 396, for which plain
    // word wrapping finds no place to break.
    const QString folder = "/home/user/QV/Data/Futures/Currencies/EuroFxContinuousBackAdjusted";
    const struct {
        QString message;
        bool wider;   // than the least box
    } cases[] = {
        {"Settings exceeds number of bars.", false},
        {"Cannot open " + folder + "/EURO.CSV", true},
        {"\"" + folder + folder + folder + "/EURO.CSV\" already exists.\n\rDo you want to replace it?", true},
        {folder.repeated(6), true},
    };
    for (const auto& c : cases) {
        for (const bool question : {false, true}) {
            const std::string what = c.message.left(40).toStdString() + (question ? ", question" : ", box");
            // The checks stand inside the handler, so without this flag a box that never appeared
            // would pass unnoticed.
            bool seen = false;
            WhenModalShown([&](QWidget* box) {
                seen = true;
                auto* label = box->findChild<QLabel*>("MessageLabel");
                ASSERT_TRUE(label) << what;
                QString shown = label->text();
                // Zero-width spaces give the label places to break a long name. They are taken out
                // before comparing, as the user does not see them, and what remains must be the
                // whole message with each "\n\r" as one line break.
                shown.remove(QChar(0x200B));
                EXPECT_EQ(shown, QString(c.message).replace("\n\r", "\n")) << what;
                // The text is laid out again at the label's own width with practically no limit on
                // height. A piece that cannot be broken shows up as too much width, and too many
                // lines as too much height, so the two comparisons together catch text that is cut
                // off.
                const QRect needed = label->fontMetrics().boundingRect(
                    QRect(0, 0, label->width(), 100000), Qt::TextWordWrap | Qt::AlignCenter, label->text());
                EXPECT_LE(needed.width(), label->width()) << what;
                EXPECT_LE(needed.height(), label->height()) << what;
                EXPECT_TRUE(box->rect().contains(label->geometry())) << what;
                // 360 is the least width; a short message must leave the box at it, and a long
                // name must push it beyond.
                EXPECT_EQ(box->width() > 360, c.wider) << what << ": " << box->width();
                const QRect screen = box->screen()->availableGeometry();
                EXPECT_LE(box->frameGeometry().width(), screen.width()) << what;
                EXPECT_TRUE(screen.contains(box->geometry())) << what;
                static_cast<QDialog*>(box)->done(kMrOk);
            });
            if (question) ShowMessageDialog(c.message.toStdString(), TMsgDlgType::mtConfirmation, kBtnOk);
            else ShowMessageBox(c.message.toStdString());
            EXPECT_TRUE(seen) << what;
        }
    }
}

TEST_F(MessageForms, ConfirmDeleteShowsTwoLines) {
    QString shown;
    WhenModalShown([&](QWidget* dialog) {
        shown = dialog->findChild<QLabel*>("MessageLabel")->text();
        QTest::mouseClick(Button(dialog, "YesButton"), Qt::LeftButton);
    });
    // The true result comes from the click on Yes in the handler.
    EXPECT_TRUE(ConfirmDelete("abc"));
    EXPECT_EQ(shown, "Are you sure you want to\ndelete abc?");
}

TEST_F(MessageForms, TheMessageBoxPutsTheCursorBackAndHidesAnEmptyLink) {
    // Qt keeps override cursors on a stack. The wait cursor is put there first, the box has to
    // show an arrow while it is up, and afterwards the wait cursor must be on top again.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // These start as the opposite of what is expected, so the test fails if the handler never
    // runs.
    Qt::CursorShape during = Qt::BlankCursor;
    bool link_visible = true;
    QString title;
    WhenModalShown([&](QWidget* box) {
        during = QGuiApplication::overrideCursor()->shape();
        link_visible = box->findChild<QLabel*>("URLLabel")->isVisible();
        title = box->windowTitle();
        QTest::mouseClick(Button(box, "cmdOK"), Qt::LeftButton);
    });
    ShowMessageBox("Done.");
    EXPECT_EQ(during, Qt::ArrowCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Takes off the test's own entry, which would otherwise stay in force for the tests that
    // follow.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_FALSE(link_visible);
    EXPECT_EQ(title, "Ostrand");
}

TEST_F(MessageForms, ClickingTheLinkOpensIt) {
    // The recorder takes addresses of this scheme, so the click is caught here and does not reach
    // the desktop.
    TRecordingViewer catcher{"qvtest"};
    WhenModalShown([](QWidget* box) {
        auto* link = box->findChild<QLabel*>("URLLabel");
        EXPECT_TRUE(link->isVisible());
        EXPECT_EQ(link->text(), "qvtest://owners/guide");
        // Following the link leaves the box open, so OK still has to be clicked to end the call.
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(Button(box, "cmdOK"), Qt::LeftButton);
    });
    ShowMessageBox("See the guide", "qvtest://owners/guide");
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened[0], QUrl("qvtest://owners/guide"));
}

TEST_F(MessageForms, AMissingDocumentIsTold) {
    QString shown;
    WhenModalShown([&](QWidget* box) {
        shown = box->findChild<QLabel*>("MessageLabel")->text();
        QTest::mouseClick(Button(box, "cmdOK"), Qt::LeftButton);
    });
    // The name lies in the test's folder, where nothing has created it, and the failure is told in
    // the same message box as other failed openings.
    OpenUrl(QString::fromStdString((root_ / "no such guide.pdf").string()));
    EXPECT_EQ(shown, "Unabled to launch browser. Error code #2");
}

}  // namespace
