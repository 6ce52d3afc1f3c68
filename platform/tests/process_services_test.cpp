// Locks, named mutexes, per-user keys and launching programs.
#include "platform/named_mutex.h"
#include "platform/process_launch.h"
#include "platform/range_lock.h"
#include "platform/user_keys.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using platform::TLockKind;

namespace {

// A private folder, also used as the runtime and configuration folder.
class ProcessServices : public ::testing::Test {
protected:
    // The process id in the folder's name keeps two runs of the test program at the same time
    // apart, and what an earlier run left under the same id is removed first. Both variables point
    // into this folder, so the tests leave the user's real runtime and configuration folders
    // alone.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_proc_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir_); }
    int Open(const fs::path& p) { return ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); }
    fs::path dir_;
};

// The two descriptors come from separate opens within one process. Locks owned by the process, as
// the classic POSIX record locks are, would never conflict here, so the refusals below show that
// the open owns the lock.
TEST_F(ProcessServices, RangeLocksConflictBetweenOpensOfOneFile) {
    const fs::path file = dir_ / "~DATA.LCK";
    const int a = Open(file), b = Open(file);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The a_ range is locked first, then the b_ range is tried from the other open. In the first
    // case a holds bytes 0 to 9 and b asks for 5 to 14; they share 5 to 9 and one side is
    // exclusive, so b_gets is false.
    struct Case { uint64_t a_off, a_len; TLockKind a_kind; uint64_t b_off, b_len; TLockKind b_kind; bool b_gets; };
    const Case cases[] = {
        {0, 10, TLockKind::kExclusive, 5, 10, TLockKind::kShared, false},
        {0, 10, TLockKind::kExclusive, 10, 10, TLockKind::kExclusive, true},  // touching, not overlapping
        {0, 10, TLockKind::kShared, 0, 10, TLockKind::kShared, true},
        {0, 10, TLockKind::kShared, 9, 1, TLockKind::kExclusive, false},
        {100, 0, TLockKind::kExclusive, 1u << 30, 1, TLockKind::kShared, false},  // 0: to the end and beyond
        {0x7FFFFFF0ull, 1, TLockKind::kExclusive, 0x7FFFFFF0ull, 1, TLockKind::kExclusive, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::LockRange(a, c.a_off, c.a_len, c.a_kind)) << c.a_off;
        // Asked before b tries its own lock, while a is the one holder, so the answer has to be
        // the opposite of b_gets.
        EXPECT_EQ(platform::RangeLockedByOther(b, c.b_off, c.b_len, c.b_kind), !c.b_gets) << c.a_off;
        EXPECT_EQ(platform::LockRange(b, c.b_off, c.b_len, c.b_kind), c.b_gets) << c.a_off << "/" << c.b_off;
        // Length 0 reaches to the end, so offset 0 with length 0 drops whatever the descriptor
        // holds and the next case starts with a free file.
        platform::UnlockRange(b, 0, 0);
        ASSERT_TRUE(platform::UnlockRange(a, 0, 0));
    }
    // A lock goes with the open that holds it.
    ASSERT_TRUE(platform::LockRange(a, 0, 1, TLockKind::kExclusive));
    // Nothing releases byte 0 during the wait, so it has to run out and give false.
    EXPECT_FALSE(platform::LockRangeWait(b, 0, 1, TLockKind::kExclusive, 20));
    ::close(a);
    // No unlock was called for a; closing its descriptor is what frees the byte for b.
    EXPECT_TRUE(platform::LockRange(b, 0, 1, TLockKind::kExclusive));
    ::close(b);

    EXPECT_FALSE(platform::LockRange(-1, 0, 1, TLockKind::kShared));
    const int c = Open(file);
    // Offset plus length comes to 2^64 here and in the next check, which wraps to 0 in 64 bits.
    // Such a range has to be refused, not locked as some other range.
    EXPECT_FALSE(platform::LockRange(c, UINT64_MAX, 1, TLockKind::kShared));
    EXPECT_FALSE(platform::LockRange(c, 1, UINT64_MAX, TLockKind::kShared));
    ::close(c);
}

TEST_F(ProcessServices, NamedMutexHasOneHolderAtATime) {
    // The first two objects share a name and so compete for one mutex, though both live in the
    // same process and thread.
    platform::TNamedMutex first("QV_TS"), second("QV_TS"), other("Folimar5 single");
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(fs::path(first.FilePath()).parent_path(), dir_);
    EXPECT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    EXPECT_FALSE(second.Lock(20));
    EXPECT_TRUE(other.TryLock()) << "another name is another mutex";
    first.Unlock();
    EXPECT_TRUE(second.Lock(20));
    {
        // A name full of path parts must still end up as a file directly in the runtime folder;
        // used as it stands it would lead out of it.
        platform::TNamedMutex hostile("../../etc/passwd");
        ASSERT_TRUE(hostile.IsOpen());
        EXPECT_EQ(fs::path(hostile.FilePath()).parent_path(), dir_);
    }
}

TEST_F(ProcessServices, UserKeysLiveInTheUsersConfigurationFolder) {
    // The folder is new for this test, so the key is missing, and that reads as no value, not as
    // an empty text.
    EXPECT_EQ(platform::ReadUserKey("\\Software\\Ostrand\\QV", "Path"), std::nullopt);
    ASSERT_TRUE(platform::WriteUserKey("\\Software\\Ostrand\\QV", "Path", "/srv/QV6/"));
    EXPECT_EQ(platform::UserKeysFile().parent_path().parent_path(), dir_ / "config");
    // Differs from the written path in case, in the missing leading backslash and in the extra one
    // at the end; the next check adds a doubled backslash and a forward slash.
    EXPECT_EQ(platform::ReadUserKey("software\\ostrand\\qv\\", "path"), "/srv/QV6/");
    EXPECT_EQ(platform::ReadUserKey("Software\\\\Ostrand/QV", "PATH"), "/srv/QV6/");
    // A value belongs to its full key path, so the key above does not see it.
    EXPECT_EQ(platform::ReadUserKey("Software\\Ostrand", "Path"), std::nullopt);
    // Stored as it is, the line break would put "[x]" on a line of its own, which an ini file
    // reads as the start of a new section.
    EXPECT_FALSE(platform::WriteUserKey("Software\\Ostrand\\QV", "Path", "a\n[x]"));
    EXPECT_EQ(fs::status(platform::UserKeysFile().parent_path()).permissions() & fs::perms::group_all,
              fs::perms::none);
}

TEST_F(ProcessServices, LaunchedProgramsGetTheirArgumentsUntouched) {
    // Texts a shell would act on arrive as plain arguments.
    const fs::path out = dir_ / "copy of;$(touch hacked) `x`.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the copy starts.
    std::ofstream(dir_ / "in.txt") << "payload";
    auto run = platform::LaunchProgram("/bin/cp", {(dir_ / "in.txt").string(), out.string()});
    ASSERT_TRUE(run.Ok()) << run.error;
    // The wait also has to come before the copy is read, since the launched program runs beside
    // the test.
    EXPECT_EQ(platform::WaitForProgram(run.pid), 0);
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "payload");
    // A shell would have run the "touch" inside the file name. It would have created the file in
    // its working folder, hence the second check with a relative path.
    EXPECT_FALSE(fs::exists(dir_ / "hacked"));
    EXPECT_FALSE(fs::exists("hacked"));

    run = platform::LaunchProgram("false", {});
    ASSERT_TRUE(run.Ok());
    EXPECT_EQ(platform::WaitForProgram(run.pid), 1);

    // No such file exists in the folder. The launch itself reports that as ENOENT, so it cannot be
    // mistaken for a program that ran and failed, and waiting on the pid of a failed launch gives
    // -1.
    run = platform::LaunchProgram(dir_ / "FOLIMAR5", {"123", "SCAN"});
    EXPECT_FALSE(run.Ok());
    EXPECT_EQ(run.error, ENOENT);
    EXPECT_EQ(platform::WaitForProgram(run.pid), -1);
}

}  // namespace
