// Every window a user opens from the running program that has an "OK"
// button: Return pressed where the keyboard is as the window shows (its
// first field, or the window itself) presses that OK, as in any dialog of
// the desktop. A text box of several lines keeps its Return for a new line.
// With QV_SWEEP_LIST set, the windows checked are printed.
#include "shell/tests/field_sweep_fixture.h"

#include "core/ui/control_helpers.h"
#include "core/ui/tool_window_places.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace field_sweep_ui_test {

// The ways in, in slices (every kReturnSlices-th one), so that each case stays short.
constexpr int kReturnSlices = 8;

class ReturnPressesOkWalk : public FieldSweepBase, public ::testing::WithParamInterface<int> {
protected:
    const char* LocaleName() const override { return "C"; }

    std::vector<QWidget*> Shown() const {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main_.get() && w->isVisible() && GetsWindowManners(w) && !qobject_cast<QMenu*>(w))
                out.push_back(w);
        return out;
    }

    static QPushButton* OkButtonOf(QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && IsOkButtonText(b->text())) return b;
        return nullptr;
    }

    // Return where the keyboard is in `w`; a fault when its OK was not pressed.
    void CheckReturn(QWidget* w, const std::string& what, std::vector<std::string>& faults) {
        QPushButton* ok = OkButtonOf(w);
        if (!ok) return;
        QWidget* target = w->focusWidget() ? w->focusWidget() : w;
        const auto* text = qobject_cast<QTextEdit*>(target);
        const auto* plain = qobject_cast<QPlainTextEdit*>(target);
        if ((text && !text->isReadOnly()) || (plain && !plain->isReadOnly())) return;  // a new line there
        ++checked_;
        if (list_) std::printf("%s [%s]\n", what.c_str(), w->windowTitle().toStdString().c_str());
        bool pressed = false;
        QPointer<QPushButton> watched = ok;
        const QMetaObject::Connection c = QObject::connect(ok, &QPushButton::clicked, [&pressed] { pressed = true; });
        QTest::keyClick(target, Qt::Key_Return);
        if (watched) QObject::disconnect(c);
        if (!pressed)
            faults.push_back(what + " [" + w->windowTitle().toStdString() + "]: Return with the keyboard in " +
                             (target == w ? std::string("the window") : target->metaObject()->className()) +
                             " did not press OK");
    }

    int checked_ = 0;
};
INSTANTIATE_TEST_SUITE_P(Slices, ReturnPressesOkWalk, ::testing::Range(0, kReturnSlices));

TEST_P(ReturnPressesOkWalk, ReturnPressesTheOkOfEveryWindowThatHasOne) {
    const int slice = GetParam();
    std::vector<std::string> faults;
    const std::vector<TOpener> openers = Openers();
    for (size_t n = 0; n < openers.size(); ++n) {
        if (static_cast<int>(n % kReturnSlices) != slice) continue;
        const TOpener& opener = openers[n];
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before.insert(w);
        std::map<QWidget*, int> looks;
        std::set<QWidget*> checked;
        // Boxes that OK brings up (a refusal, a question) are answered as a
        // user cancels them; a watch of its own, as the other waits in them.
        QWidget* checking = nullptr;
        QTimer boxes;
        boxes.setInterval(20);
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            for (QWidget* w : Shown())
                if (!before.count(w) && w != checking && w->isModal() && checked.count(w) == 0 && checking) {
                    if (auto* d = qobject_cast<QDialog*>(w)) CancelDialog(*d);
                    else w->close();
                }
        });
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            for (QWidget* w : Shown()) {
                if (before.count(w) || !w->isModal() || checked.count(w)) continue;
                // Looked at once its contents were laid out, then closed.
                if (looks[w]++ < 1) continue;
                checked.insert(w);
                QPointer<QWidget> alive = w;
                checking = w;
                boxes.start();
                CheckReturn(w, opener.path, faults);
                boxes.stop();
                checking = nullptr;
                if (alive && alive->isVisible()) {
                    if (auto* d = qobject_cast<QDialog*>(alive.data())) CancelDialog(*d);
                    else alive->close();
                }
            }
        });
        watch.start();
        opener.open();
        QApplication::processEvents();
        watch.stop();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        for (QWidget* w : Shown()) {
            if (before.count(w) || checked.count(w)) continue;
            checked.insert(w);
            checking = w;
            boxes.start();
            CheckReturn(w, opener.path, faults);
            boxes.stop();
            checking = nullptr;
        }
        LineToolSlot().CancelCurrentTool();
        for (QWidget* w : Shown())
            if (!before.count(w)) w->close();
        QApplication::processEvents();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    RecordProperty("checked", checked_);
}

}  // namespace field_sweep_ui_test
