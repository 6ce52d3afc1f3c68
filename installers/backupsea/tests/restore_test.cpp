// Restoring a self-extracting backup: the member-name rule, restores of files
// built from the layout (hostile names, damaged archives, no restore
// information), the "QV Restore" window driven as a user would, and the whole
// road from the backup command with the real restore program as its stub.
#include "installers/backupsea/restore_model.h"
#include "installers/backupsea/restore_window.h"

#include "core/folders.h"
#include "core/scripted_prompt.h"
#include "core/tests/sea_fixtures.h"
#include "core/ui/tests/qt_test_support.h"
#include "platform/user_keys.h"
#include "shell/backup.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using sea_fixtures::Member;

// Pins the rule of RestoreRelativeName: a member name must begin with the restore folder, written
// without its leading slash, and what follows is the name under the destination. An empty restore
// folder takes the member name whole.
TEST(RestoreNames, MembersStayInsideTheDestination) {
    struct Case { const char* restore; const char* member; const char* expected; };  // nullptr: refused
    // An empty result is not a refusal: "tmp/x/qv/" is the folder itself and gives "", while
    // "tmp/x/qv" without the slash is refused. "tmp/x/qv/db/../../qv/db/a" would resolve to a
    // place inside the folder and is refused all the same for its ".." parts. "tmp/x/qvother/a"
    // shares the leading characters but not the folder.
    const Case cases[] = {
        {"/tmp/x/qv/", "tmp/x/qv/db/Charts.cds", "db/Charts.cds"},
        {"/tmp/x/qv/", "tmp/x/qv/Groups/", "Groups/"},
        {"/tmp/x/qv/", "tmp/x/qv/", ""},
        {"/tmp/x/qv/", "tmp/x/qv/./a//b", "a/b"},
        {"/tmp/x/qv", "tmp/x/qv/db/a", "db/a"},
        {"/tmp/x/qv/", "tmp/x/qv/../../evil", nullptr},
        {"/tmp/x/qv/", "tmp/x/qv/db/../../qv/db/a", nullptr},
        {"/tmp/x/qv/", "/etc/x", nullptr},
        {"/tmp/x/qv/", "other/place/x", nullptr},
        {"/tmp/x/qv/", "tmp/x/qvother/a", nullptr},
        {"/tmp/x/qv/", "tmp/x/qv", nullptr},
        {"/tmp/x/qv/", "tmp/x", nullptr},
        {"", "db/a", "db/a"},
        {"", "../a", nullptr},
        {"", "/a", nullptr},
        {"", "", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> got = RestoreRelativeName(c.restore, c.member);
        // value_or puts "<refused>" into the comparison when there is no name, so a wrong refusal
        // is reported as a mismatch along with the case.
        if (c.expected) EXPECT_EQ(got.value_or("<refused>"), c.expected) << c.restore << " | " << c.member;
        else EXPECT_FALSE(got) << c.restore << " | " << c.member << " gave " << got.value_or("");
    }
    // The explicit length 3 keeps the NUL and the "b" in the string; built from the literal alone
    // it would end after "a" and the case would test nothing.
    EXPECT_FALSE(RestoreRelativeName("", std::string("a\0b", 3)));
    // The section and key match in either case and with spaces around them, the comment line is
    // passed over, and the carriage returns are dropped. The path= line under [Other] must not be
    // taken for the one under [restore].
    EXPECT_EQ(ReadRestorePathText("; note\n[Other]\npath=/no/\n[ RESTORE ]\r\n Path = /tmp/x/qv/ \r\n"), "/tmp/x/qv/");
    EXPECT_EQ(ReadRestorePathText("[other]\npath=/no/\n"), "");
    // Saved by an editor that writes a byte-order mark first.
    EXPECT_EQ(ReadRestorePathText("\xEF\xBB\xBF[restore]\r\npath=/tmp/y/\r\n"), "/tmp/y/");
}

// Each test works in a folder of its own under the temporary folder, with XDG_CONFIG_HOME pointed
// inside it, so that the window tests can count on starting without a Path key.
class RestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // The process number keeps test programs running side by side apart; remove_all clears
        // what an earlier run with the same number may have left.
        root_ = fs::temp_directory_path() / ("qv_restore_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "dest");
        const char* was = std::getenv("XDG_CONFIG_HOME");
        // The value is copied because setenv may invalidate the pointer getenv returned. An unset
        // variable is kept as nullopt, apart from one set to the empty string, so TearDown can
        // restore either state.
        saved_config_ = was ? std::optional<std::string>(was) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    }
    void TearDown() override {
        if (saved_config_) ::setenv("XDG_CONFIG_HOME", saved_config_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        // Also undoes the folder set by BackupThenRestoreEndToEnd when that test stops at a failed
        // ASSERT before its own reset.
        UseExeFolder("");
        fs::remove_all(root_);
    }
    // Builds a backup from a 1500-byte stub and a zip of `members`. The stub and plain.zip are
    // written over by each call, but a different `name` lets a test hold two backups at once, as
    // HostileNamesAndMissingInformation does.
    fs::path Sea(const std::vector<Member>& members, const std::string& name = "backup.exe") {
        sea_fixtures::WriteAll(root_ / "stub", sea_fixtures::BytesOf(std::string(1500, 'S')));
        sea_fixtures::WriteStoredZip(root_ / "plain.zip", members);
        WriteSelfExtracting(root_ / "stub", root_ / "plain.zip", root_ / name);
        return root_ / name;
    }
    // The smallest complete backup: the restore information, three files and one folder entry. The
    // information must stay first, because HostileNamesAndMissingInformation removes it by erasing
    // the first member; other tests rely on the count of three files.
    static std::vector<Member> Backup() {
        return {{"qvRestore.ini", "[restore]\npath=/tmp/x/qv/\n"},
                {"tmp/x/qv/db/Charts.cds", std::string(3000, 'c')},
                {"tmp/x/qv/Groups/", ""},
                {"tmp/x/qv/Groups/Week/w.qvw", "<w/>"},
                {"tmp/x/qv/QV.INI", "[Open]\n"}};
    }
    // Every file under `folder` with its bytes.
    static std::map<std::string, sea_fixtures::Bytes> Tree(const fs::path& folder) {
        std::map<std::string, sea_fixtures::Bytes> out;
        // Folders are entered with a trailing slash and no bytes, so comparing two trees also
        // shows an empty folder that was added or lost, not just changed files.
        for (const auto& e : fs::recursive_directory_iterator(folder))
            out[fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : "")] =
                e.is_directory() ? sea_fixtures::Bytes{} : sea_fixtures::ReadAll(e.path());
        return out;
    }

    fs::path root_;
    std::optional<std::string> saved_config_;
};

TEST_F(RestoreTest, WritesMembersUnderTheDestinationWithoutTheRecordedFolder) {
    // The recorded folder is /tmp/x/qv/ and the destination is elsewhere, so each name must lose
    // the first and gain the second: "tmp/x/qv/db/Charts.cds" lands in dest/db/Charts.cds.
    const TBackupRestore restore(Sea(Backup()));
    EXPECT_EQ(restore.Error(), "");
    EXPECT_EQ(restore.RestorePath(), "/tmp/x/qv/");
    std::vector<std::string> listed;
    std::vector<int> percents;
    const auto result = restore.Restore(
        root_ / "dest", [&](const std::string& n) { listed.push_back(n); }, [&](int p) { percents.push_back(p); });
    ASSERT_TRUE(result.done) << result.error;
    // Files are listed in archive order by their names under the destination. Neither the folder
    // entry "Groups/" nor qvRestore.ini is reported.
    EXPECT_EQ(listed, (std::vector<std::string>{"db/Charts.cds", "Groups/Week/w.qvw", "QV.INI"}));
    // is_sorted accepts equal neighbours, so a percent may be reported more than once but may not
    // go back.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    const auto tree = Tree(root_ / "dest");
    // The archive has no entry for db or Groups/Week, so the restore has to make the parent
    // folders of the files it writes.
    EXPECT_EQ(tree.size(), 6u) << "three files and the folders db, Groups and Groups/Week";
    EXPECT_EQ(tree.at("db/Charts.cds"), sea_fixtures::BytesOf(std::string(3000, 'c')));
    EXPECT_EQ(tree.count("qvRestore.ini"), 0u);
    EXPECT_FALSE(fs::exists("/tmp/x/qv/db/Charts.cds") && !fs::exists(root_ / "dest" / "db"));
}

TEST_F(RestoreTest, HostileNamesAndMissingInformation) {
    std::vector<Member> members = Backup();
    // Three ways to leave the recorded folder: climbing with "..", an absolute name, and a
    // relative name that begins elsewhere.
    members.push_back({"tmp/x/qv/../../evil", "e"});
    members.push_back({"/etc/x", "e"});
    members.push_back({"other/place/x", "e"});
    const TBackupRestore restore(Sea(members));
    const auto result = restore.Restore(root_ / "dest");
    // Refused members leave the restore successful; they are returned in archive order under their
    // full archive names, and the three good files are still written.
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.refused, (std::vector<std::string>{"tmp/x/qv/../../evil", "/etc/x", "other/place/x"}));
    EXPECT_EQ(result.written.size(), 3u);
    EXPECT_FALSE(fs::exists(root_ / "evil"));
    EXPECT_FALSE(fs::exists(root_ / "dest" / "other"));

    // Without restore information: the message, and whole names under the destination.
    members.erase(members.begin());
    const TBackupRestore bare(Sea(members, "bare.exe"));
    EXPECT_EQ(bare.Error(), kNotAValidBackup);
    fs::create_directories(root_ / "dest2");
    const auto whole = bare.Restore(root_ / "dest2");
    ASSERT_TRUE(whole.done) << whole.error;
    EXPECT_TRUE(fs::exists(root_ / "dest2" / "tmp/x/qv/db/Charts.cds"));
    // With no recorded folder there is nothing for this name to lie outside of, so it is now
    // accepted, while the ".." and absolute names are still refused.
    EXPECT_TRUE(fs::exists(root_ / "dest2" / "other/place/x"));
    EXPECT_EQ(whole.refused, (std::vector<std::string>{"tmp/x/qv/../../evil", "/etc/x"}));

    sea_fixtures::WriteAll(root_ / "noarchive.exe", sea_fixtures::BytesOf(std::string(5000, 'n')));
    const TBackupRestore none(root_ / "noarchive.exe");
    EXPECT_EQ(none.Error(), kNotAValidBackup);
    // A file without an archive differs from the one without restore information: here Restore
    // itself fails, with the same text that Error() gives.
    EXPECT_EQ(none.Restore(root_ / "dest").error, kNotAValidBackup);
}

// Damage has to be found before the first file is written, since a restore that stopped halfway
// would leave old and new files mixed. The destination therefore starts with files of its own and
// must compare equal after each failure.
TEST_F(RestoreTest, DamagedArchivesLeaveTheInstallationAsItWas) {
    const fs::path good = Sea(Backup());
    // An earlier installation in the destination.
    fs::create_directories(root_ / "dest" / "db");
    std::ofstream(root_ / "dest" / "db" / "Charts.cds") << "earlier charts";
    std::ofstream(root_ / "dest" / "QV.INI") << "[earlier]";
    const auto before = Tree(root_ / "dest");

    const sea_fixtures::Bytes bytes = sea_fixtures::ReadAll(good);
    const TSeaLayout layout = LocateSeaZip(good);
    // The layout gives the place of this member's data in the file, which lets the test damage
    // that member and no other.
    const TSeaMember& w = layout.members[static_cast<size_t>(layout.Find("tmp/x/qv/Groups/Week/w.qvw"))];
    struct Case { const char* what; sea_fixtures::Bytes file; const char* named; };
    sea_fixtures::Bytes flipped = bytes;
    // Changes one bit in the second byte of the member's data. The file's length and its directory
    // stay as they were, so the damage shows in the member's contents and the error must name that
    // member.
    flipped[w.data_offset + 1] ^= 0x40;
    // By the zip format the end record takes at least 22 bytes, so cutting 10 breaks it; a central
    // directory header has a fixed part of 46 bytes, so stopping 30 bytes in leaves the first one
    // incomplete. Neither damage belongs to one member, hence the null name.
    const std::vector<Case> cases = {
        {"a flipped byte", flipped, "tmp/x/qv/Groups/Week/w.qvw"},
        {"a cut end", sea_fixtures::Bytes(bytes.begin(), bytes.end() - 10), nullptr},
        {"a cut central directory",
         sea_fixtures::Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(layout.cd_offset + 30)), nullptr},
    };
    for (const Case& c : cases) {
        sea_fixtures::WriteAll(root_ / "bad.exe", c.file);
        const TBackupRestore restore(root_ / "bad.exe");
        const auto result = restore.Restore(root_ / "dest");
        EXPECT_FALSE(result.done) << c.what;
        // rfind with position 0 tests that the error begins with the message; details may follow
        // it.
        EXPECT_EQ(result.error.rfind(kNotAValidBackup, 0), 0u) << c.what << ": " << result.error;
        if (c.named) {
            EXPECT_NE(result.error.find(c.named), std::string::npos) << c.what << ": " << result.error;
        }
        // The cases share one destination, so each failed restore must also leave it fit to
        // compare for the next case.
        EXPECT_EQ(Tree(root_ / "dest"), before) << c.what;
    }
}

// Drives TForm1 with clicks and keys over the same folders and backups as RestoreTest.
class RestoreWindowTest : public RestoreTest {
protected:
    // Chooses `folder` in the "Select QV Folder" dialog that "Select..." opens.
    static void ChooseFolder(TForm1& window, const fs::path& folder) {
        bool titled = false;
        // Registered before the click below, because that click does not return until the dialog
        // has closed; the folder has to be typed in while the dialog runs.
        WhenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(dialog);
            titled = dialog->windowTitle() == "Select QV Folder";
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText(QString::fromStdString(folder.string()));
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(window.SelectButton, Qt::LeftButton);
        // Also fails when no dialog came up, since `titled` then keeps its first value.
        EXPECT_TRUE(titled);
    }
};

TEST_F(RestoreWindowTest, SelectRestoreAndRestoreAgainElsewhere) {
    const fs::path sea = Sea(Backup());
    std::vector<QString> messages;
    TForm1 window(sea);
    // Set before show(), as the first show reads the archive; a real message box would wait for a
    // user and hold up the test.
    window.show_message = [&](const QString& m) { messages.push_back(m); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "QV Restore");
    // The installation folder in this system's words.
    EXPECT_EQ(window.findChild<QLabel*>("InstallationFolderNote")->text(),
              "(The QV folder that holds \"bin\", \"db\" and QV.INI.)");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(window.DestinationEdit->text().isEmpty()) << "no Path key";
    EXPECT_FALSE(window.RestoreButton->isEnabled());
    EXPECT_FALSE(window.FileList->isVisible());

    ChooseFolder(window, root_ / "dest");
    EXPECT_EQ(window.DestinationEdit->text().toStdString(), (root_ / "dest").string());
    ASSERT_TRUE(window.RestoreButton->isEnabled());
    // The restore runs inside the click, so when mouseClick returns it has ended and the results
    // can be checked at once.
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    EXPECT_TRUE(window.FileList->isVisible());
    EXPECT_EQ(window.FileList->count(), 3);
    EXPECT_TRUE(window.CompleteLabel->isVisible());
    EXPECT_EQ(window.CancelButton->text(), "Exit");
    EXPECT_TRUE(fs::exists(root_ / "dest" / "db" / "Charts.cds"));

    fs::create_directories(root_ / "other");
    // A new destination hides "Restore Complete" and reads the archive again; the list keeps the
    // earlier names until the next restore clears it.
    ChooseFolder(window, root_ / "other");
    EXPECT_FALSE(window.CompleteLabel->isVisible());
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    EXPECT_EQ(window.FileList->count(), 3) << "listed afresh";
    EXPECT_TRUE(fs::exists(root_ / "other" / "QV.INI"));
    EXPECT_TRUE(messages.empty());
    // The button reads "Exit" by now but is still connected to reject, which hides the dialog.
    QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// Choosing a destination moves nothing: before a restore and after one, the
// window's size and every control stand where they stood before Select....
TEST_F(RestoreWindowTest, SelectMovesNothingInTheWindow) {
    const fs::path sea = Sea(Backup());
    TForm1 window(sea);
    window.show_message = [](const QString&) {};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Takes the window's geometry and the place of each visible child, measured from the window's
    // corner. Events are processed first so that layout changes still pending are counted, and
    // children that are windows themselves, such as dialogs, are left out.
    auto layout = [&window] {
        QApplication::processEvents();
        std::vector<QRect> places{window.geometry()};
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->isVisible() && !w->isWindow()) places.push_back(QRect(w->mapTo(&window, QPoint()), w->size()));
        return places;
    };
    const std::vector<QRect> before = layout();
    ChooseFolder(window, root_ / "dest");
    EXPECT_EQ(layout(), before) << "before a restore";
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    ASSERT_TRUE(window.CompleteLabel->isVisible());
    // A fresh starting point, since the restore made the window taller and showed the list and the
    // bar.
    const std::vector<QRect> restored = layout();
    fs::create_directories(root_ / "other");
    ChooseFolder(window, root_ / "other");
    const std::vector<QRect> after = layout();
    ASSERT_EQ(after.size() + 1, restored.size()) << "only \"Restore Complete\" goes";
    // The label is hidden now, but its place in the layout is retained, so its position and size
    // still give the rectangle it had in `restored`. Taking that one out must leave just what
    // `after` holds.
    QRect complete(window.CompleteLabel->mapTo(&window, QPoint()), window.CompleteLabel->size());
    std::vector<QRect> kept = restored;
    std::erase(kept, complete);
    EXPECT_EQ(after, kept) << "after a restore";
}

// The progress bar lets clicks run while a restore works: Select... and a
// second Restore reach nothing until it ends, and it ends whole.
TEST_F(RestoreWindowTest, SelectAndRestoreDuringARestoreAreRefused) {
    std::vector<Member> members = Backup();
    // Adds 80 files of 1000 bytes to the three of Backup(), giving the restore many members to
    // work through while clicks are tried.
    for (int i = 0; i < 80; ++i)
        members.push_back({"tmp/x/qv/db/T" + std::to_string(i) + ".cds", std::string(1000, static_cast<char>('a' + i % 26))});
    const fs::path sea = Sea(members);
    std::vector<QString> messages;
    TForm1 window(sea);
    window.show_message = [&](const QString& m) { messages.push_back(m); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ChooseFolder(window, root_ / "dest");
    fs::create_directories(root_ / "other");

    // Each value starts as the one that makes its check fail, except dialog_opened, so the test
    // cannot pass if the probe below does not run.
    bool ran_during = false, select_enabled = true, restore_enabled = true, dialog_opened = false;
    QTimer closer;  // a "Select QV Folder" dialog that should not be there is shut
    closer.setInterval(100);
    // A dialog opened by mistake would block the probe in exec(), so this timer answers it with
    // the folder "other"; the check of the destination at the end would then fail as well.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            dialog_opened = true;
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText(QString::fromStdString((root_ / "other").string()));
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    closer.start();
    // Queued before the restore is clicked and run when the progress callback processes events, so
    // it acts in the middle of the restore. ran_during confirms that: the bar is visible and
    // "Restore Complete" is not yet.
    QTimer::singleShot(0, &window, [&] {
        ran_during = window.ProgressBar->isVisible() && !window.CompleteLabel->isVisible();
        select_enabled = window.SelectButton->isEnabled();
        restore_enabled = window.RestoreButton->isEnabled();
        // The disabled button ignores this click; the two direct calls after it go past the
        // buttons and reach the check of restoring_ in each method.
        QTest::mouseClick(window.SelectButton, Qt::LeftButton);
        window.GetDestinationActionExecute();  // as a click queued before the button went grey
        window.RestoreActionExecute();
    });
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    closer.stop();

    EXPECT_TRUE(ran_during);
    EXPECT_FALSE(select_enabled);
    EXPECT_FALSE(restore_enabled);
    EXPECT_FALSE(dialog_opened);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(window.CompleteLabel->isVisible());
    // 3 files of Backup() plus 80 added make 83; a second restore let in would have cleared the
    // list or listed names again.
    EXPECT_EQ(window.FileList->count(), 83) << "listed once";
    for (int i = 0; i < 80; ++i) EXPECT_TRUE(fs::exists(root_ / "dest" / "db" / ("T" + std::to_string(i) + ".cds"))) << i;
    EXPECT_EQ(window.DestinationEdit->text().toStdString(), (root_ / "dest").string());
    EXPECT_TRUE(window.SelectButton->isEnabled()) << "usable again once the restore ends";
    EXPECT_TRUE(window.RestoreButton->isEnabled());
}

TEST_F(RestoreWindowTest, DefaultDestinationAndInvalidFile) {
    fs::create_directories(root_ / "installed");
    // The key must be written before the window is made, because the constructor reads it for the
    // default destination.
    ASSERT_TRUE(platform::WriteUserKey("\\Software\\Ostrand\\QV", "Path", (root_ / "installed").string() + "/"));
    sea_fixtures::WriteAll(root_ / "noarchive.exe", sea_fixtures::BytesOf("just a program"));
    std::vector<QString> messages;
    TForm1 window(root_ / "noarchive.exe");
    // The message comes over a window that has painted itself, never over a black one.
    bool painted_first = false;
    window.show_message = [&](const QString& m) {
        messages.push_back(m);
        painted_first = window.windowHandle() && window.windowHandle()->isExposed();
    };
    window.show();
    // show() has already run showEvent and read the file, but the window is not exposed yet, so
    // the message is held in untold_.
    EXPECT_TRUE(messages.empty()) << "not while the window is still unpainted";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Being exposed is not enough: the message comes from a timer that paintEvent starts, so
    // events have to run a little longer.
    WaitFor([&] { return !messages.empty(); });
    EXPECT_EQ(messages, std::vector<QString>{"Not a valid QV Backup file."});
    EXPECT_TRUE(painted_first);
    // The destination is the key's text as it was written, with its trailing slash.
    EXPECT_EQ(window.DestinationEdit->text().toStdString(), (root_ / "installed").string() + "/");
    // An invalid backup does not disable Restore; having a destination is enough.
    EXPECT_TRUE(window.RestoreButton->isEnabled());
    // A Path key naming no folder gives no destination.
    ASSERT_TRUE(platform::WriteUserKey("\\Software\\Ostrand\\QV", "Path", (root_ / "gone").string()));
    EXPECT_TRUE(TForm1::DefaultDestination().isEmpty());
}

// An action that fails past the window's own messages is told by the
// program's application object; the window stays, with what it showed, and
// goes on working.
TEST_F(RestoreWindowTest, AFailingActionIsToldAndTheWindowStays) {
    // Qt keeps what the unwound frames held for as long as the window lives.
    TUnwindThroughQt unwinding;
    TScriptedPrompt prompt;
    const fs::path sea = Sea(Backup());
    TForm1 window(sea);
    window.show_message = [](const QString&) {};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ChooseFolder(window, root_ / "dest");
    // The restore runs, then something after it fails.
    bool fail = true;
    // Qt calls slots in the order they were connected, so this one runs after the window's own
    // RestoreActionExecute, when the restore is done and its names are listed.
    QObject::connect(window.RestoreButton, &QPushButton::clicked, &window, [&fail] {
        if (fail) throw std::runtime_error("The disk went away.");
    });
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    EXPECT_EQ(prompt.messages, std::vector<std::string>{"The disk went away."});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.FileList->count(), 3) << "the restored files stay listed";
    // The lambda holds `fail` by reference, so the same connection now passes quietly and the
    // message count must stay at one.
    fail = false;
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    EXPECT_TRUE(window.CompleteLabel->isVisible()) << "the window goes on working";
    EXPECT_EQ(prompt.messages.size(), 1u);
}

// The backup command's work with the real restore program as the stub, then
// the restore window over the file it wrote.
TEST_F(RestoreWindowTest, BackupThenRestoreEndToEnd) {
    // The space in the folder name has to survive the whole way through the recorded path and the
    // member names.
    const fs::path base = root_ / "Inst Qv" / "QV6";
    std::map<std::string, std::string> files;
    // Sizes run from 0 bytes for T0 to 149 * 11 = 1639 for T149, filled with the byte value i, so
    // an empty file, control characters and bytes above 127 are all covered. Where i divides by 3
    // the extension is in capitals.
    for (int i = 0; i < 150; ++i) files["db/T" + std::to_string(i) + (i % 3 ? ".cds" : ".CDS")] = std::string(i * 11, char(i));
    for (int i = 0; i < 80; ++i) files["Groups/G" + std::to_string(i % 5) + "/sub/w" + std::to_string(i) + ".qvw"] = "w" + std::to_string(i);
    for (int i = 0; i < 30; ++i) files["MatrixCycles/C" + std::to_string(i % 3) + "/m" + std::to_string(i)] = std::to_string(i);
    files["QV.INI"] = "[Open]\nOpenLast=1\n";
    files["qvdesk.INI"] = "[Backup]\n";
    files["Templates/a.Tpl"] = "<t/>";
    for (const auto& [rel, data] : files) {
        fs::create_directories((base / rel).parent_path());
        std::ofstream(base / rel, std::ios::binary) << data;
    }
    // The installation is found from the program's folder, so bin has to exist beside db and
    // QV.INI. It stays empty and adds no file to the comparison.
    fs::create_directories(base / "bin");
    UseExeFolder((base / "bin").string() + "/");
    struct : IBackupProgress {
        void ShowStatus(const std::string&) override {}
        void ShowPercent(int) override {}
    } quiet;
    TScriptedPrompt prompt;
    fs::create_directories(root_ / "work");
    // The name is given without an extension; the finished backup is opened below as qvsave.exe.
    const TBackupOutcome outcome = MakeBackup((root_ / "qvsave").string(), SelectBackupFiles(), GetBaseFolder(),
                                              QV_BACKUPSEA_PROGRAM, (root_ / "work").string(), quiet);
    ASSERT_TRUE(outcome.complete) << BackupOutcomeText(outcome);
    UseExeFolder("");
    // Folders the folder functions made while selecting are part of the original tree.
    std::map<std::string, sea_fixtures::Bytes> original;
    for (const auto& [rel, data] : files) original[rel] = sea_fixtures::BytesOf(data);

    fs::create_directories(root_ / "restored");
    std::vector<QString> messages;
    TForm1 window(root_ / "qvsave.exe");
    window.show_message = [&](const QString& m) { messages.push_back(m); };
    window.show();
    ChooseFolder(window, root_ / "restored");
    QTest::mouseClick(window.RestoreButton, Qt::LeftButton);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].toStdString());
    EXPECT_TRUE(window.CompleteLabel->isVisible());
    std::map<std::string, sea_fixtures::Bytes> restored;
    // Tree marks folders with a trailing slash; dropping them leaves files and their bytes, which
    // is all that `original` records.
    for (const auto& [rel, data] : Tree(root_ / "restored"))
        if (rel.back() != '/') restored[rel] = data;
    EXPECT_EQ(restored, original);
    // 150 + 80 + 30 + 3 = 263 files, each listed once.
    EXPECT_EQ(window.FileList->count(), static_cast<int>(files.size()));
}

}  // namespace
