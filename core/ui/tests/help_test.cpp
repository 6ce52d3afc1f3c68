/*
 * Checks how the help file and the two web pages are opened, and what the user is told when that
 * fails. Most tests let a recording viewer stand for the desktop and read the addresses it was
 * handed, while a scripted prompt collects the messages. A Getting Started page that no browser
 * takes is told in a modal box instead, which a helper reads and closes. The last test goes
 * through a real opener process, whose answer arrives after the call has returned, so it waits for
 * the message before checking it.
 */
#include "core/ui/help.h"

#include "core/scripted_prompt.h"
#include "core/ui/desktop_open.h"
#include "qt_test_support.h"
#include "recording_viewer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Help : public ::testing::Test, protected TTestBase {
protected:
    void NoViewer() { viewer_.Fail(); }
    // The file is truncated, so each call replaces all settings of the one before, and it is
    // closed at the end of the statement, before the code under test reads it.
    void WriteIni(const std::string& text) { std::ofstream(root_ / "QV.INI") << text; }
    // Opens the Getting Started page; the text of the box that tells of a
    // failure, closed by its OK.
    QString GettingStartedBoxText() {
        QString shown;
        // The handler is set up before the page is opened, because a modal box holds its caller
        // until it is closed. It writes to a local by reference, so the text must have arrived
        // before this method returns; if no box comes, the result is empty.
        WhenModalShown([&](QWidget* box) {
            ASSERT_NE(box, nullptr);
            shown = box->findChild<QLabel*>("MessageLabel")->text();
            QTest::mouseClick(box->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        OpenGettingStarted();
        // The desktop's answer may come after the item returns.
        WaitFor([&] { return !shown.isEmpty(); });
        return shown;
    }

    TRecordingViewer viewer_{"file", "http", "https"};
    TScriptedPrompt prompt_;
};

TEST_F(Help, TheHelpFileIsFoundWithoutRegardToCaseAndOpenedAtItsContext) {
    std::filesystem::create_directories(root_ / "help");
    // Folder and file differ in case from the "Help/QV Help.hlp" that the messages name, which
    // matters on a file system that tells case apart.
    std::ofstream(root_ / "help" / "qv help.HLP") << "help";
    ASSERT_TRUE(ShowHelp(100));
    ASSERT_TRUE(ShowHelp());
    ASSERT_EQ(viewer_.opened.size(), 2u);
    EXPECT_EQ(viewer_.opened[0].toLocalFile().toStdString(), (root_ / "help" / "qv help.HLP").string());
    // The context number travels as the fragment of the file's address.
    EXPECT_EQ(viewer_.opened[0].fragment(), "100");
    EXPECT_FALSE(viewer_.opened[1].hasFragment()) << "no context: the file itself";
    EXPECT_TRUE(prompt_.messages.empty());
}

TEST_F(Help, AMissingHelpFileOrViewerIsToldNamingTheFile) {
    EXPECT_FALSE(ShowHelp(100));
    EXPECT_TRUE(viewer_.opened.empty());
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].find(HelpFilePath()), std::string::npos) << prompt_.messages[0];
    EXPECT_NE(prompt_.messages[0].find("Help/QV Help.hlp"), std::string::npos) << prompt_.messages[0];
    EXPECT_NE(prompt_.messages[0].find("not found"), std::string::npos) << prompt_.messages[0];

    std::filesystem::create_directories(root_ / "Help");
    std::ofstream(root_ / "Help" / "QV Help.hlp") << "help";
    // The help file exists from here on, so the second failure can only come from the viewer.
    NoViewer();
    EXPECT_FALSE(ShowHelp(100));
    ASSERT_EQ(prompt_.messages.size(), 2u);
    EXPECT_NE(prompt_.messages[1].find("No viewer could be started"), std::string::npos) << prompt_.messages[1];
    EXPECT_NE(prompt_.messages[1].find(HelpFilePath()), std::string::npos) << prompt_.messages[1];
}

TEST_F(Help, TheWebPagesComeFromTheSettingsAndOnlyWebAddressesOpen) {
    WriteIni("[Help]\nHomePage=https://quovane.example/home\nGettingStarted=/bin/sh\n");
    OpenHomePage();
    ASSERT_EQ(viewer_.opened.size(), 1u);
    EXPECT_EQ(viewer_.opened[0], QUrl("https://quovane.example/home"));

    OpenGettingStarted();
    EXPECT_EQ(viewer_.opened.size(), 1u) << "a program of the machine is not a web page";
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].find("is not a web address"), std::string::npos) << prompt_.messages[0];

    // Rewriting the file also drops GettingStarted, so an empty value and an absent key are both
    // tried, and each adds a message: one before, three after.
    WriteIni("[Help]\nHomePage=\n");
    OpenHomePage();
    OpenGettingStarted();
    EXPECT_EQ(viewer_.opened.size(), 1u);
    ASSERT_EQ(prompt_.messages.size(), 3u);
    EXPECT_NE(prompt_.messages[1].find("No address is set"), std::string::npos) << prompt_.messages[1];
    EXPECT_NE(prompt_.messages[1].find("HomePage"), std::string::npos) << prompt_.messages[1];
    EXPECT_NE(prompt_.messages[2].find("GettingStarted"), std::string::npos) << prompt_.messages[2];
}

TEST_F(Help, ABrowserThatDoesNotStartShowsTheErrorCode) {
    WriteIni("[Help]\nGettingStarted=http://quovane.example/start\n");
    NoViewer();
    const QString shown = GettingStartedBoxText();
    // Only the start is compared, as the number depends on how the start failed. The spelling is
    // that of the message itself and has to match.
    EXPECT_TRUE(shown.startsWith("Unabled to launch browser. Error code #")) << shown.toStdString();
}

// The desktop's own opener starts whether or not any program takes the file:
// its answer (the exit code of a shell stand-in on PATH, as the real one
// answers) is what tells the user, for the help file and for a web page,
// when it comes.
TEST_F(Help, AnOpenerThatStartsButFindsNoProgramIsToldWithItsReason) {
    SetDesktopOpener(nullptr);  // the real way, through the opener on PATH
    const std::filesystem::path bin = root_ / "opener";
    std::filesystem::create_directories(bin);
    const std::filesystem::path opener = bin / "xdg-open";
    const char* was = std::getenv("PATH");
    // The value is copied before PATH is changed, since setenv may invalidate the pointer that
    // getenv gave.
    const std::string old_path = was ? was : "";
    ::setenv("PATH", bin.c_str(), 1);
    struct TRestore {
        std::string path;
        ~TRestore() { ::setenv("PATH", path.c_str(), 1); }
    } restore{old_path};
    // The temporary stream closes the script before anything runs it; Linux refuses to execute a
    // file still open for writing. The script needs nothing from PATH: its shell is named in full
    // and exit is built in.
    const auto answer = [&](int code) {
        std::ofstream(opener) << "#!/bin/sh\nexit " << code << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    };
    std::filesystem::create_directories(root_ / "Help");
    std::ofstream(root_ / "Help" / "QV Help.hlp") << "help";

    answer(3);
    // True means only that the opener was started. Its exit code 3 comes later, hence the wait for
    // a message.
    EXPECT_TRUE(ShowHelp(100)) << "handed to the opener";
    ASSERT_TRUE(WaitFor([&] { return !prompt_.messages.empty(); }));
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].find("No viewer could be started"), std::string::npos) << prompt_.messages[0];
    EXPECT_NE(prompt_.messages[0].find("no program for it is installed"), std::string::npos) << prompt_.messages[0];

    WriteIni("[Help]\nGettingStarted=http://quovane.example/start\n");
    const QString shown = GettingStartedBoxText();
    // The box shows its own number for the same answer: the opener exits with 3 and the user reads
    // 31.
    EXPECT_EQ(shown, "Unabled to launch browser. Error code #31");

    answer(0);
    EXPECT_TRUE(ShowHelp(100));
    // That no message comes cannot be waited for as a condition, so a fixed time is given for a
    // wrong one to turn up. The count is still 1 because the web page's failure went to a box, not
    // to the prompt.
    QTest::qWait(500);  // the stand-in answers at once
    EXPECT_EQ(prompt_.messages.size(), 1u) << "a program took the file: nothing to tell";
}

}  // namespace
