// processes_test.cpp — several programs on one folder, as separate processes:
// registration in the user file, read and write locks seen in the lock file,
// refusals with the holder's name, and the last close.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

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
    void SendCode(int32_t code) { (void)!::write(out_, &code, sizeof code); }
    int32_t ReceiveCode() {
        int32_t code = 1;  // no answer: the child ended early
        return ::read(in_, &code, sizeof code) == sizeof code ? code : 1;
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
    // A program that opens the folder, reports the result and stays alive,
    // holding whatever the open left it holding, until it is told to end.
    auto Opener(const char* app, const char* user) {
        return [this, app, user](Child& self) {
            if (KXDB1_Initialize(app, user, 9100) != 0) return 1;
            uint8_t n = 0;
            self.SendCode(KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
            if (self.Receive() != 'E') return 2;
            KXDB1_Shutdown();
            return 0;
        };
    }
    // Yet another program: opens the folder, takes and gives back the write
    // lock of the security, and leaves. 0 when every step succeeded.
    int FurtherProgramOpensAndLocks() {
        Child c([this](Child&) {
            if (KXDB1_Initialize("ProgC", "carol", 9100) != 0) return 1;
            uint8_t m = 0;
            if (KXDB1_OpenDirectory(dir_.c_str(), &m, 0) != 0) return 2;
            if (KXDB1_LockSecurity(Handle(m), KXDB_LOCK_WRITE) != 0) return 3;
            if (KXDB1_UnlockSecurity(Handle(m)) != 0) return 4;
            if (KXDB1_CloseDirectory(m) != 0) return 5;
            KXDB1_Shutdown();
            return 0;
        });
        return c.Wait();
    }
    // A process that registers `count` more users after the first, each
    // record locked as a live program keeps its own, until it is ended.
    std::unique_ptr<Child> HoldUsers(int count) const {
        auto holder = std::make_unique<Child>([this, count](Child& self) {
            const int fd = ::open((dir_ / "~KXDB.USR").c_str(), O_RDWR);
            if (fd < 0) return 1;
            for (int k = 0; k < count; ++k) {
                Bytes rec(kUserRec, 0);
                rec[0] = 1;
                const std::string id = "Held:" + std::to_string(k);
                std::memcpy(&rec[5], id.data(), id.size());
                if (::pwrite(fd, rec.data(), rec.size(), static_cast<off_t>((2 + k) * kUserRec)) != kUserRec) return 2;
            }
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = static_cast<off_t>(2 * kUserRec);
            fl.l_len = static_cast<off_t>(count * kUserRec);
            if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) return 3;
            self.Send('H');
            self.Receive();  // until the parent ends it
            return 0;
        });
        EXPECT_EQ('H', holder->Receive());
        return holder;
    }
    fs::path dir_;
    KXDBSecurityHandle handle_ = 0;
};

// Every way an open can be refused leaves the folder to the others: while the
// refused program lives on, a further program opens it and locks a security.
TEST_F(Processes, ARefusedOpenLeavesTheFolderOpenableForOthers) {
    struct Refusal {
        const char* what;
        bool first_program_stays;  // a program of the folder stays registered meanwhile
        const char* app;
        int32_t rc;
        std::function<void()> spoil, mend;
    };
    Bytes index;
    std::unique_ptr<Child> held_users;
    const Refusal cases[] = {
        {"the same application and user", true, "ProgA", -365, [] {}, [] {}},
        {"the user file full", true, "ProgB", -364, [&] { held_users = HoldUsers(255); },
         [&] {
             held_users->Send('E');
             EXPECT_EQ(0, held_users->Wait());
         }},
        {"an index of another build", true, "ProgB", -354,
         [&] {
             index = ReadAll(dir_ / "~KXDB.INX");
             Bytes spoilt = index;
             spoilt[0] ^= 0xFF;
             WriteAll(dir_ / "~KXDB.INX", spoilt);
         },
         [&] { WriteAll(dir_ / "~KXDB.INX", index); }},
        {"the working files fail to build", false, "ProgB", -355,
         [this] { WriteAll(dir_ / "XMASTER", Bytes(150, 0xEE)); }, [this] { fs::remove(dir_ / "XMASTER"); }},
        {"the folder in use by a foreign program", true, "ProgB", -362,
         [this] { WriteAll(dir_ / "~NONKXDB.USR", {'O', 't', 'h', 'e', 'r', ':', 'x'}); },
         [this] { fs::remove(dir_ / "~NONKXDB.USR"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Child> first;
        if (c.first_program_stays) {
            first = std::make_unique<Child>(Opener("ProgA", "alice"));
            ASSERT_EQ(0, first->ReceiveCode());
        }
        c.spoil();
        Child refused(Opener(c.app, "alice"));
        EXPECT_EQ(c.rc, refused.ReceiveCode());
        c.mend();
        EXPECT_EQ(0, FurtherProgramOpensAndLocks());
        refused.Send('E');
        EXPECT_EQ(0, refused.Wait());
        if (first) {
            first->Send('E');
            EXPECT_EQ(0, first->Wait());
        }
        // The last to leave cleaned up: nobody is left registered.
        EXPECT_FALSE(HasWorkingFiles(dir_));
        EXPECT_EQ(1, U16(ReadAll(dir_ / "MASTER"), 0));
    }
}

TEST_F(Processes, ARefusedBuildOfAnOpenFolderLeavesItOpenableForOthers) {
    // Program B opens the folder while it has no master files and stays open;
    // meanwhile they come back and A, of the same name as B, joins the folder.
    fs::rename(dir_ / "MASTER", dir_ / "MASTER.away");
    fs::rename(dir_ / "EMASTER", dir_ / "EMASTER.away");
    Child b([this](Child& self) {
        if (KXDB1_Initialize("ProgA", "alice", 9100) != 0) return 1;
        uint8_t n = 0;
        self.SendCode(KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
        if (self.Receive() != 'B') return 2;
        self.SendCode(KXDB1_BuildKalvexionDirectory(n));
        if (self.Receive() != 'E') return 3;
        KXDB1_Shutdown();
        return 0;
    });
    ASSERT_EQ(1, b.ReceiveCode());
    fs::rename(dir_ / "MASTER.away", dir_ / "MASTER");
    fs::rename(dir_ / "EMASTER.away", dir_ / "EMASTER");
    Child a(Opener("ProgA", "alice"));
    ASSERT_EQ(0, a.ReceiveCode());
    // B's build finds the folder joined under its own name and is refused;
    // the directory stays open in B without working files.
    b.Send('B');
    EXPECT_EQ(-365, b.ReceiveCode());
    EXPECT_EQ(0, FurtherProgramOpensAndLocks());
    b.Send('E');
    EXPECT_EQ(0, b.Wait());
    a.Send('E');
    EXPECT_EQ(0, a.Wait());
    EXPECT_FALSE(HasWorkingFiles(dir_));
}

TEST_F(Processes, AnEvictedProgramLeavesTheFolderOpenableForOthers) {
    // Program A opens the folder; another program's clean-up then takes A's
    // registration away, and A finds out at its next call.
    Child a([this](Child& self) {
        if (KXDB1_Initialize("ProgA", "alice", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &n, 0) != 0) return 2;
        self.Send('O');
        if (self.Receive() != 'G') return 3;
        KXDBSecurityInfo info;
        self.SendCode(KXDB1_GetFirstSecurityInfo(n, &info));
        if (self.Receive() != 'E') return 4;
        const int32_t rc = KXDB1_CloseDirectory(n);  // leaves nothing: the folder is no longer A's
        KXDB1_Shutdown();
        return rc == 0 ? 0 : 5;
    });
    ASSERT_EQ('O', a.Receive());
    Bytes users = ReadAll(dir_ / "~KXDB.USR");
    ASSERT_EQ(2 * kUserRec, users.size());
    std::fill(users.begin() + kUserRec, users.end(), 0);
    users[10] = users[11] = 0;  // no users registered
    WriteAll(dir_ / "~KXDB.USR", users);
    a.Send('G');
    EXPECT_EQ(-363, a.ReceiveCode());
    // While the evicted program lives on, others open the folder and lock.
    EXPECT_EQ(0, FurtherProgramOpensAndLocks());
    EXPECT_EQ(0, FurtherProgramOpensAndLocks());
    a.Send('E');
    EXPECT_EQ(0, a.Wait());
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(1, U16(ReadAll(dir_ / "MASTER"), 0));
}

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

// A second program joins a folder the first one holds open: a security file
// of the header alone is a folder without securities; one whose size does not
// hold the slots its header claims is damaged, and the joiner leaves it as it is.
TEST_F(Processes, AJoinerTellsAnEmptyFolderFromADamagedSecurityFile) {
    struct Case {
        const char* what;
        bool empty_folder;
        size_t cut_to;  // 0: the security file as the first program left it
        int32_t rc;
    };
    const Case cases[] = {
        {"a folder without securities", true, 0, 0},
        {"a header claiming a security that is not there", false, 178, -352},
        {"a header cut short", true, 100, -352},
        {"a header cut short in a folder with a security", false, 100, -352},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.empty_folder) {
            ASSERT_EQ(0, KXDB1_Initialize("Setup", "admin", 9100));
            uint8_t n = 0;
            ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
            KXDB1_DeleteSecurity(Handle(n), 0);
            ASSERT_EQ(0, KXDB1_CloseDirectory(n));
            KXDB1_Shutdown();
        }
        Child first(Opener("ProgA", "alice"));
        ASSERT_EQ(0, first.ReceiveCode());
        const Bytes whole = ReadAll(dir_ / "~KXDB.SEC");
        EXPECT_EQ(c.empty_folder ? size_t{178} : size_t{2 * 178}, whole.size());
        if (c.cut_to) fs::resize_file(dir_ / "~KXDB.SEC", c.cut_to);
        const Bytes sec = ReadAll(dir_ / "~KXDB.SEC");
        Child second(Opener("ProgB", "bob"));
        EXPECT_EQ(c.rc, second.ReceiveCode());
        EXPECT_EQ(sec, ReadAll(dir_ / "~KXDB.SEC"));
        WriteAll(dir_ / "~KXDB.SEC", whole);
        second.Send('E');
        EXPECT_EQ(0, second.Wait());
        first.Send('E');
        EXPECT_EQ(0, first.Wait());
        EXPECT_FALSE(HasWorkingFiles(dir_));
        // The first program's last close stores the folder as it held it.
        EXPECT_EQ(c.empty_folder ? 0 : 1, U16(ReadAll(dir_ / "MASTER"), 0));
        if (c.empty_folder) {
            // Put the security back for the next case.
            ASSERT_EQ("", AddDailySecurityAlone(dir_, "Setup", "admin", "IBM"));
        }
    }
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

// Beside one program that stays, 300 programs each register, take a read
// lock of the security and are killed, five at a time, more than the user
// file has room for: the record of each is free again for the next, the lock
// it marked is released, and a new program opens the folder and takes the
// write lock.
TEST_F(Processes, ProgramsKilledBesideALiveOneLeaveRoomForNewOnes) {
    Child live(Opener("ProgA", "alice"));
    ASSERT_EQ(0, live.ReceiveCode());
    constexpr int kAtOnce = 5;
    for (int round = 0; round < 300 / kAtOnce; ++round) {
        pid_t pids[kAtOnce];
        for (int i = 0; i < kAtOnce; ++i) {
            pids[i] = ::fork();
            ASSERT_GE(pids[i], 0);
            if (pids[i] == 0) {
                const std::string user = "k" + std::to_string(i);
                if (KXDB1_Initialize("Killed", user.c_str(), 9100) != 0) ::_exit(1);
                uint8_t n = 0;
                if (KXDB1_OpenDirectory(dir_.c_str(), &n, 0) != 0) ::_exit(2);
                if (KXDB1_LockSecurity(Handle(n), KXDB_LOCK_READ) != 0) ::_exit(3);
                ::raise(SIGKILL);
                ::_exit(4);
            }
        }
        for (pid_t pid : pids) {
            int status = 0;
            ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
            ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": a program ended with " << WEXITSTATUS(status);
        }
    }
    // The killed programs' records were taken over round after round.
    EXPECT_GE((2 + kAtOnce) * kUserRec, ReadAll(dir_ / "~KXDB.USR").size());
    EXPECT_EQ(0, FurtherProgramOpensAndLocks());
    live.Send('E');
    EXPECT_EQ(0, live.Wait());
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(1, U16(ReadAll(dir_ / "MASTER"), 0));
}

}  // namespace

// ---- programs killed while they open the folder ----

namespace {

// A program that opens the folder under the parent's eye: after its library
// starts it stops, and the parent lets it run one system call at a time.
// Killed at the `step`-th system call of its open (1 the first), before that
// call runs; true when it was killed, false when its open ended first.
bool KilledAtSystemCall(const fs::path& folder, int step) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(90);
        if (KXDB1_Initialize("Killed", "kim", 9100) != 0) ::_exit(91);
        ::raise(SIGSTOP);
        uint8_t n = 0;
        KXDB1_OpenDirectory(folder.c_str(), &n, 0);
        ::_exit(0);  // registered, never leaving: as a program that dies after its open
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int entries = 0;
    bool at_entry = true;
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(signal))) != 0)
            break;
        signal = 0;
        if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) return false;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // the program's own signal goes on to it
            continue;
        }
        if (at_entry && ++entries == step) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return true;
        }
        at_entry = !at_entry;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

}  // namespace

class KilledOpen : public Processes {
protected:
    // A program that opens the folder, takes the write lock of the security
    // and keeps both until told to end.
    auto LiveWriter() {
        return [this](Child& self) {
            if (KXDB1_Initialize("ProgA", "alice", 9100) != 0) return 1;
            uint8_t n = 0;
            int32_t rc = KXDB1_OpenDirectory(dir_.c_str(), &n, 0);
            if (rc == 0) rc = KXDB1_LockSecurity(Handle(n), KXDB_LOCK_WRITE);
            self.SendCode(rc);
            if (self.Receive() != 'E') return 2;
            if (KXDB1_UnlockSecurity(Handle(n)) != 0 || KXDB1_CloseDirectory(n) != 0) return 3;
            KXDB1_Shutdown();
            return 0;
        };
    }
    // Another program beside the live writer: opens, is refused the write
    // lock the writer holds, and leaves. 0 when it went so.
    int FurtherProgramFindsTheLockHeld() {
        Child c([this](Child&) {
            if (KXDB1_Initialize("ProgC", "carol", 9100) != 0) return 1;
            uint8_t m = 0;
            if (KXDB1_OpenDirectory(dir_.c_str(), &m, 0) != 0) return 2;
            if (KXDB1_LockSecurity(Handle(m), KXDB_LOCK_WRITE) == 0) return 3;
            if (KXDB1_CloseDirectory(m) != 0) return 4;
            KXDB1_Shutdown();
            return 0;
        });
        return c.Wait();
    }
    // After the last program left, the folder is as it was: no working
    // files, the security in the master files.
    void ExpectTheFolderClean(int step) {
        EXPECT_FALSE(HasWorkingFiles(dir_)) << "killed at system call " << step;
        EXPECT_EQ(1, U16(ReadAll(dir_ / "MASTER"), 0)) << "killed at system call " << step;
    }
};

// The system calls of an open walked in slices, each a test case of its
// own; the last slice runs on until the open ends by itself.
struct TStepSlice {
    int first, last;  // last 0: to the end
};
const TStepSlice kStepSlices[] = {{1, 40}, {41, 80}, {81, 120}, {121, 160}, {161, 0}};

class KilledOpenSlice : public KilledOpen, public ::testing::WithParamInterface<TStepSlice> {};

// The first program of a folder killed at each system call of its open,
// the making of the working files included: the next program opens the
// folder alone, and a further one beside it, and both take the security's
// write lock in turn.
TEST_P(KilledOpenSlice, TheFirstUserKilledAnywhereInItsOpenLeavesTheFolderOpenable) {
    for (int step = GetParam().first; GetParam().last == 0 || step <= GetParam().last; ++step) {
        const bool killed = KilledAtSystemCall(dir_, step);
        {
            Child first(Opener("ProgA", "alice"));
            ASSERT_EQ(0, first.ReceiveCode()) << "killed at system call " << step;
            ASSERT_EQ(0, FurtherProgramOpensAndLocks()) << "killed at system call " << step;
            first.Send('E');
            ASSERT_EQ(0, first.Wait());
        }
        ExpectTheFolderClean(step);
        if (!killed) {
            if (GetParam().last == 0) std::printf("an open makes %d system calls\n", step - 1);
            break;  // the open ran to its end: every step was walked
        }
    }
}

// A program killed at each system call of its open beside a live one that
// holds the security's write lock: a further program opens the folder and is
// refused the lock; nothing is rebuilt under the live program, whose lock
// still holds, and the last to leave cleans up.
TEST_P(KilledOpenSlice, AProgramKilledAnywhereInItsOpenBesideALiveOneLeavesTheFolderOpenable) {
    for (int step = GetParam().first; GetParam().last == 0 || step <= GetParam().last; ++step) {
        Child live(LiveWriter());
        ASSERT_EQ(0, live.ReceiveCode()) << "before the kill at system call " << step;
        const Bytes index = ReadAll(dir_ / "~KXDB.INX");
        const bool killed = KilledAtSystemCall(dir_, step);
        EXPECT_EQ(index, ReadAll(dir_ / "~KXDB.INX")) << "killed at system call " << step;
        ASSERT_EQ(0, FurtherProgramFindsTheLockHeld()) << "killed at system call " << step;
        live.Send('E');
        ASSERT_EQ(0, live.Wait()) << "killed at system call " << step;
        ExpectTheFolderClean(step);
        if (!killed) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledOpenSlice, ::testing::ValuesIn(kStepSlices),
                         [](const ::testing::TestParamInfo<TStepSlice>& info) {
                             return "From" + std::to_string(info.param.first);
                         });

namespace {

volatile sig_atomic_t g_ticks = 0;
void Tick(int) { g_ticks = g_ticks + 1; }

}  // namespace

// The second program of the tests and the fuzz run holds the folder and
// closes it whatever signals this process takes meanwhile (a fuzzer's timer
// ticks without restarting what it interrupts): a signal is never taken for
// a holder that could not open the folder or did not close it.
TEST_F(Processes, AHolderIsNotStoppedBySignalsToItsTest) {
    struct sigaction tick {}, before {};
    tick.sa_handler = Tick;
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = 0;  // no restart: an interrupted wait returns early
    ASSERT_EQ(0, ::sigaction(SIGALRM, &tick, &before));
    itimerval every_ms{{0, 1000}, {0, 1000}}, off{};
    ASSERT_EQ(0, ::setitimer(ITIMER_REAL, &every_ms, nullptr));
    bool held = false, released = false;
    {
        THolder holder(dir_);
        held = holder.Held();
        released = holder.Release();
    }
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    EXPECT_GT(g_ticks, 0) << "the timer ticked while the holder opened and closed";
    EXPECT_TRUE(held);
    EXPECT_TRUE(released);
}
