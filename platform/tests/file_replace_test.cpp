// Whole-file replacement: what a replacement leaves behind when it succeeds
// or fails, and which temporary files start-up may remove.
#include "platform/file_replace.h"
#include "platform/process_launch.h"
#include "platform/tests/child_process_support.h"
#include "platform/tests/part_file_modes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileReplace : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_replace_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> Names(const fs::path& dir) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

TEST_F(FileReplace, ReplacesWholeKeepingTheRightsAndFollowingALink) {
    const fs::path target = dir_ / "alerts.qv";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, dir_ / "link.qv");
    std::string why;
    ASSERT_TRUE(platform::ReplaceFileContents(dir_ / "link.qv", "new content", &why)) << why;
    EXPECT_EQ(child_process::FileText(target), "new content");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.qv")) << "the link stays a link";
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"alerts.qv", "link.qv"}));

    // A folder of the target's name is not replaced.
    fs::create_directories(dir_ / "Groups");
    EXPECT_FALSE(platform::ReplaceFileContents(dir_ / "Groups", "x", &why));
    EXPECT_TRUE(fs::is_directory(dir_ / "Groups"));
}

// A writable folder holding a file that may not be written: the file stays,
// with its owner and rights, whoever saves; root is refused a file nobody
// may write, and another user a file that is not theirs to write.
TEST_F(FileReplace, AReadOnlyFileInAWritableFolderIsNotReplaced) {
    struct Case { const char* name; mode_t mode; bool as_other_user; };
    const Case cases[] = {
        {"mine.qvw", 0444, false},
        {"owner-only.ini", 0400, false},
        {"group.mc", 0440, false},
        {"not-mine.qvw", 0644, true},   // root's file, the saver another user
        {"nobodys.ini", 0444, true},
    };
    ::chmod(dir_.c_str(), 0777);
    for (const Case& c : cases) {
        const fs::path target = dir_ / c.name;
        std::ofstream(target) << "kept";
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        if (c.as_other_user && std::string(c.name) == "nobodys.ini" && ::geteuid() == 0) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        std::string why;
        if (!c.as_other_user) {
            EXPECT_FALSE(platform::ReplaceFileContents(target, "replaced", &why)) << c.name;
            EXPECT_EQ(why, "The file is read-only") << c.name;
        } else {
            if (::geteuid() != 0) continue;  // only root can become another user here
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
                std::string reason;
                const bool replaced = platform::ReplaceFileContents(target, "replaced", &reason);
                ::_exit(replaced ? 1 : reason == "The file is read-only" ? 0 : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << c.name;
            EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << ": 1 replaced, 2 another reason";
        }
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(child_process::FileText(target), "kept") << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    }
    for (const std::string& name : Names(dir_)) EXPECT_FALSE(platform::IsReplacementTempName(name)) << name;

    // Write rights given back: the same file is replaced.
    ::chmod((dir_ / "mine.qvw").c_str(), 0644);
    EXPECT_TRUE(platform::ReplaceFileContents(dir_ / "mine.qvw", "replaced"));
    EXPECT_EQ(child_process::FileText(dir_ / "mine.qvw"), "replaced");
}

TEST_F(FileReplace, ACopyKeptBesideTakesTheFirstFreeNameAndReplacesNothing) {
    const fs::path target = dir_ / "W.qvw";
    std::ofstream(target, std::ios::binary) << std::string("damaged\0<chart", 15);
    std::ofstream(dir_ / "W.qvw.bak") << "an older copy";
    std::string why;
    EXPECT_EQ(platform::KeepCopyBeside(target, &why), dir_ / "W.qvw.bak2") << why;
    EXPECT_EQ(platform::KeepCopyBeside(target, &why), dir_ / "W.qvw.bak3") << why;
    for (const char* copy : {"W.qvw.bak2", "W.qvw.bak3"})
        EXPECT_EQ(child_process::FileText(dir_ / copy), std::string("damaged\0<chart", 15)) << copy;
    EXPECT_EQ(child_process::FileText(dir_ / "W.qvw.bak"), "an older copy");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"W.qvw", "W.qvw.bak", "W.qvw.bak2", "W.qvw.bak3"}));

    EXPECT_TRUE(platform::KeepCopyBeside(dir_ / "none.qvw", &why).empty());
    EXPECT_FALSE(why.empty());
}

TEST_F(FileReplace, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    child_process::TSmallDisk disk("qv_replace_disk");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    const fs::path target = disk.Folder() / "W.qvw";
    std::ofstream(target) << "old workspace";
    disk.Fill();
    std::string why;
    EXPECT_FALSE(platform::ReplaceFileContents(target, std::string(20000, 'x'), &why));
    EXPECT_EQ(why, "No space left on device");
    EXPECT_EQ(child_process::FileText(target), "old workspace");
    EXPECT_EQ(Names(disk.Folder()), (std::vector<std::string>{"W.qvw", "filler"}));
}

TEST_F(FileReplace, TemporaryNamesAreRecognisedAndNothingElse) {
    platform::TFileReplacement made(dir_ / "QV.INI");
    ASSERT_TRUE(made.IsOpen());
    const std::string own = fs::path(made.TempPath()).filename().string();
    EXPECT_TRUE(platform::IsReplacementTempName(own)) << own;
    struct Case { const char* name; bool ours; };
    const Case cases[] = {
        {".QV.INI~qvtmp.box-1.4242.aB3xY9", true},
        {".My.Workspace.qvw~qvtmp.box.17.abcdef", true},
        {".QV.INI.aB3xY9", false},                       // an older writer's name: not ours to judge
        {"QV.INI~qvtmp.box.4242.aB3xY9", false},         // not hidden
        {".QV.INI~qvtmp.box.42x2.aB3xY9", false},        // not a process number
        {".QV.INI~qvtmp.box.4242.aB3x", false},          // not mkstemp's six characters
        {".QV.INI~qvtmp..4242.aB3xY9", false},           // no machine
        {".QV.INI~qvtmp.b_x.4242.aB3xY9", false},        // not a machine tag of ours
        {".QV.INI~qvlock", false},                       // the lock file is never removed
        {"QV.INI", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsReplacementTempName(c.name), c.ours) << c.name;
}

TEST_F(FileReplace, StartUpRemovesOnlyTheTemporaryFilesOfGoneProcesses) {
    // This machine's tag, as our own temporary files carry it.
    std::string host;
    {
        platform::TFileReplacement probe(dir_ / "probe");
        const std::string name = fs::path(probe.TempPath()).filename().string();
        const size_t at = name.find("~qvtmp.") + 7;
        host = name.substr(at, name.find('.', at) - at);
    }
    // A process that has ended.
    const platform::TLaunchResult gone = platform::LaunchProgram("/bin/true", {});
    ASSERT_TRUE(gone.Ok());
    platform::WaitForProgram(gone.pid);
    const std::string dead = std::to_string(gone.pid), alive = std::to_string(::getppid()),
                      self = std::to_string(::getpid());

    fs::create_directories(dir_ / "Groups" / "deeper" / "deepest");
    struct Case { fs::path path; bool old; bool removed; };
    const Case cases[] = {
        {dir_ / (".QV.INI~qvtmp." + host + "." + dead + ".aaaaaa"), true, true},
        {dir_ / "Groups" / (".W.qvw~qvtmp." + host + "." + dead + ".bbbbbb"), true, true},
        {dir_ / "Groups" / "deeper" / (".W.qvw~qvtmp." + host + "." + dead + ".cccccc"), true, true},
        {dir_ / "Groups" / "deeper" / "deepest" / (".W.qvw~qvtmp." + host + "." + dead + ".dddddd"), true, false},
        {dir_ / (".QV.INI~qvtmp." + host + "." + dead + ".eeeeee"), false, false},  // written after we started
        {dir_ / (".QV.INI~qvtmp." + host + "." + alive + ".ffffff"), true, false},  // its process still runs
        {dir_ / (".QV.INI~qvtmp." + host + "." + self + ".gggggg"), true, false},   // our own
        {dir_ / (".QV.INI~qvtmp.elsewhere." + dead + ".hhhhhh"), true, false},      // another machine's
        {dir_ / (".QV.INI." + dead), true, false},                                  // not one of ours
        {dir_ / "QV.INI", true, false},
    };
    for (const Case& c : cases) {
        std::ofstream(c.path) << "x";
        const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};  // before this process began
        ASSERT_EQ(::utimensat(AT_FDCWD, c.path.c_str(), c.old ? long_ago : nullptr, 0), 0);
    }
    EXPECT_EQ(platform::RemoveStaleTempFiles({dir_}, 2), 3);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
    // At any depth, the one three levels down goes too.
    EXPECT_EQ(platform::RemoveStaleTempFiles({dir_}, platform::kAnyDepth), 1);
    EXPECT_FALSE(fs::exists(cases[3].path));
}

// A folder the user chose, outside any folder start-up looks at: the first
// save there in a run removes what killed saves left in it, and only that.
TEST_F(FileReplace, TheFirstSaveIntoAFolderRemovesItsStaleTemporaryFiles) {
    const fs::path exports = dir_ / "Exports";
    fs::create_directories(exports / "below");
    const pid_t gone = child_process::GoneProcess();
    const fs::path stale = child_process::LeaveKilledSaveTemp(exports, "Gold.csv", gone, "aaaaaa");
    const fs::path running = child_process::LeaveKilledSaveTemp(exports, "Gold.csv", ::getppid(), "bbbbbb");
    const fs::path below = child_process::LeaveKilledSaveTemp(exports / "below", "Gold.csv", gone, "cccccc");
    ASSERT_TRUE(platform::ReplaceFileContents(exports / "Silver.csv", "1,2\n"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running)) << "its process still runs";
    EXPECT_TRUE(fs::exists(below)) << "a folder below is not the one written into";
}

}  // namespace

// The temporary file has the finished file's rights from its creation, read
// from its descriptor before a byte is written, whatever the user's mask: a
// file that can hold a secret is never open to others, not even while it is
// written, and is never widened then narrowed.
TEST_F(FileReplace, ATemporaryFileHasTheFinishedFilesRightsFromItsCreation) {
    struct Case {
        const char* what;
        platform::TFileAccess access;
        int old_mode;  // -1: a new file
        mode_t mask;
        mode_t at_creation, finished;
    };
    using A = platform::TFileAccess;
    const Case cases[] = {
        {"a secret, new, mask 022", A::kOwnerOnly, -1, 022, 0600, 0600},
        {"a secret, new, mask 000", A::kOwnerOnly, -1, 0, 0600, 0600},
        {"a secret over a file open to all, mask 000", A::kOwnerOnly, 0666, 0, 0600, 0600},
        {"a program with a secret over 0755, mask 022", A::kOwnerOnlyProgram, 0755, 022, 0700, 0700},
        {"a program with a secret, new, mask 000", A::kOwnerOnlyProgram, -1, 0, 0700, 0700},
        {"an owner-only file kept so, mask 000", A::kAsBefore, 0600, 0, 0600, 0600},
        {"an ordinary new file, mask 022", A::kAsBefore, -1, 022, 0644, 0644},
        {"an ordinary file's rights kept, mask 027", A::kAsBefore, 0644, 027, 0640, 0644},
    };
    for (const Case& c : cases) {
        const fs::path target = dir_ / "QV.INI";
        fs::remove(target);
        if (c.old_mode >= 0) {
            std::ofstream(target) << "old";
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.old_mode)), 0) << c.what;
        }
        std::vector<part_file_modes::TSeen> seen;
        {
            part_file_modes::TWatch watch(c.mask);
            std::string why;
            ASSERT_TRUE(platform::ReplaceFileContents(target, "[FTP]\nPassword=s3cret\n", &why, c.access))
                << c.what << ": " << why;
            seen = watch.Seen();
        }
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].target_name, "QV.INI") << c.what;
        EXPECT_EQ(seen[0].mode, c.at_creation) << c.what;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.finished) << c.what;
    }
}
