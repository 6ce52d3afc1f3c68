// Alert e-mail: the [FTP] settings, the alert message's texts, and sending
// against a real SMTP server the test starts (plain and with STARTTLS).
#include "core/folders.h"
#include "core/log.h"
#include "core/tests/test_server_process.h"
#include "live/alert_email.h"
#include "live/tests/mail_wire.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "platform/tests/part_file_modes.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace alert_email_test {

namespace fs = std::filesystem;

class RecordingLog : public TLog {
public:
    std::vector<std::string> lines;
    // The text arrives as a view, so it is copied into a string; the tests read the lines after
    // the call that logged them has returned.
    void AddLine(int, std::string_view text, bool) override { lines.emplace_back(text); }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// A file that cannot be opened reads as an empty string. The tests use this: WireData of a message
// that never arrived is empty, and the assertion on it then prints the server's events.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tests' own encoder, so that expected values do not come from the code under test. Three
// bytes become four characters of 6 bits each: "Man" gives "TWFu". A rest of two bytes gives three
// characters and one '=' ("Ma" gives "TWE="), a rest of one gives two and "==" ("M" gives "TQ==").
std::string Base64(const std::string& in) {
    static const char* const k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes from 0x80 up positive; where char is signed, a 0xFF would otherwise
        // set all the higher bits and spoil the other characters of the group.
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        for (int s : {18, 12, 6, 0}) out += k[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16;
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        for (int s : {18, 12, 6}) out += k[(v >> s) & 63];
        out += '=';
    }
    return out;
}

// The test server as a child process: it listens until its input closes.
class SmtpServer {
public:
    SmtpServer(const fs::path& dir, bool starttls) : dir_(dir) {
        std::vector<std::string> args{"--out", dir.string()};
        if (starttls) {
            const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                                    "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                    (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                    "' >/dev/null 2>&1";
            // Leaves process_ null, so Port() answers 0 and the test stops at its port assertion
            // with a message naming what has to be installed.
            if (std::system(cmd.c_str()) != 0) return;
            // Options, which begin with '-', go through as they are; the file names between them
            // become full paths in the test's folder.
            for (const char* a : {"--cert", "cert.pem", "--key", "key.pem"})
                args.push_back(a[0] == '-' ? std::string(a) : (dir / a).string());
        }
        process_ = std::make_unique<TTestServerProcess>(std::string(QV_LIVE_TEST_DIR) + "/smtp_test_server.py",
                                                        std::move(args), dir);
    }
    int Port() const { return process_ ? process_->Port() : 0; }
    // Read from disk at each call, so the result covers what the server has written up to then.
    // The text is JSON: a line break inside a message shows up as the characters \r\n, and the
    // tests have to search for it in that escaped form.
    std::string Events() const { return ReadAll(dir_ / "events.json"); }
    // The bytes of DATA of the n-th message (from 1) as they came over the wire.
    std::string WireData(int n) const { return ReadAll(dir_ / ("message-" + std::to_string(n) + ".data")); }
    std::string CaFile() const { return (dir_ / "cert.pem").string(); }

private:
    fs::path dir_;
    std::unique_ptr<TTestServerProcess> process_;
};

class AlertEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs in parallel apart; remove_all clears
        // what an aborted run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("qv_alert_email_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        // Set before any settings are read or written, so that each test starts from an empty bin
        // folder and none sees the settings of another.
        UseExeFolder((dir_ / "bin").string() + "/");
        previous_log_ = SetLog(&log_);
    }
    void TearDown() override {
        // The log is put back first, since log_ dies with the fixture and the program must not be
        // left with a pointer to it.
        SetLog(previous_log_);
        UseExeFolder("");
        fs::remove_all(dir_);
    }
    fs::path dir_;
    RecordingLog log_;

private:
    TLog* previous_log_ = nullptr;
};

// Pins the texts to the character, including the colon with no blank after it in the subject and
// the blank between the closing quote and the line feed in the body.
TEST_F(AlertEmailTest, AlertMessageTexts) {
    EXPECT_EQ(AlertEmailSubject("ES H7"), "Quovane Alert triggered :ES H7");
    EXPECT_EQ(AlertEmailBody("14/12/2026 10:15:00", "CL > 100", "breakout"),
              "Your alert has been triggered at 14/12/2026 10:15:00.\n\"CL > 100\" \nbreakout");
    // An empty comment ends in the blank after the formula and a line feed.
    EXPECT_EQ(AlertEmailBody("t", "f", ""), "Your alert has been triggered at t.\n\"f\" \n");
}

TEST_F(AlertEmailTest, SettingsRoundTripAndThePasswordFileIsPrivate) {
    TEmailSettings s{"mail.example.com", "me@example.com", "trader", "s3cret", "a@x.com, b@x.com"};
    // The write that puts the password in makes its file owner-only at its
    // creation, under the ordinary mask as under none.
    for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
        // The watch sets the mask and records the modes of files as they appear. Checking the
        // finished file alone would miss a moment in which it was readable by others and tightened
        // afterwards.
        part_file_modes::TWatch watch(mask);
        // A different password for each mask, so that each write has something new to store: mask
        // 022 is 18 in decimal and gives "s3cret18", mask 0 gives "s3cret0".
        s.password = "s3cret" + std::to_string(mask);
        ASSERT_TRUE(s.Write());
        const std::vector<mode_t> modes = watch.ModesOf("QV.INI");
        ASSERT_FALSE(modes.empty());
        EXPECT_EQ(modes.back(), 0600u) << "mask " << mask;
    }
    s.password = "s3cret";
    ASSERT_TRUE(s.Write());
    const TEmailSettings back = TEmailSettings::Read();
    EXPECT_EQ(back.smtp_server, s.smtp_server);
    EXPECT_EQ(back.password, s.password);
    EXPECT_EQ(back.alert_recipients, s.alert_recipients);
    struct stat st {};
    ASSERT_EQ(stat(GetMainIniPath().c_str(), &st), 0);
    // 0600 is read and write for the owner and nothing for group and others. The mask 0777 strips
    // the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Missing keys read as empty.
    EXPECT_EQ(TEmailSettings::Read((dir_ / "none.ini").string()).smtp_server, "");
}

TEST_F(AlertEmailTest, AlertEmailNeedsRecipientsServerAndSender) {
    // No settings exist yet in the fresh folder, so there are no recipients. The next call hands
    // over a recipient itself and gets as far as the missing server; the third has a server but an
    // empty sender. Each gap has its own log text, which is how the test tells them apart.
    SendAlertEmail("ES", "t", "f", "c");
    EXPECT_TRUE(log_.Has("Unable to email alert. Check configuration settings."));
    EXPECT_FALSE(SendAlertEmailTo("a@x.com", "s", "b"));
    EXPECT_TRUE(log_.Has("Invalid SMTP Server. Select \"Configure Email...\" from Tools menu. Alert email not sent."));
    TEmailSettings{"127.0.0.1", "", "", "", "a@x.com"}.Write();
    EXPECT_FALSE(SendAlertEmailTo("a@x.com", "s", "b"));
    EXPECT_TRUE(log_.Has("Invalid sender email."));
}

TEST_F(AlertEmailTest, SendsWithLoginAndAttachmentsThatExist) {
    SmtpServer server(dir_, false);
    ASSERT_GT(server.Port(), 0) << "the test SMTP server did not start (python3-aiosmtpd, scripts/install-deps.sh)";
    // Holds control bytes and 0xFF to show that the attachment is carried as binary. Its 27 bytes
    // make 36 Base64 characters without padding, few enough to stand on one line, so the whole
    // encoded text can be searched for in one piece.
    const std::string payload = "chart capture bytes \x01\x02\xff end";
    std::ofstream(dir_ / "capture.png", std::ios::binary) << payload;
    // This file is never created. The message must still go out, with the other attachment, and
    // without any trace of this name.
    const std::vector<std::string> more{(dir_ / "missing.png").string()};
    TSmtpTarget target{"127.0.0.1", server.Port(), {}, 20};
    ASSERT_TRUE(SendEmailTo(target, "trader", "s3cret", "qv@example.com", "a@example.com, b@example.com",
                            "Quovane Alert triggered :ES\r\nBcc: evil@x.com", "line one\nline two",
                            (dir_ / "capture.png").string(), &more))
        << (log_.lines.empty() ? "" : log_.lines.back());
    const std::string events = server.Events();
    EXPECT_NE(events.find("\"mechanism\": \"LOGIN\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"ok\": true"), std::string::npos);
    EXPECT_NE(events.find("\"rcpt\": [\"a@example.com\", \"b@example.com\"]"), std::string::npos) << events;
    // The CR and the LF in the subject have each become a blank, hence two blanks before "Bcc:".
    // The text stays part of the subject and does not start a header line, and the recipient list
    // above holds just the two addresses given.
    EXPECT_NE(events.find("Subject: Quovane Alert triggered :ES  Bcc: evil@x.com"), std::string::npos) << events;
    EXPECT_EQ(events.find("\\r\\nBcc:"), std::string::npos);
    EXPECT_NE(events.find("line one"), std::string::npos);
    EXPECT_NE(events.find(Base64(payload)), std::string::npos) << "attachment not received whole";
    EXPECT_NE(events.find("capture.png"), std::string::npos);
    EXPECT_EQ(events.find("missing.png"), std::string::npos);
    // The password must not reach the log, even when the sending succeeds and a login took place.
    for (const auto& line : log_.lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

// What goes over the wire: lines ended by CRLF only, whatever ends them in
// the texts, and a line that begins with a dot has it doubled, so a comment
// of a single "." can neither end the message early nor smuggle another in.
TEST_F(AlertEmailTest, DataHasCrlfLinesAndDoubledLeadingDots) {
    SmtpServer server(dir_, false);
    ASSERT_GT(server.Port(), 0) << "the test SMTP server did not start (python3-aiosmtpd, scripts/install-deps.sh)";
    TSmtpTarget target{"127.0.0.1", server.Port(), {}, 20};
    // Mixes the line ends a comment can bring: a bare LF, a bare CR and a CRLF, along with a line
    // of a single dot and one that begins with a dot.
    const std::string comment = "first\n.\n.hidden\rMAIL FROM:<x@y>\r\nlast";
    ASSERT_TRUE(SendEmailTo(target, "trader", "s3cret", "qv@example.com", "a@example.com", AlertEmailSubject("ES H7"),
                            AlertEmailBody("14/12/2026 10:15:00", "CL > 100", comment), {}, nullptr))
        << (log_.lines.empty() ? "" : log_.lines.back());
    const std::string data = server.WireData(1);
    ASSERT_FALSE(data.empty()) << server.Events();
    // Looks at both neighbours: an LF needs a CR before it and a CR needs an LF after it. The
    // first and last bytes have no such neighbour and count as bare.
    for (std::size_t i = 0; i < data.size(); ++i) {
        const bool bare_lf = data[i] == '\n' && (i == 0 || data[i - 1] != '\r');
        const bool bare_cr = data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n');
        ASSERT_FALSE(bare_lf || bare_cr) << "a bare line end at byte " << i << " of:\n" << data;
    }
    // The line break in front of "Subject:" proves that it starts a header line, and the one
    // behind it that nothing was added to the subject.
    EXPECT_NE(data.find("\r\nSubject: Quovane Alert triggered :ES H7\r\n"), std::string::npos) << data;
    EXPECT_NE(data.find("\r\n\r\nYour alert has been triggered at 14/12/2026 10:15:00.\r\n\"CL > 100\" \r\n"
                        "first\r\n..\r\n..hidden\r\nMAIL FROM:<x@y>\r\nlast"),
              std::string::npos)
        << data;
    // The one line of a single dot is the end of DATA.
    EXPECT_EQ(data.find("\r\n.\r\n"), data.size() - 5) << data;
    // The server reads the body back as it was written, in CRLF lines.
    EXPECT_NE(server.Events().find("first\\r\\n.\\r\\n.hidden\\r\\n"), std::string::npos) << server.Events();
}

// Text beyond ASCII travels 7-bit clean: the subject as UTF-8 encoded
// words, the body quoted-printable; a plain message stays as written. Each
// message carries a Message-ID of its own.
TEST_F(AlertEmailTest, EightBitTextIsEncodedAndEachMessageHasItsOwnId) {
    SmtpServer server(dir_, false);
    ASSERT_GT(server.Port(), 0) << "the test SMTP server did not start (python3-aiosmtpd, scripts/install-deps.sh)";
    TSmtpTarget target{"127.0.0.1", server.Port(), {}, 20};
    struct Case {
        std::string subject, body, subject_on_wire, body_on_wire;
    };
    // The first case is plain ASCII and must go out unencoded. The second needs both encodings:
    // the subject becomes one Base64 word, and the euro sign's three bytes E2 82 AC become
    // =E2=82=AC in the body.
    const Case cases[] = {
        {AlertEmailSubject("ES H7"), "plain text", "Subject: Quovane Alert triggered :ES H7\r\n", "\r\n\r\nplain text"},
        {AlertEmailSubject("DAX \xC3\xA9t\xC3\xA9"), "Gain 5 \xE2\x82\xAC",
         "Subject: =?UTF-8?B?" + Base64(AlertEmailSubject("DAX \xC3\xA9t\xC3\xA9")) + "?=\r\n", "Gain 5 =E2=82=AC"},
    };
    std::vector<std::string> ids;
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(SendEmailTo(target, "", "", "qv@example.com", "a@example.com", c.subject, c.body, {}, nullptr))
            << (log_.lines.empty() ? "" : log_.lines.back());
        const std::string data = server.WireData(++n);
        ASSERT_FALSE(data.empty()) << server.Events();
        for (const char ch : data) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "an 8-bit byte in:\n" << data;
        EXPECT_NE(data.find("\r\n" + c.subject_on_wire), std::string::npos) << data;
        EXPECT_NE(data.find(c.body_on_wire), std::string::npos) << data;
        const auto id = data.find("\r\nMessage-ID: <");
        ASSERT_NE(id, std::string::npos) << data;
        // The found text starts with CRLF and "Message-ID: ", 14 characters, so the value begins
        // at its '<'. The search for the line's end starts at id + 2, past the leading CRLF, which
        // it would otherwise find again.
        const std::string value = data.substr(id + 14, data.find("\r\n", id + 2) - id - 14);
        EXPECT_NE(value.find("@example.com>"), std::string::npos) << value;
        ids.push_back(value);
    }
    EXPECT_NE(ids[0], ids[1]);
    // A long subject is cut into encoded words between characters.
    const std::string long_subject = AlertEmailSubject(std::string(40, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(40, 'y'));
    // The subject is 111 bytes: 25 of fixed text, 40 x, 6 for the three accented letters and 40 y.
    // In Base64 that is 148 characters, too many for one encoded word of at most 75, so it has to
    // be split.
    ASSERT_TRUE(SendEmailTo(target, "", "", "qv@example.com", "a@example.com", long_subject, "b", {}, nullptr));
    const std::string data = server.WireData(++n);
    const std::string words = mail_wire::Unfolded(data, "Subject");
    // Walks from word to word. The opening "=?UTF-8?B?" is 10 characters long and is skipped
    // before the closing "?=" is looked for; end + 2 - at is then the length of the word with both
    // its marks.
    for (std::size_t at = 0; (at = words.find("=?UTF-8?B?", at)) != std::string::npos;) {
        const auto end = words.find("?=", at + 10);
        ASSERT_NE(end, std::string::npos) << words;
        EXPECT_LE(end + 2 - at, 75u) << words;
        at = end + 2;
    }
    // Also covers the case in which the loop found no word at all, and shows that no character was
    // lost or damaged where the subject was cut.
    EXPECT_EQ(mail_wire::Decoded(words), long_subject) << words;
}

// The header lines of a message are 7-bit and keep to the 998 characters
// mail allows, those of the sender, the recipients and the subject to 78: a long subject is folded at
// its blanks, one beyond ASCII goes as encoded words folded between them, a
// sender's or recipient's name beyond ASCII is encoded, one with a comma is
// quoted, and the envelope carries the bare addresses.
TEST_F(AlertEmailTest, HeaderLinesAreFoldedAndEncodedAndTheEnvelopeHasBareAddresses) {
    SmtpServer server(dir_, false);
    ASSERT_GT(server.Port(), 0) << "the test SMTP server did not start (python3-aiosmtpd, scripts/install-deps.sh)";
    TSmtpTarget target{"127.0.0.1", server.Port(), {}, 20};
    // Grows by 9 characters a round from 27 to 1116, past the 998 a line may have, with blanks at
    // which it can be folded.
    std::string long_ascii = AlertEmailSubject("ES");
    while (long_ascii.size() < 1109) long_ascii += " breakout";
    std::string wide;
    for (int i = 0; i < 400; ++i) wide += "\xC3\xA9";
    // 1101 characters without a blank, so there is no place to fold it as written; it must still
    // keep to the line limits and read back unchanged.
    const std::string one_long_word = "x" + std::string(1100, 'y');
    // from_shown and to_shown are what the headers read as once unfolded and decoded; mail_from
    // and rcpt are what the SMTP envelope carries, the latter as the JSON list in the server's
    // events.
    struct Case {
        const char* name;
        std::string from, to, subject;
        std::string from_shown, to_shown, mail_from, rcpt;
    };
    const Case cases[] = {
        {"a long subject", "qv@example.com", "a@example.com", long_ascii, "qv@example.com", "a@example.com",
         "qv@example.com", "[\"a@example.com\"]"},
        {"400 characters beyond ASCII", "qv@example.com", "a@example.com", wide, "qv@example.com", "a@example.com",
         "qv@example.com", "[\"a@example.com\"]"},
        {"one word longer than a line", "qv@example.com", "a@example.com", one_long_word, "qv@example.com",
         "a@example.com", "qv@example.com", "[\"a@example.com\"]"},
        {"names beyond ASCII and with a comma", "J\xC3\xBCrgen M\xC3\xBCller <jm@example.com>",
         "\"Bloggs, Jo\" <jo@example.com>; Ren\xC3\xA9" "e <r@example.com>, b@example.com", "s",
         "J\xC3\xBCrgen M\xC3\xBCller <jm@example.com>",
         "\"Bloggs, Jo\" <jo@example.com>, Ren\xC3\xA9" "e <r@example.com>, b@example.com", "jm@example.com",
         "[\"jo@example.com\", \"r@example.com\", \"b@example.com\"]"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(SendEmailTo(target, "", "", c.from, c.to, c.subject, "b", {}, nullptr))
            << c.name << ": " << (log_.lines.empty() ? "" : log_.lines.back());
        // The server numbers its messages from 1 in the order they arrive, so n must go up once
        // for each message sent, and no send may be left uncounted.
        const std::string data = server.WireData(++n);
        ASSERT_FALSE(data.empty()) << c.name << ": " << server.Events();
        const std::string headers = mail_wire::HeaderBlock(data);
        for (const char ch : headers) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << c.name << ":\n" << headers;
        EXPECT_LE(mail_wire::LongestLine(headers), 998u) << c.name << ":\n" << headers;
        // Measured on the raw header, folds included, since the unfolded text would be one long
        // line whatever the sender did.
        for (const char* name : {"From", "To", "Subject"})
            EXPECT_LE(mail_wire::LongestLine(mail_wire::Raw(data, name)), 78u) << c.name << ":\n" << headers;
        EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(data, "Subject")), c.subject) << c.name << ":\n" << headers;
        EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(data, "From")), c.from_shown) << c.name << ":\n" << headers;
        EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(data, "To")), c.to_shown) << c.name << ":\n" << headers;
        const std::string events = server.Events();
        // The sender and the recipients are searched for as one piece of text, which ties both to
        // the same message; apart, they could match events of different cases.
        EXPECT_NE(events.find("\"mail_from\": \"" + c.mail_from + "\", \"rcpt\": " + c.rcpt), std::string::npos)
            << c.name << ": " << events;
    }
    // A plain subject that fits stays one line, as written.
    ASSERT_TRUE(SendEmailTo(target, "", "", "qv@example.com", "a@example.com", AlertEmailSubject("ES H7"), "b", {},
                            nullptr));
    EXPECT_NE(server.WireData(++n).find("\r\nSubject: Quovane Alert triggered :ES H7\r\n"), std::string::npos);
}

// One reader and one writer of address lists: a quoted name keeps its
// comma, line breaks separate as commas do, and what is written reads back
// as the same addresses.
TEST(AddressLists, QuotedNamesKeepTheirCommas) {
    struct Case {
        const char* text;
        std::vector<std::string> addresses;
        const char* joined;
    };
    // Beyond commas in quotes, the cases cover semicolons, blanks around an address, runs of
    // separators that yield no empty entries, escaped quotes inside a name, a comma inside angle
    // brackets and the empty list.
    const Case cases[] = {
        {"a@example.com", {"a@example.com"}, "a@example.com"},
        {" a@example.com , b@example.com;c@example.com ", {"a@example.com", "b@example.com", "c@example.com"},
         "a@example.com,b@example.com,c@example.com"},
        {"\"Bloggs, Jo\" <jo@example.com>", {"\"Bloggs, Jo\" <jo@example.com>"}, "\"Bloggs, Jo\" <jo@example.com>"},
        {"\"Bloggs, Jo\" <jo@example.com>\nb@example.com\r\n\r\n, ;",
         {"\"Bloggs, Jo\" <jo@example.com>", "b@example.com"}, "\"Bloggs, Jo\" <jo@example.com>,b@example.com"},
        {"\"Say \\\"hi\\\", Jo\" <jo@example.com>; <odd,one@example.com>",
         {"\"Say \\\"hi\\\", Jo\" <jo@example.com>", "<odd,one@example.com>"},
         "\"Say \\\"hi\\\", Jo\" <jo@example.com>,<odd,one@example.com>"},
        {"J\xC3\xBCrgen <j@example.com>", {"J\xC3\xBCrgen <j@example.com>"}, "J\xC3\xBCrgen <j@example.com>"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitAddressList(c.text), c.addresses) << c.text;
        EXPECT_EQ(JoinAddressList({c.text}), c.joined) << c.text;
        // Splitting what was joined must give the same addresses again; a comma wrongly taken as a
        // separator on either side would show here as an extra entry.
        EXPECT_EQ(SplitAddressList(JoinAddressList({c.text})), c.addresses) << c.text;
    }
    // An empty entry is left out when joining and does not leave two commas in a row.
    EXPECT_EQ(JoinAddressList({"a@example.com", "", "\"Bloggs, Jo\" <jo@example.com>"}),
              "a@example.com,\"Bloggs, Jo\" <jo@example.com>");
}

// An attached file named beyond ASCII goes out 7-bit: its part's name is
// encoded as the headers are, folded within mail's lines, and reads back as
// the file's name; a plain name stays as it is. The alert e-mail takes its
// recipients through the same list, a quoted name's comma included.
TEST_F(AlertEmailTest, AttachmentNamesAreEncodedAsTheHeadersAre) {
    SmtpServer server(dir_, false);
    ASSERT_GT(server.Port(), 0) << "the test SMTP server did not start (python3-aiosmtpd, scripts/install-deps.sh)";
    TSmtpTarget target{"127.0.0.1", server.Port(), {}, 20};
    std::string long_name = "QV6_";
    for (int i = 0; i < 60; ++i) long_name += "\xC3\xA9";
    // Three kinds of name: a short one beyond ASCII with blanks and an ampersand, one of 68
    // characters that is too long for a single encoded word, and a plain one that must come
    // through as it is.
    const std::string names[] = {"QV6_M\xC3\xBCller & S\xC3\xB6hne Mar 05 2024.gif", long_name + ".gif",
                                 "QV6_Gold Mar 05 2024.gif"};
    int n = 0;
    for (const std::string& name : names) {
        std::ofstream(dir_ / name, std::ios::binary) << "GIF89a bytes";
        ASSERT_TRUE(SendEmailTo(target, "", "", "qv@example.com", "a@example.com", "s", "b", (dir_ / name).string(),
                                nullptr))
            << (log_.lines.empty() ? "" : log_.lines.back());
        const std::string data = server.WireData(++n);
        ASSERT_FALSE(data.empty()) << server.Events();
        for (const char ch : data) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << name << ":\n" << data;
        // Starts at the blank line that ends the message's own headers, so that the searches below
        // meet the headers of the parts and not those of the message.
        const std::string parts = data.substr(data.find("\r\n\r\n"));
        const std::string disposition = mail_wire::PartUnfolded(data, "Content-Disposition");
        EXPECT_EQ(disposition.rfind("attachment;", 0), 0u) << disposition;
        const auto quote = disposition.find("filename=\"");
        ASSERT_NE(quote, std::string::npos) << disposition;
        // filename=" is 10 characters long, and the 11 also takes off the closing quote. This
        // counts on the name being the last thing in the header.
        const std::string value = disposition.substr(quote + 10, disposition.size() - quote - 11);
        EXPECT_EQ(mail_wire::Decoded(value), name) << disposition;
        EXPECT_LE(mail_wire::LongestLine(mail_wire::RawIn(parts, "Content-Disposition")), 78u) << parts;
        // The file keeps its type, whatever its name became.
        const std::string part = parts.substr(parts.rfind("\r\n--", parts.find("\r\nContent-Disposition:")));
        // The part was cut out from the last boundary before its Content-Disposition, so this is
        // the attachment's type and not that of the text part.
        EXPECT_EQ(mail_wire::UnfoldedIn(part, "Content-Type"), "image/gif") << parts;
    }

    // The recipients go through the settings file and back before they are used, so a quoted name
    // has to survive writing, reading and splitting with its comma.
    TEmailSettings{"127.0.0.1", "qv@example.com", "", "", "\"Bloggs, Jo\" <jo@example.com>, b@example.com"}.Write();
    ASSERT_TRUE(SendEmailTo(target, "", "", "qv@example.com", TEmailSettings::Read().alert_recipients, "s", "b", {},
                            nullptr));
    EXPECT_EQ(mail_wire::Decoded(mail_wire::Unfolded(server.WireData(++n), "To")),
              "\"Bloggs, Jo\" <jo@example.com>, b@example.com");
    EXPECT_NE(server.Events().find("\"rcpt\": [\"jo@example.com\", \"b@example.com\"]"), std::string::npos)
        << server.Events();
}

TEST_F(AlertEmailTest, LoginComesOnlyAfterStartTls) {
    SmtpServer server(dir_, true);
    ASSERT_GT(server.Port(), 0) << "the test SMTP server with STARTTLS did not start (openssl, python3-aiosmtpd)";
    // The server's self-signed certificate is given as the CA file, so that the client can verify
    // it; the system's own authorities do not know it.
    TSmtpTarget target{"127.0.0.1", server.Port(), server.CaFile(), 20};
    ASSERT_TRUE(SendEmailTo(target, "trader", "s3cret", "qv@example.com", "a@example.com", "s", "b", {}, nullptr))
        << (log_.lines.empty() ? "" : log_.lines.back());
    const std::string events = server.Events();
    // Both checks are needed: the first shows that a login took place, the second that no event
    // was recorded with TLS off. Without the first, a run with no login at all would pass.
    EXPECT_NE(events.find("\"kind\": \"auth\""), std::string::npos) << events;
    EXPECT_EQ(events.find("\"tls\": false"), std::string::npos) << events;
}

TEST_F(AlertEmailTest, RefusedConnectionIsLoggedAndAnswersFalse) {
    // A port nobody listens on: bound once and closed again.
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port stays 0 from the zeroed structure, which makes bind choose a free one; getsockname
    // then tells which. The socket never listens, and after close a connection to that port is
    // refused.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
    close(sock);
    const int port = ntohs(addr.sin_port);
    TSmtpTarget target{"127.0.0.1", port, {}, 10};
    EXPECT_FALSE(SendEmailTo(target, "trader", "s3cret", "qv@example.com", "a@example.com", "s", "b", {}, nullptr));
    ASSERT_FALSE(log_.lines.empty());
    // rfind with position 0 tests whether the line begins with this text; what follows it is the
    // reason for the failure, which differs between systems.
    EXPECT_EQ(log_.lines.back().rfind("Error sending email. :", 0), 0u) << log_.lines.back();
    // A failed sending must keep the password out of the log just as a successful one does.
    for (const auto& line : log_.lines) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    // A host name with slashes in it is no host and must give false as well.
    EXPECT_FALSE(SendEmailTo(TSmtpTarget{"host/../x", 25, {}, 5}, "", "", "a@b", "c@d", "s", "b", {}, nullptr));
}

}  // namespace alert_email_test
