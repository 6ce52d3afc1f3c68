// modal_waits_test.cpp — the window tests' waits: they act on the window that
// comes up, not on one already open behind it, and a check that fails inside
// a dialog ends its test at once instead of leaving the dialog's event loop
// running until the test runner gives up.
#include "core/ui/tests/qt_test_support.h"
#include "platform/tests/child_process_support.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>

namespace modal_waits_test {

TEST(ModalWaits, TheAwaitedWindowIsTheOneThatComesUpNotTheOneBehind) {
    TestApp();
    QDialog outer;
    outer.setWindowTitle("Outer");
    QString inner_title, typed_title;
    WhenModalShown([&](QWidget* w) {
        ASSERT_EQ(w, &outer);
        // Both waits begin while the outer dialog is up and active: neither takes it.
        WhenModalShown([&](QWidget* box) {
            inner_title = box->windowTitle();
            box->hide();
        });
        QMessageBox::information(&outer, "Inner", "first box");
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            typed_title = box->windowTitle();
            box->hide();
        });
        QMessageBox::information(&outer, "Second", "second box");
        outer.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(inner_title, "Inner");
    EXPECT_EQ(typed_title, "Second");
}

// Made to fail on purpose; run only as a child of the test below, which
// names the way it fails.
TEST(ModalWaitsChild, FailsInsideADialog) {
    const std::string how = child_process::ChildSetting("QV_MODAL_WAITS_FAIL");
    if (how.empty()) GTEST_SKIP() << "run by ModalWaits.AFailedCheckInsideADialogEndsItsTest";
    TestApp();
    QDialog outer;
    WhenModalShown([&](QWidget*) {
        if (how == "assert-in-box") {
            WhenShown<QMessageBox>([](QMessageBox* box) { ASSERT_EQ(box->text(), "another text") << "made to fail"; });
        } else if (how == "expect-in-box") {
            WhenShown<QMessageBox>([](QMessageBox* box) { EXPECT_EQ(box->text(), "another text") << "made to fail"; });
        } else {  // a box that never comes: a dialog of another class is awaited
            WhenShown<QPushButton>([](QPushButton*) {}, 500);
        }
        QMessageBox::information(&outer, "Box", "a box nobody answers");
        outer.accept();
    });
    outer.exec();
}

TEST(ModalWaits, AFailedCheckInsideADialogEndsItsTest) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("qv_modal_waits_" + std::to_string(::getpid()));
    for (const std::string how : {"assert-in-box", "expect-in-box", "never-comes"}) {
        const pid_t child = child_process::StartSelf("ModalWaitsChild.FailsInsideADialog",
                                                     {{"QV_MODAL_WAITS_FAIL", how}, {"QT_QPA_PLATFORM", "offscreen"}},
                                                     out.string());
        ASSERT_GT(child, 0);
        // -2 would be a child still in its dialog when the wait ran out.
        EXPECT_EQ(child_process::WaitChild(child), 1) << how;
        const std::string said = child_process::FileText(out);
        EXPECT_NE(said.find(how == "never-comes" ? "no QPushButton came up within" : "made to fail"), std::string::npos)
            << how << ":\n" << said;
        EXPECT_NE(said.find("[  FAILED  ] ModalWaitsChild.FailsInsideADialog"), std::string::npos) << how;
    }
    std::filesystem::remove(out);
}

}  // namespace modal_waits_test
