// Every number field of every dialog a user reaches that a check box, a
// radio button or a choice greys while its dialog still keeps its number:
// holding a text it refuses, the dialog's check of its fields (OK, Save)
// names the control that enables it, enables it through that control and
// gives it the keyboard. A field its dialog does not read while it is greyed
// is passed by. Fields greyed as the dialog opens are walked, and those a
// click on each of the dialog's check boxes and radio buttons greys. With
// QV_SWEEP_LIST set, the fields reached are printed. (A page greyed whole,
// as a table with no swings to show greys its pages, is no field's case.)
#include "shell/tests/field_sweep_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace field_sweep_ui_test {

constexpr int kGreyedSlices = 8;

class GreyedFieldsWalk : public FieldSweepBase, public ::testing::WithParamInterface<int> {
protected:
    const char* LocaleName() const override { return "C"; }

    // The number fields of `d` that stand on a page of it (shown or behind
    // another tab page) and are greyed while `d` itself is not.
    static std::vector<QWidget*> Greyed(QDialog& d) {
        std::vector<QWidget*> out;
        for (QWidget* w : d.findChildren<QWidget*>()) {
            const bool number = qobject_cast<TNumberField*>(w) || qobject_cast<TIntSpinBox*>(w) ||
                                qobject_cast<TRealSpinBox*>(w);
            if (!number || w->isEnabled() || !d.isEnabled()) continue;
            // Greyed itself, or by a check box of a group around it; not with
            // a whole page the dialog greys (a table with no swings to show).
            bool own = w->testAttribute(Qt::WA_ForceDisabled);
            for (QWidget* p = w->parentWidget(); p && p != &d && !own; p = p->parentWidget())
                if (auto* group = qobject_cast<QGroupBox*>(p); group && group->isCheckable() && !group->isChecked())
                    own = true;
            if (!own) continue;
            bool hidden = false;
            for (QWidget* p = w; p && p != &d; p = p->parentWidget())
                if (p->isHidden() && !(p->parentWidget() && p->parentWidget()->inherits("QStackedWidget"))) hidden = true;
            if (!hidden) out.push_back(w);
        }
        return out;
    }
    static QLineEdit* TextOf(QWidget* field) {
        if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit;
        return field->findChild<QLineEdit*>();
    }
    // A refused text in the greyed `field`, then the dialog's check: passed
    // by, or refused naming the control that enables it, which enabled it.
    void Refuse(QDialog& d, QWidget* field, const std::string& where) {
        const std::string caption = NumberFieldCaption(field).toStdString();
        QLineEdit* text = TextOf(field);
        ASSERT_TRUE(text) << where;
        const QString kept = text->text();
        text->setText("abc");
        const size_t told = prompt_->messages.size();
        // The dialog's own OK (or Close) as the user presses it; a dialog
        // without one (a Save that keeps it open) has its check run as Save does.
        if (QPushButton* ok = OkButtonOf(d)) QTest::mouseClick(ok, Qt::LeftButton);
        else CheckNumberFields(&d);
        if (!d.isVisible() || prompt_->messages.size() == told) {
            if (std::getenv("QV_SWEEP_LIST")) std::printf("%s: \"%s\" passed by while greyed\n", where.c_str(), caption.c_str());
            if (d.isVisible()) text->setText(kept);
            return;
        }
        const std::string& message = prompt_->messages.back();
        // Another field of the dialog refused first: not this field's case.
        if (message.find("\"" + caption + "\"") == std::string::npos) return;
        if (std::getenv("QV_SWEEP_LIST")) std::printf("%s: %s\n", where.c_str(), message.c_str());
        ++walked_;
        EXPECT_NE(message.find("is read while"), std::string::npos)
            << where << ": the refusal of a greyed field says nothing of what enables it: " << message;
        EXPECT_TRUE(field->isEnabled()) << where << ": still greyed after its refusal";
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, kTestWaitMs)) << where << ": no keyboard";
    }

    int walked_ = 0;
};
INSTANTIATE_TEST_SUITE_P(Slices, GreyedFieldsWalk, ::testing::Range(0, kGreyedSlices));

TEST_P(GreyedFieldsWalk, ARefusedGreyedFieldNamesAndUsesWhatEnablesIt) {
    const std::vector<TOpener> openers = Openers();
    for (size_t n = 0; n < openers.size(); ++n) {
        if (static_cast<int>(n % kGreyedSlices) != GetParam()) continue;
        const TOpener& opener = openers[n];
        // What can grey a field: the dialog's own check boxes and radio buttons, by name.
        std::vector<QString> toggles;
        size_t greyed_at_open = 0;
        const bool opened = WithDialog(opener, [&](QDialog& d) {
            greyed_at_open = Greyed(d).size();
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                if ((qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) && !b->objectName().isEmpty() &&
                    b->isEnabled() && b->isVisible() && std::find(toggles.begin(), toggles.end(), b->objectName()) == toggles.end())
                    toggles.push_back(b->objectName());
        });
        if (!opened) continue;
        // Each field greyed as the dialog opens, in a dialog of its own.
        for (size_t k = 0; k < greyed_at_open; ++k)
            WithDialog(opener, [&](QDialog& d) {
                const std::vector<QWidget*> greyed = Greyed(d);
                if (k < greyed.size()) Refuse(d, greyed[k], opener.path + " [" + d.windowTitle().toStdString() + "]");
            });
        // Each field a click greys.
        for (const QString& name : toggles)
            WithDialog(opener, [&](QDialog& d) {
                const std::vector<QWidget*> before = Greyed(d);
                auto* b = d.findChild<QAbstractButton*>(name);
                if (!b || !b->isEnabled() || !b->isVisible()) return;
                b->click();
                QApplication::processEvents();
                if (!d.isVisible()) return;
                for (QWidget* field : Greyed(d))
                    if (std::find(before.begin(), before.end(), field) == before.end()) {
                        Refuse(d, field, opener.path + " [" + d.windowTitle().toStdString() + "] after " +
                                             name.toStdString());
                        break;
                    }
            });
    }
    if (std::getenv("QV_SWEEP_LIST")) std::printf("slice %d: %d greyed fields refused\n", GetParam(), walked_);
}

}  // namespace field_sweep_ui_test
