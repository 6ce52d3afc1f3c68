// The backup's files, names and archive: which files of a base folder in
// mixed case are taken, the self-extracting name, and the archive that
// ordinary zip tools, libzip and the layout's reader all read back whole.
#include "shell/backup.h"

#include "core/folders.h"
#include "core/message_dialogs.h"
#include "core/scripted_prompt.h"
#include "core/sea_archive.h"
#include "core/tests/sea_fixtures.h"
#include "platform/private_profile.h"
#include "platform/tests/child_process_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/tests/part_file_modes.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

struct BackupRecordedProgress final : IBackupProgress {
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowPercent(int percent) override { percents.push_back(percent); }
    std::vector<std::string> statuses;
    std::vector<int> percents;
};

// Runs a command line; its exit code and what it printed.
std::pair<int, std::string> BackupRunTool(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, {}};
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class BackupModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("qv_backup_model_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        base_ = root_ / "My Qv" / "QV6";
        fs::create_directories(base_ / "bin");
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "out");
        UseExeFolder((base_ / "bin").string() + "/");
        stub_ = root_ / "stub";
        sea_fixtures::WriteAll(stub_, sea_fixtures::BytesOf(std::string(4096, 'S') + "PK\x05\x06 stray"));
    }
    void TearDown() override {
        UseExeFolder("");
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_);
    }
    void Put(const std::string& relative, const std::string& text) {
        fs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative, std::ios::binary) << text;
    }
    std::set<std::string> SelectedRelative() {
        std::set<std::string> out;
        const std::string base = fs::absolute(base_).lexically_normal().string() + "/";
        for (const TBackupItem& item : SelectBackupFiles()) {
            EXPECT_EQ(item.member, BackupMemberName(item.file));
            out.insert(item.file.substr(base.size()));
        }
        return out;
    }
    TBackupOutcome Backup(const std::string& chosen, BackupRecordedProgress& progress) {
        return MakeBackup(chosen, SelectBackupFiles(), GetBaseFolder(), stub_.string(), (root_ / "work").string(),
                          progress);
    }
    // A base folder of a few hundred files in mixed case.
    void FillBase() {
        for (int i = 0; i < 120; ++i) Put("db/Chart" + std::to_string(i) + (i % 2 ? ".cds" : ".CDS"), std::string(i * 37, char('a' + i % 26)));
        Put("QV.INI", "[Open]\nOpenLast=1\n");
        Put("QvDesk.Ini", "[Backup]\n");
        Put("old.Ini", "x");
        for (int i = 0; i < 60; ++i) Put("Groups/Week " + std::to_string(i % 6) + "/W" + std::to_string(i) + ".qvw", "<w n='" + std::to_string(i) + "'/>");
        for (int i = 0; i < 40; ++i) Put("MatrixCycles/Set" + std::to_string(i % 4) + "/deep/m" + std::to_string(i), std::string(i, '\x01'));
        for (int i = 0; i < 30; ++i) Put("Formulas6/F" + std::to_string(i) + ".FOR", "C > O");
        for (int i = 0; i < 20; ++i) Put("Templates/T" + std::to_string(i) + (i % 2 ? ".TPL" : ".tpl"), "<t/>");
        Put("Templates/notes.txt", "not a template");
        Put("Sets/a.set", "1");
        Put("QVSets/b.rcs", "2");
        Put("alerts/alerts.qv", "<alerts/>");
        Put("Dates/d.dat", "3");
        Put("Export/e.csv", "4");
    }

    fs::path root_, base_, stub_;
};

// Only ".exe" is a backup's extension, as in every name the user gives: a
// dot elsewhere belongs to the name, so no backup takes another's name.
TEST(BackupNames, SelfExtractingNameCutsOnlyItsOwnName) {
    struct Case { const char* chosen; const char* exe; };
    const Case cases[] = {
        {"/backups/qv.2009", "/backups/qv.2009.exe"},
        {"/my.files/qv", "/my.files/qv.exe"},
        {"qv", "qv.exe"},
        {"/b/qv.tar.gz", "/b/qv.tar.gz.exe"},
        {"/b/qv.EXE", "/b/qv.EXE"},
        {"/b/.hidden", "/b/.hidden.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(SelfExtractingName(c.chosen), c.exe) << c.chosen;
    EXPECT_EQ(BackupMemberName("/home/user/qv/./db/../db/Charts.cds"), "home/user/qv/db/Charts.cds");
}

TEST_F(BackupModelTest, SelectsTheMasksFilesInAnyCase) {
    Put("db/a.cds", "a");
    Put("db/sub/x", "x");
    Put("QV.INI", "q");
    Put("QvDesk.Ini", "d");
    Put("readme.txt", "r");
    Put("Groups/g/w.qvw", "w");
    Put("MatrixCycles/m/x", "m");
    Put("Templates/a.TPL", "t");
    Put("Templates/b.txt", "t");
    fs::create_symlink("/etc/hostname", base_ / "db" / "link.cds");
    fs::create_directory(base_ / "db" / "folder.cds");
    const std::set<std::string> got = SelectedRelative();
    const std::set<std::string> want = {"db/a.cds",       "QV.INI",           "QvDesk.Ini",
                                        "Groups/g/w.qvw", "MatrixCycles/m/x", "Templates/a.TPL"};
    EXPECT_EQ(got, want);
}

TEST_F(BackupModelTest, ArchiveHoldsEveryFileAndZipToolsReadIt) {
    FillBase();
    BackupRecordedProgress progress;
    TScriptedPrompt prompt;
    const TBackupOutcome outcome = Backup((root_ / "out" / "qv.2009").string(), progress);
    ASSERT_TRUE(outcome.complete) << BackupOutcomeText(outcome);
    EXPECT_EQ(BackupOutcomeText(outcome), "Backup complete");
    EXPECT_TRUE(prompt.messages.empty());
    const fs::path sea = root_ / "out" / "qv.2009.exe";
    EXPECT_EQ(outcome.written, sea.string());
    EXPECT_FALSE(fs::exists(root_ / "work" / "qvBackupTemp.zip"));
    EXPECT_EQ(progress.statuses, (std::vector<std::string>{"Creating self-extracting archive: " + sea.string(),
                                                           "Copying file to final destination. This may take a minute or so."}));
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_GT(std::set<int>(progress.percents.begin(), progress.percents.end()).size(), 5u);
    EXPECT_EQ(progress.percents.back(), 100);

    const std::vector<TBackupItem> items = SelectBackupFiles();
    EXPECT_GT(items.size(), 250u);
    const auto archive = TSeaArchive::Open(sea);
    const sea_fixtures::Bytes stub = sea_fixtures::ReadAll(stub_);
    const sea_fixtures::Bytes file = sea_fixtures::ReadAll(sea);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));
    EXPECT_EQ(archive->Layout().zip_start, stub.size());
    ASSERT_EQ(archive->Members().size(), items.size() + 1);
    // The restore information at the root, with the base folder in its own case.
    const int ini = archive->Layout().Find("qvRestore.ini");
    ASSERT_GE(ini, 0);
    EXPECT_EQ(archive->ReadMemberText(ini), "[restore]\npath=" + GetBaseFolder() + "\n");
    EXPECT_NE(GetBaseFolder().find("My Qv/QV6/"), std::string::npos);
    for (const TSeaMember& m : archive->Members()) {
        EXPECT_EQ(m.method, 0) << m.name;
        EXPECT_NE(m.name.front(), '/') << m.name;
    }
    const sea_fixtures::SecondRead second = sea_fixtures::ReadByLayout(file);
    EXPECT_EQ(second.members.size(), items.size() + 1);

    const std::string quoted = "'" + sea.string() + "'";
    const auto [list_code, listing] = BackupRunTool("unzip -l " + quoted);
    EXPECT_EQ(list_code, 0) << listing;
    EXPECT_NE(listing.find(items.front().member), std::string::npos);
    const auto [test_code, tested] = BackupRunTool("unzip -t " + quoted);
    EXPECT_EQ(test_code, 0) << tested;
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    EXPECT_EQ(tested.find("warning"), std::string::npos) << tested;
    const auto [py_code, py_out] = BackupRunTool(
        "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "assert z.testzip() is None; print(len(z.namelist()))\" " + quoted);
    EXPECT_EQ(py_code, 0) << py_out;
    EXPECT_EQ(py_out, std::to_string(items.size() + 1) + "\n");

    // Extracted by an ordinary tool, every file equals its original.
    const fs::path scratch = root_ / "scratch";
    const auto [x_code, x_out] = BackupRunTool("unzip -q " + quoted + " -d '" + scratch.string() + "'");
    EXPECT_EQ(x_code, 0) << x_out;
    for (const TBackupItem& item : items)
        EXPECT_EQ(sea_fixtures::ReadAll(scratch / item.member), sea_fixtures::ReadAll(item.file)) << item.member;
}

// The archive carries QV.INI, which holds the mail password: it is its
// owner's alone, also when it replaces an earlier backup open to everyone;
// so is the work copy of it while the backup runs, whatever the user's mask.
TEST_F(BackupModelTest, TheArchiveIsItsOwnersAlone) {
    // Records the rights of every work copy of the archive, its temporary
    // file while it is written included, each time the
    // backup reports its progress.
    struct WorkCopyWatch final : IBackupProgress {
        explicit WorkCopyWatch(fs::path folder) : folder(std::move(folder)) {}
        void ShowStatus(const std::string&) override { Look(); }
        void ShowPercent(int) override { Look(); }
        void Look() {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(folder, ec)) {
                struct stat st {};
                if (e.path().filename().string().find("qvBackupTemp.zip") != std::string::npos &&
                    ::stat(e.path().c_str(), &st) == 0)
                    modes.emplace_back(e.path().filename().string(), st.st_mode & 07777);
            }
        }
        fs::path folder;
        std::vector<std::pair<std::string, unsigned>> modes;
    };
    Put("QV.INI", "[FTP]\nSMTPPassword=s3cret\n");
    // Large enough that the library reports its progress while it writes.
    for (int i = 0; i < 40; ++i) Put("db/Chart" + std::to_string(i) + ".cds", std::string(20000, 'x'));
    const fs::path sea = root_ / "out" / "qv.exe";
    const mode_t mask = ::umask(0);
    for (const bool earlier : {false, true}) {
        if (earlier) fs::permissions(sea, static_cast<fs::perms>(0755));
        // A work copy a killed backup left open to everyone goes first.
        if (earlier) std::ofstream(root_ / "work" / "qvBackupTemp.zip") << "left";
        WorkCopyWatch watch(root_ / "work");
        TScriptedPrompt prompt;
        // Each file the backup writes is its owner's from its creation,
        // under the ordinary mask as under none.
        std::vector<part_file_modes::TSeen> parts;
        TBackupOutcome outcome;
        {
            part_file_modes::TWatch parts_watch(earlier ? 022 : 0);
            outcome = MakeBackup((root_ / "out" / "qv").string(), SelectBackupFiles(), GetBaseFolder(),
                                 stub_.string(), (root_ / "work").string(), watch);
            parts = parts_watch.Seen();
        }
        ::umask(0);
        const std::map<std::string, mode_t> expected = {
            {"qvRestore.ini", 0600}, {"qvBackupTemp.zip", 0600}, {"qv.exe", 0700}};
        std::set<std::string> made;
        for (const auto& p : parts) {
            made.insert(p.target_name);
            const auto it = expected.find(p.target_name);
            if (it != expected.end()) {
                EXPECT_EQ(p.mode, it->second) << p.target_name << " at creation";
            }
        }
        for (const auto& [name, mode] : expected) EXPECT_TRUE(made.count(name)) << name << " not written";
        if (!outcome.complete) {
            ::umask(mask);
            FAIL() << BackupOutcomeText(outcome);
        }
        struct stat st {};
        EXPECT_EQ(::stat(sea.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << (earlier ? "replacing a 0755 backup" : "a new backup");
        // The work copy was seen while the zip was written and once it was whole.
        EXPECT_GT(watch.modes.size(), 3u);
        for (const auto& [name, mode] : watch.modes) EXPECT_EQ(mode, 0600u) << name;
        EXPECT_FALSE(fs::exists(root_ / "work" / "qvBackupTemp.zip"));
    }
    ::umask(mask);
}

TEST_F(BackupModelTest, FailuresKeepTheEarlierBackup) {
    Put("db/a.cds", "a");
    Put("db/b.cds", "b");
    Put("QV.INI", "q");
    const fs::path sea = root_ / "out" / "qv.exe";
    sea_fixtures::WriteAll(sea, sea_fixtures::BytesOf("an earlier backup"));
    const std::string chosen = (root_ / "out" / "qv").string();

    {   // A missing stub: the three lines, a failure, the earlier backup untouched.
        TScriptedPrompt prompt;
        BackupRecordedProgress progress;
        const TBackupOutcome outcome =
            MakeBackup(chosen, SelectBackupFiles(), GetBaseFolder(), (base_ / "bin" / "QVBackupSEA").string(),
                       (root_ / "work").string(), progress);
        EXPECT_FALSE(outcome.complete);
        ASSERT_EQ(prompt.messages.size(), 1u);
        EXPECT_EQ(prompt.messages[0], "Unable to create self extracting archive.\n\r"
                                      "Be sure QVBackupSEA.EXE is available in BIN directory,\n\r"
                                      " and that there is enough space on the destination drive.");
        EXPECT_NE(BackupOutcomeText(outcome), "Backup complete");
        EXPECT_EQ(sea_fixtures::ReadAll(sea), sea_fixtures::BytesOf("an earlier backup"));
    }
    {   // A target folder that cannot be written.
        TScriptedPrompt prompt;
        BackupRecordedProgress progress;
        const std::string nowhere = (root_ / "out" / "qv.exe" / "qv").string();  // below a file
        EXPECT_FALSE(Backup(nowhere, progress).complete);
        if (::geteuid() != 0) {
            fs::permissions(root_ / "out", fs::perms::owner_read | fs::perms::owner_exec);
            EXPECT_FALSE(Backup(chosen, progress).complete);
            fs::permissions(root_ / "out", fs::perms::owner_all);
        }
        EXPECT_EQ(sea_fixtures::ReadAll(sea), sea_fixtures::BytesOf("an earlier backup"));
    }
    {   // The restore information cannot be stored (a member already has its
        // name): the archive could not be restored, so none is kept.
        TScriptedPrompt prompt;
        BackupRecordedProgress progress;
        const std::vector<TBackupItem> items = {{SelectBackupFiles().front().file, "qvRestore.ini"}};
        const TBackupOutcome outcome =
            MakeBackup(chosen, items, GetBaseFolder(), stub_.string(), (root_ / "work").string(), progress);
        EXPECT_FALSE(outcome.complete);
        EXPECT_NE(outcome.failure.find("cannot be stored; the backup was not saved"), std::string::npos)
            << outcome.failure;
        EXPECT_EQ(sea_fixtures::ReadAll(sea), sea_fixtures::BytesOf("an earlier backup"));
    }
}

// Makes the backup of `items` under `root` into root/out/qv.exe and says
// what the user was shown: each message, then the closing text.
std::string BackupAndTell(const fs::path& root, const std::vector<TBackupItem>& items) {
    TScriptedPrompt prompt;
    BackupRecordedProgress progress;
    const TBackupOutcome outcome = MakeBackup((root / "out" / "qv").string(), items, GetBaseFolder(),
                                              (root / "stub").string(), (root / "work").string(), progress);
    std::string told;
    for (const std::string& m : prompt.messages) told += m + "\n";
    return told + "--\n" + BackupOutcomeText(outcome);
}

// The backup as another user than root, who reads every file: started by
// AFileThatCannotBeReadIsToldAndTheOthersAreSaved with the folder to back up.
TEST(BackupAsAnotherUser, BacksUpTheBase) {
    const std::string root = child_process::ChildSetting("QV_BACKUP_OTHER_USER_ROOT");
    if (root.empty()) GTEST_SKIP() << "run by BackupModelTest.AFileThatCannotBeReadIsToldAndTheOthersAreSaved";
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::setgroups(0, nullptr), 0);
        ASSERT_EQ(::setgid(nobody->pw_gid), 0);
        ASSERT_EQ(::setuid(nobody->pw_uid), 0);
    }
    UseExeFolder((fs::path(root) / "My Qv" / "QV6" / "bin").string() + "/");
    std::ofstream(fs::path(root) / "told.txt") << BackupAndTell(root, SelectBackupFiles());
}

// A file the backup cannot read (gone, or not readable by the user who runs
// the backup) is told when it fails and named at the end; the others are
// saved, replacing the earlier backup.
TEST_F(BackupModelTest, AFileThatCannotBeReadIsToldAndTheOthersAreSaved) {
    const passwd* nobody = ::getpwnam("nobody");
    struct Case { const char* what; bool other_user; };
    const Case cases[] = {{"a file gone before it is read", false}, {"a file its user may not read", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("db/a.cds", "a");
        Put("db/b.cds", "b");
        Put("QV.INI", "q");
        const fs::path sea = root_ / "out" / "qv.exe";
        sea_fixtures::WriteAll(sea, sea_fixtures::BytesOf("an earlier backup"));
        const std::vector<TBackupItem> items = SelectBackupFiles();
        const std::string lost = (base_ / "db" / "a.cds").string();
        ASSERT_EQ(items.front().file, lost);
        std::string told;
        if (!c.other_user) {
            fs::remove(lost);
            told = BackupAndTell(root_, items);
        } else {
            fs::permissions(lost, fs::perms::none);
            if (::geteuid() == 0) {
                if (!nobody) GTEST_SKIP() << "no user 'nobody' to run the backup as";
                // Everything belongs to that user, who may not read the one file.
                ASSERT_EQ(::chown(root_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                for (const auto& e : fs::recursive_directory_iterator(root_))
                    ASSERT_EQ(::lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << e.path();
            }
            const pid_t child = child_process::StartSelf("BackupAsAnotherUser.BacksUpTheBase",
                                                         {{"QV_BACKUP_OTHER_USER_ROOT", root_.string()}});
            ASSERT_GT(child, 0);
            ASSERT_EQ(child_process::WaitChild(child), 0);
            told = child_process::FileText(root_ / "told.txt");
        }
        EXPECT_EQ(told, "An error occurred processing " + lost + "\n--\nBackup complete\n"
                        "These files could not be stored:\n" + lost);
        const auto archive = TSeaArchive::Open(sea.string());
        std::set<std::string> members;
        for (const TSeaMember& m : archive->Members()) members.insert(m.name);
        EXPECT_EQ(members, (std::set<std::string>{items[1].member, items[2].member, "qvRestore.ini"}));
        EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "out"), fs::directory_iterator()), 1)
            << "no work file left beside it";
    }
}

}  // namespace
