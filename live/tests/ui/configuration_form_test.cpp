// "QV Configuration" offscreen: when "Save" is enabled, what each page
// writes, the password rule, and the pages that do not change while
// something is unsaved.
#include "core/global_options.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/ui/tests/qt_test_support.h"
#include "live/alert_email.h"
#include "live/ui/configuration_form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace configuration_form_test {

// Drives the configuration dialog offscreen by keys and clicks, and checks what it leaves in the
// global options and the settings file. Child widgets are found by object name, text is typed as a
// user would, and a scripted prompt collects the messages the dialog shows. The fixture copies the
// global options before a test and puts them back after it, since the dialog and the tests change
// them. Most tests follow one cycle: an edit enables Save and blocks Close, then a save that
// succeeds or a cancel makes the form unmodified again.
class ConfigurationFormTest : public ::testing::Test, public TTestBase {
protected:
    ConfigurationFormTest() : saved_(GlobalOptions()) {}
    ~ConfigurationFormTest() override { GlobalOptions() = saved_; }

    // Both the type and the object name have to match. A missing child is reported by name here
    // and returned as null, so the failure message tells which widget was renamed.
    template <class W>
    static W* Child(QWidget& form, const char* name) {
        W* w = form.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types into a field as a user does: the text replaced by keys.
    static void Type(QLineEdit* field, const QString& text) {
        // Key events run through the line edit's own input handling, which setText() would bypass.
        // A disabled field ignores them, so it must be enabled first. The Delete clears the old
        // text even when `text` is empty.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Some tests create a prompt of their own, which then receives the messages for as long as it
    // lives; this one stays empty meanwhile.
    TScriptedPrompt prompt_;
    TGlobalOptions saved_;
};

TEST_F(ConfigurationFormTest, LiveDataPageSavesOnlyPositiveNumbers) {
    // Set before the form is created, so that the count fields start greyed.
    GlobalOptions().LimitLiveBarsOnLoad = false;
    TConfigurationForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "QV Configuration");
    auto* pages = Child<QTabWidget>(form, "PageControl");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "email");
    EXPECT_EQ(pages->tabText(1), "Live Data");
    pages->setCurrentIndex(TConfigurationForm::kLiveDataPage);
    auto* save = Child<QPushButton>(form, "SaveButton");
    auto* cancel = Child<QPushButton>(form, "CancelButton");
    auto* close = Child<QPushButton>(form, "CloseButton");
    auto* bars = Child<QLineEdit>(form, "MaxBarsEdit");
    // The resting state of the buttons: Save and Cancel off, Close on. An unsaved change turns
    // this round.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(bars->isEnabled()) << "the fields follow the check box";
    Child<QCheckBox>(form, "LimitBarsCheckBox")->click();
    EXPECT_TRUE(bars->isEnabled());
    // A count that is none is refused by name when Save is pressed, and nothing is saved.
    TScriptedPrompt prompt;
    // Zero, a negative number, a word and a number with a comma are each refused. After a refusal
    // the form stays modified, so the next text can be tried on the same form.
    for (const char* text : {"0", "-1", "x", "1,5"}) {
        Type(bars, text);
        EXPECT_TRUE(save->isEnabled()) << text;
        save->click();
        EXPECT_TRUE(form.Modified()) << text;
        ASSERT_FALSE(prompt.messages.empty()) << text;
        EXPECT_NE(prompt.messages.back().find("\"Bars\""), std::string::npos) << prompt.messages.back();
        EXPECT_FALSE(close->isEnabled()) << "no closing with unsaved changes";
    }
    // The 0 is the default passed in, returned when the key is absent. No refused value got as far
    // as the file.
    EXPECT_EQ(ReadMainIniInteger("Livedata", "MaxBars", 0), 0) << "nothing saved";
    Type(bars, "5");
    save->click();
    EXPECT_FALSE(form.Modified());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(GlobalOptions().LimitLiveBarsOnLoad);
    EXPECT_EQ(GlobalOptions().MaxBars, 5);
    EXPECT_TRUE(ReadMainIniBool("Livedata", "LimitLiveBarsOnLoad", false));
    EXPECT_EQ(ReadMainIniInteger("Livedata", "MaxBars", 0), 5);
    // The days were not touched, yet they are written along with the bars, as Save stores the
    // whole page.
    EXPECT_EQ(ReadMainIniInteger("Livedata", "MaxDays", 0), 100);
    // Cancel reloads what is saved.
    Type(bars, "77");
    cancel->click();
    EXPECT_EQ(bars->text(), "5");
    EXPECT_FALSE(form.Modified());
    close->click();
    // Closing by the button counts as accepted, whatever was saved or cancelled before.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A count greyed by its check box that holds a stale number ("-1" kept
// from the settings file) is refused on Save with the way to reach it: the
// check box is named and checked, and the field takes the keyboard.
TEST_F(ConfigurationFormTest, ARefusedGreyedCountNamesAndChecksItsBox) {
    GlobalOptions().LimitLiveBarsOnLoad = false;
    // Put straight into the options, since the form would refuse a typed -1.
    GlobalOptions().MaxBars = -1;
    GlobalOptions().MaxDays = 100;
    TConfigurationForm form;
    form.show();
    form.activateWindow();
    // A widget has the keyboard focus only in an active window, so the focus check below depends
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* pages = Child<QTabWidget>(form, "PageControl");
    pages->setCurrentIndex(TConfigurationForm::kLiveDataPage);
    auto* limit = Child<QCheckBox>(form, "LimitBarsCheckBox");
    auto* bars = Child<QLineEdit>(form, "MaxBarsEdit");
    auto* save = Child<QPushButton>(form, "SaveButton");
    // The box clicked on and off again: a change, with both counts greyed.
    for (int i = 0; i < 2; ++i) QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(5, limit->height() / 2));
    ASSERT_FALSE(limit->isChecked());
    ASSERT_FALSE(bars->isEnabled());
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    const std::string& told = prompt_.messages.back();
    // One message carries both parts: the value that does not fit with its field, and the box that
    // was checked to reach it.
    EXPECT_NE(told.find("\"-1\" does not fit \"Bars\""), std::string::npos) << told;
    EXPECT_NE(told.find("\"Limit bars when loading workspaces\" is checked"), std::string::npos) << told;
    // The refused Save has checked the box, which enables the field, then moved the keyboard there
    // and selected the bad text.
    EXPECT_TRUE(limit->isChecked());
    EXPECT_TRUE(bars->isEnabled());
    EXPECT_TRUE(bars->hasFocus());
    EXPECT_EQ(bars->selectedText(), "-1");
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(ReadMainIniInteger("Livedata", "MaxBars", 0), 0) << "nothing saved";
    // Mended where the keyboard already is, it saves.
    QTest::keyClicks(bars, "300");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompt_.messages.size(), 1u);
    EXPECT_FALSE(form.Modified());
    // Typing replaced the selected "-1". Had the selection been lost, the digits would have been
    // added to the old text and the value would not be 300.
    EXPECT_EQ(ReadMainIniInteger("Livedata", "MaxBars", 0), 300);
    EXPECT_TRUE(ReadMainIniBool("Livedata", "LimitLiveBarsOnLoad", false));
}

TEST_F(ConfigurationFormTest, EmailPageSavesTrimmedAndThePasswordOnlyWhenAsked) {
    {
        // The block destroys the form before the next one is created, so that one starts from what
        // was stored.
        TConfigurationForm form;
        form.show();
        Type(Child<QLineEdit>(form, "ServerEdit"), "  smtp.example.com ");
        Type(Child<QLineEdit>(form, "SenderEdit"), " me@example.com");
        Type(Child<QLineEdit>(form, "UserEdit"), "me ");
        // Typed with the save box unticked, so this password must not reach the file.
        Type(Child<QLineEdit>(form, "PasswordEdit"), " secret ");
        Type(Child<QLineEdit>(form, "RecipientEdit"), " phone@example.com ");
        EXPECT_EQ(Child<QLineEdit>(form, "PasswordEdit")->echoMode(), QLineEdit::Password);
        Child<QPushButton>(form, "SaveButton")->click();
    }
    TEmailSettings mail = TEmailSettings::Read();
    EXPECT_EQ(mail.smtp_server, "smtp.example.com");
    EXPECT_EQ(mail.sender, "me@example.com");
    EXPECT_EQ(mail.user_name, "me");
    EXPECT_EQ(mail.alert_recipients, "phone@example.com");
    EXPECT_EQ(mail.password, "") << "unticked, the password is saved empty";

    {
        TConfigurationForm form;
        form.show();
        // The stored password is empty, so the box starts unticked. It is ticked below, and
        // "secret " is then stored without its trailing blank.
        EXPECT_FALSE(Child<QCheckBox>(form, "SavePasswordCheckBox")->isChecked());
        Type(Child<QLineEdit>(form, "PasswordEdit"), "secret ");
        Child<QCheckBox>(form, "SavePasswordCheckBox")->click();
        Child<QPushButton>(form, "SaveButton")->click();
    }
    EXPECT_EQ(TEmailSettings::Read().password, "secret");
    struct stat st {};
    ASSERT_EQ(::stat(GetMainIniPath().c_str(), &st), 0);
    // With a password in it, the settings file is readable and writable by its owner alone. The
    // mask drops the file type bits from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TConfigurationForm reopened;
    reopened.show();
    // The box has opened ticked this time because a password is stored.
    EXPECT_TRUE(Child<QCheckBox>(reopened, "SavePasswordCheckBox")->isChecked());
}

// The alert recipients are one list of addresses, as the alert e-mail reads
// them: a quoted name's comma stays in its address, across a save and the
// next opening.
TEST_F(ConfigurationFormTest, AlertRecipientsKeepAQuotedNamesComma) {
    {
        TConfigurationForm form;
        form.show();
        // The semicolon separates two addresses, while the comma inside the quotes belongs to the
        // name. The text is stored with a comma as separator and no blanks around it, and splits
        // into two addresses, not three.
        Type(Child<QLineEdit>(form, "RecipientEdit"), " \"Bloggs, Jo\" <jo@example.com>; phone@example.com ");
        Child<QPushButton>(form, "SaveButton")->click();
    }
    const std::string stored = TEmailSettings::Read().alert_recipients;
    EXPECT_EQ(stored, "\"Bloggs, Jo\" <jo@example.com>,phone@example.com");
    EXPECT_EQ(SplitAddressList(stored),
              (std::vector<std::string>{"\"Bloggs, Jo\" <jo@example.com>", "phone@example.com"}));
    TConfigurationForm reopened;
    reopened.show();
    // The field shows the stored form, not the text as typed, so saving it again would start from
    // the same list.
    EXPECT_EQ(Child<QLineEdit>(reopened, "RecipientEdit")->text().toStdString(), stored);
}

// Settings the file refused stay unsaved changes: Save stays offered, the
// form does not close without the question, and each Save tells the user the
// file and the system's reason (of privacy only where a password is kept).
// A file its owner made read-only is refused whoever saves, root included.
TEST_F(ConfigurationFormTest, ChangesTheSettingsFileRefusedStayUnsavedAndAreTold) {
    // `told` holds just the start of the expected message; the path and the reason are added in
    // the check.
    struct Case {
        const char* name;
        int page;
        const char* password;   // typed and kept; empty: none
        const char* told;
    };
    const Case cases[] = {
        {"e-mail without a password", TConfigurationForm::kEmailPage, "", "The e-mail settings could not be written"},
        {"e-mail with a password", TConfigurationForm::kEmailPage, "secret", "The e-mail settings could not be written"},
        {"live data", TConfigurationForm::kLiveDataPage, "", "The live data settings could not be written"},
    };
    const std::string ini = GetMainIniPath();
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        // Both values are reset while the file can still be written, so a case does not inherit
        // what the one before it saved. With the limit off, the click below turns it on.
        WriteMainIniBool("Livedata", "LimitLiveBarsOnLoad", false);
        WriteIniString(GetMainIniName(), "FTP", "SMTPServer", "");
        const std::string before = [&] {
            std::ifstream in(ini);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        // Comes after the preparing writes and the snapshot, since from here on writing to the
        // file is refused.
        ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
        TConfigurationForm form;
        form.show();
        Child<QTabWidget>(form, "PageControl")->setCurrentIndex(c.page);
        if (c.page == TConfigurationForm::kEmailPage) {
            Type(Child<QLineEdit>(form, "ServerEdit"), "smtp.example.com");
            // Tests the first character: an empty string means that no password is typed and the
            // box stays unticked.
            if (*c.password) {
                Type(Child<QLineEdit>(form, "PasswordEdit"), c.password);
                Child<QCheckBox>(form, "SavePasswordCheckBox")->click();
            }
        } else {
            Child<QCheckBox>(form, "LimitBarsCheckBox")->click();
        }
        auto* save = Child<QPushButton>(form, "SaveButton");
        // The second round shows that a failed save can be repeated and is reported again, not
        // swallowed because the user was told once.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            save->click();
            EXPECT_TRUE(form.Modified()) << c.name;
            EXPECT_TRUE(save->isEnabled()) << c.name;
            EXPECT_FALSE(Child<QPushButton>(form, "CloseButton")->isEnabled()) << c.name;
            ASSERT_EQ(prompt.messages.size(), static_cast<size_t>(attempt)) << c.name << ": each Save is told";
            const std::string& told = prompt.messages.back();
            // rfind() with position 0 matches only at the start, so the message has to begin with
            // this text, path and reason included.
            EXPECT_EQ(told.rfind(std::string(c.told) + " to \"" + ini + "\": The file is read-only", 0), 0u)
                << c.name << ": " << told;
            // Holds for the password case too: what stopped the write was the read-only file, so
            // the message must not speak of privacy.
            EXPECT_EQ(told.find("private"), std::string::npos) << c.name << ": " << told;
        }
        const std::string after = [&] {
            std::ifstream in(ini);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        // The whole content is compared, so a partly written file would be noticed as well.
        EXPECT_EQ(after, before) << c.name;
        struct stat st {};
        ASSERT_EQ(::stat(ini.c_str(), &st), 0);
        // The form must not lift the write protection to get its way, so the mode is still 0444
        // after two attempts.
        EXPECT_EQ(st.st_mode & 0777, 0444u) << c.name << ": the refusal is the owner's to lift";

        ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
        // The same form saves the pending changes without anything being typed again. The restored
        // write permission also lets the next case prepare the file.
        save->click();
        EXPECT_FALSE(form.Modified()) << c.name;
        if (c.page == TConfigurationForm::kEmailPage) {
            EXPECT_EQ(TEmailSettings::Read().smtp_server, "smtp.example.com") << c.name;
            EXPECT_EQ(TEmailSettings::Read().password, c.password) << c.name;
        } else {
            EXPECT_TRUE(ReadMainIniBool("Livedata", "LimitLiveBarsOnLoad", false)) << c.name;
        }
    }
}

TEST_F(ConfigurationFormTest, PagesStayWhileSomethingIsUnsaved) {
    TConfigurationForm form;
    form.show();
    auto* pages = Child<QTabWidget>(form, "PageControl");
    Type(Child<QLineEdit>(form, "ServerEdit"), "x");
    ASSERT_TRUE(form.Modified());
    // Setting the index stands in for a click on the tab. The form goes back to the e-mail page
    // and tells the user why.
    pages->setCurrentIndex(TConfigurationForm::kLiveDataPage);
    EXPECT_EQ(pages->currentIndex(), TConfigurationForm::kEmailPage);
    // The whole list is compared, so the attempt must produce exactly one message.
    EXPECT_EQ(prompt_.messages, std::vector<std::string>{"Save or cancel changes before changing pages."});
    // Escape does not close it either.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // Cancel drops the typed "x", after which the same page change goes through.
    Child<QPushButton>(form, "CancelButton")->click();
    pages->setCurrentIndex(TConfigurationForm::kLiveDataPage);
    EXPECT_EQ(pages->currentIndex(), TConfigurationForm::kLiveDataPage);
    // Still the one message from before: the allowed page change says nothing.
    EXPECT_EQ(prompt_.messages.size(), 1u);
}

}  // namespace configuration_form_test
