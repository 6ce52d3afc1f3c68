// The capture's dialogs on the offscreen platform: "Window Size" with its
// sizes kept, "Email" with its Send rule, server panel, attachment and
// answers (through a stand-in transport, and once through the real mail
// sender to a local SMTP server), "Upload File" with its focus, buttons,
// stored password and failure texts (through a stand-in client), and the
// FTP client against a local FTP server.
#include "chart/capture_layout.h"
#include "chart/ui/chart_capture.h"
#include "chart/ui/chart_child_window.h"
#include "core/folders.h"
#include "core/ini_access.h"
#include "core/scripted_prompt.h"
#include "core/time_converter.h"
#include "core/ui/gif_writer.h"
#include "core/ui/tests/qt_test_support.h"
#include "shell/command_ids.h"
#include "shell/ftp_client.h"
#include "shell/tests/capture_test_support.h"
#include "shell/tests/demo_chart_fixture.h"
#include "shell/ui/capture_email_form.h"
#include "shell/ui/capture_ftp_form.h"
#include "shell/ui/capture_setup_form.h"
#include "live/tests/mail_wire.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace capture_dialogs_test {

// A picture of a few colours, which a GIF keeps exactly.
QImage FewColours() {
    // RGB32 holds no alpha channel, so a decoded picture can match this one pixel for pixel. Three
    // colours occur in all: white, red and dark blue.
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One pixel is set in each column, at row (x * 7) % 40: column 1 lands on row 7 and column 6
    // on row 42 % 40 = 2. Odd columns are red and even ones blue, so a swapped, shifted or
    // mirrored row shows up in a comparison.
    for (int x = 0; x < 60; ++x) img.setPixel(x, (x * 7) % 40, x % 2 ? qRgb(200, 0, 0) : qRgb(0, 0, 160));
    return img;
}

// A mail transport that keeps what it was given (and the attachment's
// bytes), and answers as told.
class TMailDouble final : public IMailTransport {
public:
    // The test sets answer, reason and raise before the dialog sends. With raise set the answer is
    // not looked at.
    bool answer = true;
    std::string reason;
    bool raise = false;
    // Messages pile up over several sends, so a test that loops over cases finds its latest one at
    // back().
    std::vector<TMailMessage> sent;
    std::string attachment;
    bool Send(const TMailMessage& m, std::string& why) override {
        // The message is recorded before the double fails, so refused and raised sends count in
        // `sent` too.
        sent.push_back(m);
        // The file is read during the send, so this holds the bytes the attachment had at that
        // moment.
        attachment = ReadCaptureFile(m.attachment_file);
        // The same reason text travels by one of two ways: as the exception's what() here, or
        // through `why` when the send merely answers false.
        if (raise) throw std::runtime_error(reason);
        if (!answer) why = reason;
        return answer;
    }
};

// An FTP client that keeps what it was asked and fails where told.
struct TFtpLog {
    // Entries read "connect host user", "cd folder" and "store name", in the order the calls came.
    // List and Disconnect leave no entry.
    std::vector<std::string> calls;
    std::string stored;
    // Each flag makes its one step throw. They start false, so a log assigned from {} describes a
    // server where everything works.
    bool fail_connect = false, fail_folder = false, fail_store = false;
};
// The client itself keeps only its connected state. What a test wants to read afterwards goes into
// the log, which outlives the client that the dialog used.
class TFtpDouble final : public IFtpClient {
public:
    // Only a reference is kept, so the log must live longer than every client built on it.
    explicit TFtpDouble(TFtpLog& log) : log_(log) {}
    // The password parameter is unnamed and is not written to the log.
    void Connect(const std::string& host, const std::string& user, const std::string&) override {
        log_.calls.push_back("connect " + host + " " + user);
        // The throw comes after the log entry and before connected_ is set: a refused attempt is
        // still visible in `calls`, while Connected() stays false.
        if (log_.fail_connect) throw std::runtime_error("refused");
        connected_ = true;
    }
    void Disconnect() override { connected_ = false; }
    bool Connected() const override { return connected_; }
    void ChangeDir(const std::string& folder) override {
        log_.calls.push_back("cd " + folder);
        // A folder that cannot be entered does not end the connection, so an upload can still
        // follow.
        if (log_.fail_folder) throw std::runtime_error("no such folder");
    }
    // The two names are fixed, whatever was stored. The dialog's file list is checked against this
    // count.
    std::vector<std::string> List() override { return {"a.gif", "b.gif"}; }
    void Store(const std::string& name, const std::string& data) override {
        log_.calls.push_back("store " + name);
        // `stored` changes only on success; a failing store leaves the data of the one before.
        if (log_.fail_store) throw std::runtime_error("disk full");
        log_.stored = data;
    }

private:
    TFtpLog& log_;
    bool connected_ = false;
};

// Opening the stream truncates the ini, so the text replaces all sections and no key of an earlier
// case survives. The temporary stream closes at the end of the statement, which puts the text on
// disk before the next read.
void WriteIni(const std::string& text) { std::ofstream(GetMainIniPath(), std::ios::binary) << text; }

// A mail server of the tests' own on this machine, writing what it receives
// into `dir`, as the capture mail's transport for as long as it lives.
struct TLocalMailServer {
    // The comma expression creates `dir` before the server object, which is given that folder, is
    // constructed. `server` is declared ahead of `smtp`, and its port is known by the time the
    // body runs.
    explicit TLocalMailServer(const std::filesystem::path& dir)
        : server((std::filesystem::create_directories(dir),
                  std::string(QV_SOURCE_DIR) + "/live/tests/smtp_test_server.py"),
                 {"--out", dir.string()}, dir) {
        smtp.target.port = server.Port();
        smtp.target.timeout_seconds = 20;
        // The registered transport is this object's own member, so the object has to stay where it
        // is while mail is sent. CaptureForms::TearDown takes the registration back.
        SetCaptureMailTransport(&smtp);
    }
    TCaptureTestServer server;
    TSmtpMailTransport smtp;
};

}  // namespace capture_dialogs_test



// The dialogs run inside the call that opens them, so each test first registers a handler with
// WhenShown and then triggers the command or clicks the button. When that call returns, the
// handler has run and the dialog is closed, and the checks on files and messages follow.
class CaptureForms : public TMainWindowChartFixture {
protected:
    void TearDown() override {
        // Both hooks outlive a test and can refer to its local objects or to the fixture, so they
        // are cleared before the next test can meet them.
        SetCaptureMailTransport(nullptr);
        SetFtpClientMaker(nullptr);
        TMainWindowChartFixture::TearDown();
    }
    // F7 with the "Capture or Print" form handed to `act`, then cancelled.
    void WithSetupForm(std::function<void(TsnapshotSetupForm*)> act) {
        // Without this flag a form that never appeared would let the test pass, since none of the
        // handler's checks would have run.
        bool reached = false;
        WhenShown<TsnapshotSetupForm>([&](TsnapshotSetupForm* form) {
            ASSERT_TRUE(form);
            // A failed ASSERT inside `act` returns from `act` only, so the Cancel click below
            // still happens and the form does not stay open.
            act(form);
            reached = true;
            QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
        EXPECT_TRUE(reached);
    }
    // "Window Size..." on the form: the size dialog handed to `act`.
    static void WithSizeForm(TsnapshotSetupForm* setup, std::function<void(TGetWindowSizeForm*)> act) {
        // Static, like TypeSize, so that handlers which capture nothing can call it. Unlike
        // WithSetupForm it does not close the dialog: `act` has to click OK or Cancel itself.
        WhenShown<TGetWindowSizeForm>([act](TGetWindowSizeForm* form) {
            ASSERT_TRUE(form);
            EXPECT_EQ(form->windowTitle(), "Window Size");
            act(form);
        });
        QTest::mouseClick(setup->findChild<QPushButton*>("WindowSizeButton"), Qt::LeftButton);
    }
    static void TypeSize(TGetWindowSizeForm* form, const char* w, const char* h) {
        form->findChild<QLineEdit*>("WidthEdit")->setText(w);
        form->findChild<QLineEdit*>("HeightEdit")->setText(h);
    }
};

// (Sizes the offscreen screen can show the chart window at.)
TEST_F(CaptureForms, SizesUsedBeforeAreKeptOnce) {
    // One size is stored under key 1, so the next new one is expected under key 2.
    capture_dialogs_test::WriteIni("[CaptureSize]\n1=800 x 600\n");
    const std::string ini = GetMainIniName();
    WithSetupForm([](TsnapshotSetupForm* setup) {
        EXPECT_TRUE(setup->findChild<QPushButton*>("CreditsButton")->isVisible());
        WithSizeForm(setup, [](TGetWindowSizeForm* form) {
            auto* list = form->findChild<QListWidget*>("SizeList");
            ASSERT_EQ(list->count(), 1);
            // Picking a row puts its size into the fields: "800 x 600" reads back as 800 and 600.
            list->setCurrentRow(0);
            EXPECT_EQ(form->EnteredWidth(), 800);
            EXPECT_EQ(form->EnteredHeight(), 600);
            TypeSize(form, "600", "400");
            QTest::mouseClick(form->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        });
        // OK hands the size to the capture form, which takes it over and names it in its question.
        EXPECT_EQ(setup->CaptureWidth(), 600);
        EXPECT_EQ(setup->findChild<QLabel*>("MessageLabel")->text(),
                  "Window size change to 600 x 400. Do you want to proceed with capture?");
    });
    // The size was stored by the size dialog's OK: it is in the ini although the capture form was
    // cancelled afterwards.
    EXPECT_EQ(ReadIniString(ini, "CaptureSize", "2", ""), "600 x 400");

    WithSetupForm([](TsnapshotSetupForm* setup) {
        WithSizeForm(setup, [](TGetWindowSizeForm* form) {
            // The list now shows both stored sizes. Typing 600 x 400 again must not make a third
            // entry.
            EXPECT_EQ(form->findChild<QListWidget*>("SizeList")->count(), 2);
            TypeSize(form, "600", "400");
            QTest::mouseClick(form->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        });
    });
    // The default "none" comes back because key 3 does not exist.
    EXPECT_EQ(ReadIniString(ini, "CaptureSize", "3", "none"), "none");

    // The prompt collects the message texts, so the refusal below can be checked without a message
    // box to close.
    TScriptedPrompt prompt;
    WithSetupForm([&prompt](TsnapshotSetupForm* setup) {
        WithSizeForm(setup, [&prompt](TGetWindowSizeForm* form) {
            TypeSize(form, "abc", "600");
            // A width that is not a number reads as -1, which is how OK can tell it from a usable
            // size.
            EXPECT_EQ(form->EnteredWidth(), -1);
            // OK refuses it by name and the dialog stays.
            QTest::mouseClick(form->findChild<QPushButton*>("OkButton"), Qt::LeftButton);
            // As the refused dialog is still open, it has to be cancelled below before the click
            // that opened it can return.
            EXPECT_TRUE(form->isVisible());
            ASSERT_EQ(prompt.messages.size(), 1u);
            EXPECT_NE(prompt.messages[0].find("\"Width\""), std::string::npos) << prompt.messages[0];
            QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        });
        // The print format hides the credits and the File/FTP choice.
        setup->findChild<QComboBox*>("FormatComboBox")->setCurrentIndex(0);
        EXPECT_FALSE(setup->findChild<QPushButton*>("CreditsButton")->isVisible());
        EXPECT_FALSE(setup->findChild<QRadioButton*>("FTPRadioButton")->isVisible());
    });
}

TEST(CaptureEmailRule, SendNeedsEveryFieldFilled) {
    const TMailMessage full{"smtp.example.org", "trader", "pw", "me@example.org", "a@example.org,b@example.org",
                            "subject", "body", ""};
    EXPECT_TRUE(EmailFieldsComplete(full, "QV6_Beta"));
    // Pointers to members let the loop blank one field at a time in a fresh copy. The attachment
    // file is not among them: it is empty in `full`, which counts as complete all the same.
    std::string TMailMessage::*const fields[] = {&TMailMessage::server, &TMailMessage::user, &TMailMessage::password,
                                                 &TMailMessage::from,   &TMailMessage::recipients,
                                                 &TMailMessage::subject, &TMailMessage::body};
    for (auto field : fields) {
        TMailMessage m = full;
        // Two spaces instead of an empty string: a field of blanks only counts as not filled.
        m.*field = "  ";
        EXPECT_FALSE(EmailFieldsComplete(m, "QV6_Beta")) << full.*field;
    }
    // The attachment's name is passed apart from the message and falls under the same rule.
    EXPECT_FALSE(EmailFieldsComplete(full, " "));
}

TEST_F(CaptureForms, EmailShowsTheServerPanelOnlyWhenAServerFieldIsEmpty) {
    struct Case {
        const char* ini;
        bool panel;
    };
    // The second case lacks only the server's name, which is enough to open the panel at once.
    const Case cases[] = {
        {"[FTP]\nSMTPServer=smtp.example.org\nSMTPUserName=trader\nSMTPPassword=pw\n", false},
        {"[FTP]\nSMTPUserName=trader\nSMTPPassword=pw\n", true},
    };
    for (const Case& c : cases) {
        capture_dialogs_test::WriteIni(c.ini);
        bool reached = false;
        WhenShown<TSetupEmailForm>([&](TSetupEmailForm* form) {
            ASSERT_TRUE(form);
            reached = true;
            EXPECT_EQ(form->findChild<QWidget*>("ServerPanel")->isVisible(), c.panel) << c.ini;
            auto* configure = form->findChild<QPushButton*>("ConfigureServerButton");
            // The button and the panel are opposites: the button shows only while the panel is
            // hidden, and clicking it shows the panel and hides the button for good.
            EXPECT_EQ(configure->isVisible(), !c.panel);
            if (!c.panel) {
                QTest::mouseClick(configure, Qt::LeftButton);
                EXPECT_TRUE(form->findChild<QWidget*>("ServerPanel")->isVisible());
                EXPECT_FALSE(configure->isVisible());
            }
            // The expected name is worked out afresh from the chart's title and the present time,
            // since the dialog's default depends on both.
            EXPECT_EQ(form->findChild<QLineEdit*>("SubjectEdit")->text().toStdString(),
                      "Emailing chart \"" + CaptureEmailName(window_->DefaultTitle(), NowSerial()) + "\" from Ostrand");
            QTest::mouseClick(form->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::EmailChartAction)->trigger();
        EXPECT_TRUE(reached);
    }
}

TEST_F(CaptureForms, EmailWritesTheAttachmentPrivatelyAndSaysWhatTheSenderAnswered) {
    capture_dialogs_test::TMailDouble mail;
    SetCaptureMailTransport(&mail);
    struct Case {
        bool answer, raise;
        const char* reason;
        const char* message;
    };
    // The three outcomes of a send: accepted, refused with a reason, and an exception. The last
    // two must reach the user in the same form of words.
    const Case cases[] = {{true, false, "", "Your email has been sent."},
                          {false, false, "Login denied", "An error occurred sending your email:  Login denied"},
                          {false, true, "Connection reset", "An error occurred sending your email:  Connection reset"}};
    for (const Case& c : cases) {
        // Written anew for each case because a send stores the edited recipients. Without it the
        // second case would open with a and c instead of the a and b checked below.
        capture_dialogs_test::WriteIni(
            "[FTP]\nSMTPServer=smtp.example.org\nSMTPUserName=trader\nSMTPPassword=pw\nemailAddress=me@example.org\n"
            "ToAddressEditList=a@example.org,b@example.org\n");
        mail.answer = c.answer;
        mail.raise = c.raise;
        mail.reason = c.reason;
        TScriptedPrompt prompt;
        WhenShown<TSetupEmailForm>([](TSetupEmailForm* form) {
            ASSERT_TRUE(form);
            auto* to = form->findChild<QPlainTextEdit*>("ToAddressEditList");
            // The ini's commas become line breaks in the box, one recipient to a line.
            EXPECT_EQ(to->toPlainText(), "a@example.org\nb@example.org");
            to->setPlainText("a@example.org\n\nc@example.org");
            auto* send = form->findChild<QPushButton*>("SendButton");
            EXPECT_TRUE(send->isEnabled());
            QTest::mouseClick(send, Qt::LeftButton);
        });
        TSetupEmailForm form(main_.get());
        // Execute is called directly instead of through the menu command, so the picture and the
        // name are known exactly. It returns 1 even where the send failed.
        EXPECT_EQ(form.Execute(capture_dialogs_test::FewColours(), "QV6_Gold/Silver Mar 05 2024"), 1);
        ASSERT_EQ(prompt.messages, std::vector<std::string>{c.message});
    }
    // One message for each case, the two failures included.
    ASSERT_EQ(mail.sent.size(), 3u);
    const TMailMessage& m = mail.sent.back();
    // The empty line typed between the two addresses is dropped, and the rest is joined with
    // commas.
    EXPECT_EQ(m.recipients, "a@example.org,c@example.org");
    EXPECT_EQ(m.subject, "Emailing chart \"QV6_Gold/Silver Mar 05 2024\" from Ostrand");
    // Only the file's name has the slash replaced, giving "Gold_Silver"; the subject above keeps
    // "Gold/Silver".
    EXPECT_EQ(m.attachment_file, UserTempFolder() + "QV6_Gold_Silver Mar 05 2024.gif");
    // The decoded picture can be compared exactly because three colours fit a GIF's palette
    // without loss.
    EXPECT_EQ(DecodeCaptureGif(m.attachment_file), capture_dialogs_test::FewColours());
    EXPECT_EQ(ReadIniString(GetMainIniName(), "FTP", "ToAddressEditList", ""), "a@example.org,c@example.org");
    // The password box was ticked (a password was stored): it stays stored.
    EXPECT_EQ(ReadIniString(GetMainIniName(), "FTP", "SMTPPassword", ""), "pw");
}

// "Email Chart..." from a sender named beyond ASCII, with a long subject
// beyond ASCII typed in the dialog: on the wire every header is 7-bit, the
// sender's and the subject's lines keep to 78 characters as encoded words
// that read back as typed, and the envelope carries the bare address.
TEST_F(CaptureForms, EmailChartHeadersAreFoldedAndEncodedAndTheEnvelopeBare) {
    if (!TCaptureTestServer::HasModule("aiosmtpd")) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    const std::filesystem::path dir = base_ / "smtp";
    capture_dialogs_test::TLocalMailServer mail(dir);
    ASSERT_GT(mail.server.Port(), 0);
    // The ini gives the host alone. The test server's port is in the transport's target, set by
    // TLocalMailServer.
    capture_dialogs_test::WriteIni(
        "[FTP]\nSMTPServer=127.0.0.1\nSMTPUserName=trader\nSMTPPassword=s3cret\n"
        "emailAddress=J\xC3\xBCrgen M\xC3\xBCller <me@example.org>\nToAddressEditList=desk@example.org\n");
    std::string subject = "Gold/Silver ";
    // 12 plain characters and 400 of two bytes each make 412 characters in 812 bytes, far more
    // than one header line of 78 can hold, so the subject has to be split.
    for (int i = 0; i < 400; ++i) subject += "\xC3\xA9";
    TScriptedPrompt prompt;
    WhenShown<TSetupEmailForm>([&](TSetupEmailForm* form) {
        ASSERT_TRUE(form);
        auto* field = form->findChild<QLineEdit*>("SubjectEdit");
        field->setFocus();
        field->selectAll();
        // Each character as a key whose text it is, as the keyboard gives
        // letters beyond ASCII.
        for (const QChar ch : QString::fromStdString(subject)) {
            // The key code is 0, so the field can go by the text alone. One QChar is one whole
            // character here because none of those used needs a surrogate pair.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
        }
        // Makes sure the field took every character before the mail goes out; a cut subject would
        // otherwise look like an encoding error further down.
        ASSERT_EQ(field->text().toStdString(), subject);
        QTest::mouseClick(form->findChild<QPushButton*>("SendButton"), Qt::LeftButton);
    });
    main_->CommandAction(TCommandId::EmailChartAction)->trigger();
    ASSERT_EQ(prompt.messages, std::vector<std::string>{"Your email has been sent."});

    const std::string wire = ReadCaptureFile(dir / "message-1.data");
    const std::string headers = mail_wire::HeaderBlock(wire);
    // Where char is signed, a byte such as 0xC3 is negative and would pass as less than 0x80. The
    // cast makes the comparison mean what it says.
    for (const char ch : headers) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << headers;
    // 998 characters is the hard limit of a mail line and is asked of all headers. The three
    // headers below are held to the recommended 78.
    EXPECT_LE(mail_wire::LongestLine(headers), 998u) << headers;
    for (const char* name : {"From", "To", "Subject"})
        EXPECT_LE(mail_wire::LongestLine(mail_wire::Raw(wire, name)), 78u) << headers;
    // The lines are joined before decoding, because the subject's encoded words are spread over
    // several of them.
    EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(wire, "Subject")), subject) << headers;
    EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(wire, "From")), "J\xC3\xBCrgen M\xC3\xBCller <me@example.org>")
        << headers;
    const std::string events = ReadCaptureFile(dir / "events.json");
    // The search matches the event file's text literally, including the space after the colon.
    EXPECT_NE(events.find("\"mail_from\": \"me@example.org\""), std::string::npos) << events;
}

// A recipient whose quoted name holds a comma stays one recipient on every
// opening and on the wire, and an attachment named beyond ASCII (typed in
// the dialog) goes out 7-bit, its name encoded as the headers are.
TEST_F(CaptureForms, EmailChartKeepsQuotedRecipientsAndEncodesTheAttachmentsName) {
    if (!TCaptureTestServer::HasModule("aiosmtpd")) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    const std::filesystem::path dir = base_ / "smtp";
    capture_dialogs_test::TLocalMailServer mail(dir);
    ASSERT_GT(mail.server.Port(), 0);
    // A plain split at commas would find three recipients here, cutting "Bloggs, Jo" in two.
    const std::string recipients = "\"Bloggs, Jo\" <jo@example.org>,desk@example.org";
    capture_dialogs_test::WriteIni(
        "[FTP]\nSMTPServer=127.0.0.1\nSMTPUserName=trader\nSMTPPassword=s3cret\nemailAddress=me@example.org\n"
        "ToAddressEditList=" + recipients + "\n");
    const std::string name = "M\xC3\xBCller \xC3\xA9t\xC3\xA9";
    // The ini is not written again between the openings: the second one starts from what the first
    // send stored, which shows that the list survives being read and written.
    for (int opening = 1; opening <= 2; ++opening) {
        TScriptedPrompt prompt;
        WhenShown<TSetupEmailForm>([&](TSetupEmailForm* form) {
            ASSERT_TRUE(form);
            auto* to = form->findChild<QPlainTextEdit*>("ToAddressEditList");
            EXPECT_EQ(to->toPlainText().toStdString(), "\"Bloggs, Jo\" <jo@example.org>\ndesk@example.org");
            auto* field = form->findChild<QLineEdit*>("AttachmentNameEdit");
            field->setFocus();
            field->selectAll();
            for (const QChar ch : QString::fromStdString(name)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(field, &press);
            }
            ASSERT_EQ(field->text().toStdString(), name);
            QTest::mouseClick(form->findChild<QPushButton*>("SendButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::EmailChartAction)->trigger();
        ASSERT_EQ(prompt.messages, std::vector<std::string>{"Your email has been sent."}) << "opening " << opening;
        EXPECT_EQ(ReadIniString(GetMainIniName(), "FTP", "ToAddressEditList", ""), recipients);

        // One server runs through both openings, so its messages are numbered 1 and 2.
        const std::string wire = ReadCaptureFile(dir / ("message-" + std::to_string(opening) + ".data"));
        ASSERT_FALSE(wire.empty());
        // The whole message is checked, not just its headers, since the attachment's name stands
        // in the headers of a part further down. The failure text is cut to 2000 characters.
        for (const char ch : wire) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << wire.substr(0, 2000);
        // The header separates recipients with a comma and a space, the ini with a comma alone.
        EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(wire, "To")),
                  "\"Bloggs, Jo\" <jo@example.org>, desk@example.org");
        const std::string disposition = mail_wire::PartUnfolded(wire, "Content-Disposition");
        const auto quote = disposition.find("filename=\"");
        ASSERT_NE(quote, std::string::npos) << disposition;
        // The opening text filename=" is 10 characters long, and the 11th one taken off is the
        // closing quote, so the name must come last. For attachment; filename="a.gif" the search
        // gives 12 and the size is 28: five characters from 22 on, a.gif.
        EXPECT_EQ(mail_wire::Decoded(disposition.substr(quote + 10, disposition.size() - quote - 11)), name + ".gif");
    }
    const std::string events = ReadCaptureFile(dir / "events.json");
    EXPECT_NE(events.find("\"rcpt\": [\"jo@example.org\", \"desk@example.org\"]"), std::string::npos) << events;
}

TEST_F(CaptureForms, EmailChartSendsThroughTheMailSenderToALocalServer) {
    if (!TCaptureTestServer::HasModule("aiosmtpd")) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    const std::filesystem::path dir = base_ / "smtp";
    capture_dialogs_test::TLocalMailServer mail(dir);
    ASSERT_GT(mail.server.Port(), 0);
    capture_dialogs_test::WriteIni(
        "[FTP]\nSMTPServer=127.0.0.1\nSMTPUserName=trader\nSMTPPassword=s3cret\nemailAddress=me@example.org\n"
        "ToAddressEditList=desk@example.org\n");
    TScriptedPrompt prompt;
    std::string attachment;
    WhenShown<TSetupEmailForm>([&](TSetupEmailForm* form) {
        ASSERT_TRUE(form);
        // The name is read from the dialog because it is made when the form opens; the subject and
        // the attachment are then looked for under it.
        attachment = form->findChild<QLineEdit*>("AttachmentNameEdit")->text().toStdString();
        QTest::mouseClick(form->findChild<QPushButton*>("SendButton"), Qt::LeftButton);
    });
    main_->CommandAction(TCommandId::EmailChartAction)->trigger();
    ASSERT_EQ(prompt.messages, std::vector<std::string>{"Your email has been sent."});

    const std::string events = ReadCaptureFile(dir / "events.json");
    const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(events)).array();
    QString content;
    // The server logs events of other kinds too, so only those of kind "message" count, and the
    // last one wins.
    for (const QJsonValue& e : list)
        if (e.toObject()["kind"].toString() == "message") content = e.toObject()["content"].toString();
    ASSERT_FALSE(content.isEmpty()) << events;
    EXPECT_TRUE(content.contains(QString::fromStdString("Emailing chart \"" + attachment + "\" from Ostrand")));
    EXPECT_TRUE(content.contains("Chart created by Quovane."));
    // On the wire every line ends in CRLF, the message's own empty first line too.
    const std::string wire = ReadCaptureFile(dir / "message-1.data");
    // Counts the places where `part` begins, moving on by one character after each find.
    auto count = [&wire](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = wire.find(part); at != std::string::npos; at = wire.find(part, at + 1)) ++n;
        return n;
    };
    // Guards the next two checks, which an empty message would pass with zero on both sides.
    EXPECT_GT(count("\r\n"), 0u);
    // A bare line feed raises only the left count: "a\r\nb\n" has two line feeds but one CRLF. The
    // next check does the same for carriage returns.
    EXPECT_EQ(count("\n"), count("\r\n")) << "bare line feeds";
    EXPECT_EQ(count("\r"), count("\r\n")) << "bare carriage returns";
    EXPECT_NE(wire.find("\r\nSubject: Emailing chart \"" + attachment + "\" from Ostrand\r\n"), std::string::npos);
    // The three CRLFs in a row are the end of the last header, the blank line that closes the
    // headers and the body's own empty first line.
    EXPECT_NE(wire.find("\r\n\r\n\r\nChart created by Quovane.\r\n"), std::string::npos);
    // The attachment: the base64 text after the part's blank line.
    content.remove('\r');
    // Searching with ".gif" passes over the subject, where the name is followed by a quote
    // instead.
    const qsizetype name_at = content.indexOf(QString::fromStdString(attachment + ".gif"));
    ASSERT_GE(name_at, 0);
    // The first blank line after the name ends the part's headers, and the data runs to the line
    // that starts with two dashes. Standard base64 has no dash, so the data cannot be taken for
    // that boundary.
    const qsizetype start = content.indexOf("\n\n", name_at);
    const qsizetype end = content.indexOf("\n--", start);
    ASSERT_GT(end, start);
    // The + 2 skips the blank line's two feeds and the length is shortened by as much. The line
    // breaks left inside the data do no harm, as fromBase64 skips characters outside its alphabet.
    const QByteArray gif = QByteArray::fromBase64(content.mid(start + 2, end - start - 2).toLatin1());
    const std::string received = (dir / "received.gif").string();
    std::ofstream(received, std::ios::binary).write(gif.constData(), gif.size());
    // The chart's picture goes through the GIF writer as well, so any loss of colours is the same
    // on both sides and the decoded pixels can be compared.
    const std::string expected = (dir / "expected.gif").string();
    ASSERT_TRUE(SaveBitmapAsGif(window_->CaptureBitmap(), expected));
    const QImage got = DecodeCaptureGif(received);
    // Two null images compare equal, so without this check two failed decodings would pass.
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got, DecodeCaptureGif(expected));
}

// Each client the dialog asks for is a new double, but all of them write into ftp_, where a test
// sets the failures beforehand and reads the calls afterwards.
class CaptureUpload : public CaptureForms {
protected:
    void SetUp() override {
        CaptureForms::SetUp();
        // The caller owns the client it is given. The maker captures this fixture, which is why
        // TearDown has to clear it.
        SetFtpClientMaker([this] { return std::make_unique<capture_dialogs_test::TFtpDouble>(ftp_); });
    }
    // F7 to FTP: the "Upload File" form handed to `act`, then closed.
    void Upload(std::function<void(TFTPForm*)> act) {
        // Set only in the inner handler, so it proves that both forms appeared and that `act` ran
        // to its end.
        bool reached = false;
        WhenShown<TsnapshotSetupForm>([&](TsnapshotSetupForm* setup) {
            ASSERT_TRUE(setup);
            setup->findChild<QRadioButton*>("FTPRadioButton")->setChecked(true);
            // Registered inside the outer handler and ahead of the Capture click, because the
            // upload form opens during that click.
            WhenShown<TFTPForm>([&](TFTPForm* form) {
                ASSERT_TRUE(form);
                EXPECT_EQ(form->windowTitle(), "Upload File");
                act(form);
                reached = true;
                QTest::mouseClick(form->findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
            });
            QTest::mouseClick(setup->findChild<QPushButton*>("CaptureButton"), Qt::LeftButton);
        });
        main_->CommandAction(TCommandId::CaptureasGIF1)->trigger();
        EXPECT_TRUE(reached);
    }
    // Static so that handlers without captures can use it.
    static QPushButton* Button(TFTPForm* form, const char* name) { return form->findChild<QPushButton*>(name); }
    capture_dialogs_test::TFtpLog ftp_;
};

TEST_F(CaptureUpload, AnEmptyPasswordTakesTheFocusAndAnUnsavedOneIsEmptiedAfterUpload) {
    capture_dialogs_test::WriteIni("[FTP]\nHostSite=ftp.example.org\nUserName=trader\nPassword=\nDirectory=charts\n"
                                   "SavePassword=0\n");
    TScriptedPrompt prompt;
    Upload([](TFTPForm* form) {
        auto* password = form->findChild<QLineEdit*>("PasswordEdit");
        // The password is the one field still missing, so the form puts the cursor there.
        EXPECT_EQ(form->focusWidget(), password);
        // The buttons open up in steps: Connect waits for the password, Upload for a connection.
        EXPECT_FALSE(Button(form, "ConnectButton")->isEnabled());
        EXPECT_FALSE(Button(form, "UploadButton")->isEnabled());
        EXPECT_EQ(form->findChild<QLabel*>("StatusLabel")->text(), "Not Connected");
        EXPECT_FALSE(form->findChild<QLabel*>("LocalFileLabel")->isVisible());
        QTest::keyClicks(password, "s3cret");
        EXPECT_TRUE(Button(form, "ConnectButton")->isEnabled());
        QTest::mouseClick(Button(form, "ConnectButton"), Qt::LeftButton);
        // Connecting also enters the stored folder and lists it, which gives the double's two
        // names.
        EXPECT_EQ(form->findChild<QListWidget*>("FileList")->count(), 2);
        EXPECT_TRUE(Button(form, "DisconnectButton")->isEnabled());
        QTest::mouseClick(Button(form, "UploadButton"), Qt::LeftButton);
    });
    // Connect, change of folder and store; listing the folder is not logged.
    ASSERT_EQ(ftp_.calls.size(), 3u);
    EXPECT_EQ(ftp_.calls[0], "connect ftp.example.org trader");
    EXPECT_EQ(ftp_.calls[1], "cd charts");
    EXPECT_EQ(ftp_.calls[2], "store " + CaptureUploadName(window_->DefaultTitle(), NowSerial(), ".gif"));
    // Every GIF file begins with these four bytes, so a picture was sent and not, say, its path.
    EXPECT_EQ(ftp_.stored.substr(0, 4), "GIF8");
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"File upload complete."});
    // The default "x" tells an emptied password from a missing key: the key has to be there with
    // nothing in it.
    EXPECT_EQ(ReadIniString(GetMainIniName(), "FTP", "Password", "x"), "");

    // With a password stored the focus goes to the name on the server.
    capture_dialogs_test::WriteIni("[FTP]\nHostSite=ftp.example.org\nUserName=trader\nPassword=pw\nSavePassword=1\n");
    // Nothing is clicked here, as only the state on opening matters; Upload closes the form.
    Upload([](TFTPForm* form) {
        EXPECT_EQ(form->focusWidget(), form->findChild<QLineEdit*>("DestinationEdit"));
        EXPECT_TRUE(form->findChild<QCheckBox*>("SavePasswordCheckBox")->isChecked());
    });
}

TEST_F(CaptureUpload, FailuresSayWhatFailed) {
    struct Case {
        bool connect, folder, store;
        std::vector<std::string> messages;
    };
    // A refused connection leaves one message, as no upload can follow. A missing folder is
    // reported but the upload still goes ahead, hence two messages in that order. A failed store
    // adds the client's own error text.
    const Case cases[] = {
        {true, false, false, {"Unable to connect to ftp site."}},
        {false, true, false, {"Cannot connect to directory \"x\". ", "File upload complete."}},
        {false, false, true, {"File upload failed! \n\rdisk full"}},
    };
    for (const Case& c : cases) {
        capture_dialogs_test::WriteIni("[FTP]\nHostSite=ftp.example.org\nUserName=trader\nPassword=pw\nDirectory=x\n");
        // Clears the calls and the flags of the case before. The object stays the same one, so the
        // maker's reference to it remains valid.
        ftp_ = {};
        ftp_.fail_connect = c.connect;
        ftp_.fail_folder = c.folder;
        ftp_.fail_store = c.store;
        TScriptedPrompt prompt;
        Upload([](TFTPForm* form) {
            QTest::mouseClick(Button(form, "ConnectButton"), Qt::LeftButton);
            // After a refused connection Upload stays disabled, and the click is left out.
            if (Button(form, "UploadButton")->isEnabled())
                QTest::mouseClick(Button(form, "UploadButton"), Qt::LeftButton);
        });
        EXPECT_EQ(prompt.messages, c.messages);
    }
}

TEST(CaptureFtpClient, LogsInChangesFolderListsUploadsAndReplaces) {
    if (!TCaptureTestServer::HasModule("pyftpdlib")) GTEST_SKIP() << "python3-pyftpdlib is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("qv_ftp_" + std::to_string(::getpid()));
    // A folder left by an earlier run with the same process number would put extra files into the
    // listings below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "home" / "charts");
    std::ofstream(dir / "home" / "charts" / "old.gif") << "old";
    {
        // The inner block ends the server's life before the folder it serves is removed.
        TCaptureTestServer server(std::string(QV_SOURCE_DIR) + "/shell/tests/ftp_test_server.py",
                                  {"--home", (dir / "home").string()}, dir);
        ASSERT_GT(server.Port(), 0);
        // The client takes the port as part of the host's text, after a colon.
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());
        // The wrong login has a client of its own, so the good one starts without a failed attempt
        // behind it.
        auto bad = MakeCurlFtpClient();
        EXPECT_THROW(bad->Connect(host, "trader", "wrong"), std::runtime_error);
        EXPECT_FALSE(bad->Connected());

        auto ftp = MakeCurlFtpClient();
        ftp->Connect(host, "trader", "s3cret");
        EXPECT_TRUE(ftp->Connected());
        // The failed change must leave the connection usable, as the next line goes on with the
        // same client.
        EXPECT_THROW(ftp->ChangeDir("missing"), std::runtime_error);
        ftp->ChangeDir("charts");
        EXPECT_EQ(ftp->List(), std::vector<std::string>{"old.gif"});
        // The data has a zero byte inside, so its length is given: 6 + 1 + 5 = 12. Without it the
        // string would end after "GIF89a".
        ftp->Store("QV6_Gold Mar_05_24.gif", std::string("GIF89a\0first", 12));
        // The second text is shorter than the first, so reading back exactly "second" shows that
        // the file was replaced, not appended to or overwritten in part.
        ftp->Store("QV6_Gold Mar_05_24.gif", "second");
        EXPECT_EQ(ReadCaptureFile(dir / "home" / "charts" / "QV6_Gold Mar_05_24.gif"), "second");
        auto names = ftp->List();
        // The order in which a server lists files is not relied on. Sorted by bytes, the capital Q
        // comes before the small o.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"QV6_Gold Mar_05_24.gif", "old.gif"}));
        // A name that would start another command is refused.
        EXPECT_THROW(ftp->Store("x\r\nDELE old.gif", "y"), std::runtime_error);
        ftp->Disconnect();
    }
    std::filesystem::remove_all(dir);
}
