// Whole-file replacement: what a replacement leaves behind when it succeeds
// or fails, and which temporary files start-up may remove.
#include "platform/file_replace.h"
#include "platform/process_launch.h"
#include "platform/tests/child_process_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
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
}

}  // namespace
