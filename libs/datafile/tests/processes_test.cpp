// processes_test.cpp — several programs on one folder, as separate processes:
// registration in the user file, read and write locks seen in the lock file,
// refusals with the holder's name, and the last close.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

constexpr size_t kLockRec = 37;
constexpr size_t kUserRec = 71;

// A child process driven by one byte at a time over two pipes.
class Child {
public:
    template <typename F>
    explicit Child(F body) {
        int to[2], from[2];
        if (::pipe(to) != 0 || ::pipe(from) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(to[1]);
            ::close(from[0]);
            in_ = to[0];
            out_ = from[1];
            ::_exit(body(*this));
        }
        ::close(to[0]);
        ::close(from[1]);
        out_ = to[1];
        in_ = from[0];
    }
    ~Child() { Wait(); }
    void Send(char c) { (void)!::write(out_, &c, 1); }
    char Receive() {
        char c = 0;
        return ::read(in_, &c, 1) == 1 ? c : '\0';
    }
    int Wait() {
        if (pid_ <= 0) return exit_;
        ::close(out_);  // a child still waiting for a word gives up
        out_ = -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        ::close(in_);
        return exit_;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, exit_ = 98;
};

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = NewFolder("procs");
        ASSERT_EQ(0, KXDB1_Initialize("Setup", "admin", 9100));
        uint8_t n = 0;
        ASSERT_EQ(3, KXDB1_OpenDirectory(dir_.c_str(), &n, KXDB_OPEN_CREATE_MASTER));
        KXDBSecurityInfo info = DailyInfo("IBM", "IBM");
        ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
        handle_ = info.handle & 0x00FFFFFF;
        ASSERT_EQ(0, KXDB1_CloseDirectory(n));
        // No library state may cross a fork: every process starts its own.
        ASSERT_EQ(-399, KXDB1_Shutdown());
    }
    void TearDown() override {
        KXDB1_Shutdown();
        RemoveFolder(dir_);
    }
    KXDBSecurityHandle Handle(uint8_t n) const { return handle_ | (static_cast<int32_t>(n) << 24); }
    Bytes LockRecord(int slot) const {
        const Bytes all = ReadAll(dir_ / "~KXDB.LCK");
        if (all.size() < (slot + 1) * kLockRec) return {};
        return Bytes(all.begin() + slot * kLockRec, all.begin() + (slot + 1) * kLockRec);
    }
    std::string UserId(int slot) const {
        const Bytes all = ReadAll(dir_ / "~KXDB.USR");
        if (all.size() < (slot + 1) * kUserRec) return {};
        return std::string(reinterpret_cast<const char*>(&all[slot * kUserRec + 5]));
    }
    fs::path dir_;
    KXDBSecurityHandle handle_ = 0;
};

TEST_F(Processes, LocksAreSharedAndRefusedAcrossProcesses) {
    // Program A opens the folder and takes the write lock.
    Child a([this](Child& self) {
        if (KXDB1_Initialize("ProgA", "alice", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &n, 0) != 0) return 2;
        if (KXDB1_LockSecurity(Handle(n), KXDB_LOCK_WRITE) != 0) return 3;
        self.Send('L');
        if (self.Receive() != 'U') return 4;
        if (KXDB1_UnlockSecurity(Handle(n)) != 0) return 5;
        self.Send('u');
        if (self.Receive() != 'C') return 6;
        if (KXDB1_CloseDirectory(n) != 0) return 7;
        KXDB1_Shutdown();
        return 0;
    });
    // Processes start before this one initializes: no library state crosses a fork.
    Child c([this](Child& self) {
        if (self.Receive() != 'G') return 8;
        if (KXDB1_Initialize("ProgC", "carol", 9100) != 0) return 1;
        uint8_t m = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &m, 0) != 0) return 2;
        if (KXDB1_LockSecurity(Handle(m), KXDB_LOCK_READ) != 0) return 3;
        self.Send('R');
        if (self.Receive() != 'C') return 4;
        KXDB1_Shutdown();  // releases the lock and leaves the folder
        return 0;
    });
    ASSERT_EQ('L', a.Receive());
    // The lock file shows type 32 held by user slot 1; the user file names A.
    Bytes rec = LockRecord(1);
    ASSERT_EQ(kLockRec, rec.size());
    EXPECT_EQ(32, rec[0]);
    EXPECT_EQ(0x80, rec[1]);
    EXPECT_EQ("ProgA:alice", UserId(1));

    // The same program and user cannot register twice.
    ASSERT_EQ(0, KXDB1_Initialize("ProgA", "alice", 9100));
    uint8_t n = 0;
    EXPECT_EQ(-365, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    char app[64], user[64];
    EXPECT_EQ(0, KXDB1_GetLastFailedOpenDirInfo(app, user));
    EXPECT_STREQ("ProgA", app);
    EXPECT_STREQ("alice", user);
    KXDB1_Shutdown();

    // Program B joins as user 2 and is refused the security, told who holds it.
    ASSERT_EQ(0, KXDB1_Initialize("ProgB", "bob", 9100));
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    EXPECT_EQ("ProgB:bob", UserId(2));
    EXPECT_EQ(-321, KXDB1_LockSecurity(Handle(n), KXDB_LOCK_READ));
    int32_t holders = 0, type = 0;
    EXPECT_EQ(0, KXDB1_GetLastFailedLockInfo(app, user, &holders, &type));
    EXPECT_STREQ("ProgA", app);
    EXPECT_STREQ("alice", user);
    EXPECT_EQ(1, holders);
    EXPECT_EQ(32, type);
    char text[128];
    EXPECT_NE(nullptr, std::strstr(KXDB1_GetErrorMessage(-321, text, 120), "alice"));
    int32_t status = 0;
    EXPECT_EQ(0, KXDB1_GetSecurityLockedStatus(Handle(n), &status, &type));
    EXPECT_EQ(2, status);
    EXPECT_EQ(32, type);
    EXPECT_EQ(0, LockRecord(1)[2]);  // the refused lock left no bit behind

    // A releases; B and a third program C share the read lock.
    a.Send('U');
    ASSERT_EQ('u', a.Receive());
    ASSERT_EQ(0, KXDB1_LockSecurity(Handle(n), KXDB_LOCK_READ));
    c.Send('G');
    ASSERT_EQ('R', c.Receive());
    rec = LockRecord(1);
    EXPECT_EQ(16, rec[0]);
    EXPECT_EQ(0x40 | 0x20, rec[1]);  // user slots 2 and 3
    // A writer is refused while two read.
    a.Send('C');
    EXPECT_EQ(0, a.Wait());
    c.Send('C');
    EXPECT_EQ(0, c.Wait());
    EXPECT_EQ(16, LockRecord(1)[0]);
    EXPECT_EQ(0x40, LockRecord(1)[1]);
    EXPECT_TRUE(HasWorkingFiles(dir_));  // B is still registered
    EXPECT_EQ(0, KXDB1_UnlockSecurity(Handle(n)));
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(1, U16(ReadAll(dir_ / "MASTER"), 0));
}

TEST_F(Processes, TwoReadersThenAWriterSeesTwoUsers) {
    auto reader = [this](const char* user) {
        return [this, user](Child& self) {
            if (KXDB1_Initialize("Reader", user, 9100) != 0) return 1;
            uint8_t m = 0;
            if (KXDB1_OpenDirectory(dir_.c_str(), &m, 0) != 0) return 2;
            if (KXDB1_LockSecurity(Handle(m), KXDB_LOCK_READ) != 0) return 3;
            self.Send('R');
            if (self.Receive() != 'C') return 4;
            KXDB1_Shutdown();
            return 0;
        };
    };
    Child r1(reader("one"));
    ASSERT_EQ('R', r1.Receive());
    Child r2(reader("two"));
    ASSERT_EQ('R', r2.Receive());
    ASSERT_EQ(0, KXDB1_Initialize("Writer", "w", 9100));
    uint8_t n = 0;
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    EXPECT_EQ(-321, KXDB1_LockSecurity(Handle(n), KXDB_LOCK_WRITE));
    char app[64], user[64];
    int32_t holders = 0, type = 0;
    KXDB1_GetLastFailedLockInfo(app, user, &holders, &type);
    EXPECT_STREQ("2 users", user);
    EXPECT_STREQ("", app);
    EXPECT_EQ(2, holders);
    EXPECT_EQ(16, type);
    r1.Send('C');
    r2.Send('C');
    EXPECT_EQ(0, r1.Wait());
    EXPECT_EQ(0, r2.Wait());
    EXPECT_EQ(0, KXDB1_LockSecurity(Handle(n), KXDB_LOCK_WRITE));
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
}

TEST_F(Processes, ManyProgramsOpeningAndClosingAtOnceLoseNothing) {
    // Each program adds its own security while others come and go; every
    // addition must survive into the master files.
    constexpr int kPrograms = 6;
    std::vector<std::unique_ptr<Child>> kids;
    for (int i = 0; i < kPrograms; ++i) {
        kids.push_back(std::make_unique<Child>([this, i](Child&) {
            if (KXDB1_Initialize("Adder", ("u" + std::to_string(i)).c_str(), 9100) != 0) return 1;
            for (int round = 0; round < 3; ++round) {
                uint8_t m = 0;
                const int rc = KXDB1_OpenDirectory(dir_.c_str(), &m, 0);
                if (rc != 0) return 10 + (-rc % 80);
                if (round == 1) {
                    KXDBSecurityInfo info = DailyInfo("P" + std::to_string(i), "P");
                    if (KXDB1_AddSecurity(m, &info, 0) != 0) return 3;
                }
                if (KXDB1_CloseDirectory(m) != 0) return 4;
            }
            KXDB1_Shutdown();
            return 0;
        }));
    }
    for (auto& k : kids) EXPECT_EQ(0, k->Wait());
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(1 + kPrograms, U16(ReadAll(dir_ / "MASTER"), 0));
}

TEST_F(Processes, AJoinerNeverRebuildsWhileOthersAreRegistered) {
    Child a([this](Child& self) {
        if (KXDB1_Initialize("ProgA", "alice", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &n, 0) != 0) return 2;
        self.Send('O');
        if (self.Receive() != 'C') return 3;
        KXDB1_Shutdown();
        return 0;
    });
    ASSERT_EQ('O', a.Receive());
    // The security file disappears while A is registered: B must not make a new one
    // from the master files behind A's back.
    fs::remove(dir_ / "~KXDB.SEC");
    const Bytes master = ReadAll(dir_ / "MASTER");
    ASSERT_EQ(0, KXDB1_Initialize("ProgB", "bob", 9100));
    uint8_t n = 0;
    EXPECT_EQ(-296, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    EXPECT_FALSE(fs::exists(dir_ / "~KXDB.SEC"));
    EXPECT_EQ("ProgA:alice", UserId(1));
    EXPECT_EQ(2u * 71, ReadAll(dir_ / "~KXDB.USR").size());  // B's record was taken back
    EXPECT_EQ(master, ReadAll(dir_ / "MASTER"));
    a.Send('C');
    EXPECT_EQ(0, a.Wait());
}

TEST_F(Processes, AProgramEndingWithoutShutdownLeavesTheFolderClean) {
    Child a([this](Child&) {
        if (KXDB1_Initialize("ProgA", "alice", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &n, 0) != 0) return 2;
        if (KXDB1_LockSecurity(Handle(n), KXDB_LOCK_WRITE) != 0) return 3;
        std::exit(0);  // the library is unloaded with the process and shuts itself down
    });
    EXPECT_EQ(0, a.Wait());
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(1, U16(ReadAll(dir_ / "MASTER"), 0));
}

TEST_F(Processes, TheSameNameTwiceWithReuseIsTwoUsersWhileBothLive) {
    // Program A registers as QV3:QV3 and stays; program B, of the same name, asks
    // to reuse the registration: A is alive, so B becomes a second user.
    Child a([this](Child& self) {
        if (KXDB1_Initialize("QV3", "QV3", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &n, KXDB_OPEN_REUSE_USER) != 0) return 2;
        self.Send('O');
        if (self.Receive() != 'C') return 3;
        KXDB1_Shutdown();
        return 0;
    });
    ASSERT_EQ('O', a.Receive());
    ASSERT_EQ(0, KXDB1_Initialize("QV3", "QV3", 9100));
    uint8_t n = 0;
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, KXDB_OPEN_REUSE_USER));
    EXPECT_EQ("QV3:QV3", UserId(2));
    EXPECT_EQ(2, U16(ReadAll(dir_ / "~KXDB.USR"), 10));  // two users registered
    KXDBSecurityInfo info = DailyInfo("NEW", "added by B");
    ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
    a.Send('C');
    EXPECT_EQ(0, a.Wait());
    EXPECT_TRUE(HasWorkingFiles(dir_));            // A's close was not the last
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(2, U16(ReadAll(dir_ / "MASTER"), 0)); // B's security was kept
}

TEST_F(Processes, ARegistrationLeftByAProgramThatDiedIsReused) {
    Child a([this](Child&) {
        if (KXDB1_Initialize("QV3", "QV3", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &n, KXDB_OPEN_REUSE_USER) != 0) return 2;
        ::_exit(0);  // dies without leaving the folder
    });
    EXPECT_EQ(0, a.Wait());
    ASSERT_TRUE(HasWorkingFiles(dir_));
    ASSERT_EQ(0, KXDB1_Initialize("QV3", "QV3", 9100));
    uint8_t n = 0;
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, KXDB_OPEN_REUSE_USER));
    EXPECT_EQ(1, U16(ReadAll(dir_ / "~KXDB.USR"), 10));  // still one user: the record was reused
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
}

}  // namespace
