// The option dialogs of the range-contraction, reversal-bar and reversal-day
// studies on the offscreen platform, driven as a user would: a value out of
// range keeps the dialog open on that field, OK writes exactly the dialog's
// keys, Cancel writes nothing.
#include "core/qv_ini_file.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/formula_day_study.h"
#include "studies/ui/day_study_forms.h"
#include "studies/ui/range_study_forms.h"
#include "studies/ui/reversal_bar_forms.h"
#include "studies/ui/setup_studies_plugin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace setup_study_forms_test {

using TIniEntries = std::map<std::string, std::string>;

// Every dialog made of entry fields.
std::vector<TStudyFormInfo> AllFieldForms() {
    // A copy, so that adding the second table leaves the shared one unchanged. TfrmDay is not in
    // either use of this list: it has a radio group instead of entry fields, and so gets its own
    // test and its own line in TearDown.
    std::vector<TStudyFormInfo> all = RangeStudyFormTable();
    const std::vector<TStudyFormInfo>& more = ReversalBarFormTable();
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

class RangeReversalForms : public ::testing::Test, public TTestBase {
protected:
    // Runs before each test. The forms and the help handler registered here are global, so
    // TearDown has to take them out again.
    void SetUp() override {
        RegisterSetupStudies();
        SetOptFormHelpHandler([this](int context) { helped_.push_back(context); });
        store_ = std::make_unique<TQVIniFile>("StudyOptions", (root_ / "QvDesk.Ini").string());
    }
    void TearDown() override {
        // The handler holds `this` and must not stay behind once the fixture is gone.
        SetOptFormHelpHandler({});
        for (const TStudyFormInfo& info : AllFieldForms()) RegisterOptForm(info.form_class, {});
        RegisterOptForm("TfrmDay", {});
        formula::SetFormulaDayStudyMaker({});
    }
    // Reads the file through a reader of its own instead of store_, so it reports what has reached
    // the disk. The map drops the order of the keys, and a missing file gives an empty map.
    TIniEntries Stored() const {
        TIniEntries out;
        for (const auto& [key, value] : TIniFile(store_->FileName()).ReadSection("StudyOptions")) out[key] = value;
        return out;
    }
    // Null for a form class that is not registered. The form is filled before it is shown, and
    // shown without a modal loop, so the test goes on and clicks it directly. The caller owns it.
    std::unique_ptr<TOptForm> Open(const char* form_class) {
        std::unique_ptr<TOptForm> form = MakeOptForm(form_class, nullptr);
        if (!form) return nullptr;
        form->Init(store_.get());
        form->show();
        // QApplication::focusWidget is null while no window is active, and the tests compare it
        // with the refused field.
        QApplication::setActiveWindow(form.get());
        return form;
    }

    std::unique_ptr<TQVIniFile> store_;
    std::vector<int> helped_;
};

TEST_F(RangeReversalForms, FieldDialogsValidateWriteAndCancel) {
    for (const TStudyFormInfo& info : AllFieldForms()) {
        SCOPED_TRACE(info.form_class);
        // Starts each dialog without stored values, so the fields must show their defaults and not
        // what the previous dialog wrote.
        std::filesystem::remove(store_->FileName());
        auto form = Open(info.form_class);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle().toStdString(), info.caption);
        QTest::mouseClick(form->HelpButton(), Qt::LeftButton);
        ASSERT_FALSE(helped_.empty());
        EXPECT_EQ(helped_.back(), info.help_context);

        // Each field shows its default; the last one goes out of range.
        TIniEntries expected;
        for (const TStudyFieldInfo& f : info.fields) {
            auto* field = form->findChild<TOptEntryField*>(f.name);
            ASSERT_TRUE(field) << f.name;
            EXPECT_EQ(field->text().toStdString(), std::to_string(f.option.Default) + (f.percent ? "%" : ""));
            // The minimum, not the default: it is what the fields are set to before the OK that is
            // accepted.
            expected[f.option.Key] = std::to_string(f.minimum);
        }
        // With just the last field wrong, the focus can land on it only if the fields before it
        // were checked and passed.
        const TStudyFieldInfo& last = info.fields.back();
        auto* bad = form->findChild<TOptEntryField*>(last.name);
        // One past the top of the range: a maximum of 99 gives 100.
        bad->setText(QString::number(last.maximum + 1));
        {
            // Lives for this one click, so its count starts at zero for each dialog and exactly
            // one message is due.
            TScriptedPrompt prompt;
            QTest::mouseClick(form->OkButton(), Qt::LeftButton);
            EXPECT_EQ(prompt.messages.size(), 1u);
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), bad);
        EXPECT_TRUE(Stored().empty());

        // The minimum itself must be accepted, so this also checks that the lower end belongs to
        // the range.
        for (const TStudyFieldInfo& f : info.fields)
            form->findChild<TOptEntryField*>(f.name)->setText(QString::number(f.minimum) + (f.percent ? "%" : ""));
        QTest::mouseClick(form->OkButton(), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(Stored(), expected);

        // Takes away what the accepted OK wrote; otherwise Stored could not show that Cancel
        // leaves nothing.
        std::filesystem::remove(store_->FileName());
        form = Open(info.form_class);
        // A valid value, so it is Cancel, and not a failed check, that keeps the file empty.
        form->findChild<TOptEntryField*>(last.name)->setText(QString::number(last.minimum));
        QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(Stored().empty());
    }
}

// On the radio's indicator: a radio button takes clicks on its indicator and text only.
void ClickRadio(QAbstractButton* radio) {
    // Six pixels in from the left edge and halfway down; the middle of a wide button may lie to
    // the right of its text, where a click does nothing.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

TEST_F(RangeReversalForms, DayDialogChoosesTheSwingDegree) {
    auto form = Open("TfrmDay");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "");
    auto* degrees = form->findChild<QButtonGroup*>("rgSwingDegreeButtons");
    ASSERT_TRUE(degrees);
    EXPECT_EQ(degrees->checkedId(), 0) << "the default degree";
    ClickRadio(degrees->button(2));
    EXPECT_EQ(degrees->checkedId(), 2);
    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(Stored().empty());

    form = Open("TfrmDay");
    // Looked up again, as the earlier group was destroyed along with the form it belonged to.
    degrees = form->findChild<QButtonGroup*>("rgSwingDegreeButtons");
    ClickRadio(degrees->button(2));
    QTest::mouseClick(form->OkButton(), Qt::LeftButton);
    // Button 2 is stored as degree 3, and no other key is written.
    EXPECT_EQ(Stored(), (TIniEntries{{"DaySwingDegree", "3"}}));

    // Degree 7 would need button 6, which the group lacks; the dialog then shows the first degree.
    store_->WriteString("DaySwingDegree", "7");
    form = Open("TfrmDay");
    EXPECT_EQ(form->findChild<QButtonGroup*>("rgSwingDegreeButtons")->checkedId(), 0) << "a degree out of range";
    // The highest degree, stored as 4, is button 3, so the fallback to the first one does not
    // catch it.
    store_->WriteString("DaySwingDegree", "4");
    form = Open("TfrmDay");
    EXPECT_EQ(form->findChild<QButtonGroup*>("rgSwingDegreeButtons")->checkedId(), 3);
}

}  // namespace setup_study_forms_test
