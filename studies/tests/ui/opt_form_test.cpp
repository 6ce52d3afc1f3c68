// The study option dialog base on the offscreen platform: a dialog of each
// kind of control, driven as a user would, through the option study's own
// EditOptionsIfAny.
#include "core/qv_ini_file.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "studies/study.h"
#include "studies/ui/opt_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace opt_form_test {

// Kind, ini key and default of an option. The default is a plain integer even where the text is
// not: 25 in tenths shows as "2.5", 50 percent as "50" before the form adds its sign.
constexpr TOptionDescriptor kLength{kOptionInteger, "TestLength", 4};
constexpr TOptionDescriptor kPct{kOptionPercent, "TestPct", 50};
constexpr TOptionDescriptor kStep{kOptionTenths, "TestStep", 25};
constexpr TOptionDescriptor kFlag{kOptionBool, "TestFlag", 1};
constexpr TOptionDescriptor kPlain{kOptionInteger, "TestPlain", 0};
constexpr TOptionDescriptor kDegree{kOptionInteger, "TestDegree", 1};
// The dialog's own help context, the one in force while the study passes a negative one.
constexpr int kOwnHelp = 4043;

// One control of each kind, written the ways the study dialogs write them.
class TTestOptForm : public TOptForm {
public:
    explicit TTestOptForm(QWidget* parent) : TOptForm(parent, "Test Options", kOwnHelp) {
        // The caption also names the field in the refusal message, where "&Length: " appears as
        // "Length", without the mnemonic mark and the colon.
        length = AddPictureField(Body(), "&Length: ", "inpLength", 1, 99);
        pct = AddPictureField(Body(), "&Ratio", "inpPct", 1, 99, true);
        step = AddNumericField(Body(), "&Step", "inpStep", 0.5, 10);
        flag = AddCheck(Body(), "&Flag", "chkFlag");
        // A bare line edit instead of an entry field, to have a control that WriteOptionControl
        // knows no number for; it is stored as one blank.
        plain = new QLineEdit(this);
        plain->setObjectName("edtPlain");
        Body()->addWidget(plain);
        degree = AddRadioGroup(Body(), "Auto Swing", "rgSwingDegree",
                               {"Short Term", "Intermediate Term", "Long Term", "Major Term"});
    }
    void Init(TQVIniFile* store) override {
        TOptForm::Init(store);
        // Held to the end of the function, so that the reads below share one batch.
        TQVIniBatch batch(*store);
        length->setText(QString::fromStdString(store->ReadOptionText(kLength)));
        // The store keeps the bare number, so the sign is added for display: "50" becomes "50%".
        pct->setText(QString::fromStdString(store->ReadOptionText(kPct)) + "%");
        step->setText(QString::fromStdString(store->ReadOptionText(kStep)));
        flag->setChecked(store->ReadOptionBool(kFlag));
        // Degrees are stored from 1 and button ids start at 0, so a stored 3 checks button 2. A
        // stored value without a button gives null here, and the group is left as it was.
        if (QAbstractButton* b = degree->button(store->ReadOptionInteger(kDegree) - 1)) b->setChecked(true);
    }
    // The order of these writes is the order of the keys in a new file, and a test compares that
    // file as text; moving a line here changes the expected text too.
    void SaveOptions() override {
        Store()->WriteOptionText(kLength, length->text().toStdString());
        WriteOptionControl(*Store(), kPct, pct);
        WriteOptionControl(*Store(), kStep, step);
        WriteCheckBoxOption(*Store(), kFlag, flag);
        WriteOptionControl(*Store(), kPlain, plain);
        // The reverse of the step in Init: button 2 is stored as 3.
        Store()->WriteOptionInteger(kDegree, degree->checkedId() + 1);
    }
    TOptEntryField* length;
    TOptEntryField* pct;
    TOptEntryField* step;
    QCheckBox* flag;
    QLineEdit* plain;
    QButtonGroup* degree;
};

class TTestOptionStudy : public TOptionStudy {
public:
    TTestOptionStudy(TQVIniFile* store, int help)
        : TOptionStudy(store, help, TStudyDescriptor{"TST", "Test"}, "TfrmTestOptions") {
        LoadOptions();
    }
    // Empty, because these tests look at the dialog and at what it writes, not at values loaded
    // back into the study.
    void LoadOptions() override {}
    std::unique_ptr<TStudyResult> Evaluate(const TChart&, int32_t, int32_t, int32_t) override { return nullptr; }
};

class OptForm : public ::testing::Test, public TTestBase {
protected:
    OptForm() {
        path_ = (root_ / "QvDesk.Ini").string();
        // The name has to match the form class that TTestOptionStudy hands its base, as that is
        // how the study's dialog is found.
        RegisterOptForm("TfrmTestOptions", [](QWidget* owner) { return std::make_unique<TTestOptForm>(owner); });
        // Taken before InstallOptFormRunner puts in its own runner; the other way round, previous_
        // would hold the new runner and the destructor would restore the wrong one.
        previous_ = SetOptionFormRunner(nullptr);
        InstallOptFormRunner();
        SetOptFormHelpHandler([this](int context) { helped_.push_back(context); });
    }
    // The form table, the runner and the help handler outlive the fixture. The handler holds
    // `this`, so leaving it in place would let a later Help click write into a destroyed object.
    ~OptForm() override {
        RegisterOptForm("TfrmTestOptions", nullptr);
        SetOptionFormRunner(previous_);
        SetOptFormHelpHandler(nullptr);
    }
    // Gives an empty string when the file does not exist, as the stream then has nothing to read.
    std::string FileText() const {
        std::ifstream in(path_);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Runs the study's dialog, letting `act` work it once it is up.
    bool RunDialog(TOptionStudy& study, std::function<void(TTestOptForm&)> act) {
        // Set once the callback has run to its end. Without this check, a dialog that never came
        // up would skip the expectations in `act` unnoticed.
        bool acted = false;
        // Arranged before the dialog opens, because EditOptionsIfAny does not return until the
        // dialog closes. For the same reason the locals captured by reference are still alive when
        // the callback runs.
        WhenModalShown([&](QWidget* w) {
            auto* form = dynamic_cast<TTestOptForm*>(w);
            // Leaves this lambda only, not RunDialog; `acted` then stays false and the check below
            // fails as well.
            ASSERT_NE(form, nullptr);
            act(*form);
            acted = true;
            // A dialog left open would keep EditOptionsIfAny from returning and hang the test.
            if (form->isVisible()) form->reject();   // a test that left it open
        });
        const bool ok = study.EditOptionsIfAny(nullptr);
        EXPECT_TRUE(acted);
        return ok;
    }
    std::string path_;
    TOptionFormRunner previous_;
    std::vector<int> helped_;
};

// Two fields are made wrong at once to show that an OK reports one of them, the first in the
// dialog's order, and moves the focus there. Three presses follow: Length is refused, then Ratio,
// then the values are written.
TEST_F(OptForm, AFieldOutOfRangeKeepsTheDialogOpenOnThatFieldAndOkWritesExactlyTheKeys) {
    TQVIniFile store("StudyOptions", path_);
    TTestOptionStudy study(&store, -1);
    TScriptedPrompt prompt;
    bool still_open = false;
    QString focus_after_first, focus_after_second;
    const bool ok = RunDialog(study, [&](TTestOptForm& form) {
        EXPECT_EQ(form.windowTitle(), "Test Options");
        EXPECT_EQ(form.length->text(), "4") << "defaults shown";
        EXPECT_EQ(form.pct->text(), "50%");
        EXPECT_EQ(form.step->text(), "2.5");
        EXPECT_TRUE(form.flag->isChecked());
        EXPECT_EQ(form.degree->checkedId(), 0);
        // 0 is below Length's range of 1 to 99, and 120 is above the same range of Ratio.
        form.length->setText("0");
        form.pct->setText("120%");
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        // Noted while the dialog is up and compared after it has closed. focusWidget may be null,
        // hence the fallback to an empty name.
        focus_after_first = form.focusWidget() ? form.focusWidget()->objectName() : QString();
        form.length->setText("12");
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
        focus_after_second = form.focusWidget() ? form.focusWidget()->objectName() : QString();
        still_open = form.isVisible();
        EXPECT_TRUE(std::filesystem::exists(path_) == false) << "nothing written while a field is wrong";
        // The blank before the sign is accepted, and 25 is what reaches the file.
        form.pct->setText("25 %");
        form.step->setText("1.5");
        form.flag->setChecked(false);
        form.degree->button(2)->setChecked(true);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(still_open);
    EXPECT_EQ(focus_after_first, "inpLength");
    EXPECT_EQ(focus_after_second, "inpPct");
    // One message for each refused OK; the third press adds none.
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_NE(prompt.messages[0].find("\"Length\""), std::string::npos) << prompt.messages[0];
    EXPECT_NE(prompt.messages[1].find("\"Ratio\""), std::string::npos) << prompt.messages[1];
    EXPECT_TRUE(ok);
    EXPECT_TRUE(study.OptionsChanged);
    // The whole file is compared, so an extra key, a missing one or another order fails. Button 2
    // appears as TestDegree=3, and the plain edit as a single blank after the equals sign.
    EXPECT_EQ(FileText(),
              "[StudyOptions]\nTestLength=12\nTestPct=25\nTestStep=1.5\nTestFlag=0\nTestPlain= \nTestDegree=3\n");
    EXPECT_FALSE(store.IsOpen()) << "the batch is closed after OK";
}

TEST_F(OptForm, CancelWritesNothingAndHelpShowsTheContextInForce) {
    TQVIniFile store("StudyOptions", path_);
    TTestOptionStudy keeps_own(&store, -1);
    EXPECT_FALSE(RunDialog(keeps_own, [&](TTestOptForm& form) {
        form.length->setText("7");
        // Help leaves the dialog open, which is why Cancel can still be clicked after it.
        QTest::mouseClick(form.HelpButton(), Qt::LeftButton);
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    }));
    EXPECT_FALSE(keeps_own.OptionsChanged);
    EXPECT_FALSE(std::filesystem::exists(path_));
    // A study's own help context of 0 or more replaces the dialog's.
    TTestOptionStudy replaces(&store, 4222);
    EXPECT_FALSE(RunDialog(replaces, [&](TTestOptForm& form) {
        QTest::mouseClick(form.HelpButton(), Qt::LeftButton);
        form.close();   // the window's close button: Cancel
    }));
    // Both dialogs report to the same list: first the form's own context, as the study passed -1,
    // then the 4222 that took its place.
    EXPECT_EQ(helped_, (std::vector<int>{kOwnHelp, 4222}));
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// From the keyboard: Enter in a field presses OK (the default button), a
// wrong value keeps the dialog open, Esc cancels.
TEST_F(OptForm, EnterPressesOkAndEscCancels) {
    TQVIniFile store("StudyOptions", path_);
    TTestOptionStudy study(&store, -1);
    TScriptedPrompt prompt;
    bool open_after_bad = false;
    // Types `text` over the Length field of the active form, then `key`.
    const auto type_length = [](TTestOptForm& form, const char* text, Qt::Key key) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.length->setFocus();
        form.length->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), key);
    };
    EXPECT_TRUE(RunDialog(study, [&](TTestOptForm& form) {
        EXPECT_TRUE(form.OkButton()->isDefault());
        type_length(form, "0", Qt::Key_Return);
        // Noted between the two entries: "0" has to leave the dialog up, or there would be no
        // field to type "9" into.
        open_after_bad = form.isVisible();
        type_length(form, "9", Qt::Key_Return);
    }));
    EXPECT_TRUE(open_after_bad);
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{"\"0\" does not fit \"Length\": it takes a whole number from 1 to 99."}));
    EXPECT_NE(FileText().find("TestLength=9\n"), std::string::npos) << FileText();

    // The first run left TestLength=9 in the file. Comparing the whole text shows that the 42
    // typed before Esc did not reach it.
    const std::string before = FileText();
    EXPECT_FALSE(RunDialog(study, [&](TTestOptForm& form) { type_length(form, "42", Qt::Key_Escape); }));
    EXPECT_EQ(FileText(), before);
}

TEST_F(OptForm, ControlsWrittenByKind) {
    TQVIniFile store("StudyOptions", path_);
    // Neither shown nor given a store, so the controls hold just what is set here, and the writes
    // below go to `store` directly.
    TTestOptForm form(nullptr);
    // The texts differ from their stored form on purpose: "07" is written as 7, "33 %" as 33 and
    // "2,50" as 2.5.
    form.length->setText("07");
    form.pct->setText("33 %");
    form.step->setText("2,50");
    form.flag->setChecked(true);
    form.plain->setText("plain text");
    {
        // The inner braces end the batch before the write to kDegree, which is there to show that
        // a write without a batch is dropped.
        TQVIniBatch batch(store);
        WriteOptionControl(store, kLength, form.length);   // a picture field: its integer value
        WriteOptionControl(store, kStep, form.step);       // a numeric field: its number, "." the point
        WriteOptionControl(store, kPlain, form.plain);     // any other control: one blank
        WriteOptionControl(store, kFlag, form.flag);
        WriteOptionControl(store, kPct, form.pct);
    }
    WriteOptionControl(store, kDegree, form.length);   // outside a batch: nothing
    // TestDegree is absent, and the keys stand in the order of the calls, not in that of the
    // form's controls.
    EXPECT_EQ(FileText(), "[StudyOptions]\nTestLength=7\nTestStep=2.5\nTestPlain= \nTestFlag=1\nTestPct=33\n");
    EXPECT_EQ(CheckBoxOptionText(form.flag), "1");
    form.flag->setChecked(false);
    EXPECT_EQ(CheckBoxOptionText(form.flag), "0");
    // Validity by field kind and range.
    const struct {
        // Both ends of a range belong to it: 1 and 99 pass for Length, 100 does not. Length also
        // refuses 2.5, empty text and letters, while Step takes 0.5 and, with a comma as the
        // point, "9,5", but neither 0.4 nor 10.5.
        TOptEntryField* field;
        const char* text;
        bool valid;
    } cases[] = {{form.length, "1", true},   {form.length, "99", true}, {form.length, "100", false},
                 {form.length, "2.5", false}, {form.length, "", false},  {form.length, "x", false},
                 {form.pct, "99%", true},     {form.pct, "0 %", false},  {form.step, "0.5", true},
                 {form.step, "0.4", false},   {form.step, "9,5", true},  {form.step, "10.5", false}};
    for (const auto& c : cases) {
        c.field->setText(c.text);
        EXPECT_EQ(c.field->IsValid(), c.valid) << c.field->objectName().toStdString() << " '" << c.text << "'";
    }
}

}  // namespace opt_form_test
