// file_cache_test.cpp — the cache of open files and the table of byte-range
// locks under the library's file layer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "libs/datafile/error_codes.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

class FileCache : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = NewFolder("cache");
        ASSERT_EQ(0, kxdb::StartFileCache());
    }
    void TearDown() override {
        kxdb::StopFileCache();
        RemoveFolder(dir_);
    }
    // Only builds the path. The file comes into being when a test opens it with kOpenCreate.
    std::string File(int i) const { return (dir_ / ("f" + std::to_string(i))).string(); }
    fs::path dir_;
};

TEST_F(FileCache, TheOldestUnlockedFileMakesRoom) {
    const int first = kxdb::OpenCached(1, File(0), kxdb::kOpenCreate);
    ASSERT_GE(first, 0);
    ASSERT_GE(kxdb::OpenCached(1, File(1), kxdb::kOpenCreate), 0);
    // Must come before the loop: the lock is what leaves file 1, not file 0, as the oldest one
    // free to go.
    ASSERT_EQ(0, kxdb::LockRange(first, 0, 10, 2));       // the oldest holds a lock
    for (int i = 2; i < 21; ++i) ASSERT_GE(kxdb::OpenCached(1, File(i), kxdb::kOpenCreate), 0) << i;
    // F_GETFD fails with -1 on a closed descriptor, so this asks whether it is open without
    // changing it.
    EXPECT_NE(-1, ::fcntl(first, F_GETFD));               // kept open for its lock
    // As `first` is still open, a fresh open would get a different number; the same one means the
    // cached entry was used.
    EXPECT_EQ(first, kxdb::OpenCached(1, File(0), 0));    // and still found in the cache
    EXPECT_EQ(kxdb::kErrFileNotFound, kxdb::OpenCached(1, File(99), 0));
}

TEST_F(FileCache, RangesNestOverlapsAreRefusedAndOtherProcessesWait) {
    const int fd = kxdb::OpenCached(1, File(0), kxdb::kOpenCreate);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(0, kxdb::LockRange(fd, 0, 37, 1));
    EXPECT_EQ(0, kxdb::LockRange(fd, 0, 37, 1));           // the same range nests
    EXPECT_EQ(0, kxdb::LockRange(fd, 37, 37, 1));          // adjacent, not overlapping
    // Bytes 10 to 19 lie inside the held 0 to 36 but are not the same range, so they neither nest
    // nor pass, even on the same descriptor.
    EXPECT_EQ(kxdb::kErrLockViolation, kxdb::LockRange(fd, 10, 10, 1));
    EXPECT_EQ(kxdb::kErrLockType, kxdb::LockRange(fd, 0, 37, 3));
    EXPECT_EQ(kxdb::kErrBadHandle, kxdb::LockRange(9999, 0, 1, 1));
    // Type 0 releases one level. The range was locked twice, so one hold remains.
    EXPECT_EQ(0, kxdb::LockRange(fd, 0, 37, 0));           // released once: still held
    auto other_process_can_lock = [&](int64_t offset) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child opens the file anew because these locks belong to the open file
            // description; through the inherited descriptor it would share the parent's lock and
            // see no conflict.
            const int other = ::open(File(0).c_str(), O_RDWR);
            // Zeroed because l_pid must be 0 for F_OFD_SETLK.
            struct flock fl{};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = offset;
            fl.l_len = 1;
            ::_exit(::fcntl(other, F_OFD_SETLK, &fl) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(other_process_can_lock(5));
    EXPECT_EQ(0, kxdb::LockRange(fd, 0, 37, 0));           // the last release frees it
    EXPECT_TRUE(other_process_can_lock(5));
    // Byte 40 is in the range 37 to 73, which was never released, so freeing its neighbour must
    // not free it.
    EXPECT_FALSE(other_process_can_lock(40));
}

TEST_F(FileCache, ALockHeldElsewhereIsRefusedAtOnceOrAfterTheWait) {
    const int fd = kxdb::OpenCached(1, File(0), kxdb::kOpenCreate);
    ASSERT_GE(fd, 0);
    // `go` tells the parent that the child has its lock, and `done` tells the child to end; this
    // fixes the order without sleeping.
    int go[2], done[2];
    ASSERT_EQ(0, ::pipe(go));
    ASSERT_EQ(0, ::pipe(done));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int other = ::open(File(0).c_str(), O_RDWR);
        struct flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_len = 10;
        // l_start is 0 from the initialization, so bytes 0 to 9 are locked. A failure is sent as
        // "F", which stops the parent from testing against a lock that is not there.
        const bool ok = ::fcntl(other, F_OFD_SETLK, &fl) == 0;
        (void)!::write(go[1], ok ? "L" : "F", 1);
        char c;
        (void)!::read(done[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(1, ::read(go[0], &c, 1));
    ASSERT_EQ('L', c);
    EXPECT_EQ(kxdb::kErrLockViolation, kxdb::LockRange(fd, 0, 10, 2));
    kxdb::SetLockWait(200);
    // Byte 5 lies within the child's range, and the child keeps its lock until `done` is written,
    // so waiting cannot help.
    EXPECT_EQ(kxdb::kErrLockViolation, kxdb::LockRange(fd, 5, 1, 1));
    kxdb::SetLockWait(10000);
    (void)!::write(done[1], "C", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child has exited and its lock with it. Success also shows that the refused attempt on
    // byte 5 left no entry to overlap with.
    EXPECT_EQ(0, kxdb::LockRange(fd, 0, 10, 1));
}

TEST_F(FileCache, ShortReadsAndLengths) {
    const int fd = kxdb::OpenCached(1, File(0), kxdb::kOpenCreate);
    ASSERT_GE(fd, 0);
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Nothing read at all gives kErrEndOfFile, while 4 of 8 bytes further down gives
    // kErrShortRead.
    EXPECT_EQ(kxdb::kErrEndOfFile, kxdb::ReadAt(fd, 0, buf, 4));
    EXPECT_EQ(0, kxdb::WriteAt(fd, 0, buf, 4));
    EXPECT_EQ(kxdb::kErrShortRead, kxdb::ReadAt(fd, 0, buf, 8));
    EXPECT_EQ(0, kxdb::SetFileLength(fd, 250));
    EXPECT_EQ(250, kxdb::FileLength(fd));
    // Bytes 242 to 249, the last eight of 250, so the read ends exactly at the end of the file.
    // The buffer held nonzero values before, so the zeros come from the file.
    EXPECT_EQ(0, kxdb::ReadAt(fd, 242, buf, 8));
    EXPECT_EQ(0, buf[0] | buf[7]);                          // lengthened with zeros
}

}  // namespace
