// folder_test.cpp — folders, master files, working files and securities,
// with master and data files built byte by byte from their layouts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

#include "libs/datafile/master_files.h"
#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

// Each test gets an empty folder of its own and a library initialised as user "tester". TearDown
// does not check what Shutdown answers, so a test may end with folders open or locks held:
// Shutdown releases both.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = NewFolder("folder");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(0, KXDB1_Initialize("QV3", "tester", 9100));
    }
    void TearDown() override {
        KXDB1_Shutdown();
        RemoveFolder(dir_);
    }
    // Opens the test's folder and checks the result, which is 0 by default. Positive results also
    // leave the folder open, so callers name the one they expect, such as 3 when the open creates
    // the master files or 2 when it leaves securities out. A mismatch is recorded without stopping
    // the test, and callers that can't go on check the number for 0 themselves.
    uint8_t Open(uint32_t options = 0, int32_t expect = 0) {
        uint8_t n = 0;
        EXPECT_EQ(expect, KXDB1_OpenDirectory(dir_.c_str(), &n, options));
        return n;
    }
    fs::path dir_;
};

// Stands outside the fixture because it must begin before any Initialize. The state belongs to the
// whole process, so this also relies on the other tests shutting the library down. In these checks
// -400 answers while the library is down and -399 while it is up.
TEST(Library, StateAndInitialization) {
    EXPECT_EQ(-400, KXDB1_GetKXDBState());
    uint8_t n = 9;
    EXPECT_EQ(-400, KXDB1_OpenDirectory("/tmp", &n, 0));
    EXPECT_EQ(-400, KXDB1_Shutdown());
    // The refused interface version must leave the library down, which the next line checks; the
    // good Initialize after it would otherwise meet -399.
    EXPECT_EQ(-391, KXDB1_Initialize("A", "B", 9000));
    EXPECT_EQ(-400, KXDB1_GetKXDBState());
    EXPECT_EQ(0, KXDB1_Initialize("", "", 9100));
    EXPECT_EQ(-399, KXDB1_Initialize("A", "B", 9100));
    EXPECT_EQ(-399, KXDB1_GetKXDBState());
    EXPECT_EQ(1, KXDB2_SetApiLock(3));
    // Shutdown answers the state it found, so -399 is its result when it had something to shut
    // down and -400, as above, when it had not.
    EXPECT_EQ(-399, KXDB1_Shutdown());
    EXPECT_EQ(-400, KXDB1_GetKXDBState());
}

TEST_F(Folder, NewFolderWithOneSecurityWritesTheHeaderOnlyDataFile) {
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    ASSERT_NE(0, n);
    KXDBSecurityInfo info = DailyInfo("IBM", "International Business Machines");
    ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
    // A handle carries the directory number in its top byte and the security's number in its low
    // 16 bits, here 1 for the first security.
    EXPECT_EQ(n, static_cast<uint8_t>(info.handle >> 24));
    EXPECT_EQ(1, info.handle & 0xFFFF);
    // A daily security of six fields: 24-byte records; the new file is its header only.
    Bytes expected(24, 0);
    // The header stores the record count plus one at offset 2, so an empty file holds 1 there and
    // not 0.
    expected[2] = 1;
    EXPECT_EQ(expected, ReadAll(dir_ / "F1.DAT"));
    EXPECT_TRUE(HasWorkingFiles(dir_));
    ASSERT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_FALSE(fs::exists(dir_ / "XMASTER"));
    const Bytes master = ReadAll(dir_ / "MASTER");
    // The header takes the room of one 53-byte entry, so entry k starts at k * 53 and one security
    // makes two units. EMASTER is laid out the same way in units of 192 bytes.
    ASSERT_EQ(2u * 53, master.size());
    EXPECT_EQ(1, U16(master, 0));
    EXPECT_EQ(1, U16(master, 2));
    EXPECT_EQ(1, master[53 + 0]);               // file number
    EXPECT_EQ(101, U16(master, 53 + 1));
    EXPECT_EQ(24, master[53 + 3]);              // record width
    EXPECT_EQ(6, master[53 + 4]);               // fields
    // MASTER has 14 bytes for a name and 14 for a symbol. The long name is cut to its first 14
    // characters, the blank after "International" being the 14th, and the short symbol is filled
    // up with blanks. The whole name survives in EMASTER, checked at the end.
    EXPECT_EQ("International ", std::string(master.begin() + 53 + 7, master.begin() + 53 + 21));
    EXPECT_EQ('D', master[53 + 33]);
    EXPECT_EQ("IBM           ", std::string(master.begin() + 53 + 36, master.begin() + 53 + 50));
    const Bytes emaster = ReadAll(dir_ / "EMASTER");
    ASSERT_EQ(2u * 192, emaster.size());
    EXPECT_EQ('6', emaster[192 + 0]);           // dates after 1999: mark "66"
    EXPECT_EQ(0x3F, U16(emaster, 192 + 7));
    EXPECT_EQ("IBM", std::string(reinterpret_cast<const char*>(&emaster[192 + 11])));
    EXPECT_EQ("International Business Machines", std::string(reinterpret_cast<const char*>(&emaster[192 + 139])));
}

// Starts from a MASTER without an EMASTER, so what the library lists comes from MASTER's entries,
// and the EMASTER found after the close is one the library built. The two securities differ in
// field count, so that the mask derived from it can be told apart: 5 fields give 0x1F, 7 give
// 0x7F.
TEST_F(Folder, HandMadeMasterIsOpenedListedAndRegenerated) {
    WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "ALPHA CORP", 19950103, 19991230, 'D', "ALPHA"},
                                          {2, 7, "BETA INC", 19960102, 19971231, 'D', "BETA"}}));
    WriteAll(dir_ / "F1.DAT", DataFile(5, {19950103, 19991230}));
    WriteAll(dir_ / "F2.DAT", DataFile(7, {19960102}));
    const uint8_t n = Open();
    ASSERT_NE(0, n);
    EXPECT_TRUE(HasWorkingFiles(dir_));
    int32_t count = 0;
    EXPECT_EQ(0, KXDB1_GetSecurityCount(n, &count));
    EXPECT_EQ(2, count);
    KXDBSecurityInfo info;
    ASSERT_EQ(0, KXDB1_GetFirstSecurityInfo(n, &info));
    EXPECT_STREQ("ALPHA", info.symbol);
    EXPECT_STREQ("ALPHA CORP", info.name);
    EXPECT_EQ(0x1F, info.fields);
    EXPECT_EQ(19950103, info.first_date);
    // Handle 0 goes on from the security read before. The result 6 comes with valid data and marks
    // the last security of the folder, so a caller looping until a nonzero result would miss BETA.
    // One step further answers -191.
    EXPECT_EQ(6, KXDB1_GetNextSecurityInfo(0, &info));
    EXPECT_STREQ("BETA", info.symbol);
    EXPECT_EQ(0x7F, info.fields);
    EXPECT_EQ(-191, KXDB1_GetNextSecurityInfo(0, &info));
    // By symbol through the index.
    KXDBSecurityID id;
    std::memset(&id, 0, sizeof id);
    id.size = sizeof id;
    id.directory = n;
    std::strcpy(id.symbol, "BETA");
    // The security was written with 'D'; the lower-case letter must find it too.
    id.periodicity = 'd';
    KXDBSecurityHandle h = 0;
    EXPECT_EQ(0, KXDB1_GetSecurityHandle(&id, &h));
    EXPECT_EQ(2, h & 0xFFFF);
    std::strcpy(id.symbol, "GAMMA");
    EXPECT_EQ(-191, KXDB1_GetSecurityHandle(&id, &h));
    // A failed lookup clears the handle, so the one found for BETA just before can't be used by
    // mistake.
    EXPECT_EQ(0, h);
    ASSERT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
    const Bytes emaster = ReadAll(dir_ / "EMASTER");
    ASSERT_EQ(3u * 192, emaster.size());
    EXPECT_EQ('4', emaster[192]);               // 1995..1999: mark "41"
    EXPECT_EQ(1, U16(emaster, 192 + 2));
    EXPECT_EQ("ALPHA", std::string(reinterpret_cast<const char*>(&emaster[192 + 11])));
    EXPECT_EQ("BETA", std::string(reinterpret_cast<const char*>(&emaster[2 * 192 + 11])));
    EXPECT_EQ(2, U16(ReadAll(dir_ / "MASTER"), 0));
}

// Entries of MASTER and EMASTER belong together by what they hold, not by their place. BETA gets a
// name of 17 characters, too long for MASTER's 14, so reading it back whole from the last security
// shows that its EMASTER entry was found although it now stands first.
TEST_F(Folder, ReorderedEMasterIsMatchedToMaster) {
    WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "ALPHA", 20050103, 20050104, 'D', "ALPHA"},
                                          {2, 5, "BETA", 20050103, 20050104, 'D', "BETA"}}));
    // First build EMASTER through the library, give BETA a base date, then swap the entries.
    uint8_t n = Open();
    KXDBSecurityHandle beta = 0;
    KXDBSecurityInfo info;
    KXDB1_GetLastSecurityInfo(n, &info);
    beta = info.handle;
    // 128 is the exclusive lock, without which UpdateSecurity refuses the change with -320.
    ASSERT_EQ(0, KXDB1_LockSecurity(beta, 128));
    KXDBSecurityUpdate u;
    std::memset(&u, 0, sizeof u);
    u.size = sizeof u;
    std::strcpy(u.name, "Beta Incorporated");
    u.set_name = 1;
    ASSERT_EQ(0, KXDB1_UpdateSecurity(beta, &u));
    ASSERT_EQ(0, KXDB1_UnlockSecurity(beta));
    ASSERT_EQ(0, KXDB1_CloseDirectory(n));
    Bytes e = ReadAll(dir_ / "EMASTER");
    // Both entries are copied out of the untouched e; swapping inside one buffer would overwrite
    // the first entry before it was read. The 192-byte header stays where it is. The folder must
    // be closed by now, since closing writes the master files.
    Bytes swapped = e;
    std::copy(e.begin() + 192, e.begin() + 384, swapped.begin() + 384);
    std::copy(e.begin() + 384, e.begin() + 576, swapped.begin() + 192);
    WriteAll(dir_ / "EMASTER", swapped);
    n = Open();
    KXDB1_GetLastSecurityInfo(n, &info);
    EXPECT_STREQ("BETA", info.symbol);
    EXPECT_STREQ("Beta Incorporated", info.name);
}

// Follows the open count: 1 after the first open, still 1 after the refused one, 2 after the
// counted one, then 1 and 0 with the two closes. The third close finds nothing open and answers
// -370.
TEST_F(Folder, SecondOpenIsRefusedOrCounted) {
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    uint8_t again = 0;
    EXPECT_EQ(-371, KXDB1_OpenDirectory(dir_.c_str(), &again, 0));
    // Even the refused open tells the number under which the folder is already open.
    EXPECT_EQ(n, again);
    // The trailing slash must not make this another folder; otherwise it would get a number of its
    // own and the count would stay at 1.
    EXPECT_EQ(0, KXDB1_OpenDirectory((dir_.string() + "/").c_str(), &again, KXDB_OPEN_COUNT_REOPEN));
    EXPECT_EQ(n, again);
    uint8_t found = 0;
    EXPECT_EQ(0, KXDB1_GetDirectoryNumber(dir_.c_str(), &found));
    EXPECT_EQ(n, found);
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_TRUE(HasWorkingFiles(dir_));  // the first close only lowers the count
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
    EXPECT_EQ(-370, KXDB1_CloseDirectory(n));
}

TEST_F(Folder, FoldersWithoutMasterOrPath) {
    uint8_t n = 0;
    // A folder without master files still opens, with result 1, and takes a number that has to be
    // closed. Securities can't be added to it, as there is no master to list them.
    EXPECT_EQ(1, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    KXDBSecurityInfo info = DailyInfo("X", "X");
    EXPECT_EQ(-367, KXDB1_AddSecurity(n, &info, 0));
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_EQ(-373, KXDB1_OpenDirectory((dir_ / "missing").c_str(), &n, 0));
    EXPECT_EQ(0, n);
    EXPECT_EQ(-374, KXDB1_OpenDirectory("", &n, 0));
    // Both missing levels are made in one call. The result is 4 here and 3 where the folder was
    // there and just the master files were created.
    EXPECT_EQ(4, KXDB1_OpenDirectory((dir_ / "new" / "deeper").c_str(), &n,
                                     KXDB_OPEN_CREATE_FOLDER | KXDB_OPEN_CREATE_MASTER));
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_TRUE(fs::exists(dir_ / "new" / "deeper" / "MASTER"));
}

// The refused rows must leave nothing behind, as the count at the end shows: five rows and two
// further adds give 2 securities. The accepted row has to stay in the table, because the duplicate
// check below builds on it.
TEST_F(Folder, SecurityRecordsAreChecked) {
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    struct Case { const char* what; char per; int16_t interval; uint16_t mask; int32_t first; int32_t rc; };
    // 0xBF is the daily mask 0x3F with the time bit 0x80 added. Daily data may not have that bit,
    // while the intraday row passes with it.
    const Case cases[] = {
        {"daily with time mask", 'D', 0, 0xBF, 20050103, -170},
        {"interval above 60", 'I', 61, 0xBF, 20050103, -173},
        {"unknown periodicity", 'Q', 0, 0x3F, 20050103, -172},
        {"invalid first date", 'D', 0, 0x3F, 20050230, -175},
        {"intraday", 'I', 5, 0xBF, 20050103, 0},
    };
    for (const auto& c : cases) {
        KXDBSecurityInfo info = DailyInfo("S", "S");
        info.periodicity = c.per;
        info.interval = c.interval;
        info.fields = c.mask;
        info.first_date = c.first;
        EXPECT_EQ(c.rc, KXDB1_AddSecurity(n, &info, 0)) << c.what;
    }
    // A security's key is its symbol, periodicity and interval; the name does not count. The same
    // "S" at 5 minutes is refused with -198 in spite of its new name, and at 15 minutes it is
    // another security.
    KXDBSecurityInfo dup = DailyInfo("S", "again");
    dup.periodicity = 'I';
    dup.interval = 5;
    dup.fields = 0xBF;
    EXPECT_EQ(-198, KXDB1_AddSecurity(n, &dup, 0));
    dup.interval = 15;
    EXPECT_EQ(0, KXDB1_AddSecurity(n, &dup, 0));
    int32_t count = 0;
    KXDB1_GetSecurityCount(n, &count);
    EXPECT_EQ(2, count);
}

TEST_F(Folder, DeleteUpdateSortAndHandles) {
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    const char* names[] = {"delta", "Bravo", "alpha", "Charlie"};
    KXDBSecurityHandle h[4];
    for (int i = 0; i < 4; ++i) {
        KXDBSecurityInfo info = DailyInfo(std::string("S") + char('0' + i), names[i]);
        ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
        h[i] = info.handle;
    }
    // The names sort without regard to case: alpha, Bravo, Charlie, delta. Sorting by byte value
    // would put the capitals first. The handles must go on naming the same securities after the
    // move, which the update and the delete below depend on.
    ASSERT_EQ(0, KXDB2_SortSecurities(h[0], h[3]));
    KXDBSecurityHandle out[8];
    int32_t count = 0;
    ASSERT_EQ(0, KXDB2_GetSecurityHandles(n, 0, 8, out, &count));
    ASSERT_EQ(4, count);
    EXPECT_EQ(h[2], out[0]);
    EXPECT_EQ(h[1], out[1]);
    EXPECT_EQ(h[3], out[2]);
    EXPECT_EQ(h[0], out[3]);
    // Update needs an exclusive lock; the change reaches the file at unlock.
    KXDBSecurityUpdate u;
    std::memset(&u, 0, sizeof u);
    std::strcpy(u.name, "Renamed");
    u.set_name = 1;
    EXPECT_EQ(-320, KXDB1_UpdateSecurity(h[1], &u));
    ASSERT_EQ(0, KXDB1_LockSecurity(h[1], 128));
    EXPECT_EQ(0, KXDB1_UpdateSecurity(h[1], &u));
    EXPECT_EQ(0, KXDB1_UnlockSecurity(h[1]));
    KXDBSecurityInfo info;
    EXPECT_EQ(0, KXDB1_GetSecurityInfo(h[1], &info));
    EXPECT_STREQ("Renamed", info.name);
    // Deleting the highest file number lets the next add reuse it.
    EXPECT_TRUE(fs::exists(dir_ / "F4.DAT"));
    // The fourth security added has file number 4, wherever the sort has put it in the list.
    // Deleting it removes its data file at once, and its handle then names nothing.
    EXPECT_EQ(0, KXDB1_DeleteSecurity(h[3], 0));
    EXPECT_FALSE(fs::exists(dir_ / "F4.DAT"));
    EXPECT_EQ(-191, KXDB1_GetSecurityInfo(h[3], &info));
    // Handle 0 names no security, whatever directory number it carries.
    EXPECT_EQ(-191, KXDB1_GetSecurityInfo(0, &info));
    KXDBSecurityID id;
    EXPECT_EQ(-191, KXDB1_GetSecurityID(0, &id));
    KXDBSecurityInfo again = DailyInfo("S9", "new");
    ASSERT_EQ(0, KXDB1_AddSecurity(n, &again, 0));
    EXPECT_TRUE(fs::exists(dir_ / "F4.DAT"));
    ASSERT_EQ(0, KXDB1_CloseDirectory(n));
    // Four were added, one deleted and one added again, so MASTER lists 4.
    EXPECT_EQ(4, U16(ReadAll(dir_ / "MASTER"), 0));
}

// The lock table has room for 24 securities, so 25 are added to overrun it by one. The two refused
// attempts at the start, a second lock on h[0] and the unknown level 33 on h[1], must take no
// place; if they did, the loop would fail before h[23].
TEST_F(Folder, LockLevelsAndTheLockTable) {
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    KXDBSecurityHandle h[25];
    for (int i = 0; i < 25; ++i) {
        KXDBSecurityInfo info = DailyInfo("L" + std::to_string(i), "L");
        ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
        h[i] = info.handle;
    }
    EXPECT_EQ(0, KXDB1_LockSecurity(h[0], 32));
    EXPECT_EQ(-321, KXDB1_LockSecurity(h[0], 32));
    int32_t status = -1, type = -1;
    EXPECT_EQ(0, KXDB1_GetSecurityLockedStatus(h[0], &status, &type));
    EXPECT_EQ(1, status);
    EXPECT_EQ(32, type);
    EXPECT_EQ(-324, KXDB1_LockSecurity(h[1], 33));
    // h[0] is locked already, so these 23 fill the table to 24 and the next lock answers -322.
    for (int i = 1; i < 24; ++i) ASSERT_EQ(0, KXDB1_LockSecurity(h[i], 16)) << i;
    EXPECT_EQ(-322, KXDB1_LockSecurity(h[24], 16));
    EXPECT_EQ(-320, KXDB1_UnlockSecurity(h[24]));
    // Shutdown releases everything and closes the folder.
    EXPECT_EQ(-399, KXDB1_Shutdown());
    EXPECT_FALSE(HasWorkingFiles(dir_));
    // Brings the library up again for TearDown, and shows that a Shutdown with 24 locks held
    // leaves nothing that would stop a new start.
    EXPECT_EQ(0, KXDB1_Initialize("QV3", "tester", 9100));
}

// Locking a security checks its data file against its size. What is really there counts, not what
// the header says: a file with too high a count is put right, and one too short to have a header
// is treated as empty until something is written.
TEST_F(Folder, DataFileShorterThanItsHeaderCountIsRepaired) {
    WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "ALPHA", 20050103, 20050110, 'D', "ALPHA"},
                                          {2, 5, "BETA", 20050103, 20050110, 'D', "BETA"}}));
    WriteAll(dir_ / "F1.DAT", DataFile(5, {20050103, 20050104}, /*stored_count=*/10));
    WriteAll(dir_ / "F2.DAT", Bytes{0x00, 0x00});
    const uint8_t n = Open();
    KXDBSecurityInfo info;
    KXDB1_GetFirstSecurityInfo(n, &info);
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, 32));
    ASSERT_EQ(0, KXDB1_UnlockSecurity(info.handle));
    Bytes f1 = ReadAll(dir_ / "F1.DAT");
    // Five fields make 20-byte records, and the header has the size of one, so two records give 60
    // bytes.
    ASSERT_EQ(3u * 20, f1.size());              // both records kept
    EXPECT_EQ(3, U16(f1, 2));                   // count 2, stored plus one
    // Shorter than its header: no records, and the file is not touched.
    KXDB1_GetNextSecurityInfo(info.handle, &info);
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, 32));
    // Starts at a wrong value, so that the 0 below must have been written by the call.
    uint16_t count = 9;
    EXPECT_EQ(0, KXDB1_GetDataRecordCount(info.handle, &count));
    EXPECT_EQ(0, count);
    KXDBPriceRecord r;
    EXPECT_EQ(-300, KXDB1_ReadDataRec(info.handle, &r));
    EXPECT_EQ(0, KXDB1_UnlockSecurity(info.handle));
    EXPECT_EQ((Bytes{0x00, 0x00}), ReadAll(dir_ / "F2.DAT"));
    // A first write gives it a header again.
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, 32));
    KXDBPriceRecord w{};
    w.date = 20050103;
    w.close = 5;
    ASSERT_EQ(0, KXDB2_WriteDataRec(info.handle, &w, 0));
    ASSERT_EQ(0, KXDB1_UnlockSecurity(info.handle));
    const Bytes f2 = ReadAll(dir_ / "F2.DAT");
    // The header is made along with the first record: two units of 20 bytes, and a stored count of
    // 2 for one record.
    ASSERT_EQ(2u * 20, f2.size());
    EXPECT_EQ(2, U16(f2, 2));
}

// One damaged folder and the result its open must give. An empty xmaster means that no XMASTER is
// written for the row.
struct BadMaster { const char* what; Bytes master; Bytes xmaster; int32_t rc; };

TEST_F(Folder, DamagedMasterFilesAreRefusedAndLeftAlone) {
    // One entry is there while the header declares three.
    Bytes truncated = MasterFile({{1, 5, "ALPHA", 20050103, 20050110, 'D', "ALPHA"}}, /*declared=*/3);
    Bytes shortheader(20, 0);
    Bytes good = MasterFile({{1, 5, "ALPHA", 20050103, 20050110, 'D', "ALPHA"}});
    Bytes badx(150, 0xEE);
    Bytes newerx(150, 0);
    // The magic number has to be right here, low byte first as 0x4D58FE5D, or the open would stop
    // at -355 as in the garbled row and never get to the version. The version is stored low byte
    // first too: 0x0321 is 801.
    newerx[0] = 0x5D; newerx[1] = 0xFE; newerx[2] = 0x58; newerx[3] = 0x4D;
    newerx[4] = 0x21; newerx[5] = 0x03;          // version 801
    const BadMaster cases[] = {
        {"entries missing", truncated, {}, -370},
        {"header cut short", shortheader, {}, -370},
        {"XMASTER magic garbled", good, badx, -355},
        {"XMASTER from a newer version", good, newerx, -247},
    };
    for (const auto& c : cases) {
        // Clears what the row before left, above all its XMASTER, which would otherwise decide the
        // result of the next one.
        for (auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        WriteAll(dir_ / "MASTER", c.master);
        if (!c.xmaster.empty()) WriteAll(dir_ / "XMASTER", c.xmaster);
        // Starts at 7 so that the 0 checked below shows the refused open clearing the number.
        uint8_t n = 7;
        EXPECT_EQ(c.rc, KXDB1_OpenDirectory(dir_.c_str(), &n, 0)) << c.what;
        EXPECT_EQ(0, n) << c.what;
        EXPECT_EQ(c.master, ReadAll(dir_ / "MASTER")) << c.what;
        EXPECT_FALSE(fs::exists(dir_ / "EMASTER")) << c.what;
        EXPECT_FALSE(HasWorkingFiles(dir_)) << c.what;
    }
}

// The EMASTER entry agrees with MASTER in file number, fields, symbol, name, periodicity and
// dates, so that its mark "77" is what brings the refusal. The library's own entries begin with
// '4' or '6' in the tests above.
TEST_F(Folder, EMasterEntryOfANewerFormatIsRefused) {
    WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "ALPHA", 20050103, 20050110, 'D', "ALPHA"}}));
    Bytes e(2 * 192, 0);
    e[0] = 1;
    e[192] = '7'; e[193] = '7';
    e[192 + 2] = 1;
    e[192 + 6] = 5;
    std::memcpy(&e[192 + 11], "ALPHA", 5);
    std::memcpy(&e[192 + 32], "ALPHA", 5);
    e[192 + 60] = 'D';
    // EMASTER keeps dates as floats counted from 1900: 20050103 - 19000000 = 1050103. Whole
    // numbers of this size fit a float exactly.
    float d = 1050103, l = 1050110;
    std::memcpy(&e[192 + 64], &d, 4);
    std::memcpy(&e[192 + 72], &l, 4);
    WriteAll(dir_ / "EMASTER", e);
    uint8_t n = 0;
    EXPECT_EQ(-247, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    EXPECT_EQ(e, ReadAll(dir_ / "EMASTER"));
    EXPECT_FALSE(HasWorkingFiles(dir_));
}

// Runs `body` in a child process that has given up root rights; its exit code is the result.
template <typename F>
int AsNobody(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because a process that has given up root can no longer change its
        // group. The codes 100 here and 101 below, for a child that did not exit by itself, stay
        // clear of the small codes the bodies return.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// The library is started inside the children and never in this process, so each child begins with
// it down and under the rights it has by then. The parent lays out the files, changes the folder's
// rights between the two runs and looks at what is left.
TEST(FolderRights, FoldersWithoutRightsAreRefusedOrReadOnly) {
    const fs::path dir = NewFolder("rights");
    WriteAll(dir / "MASTER", MasterFile({{1, 5, "ALPHA", 20050103, 20050110, 'D', "ALPHA"}}));
    WriteAll(dir / "F1.DAT", DataFile(5, {20050103}));
    const Bytes master = ReadAll(dir / "MASTER");
    ::chmod((dir / "MASTER").c_str(), 0644);
    ::chmod((dir / "F1.DAT").c_str(), 0644);
    // Without any rights on the folder: access denied.
    ::chmod(dir.c_str(), 0700);
    EXPECT_EQ(0, AsNobody([&] {
        if (KXDB1_Initialize("QV3", "nobody", 9100) != 0) return 1;
        uint8_t n = 0;
        const int rc = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
        KXDB1_Shutdown();
        // An exit code has 8 bits, too few for -294, so the comparison is made in the child, which
        // answers 0 for the expected result.
        return rc == -294 ? 0 : 2;
    }));
    // Readable but not writable: opened read-only, changes refused, nothing written.
    // Its working files then live in the library's temporary folder.
    ::chmod(dir.c_str(), 0755);
    const fs::path temp = NewFolder("rights-temp");
    ::chmod(temp.c_str(), 0777);
    // Counts the working files in the temporary folder by their name: 5 characters, 3 digits and a
    // 4-character extension make the 12. Nothing else in that folder counts.
    auto working_in_temp = [&temp] {
        int n = 0;
        for (auto& e : fs::directory_iterator(temp)) {
            const std::string name = e.path().filename().string();
            n += name.size() == 12 && name.rfind("~KXDB", 0) == 0;  // ~KXDB + 3 hex digits + extension
        }
        return n;
    };
    // Each step that fails has an exit code of its own, so the number in the test's message tells
    // which one it was.
    EXPECT_EQ(0, AsNobody([&] {
        ::setenv("TMPDIR", temp.c_str(), 1);
        if (KXDB1_Initialize("QV3", "nobody", 9100) != 0) return 1;
        uint8_t n = 0;
        if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) != 0) return 2;
        if (working_in_temp() != 4) return 7;
        KXDBDirectoryStatus st;
        if (KXDB1_GetDirectoryStatus(n, nullptr, &st) != 0 || st.read_only != 1) return 3;
        KXDBSecurityInfo info = DailyInfo("NEW", "new");
        if (KXDB1_AddSecurity(n, &info, 0) != -361) return 4;
        KXDB1_GetFirstSecurityInfo(n, &info);
        // In a read-only folder the write lock (32) is refused with the same -361 as adding a
        // security, while the read lock (16) is still given.
        if (KXDB1_LockSecurity(info.handle, 32) != -361) return 5;
        if (KXDB1_LockSecurity(info.handle, 16) != 0) return 6;
        KXDB1_Shutdown();
        // The working files must go with Shutdown, although this child never closes the folder
        // itself.
        return working_in_temp() == 0 ? 0 : 8;
    }));
    EXPECT_EQ(master, ReadAll(dir / "MASTER"));
    EXPECT_FALSE(fs::exists(dir / "EMASTER"));
    EXPECT_FALSE(HasWorkingFiles(dir));
    RemoveFolder(dir);
    RemoveFolder(temp);
}

// Runs `body` in a child process; its exit code, or 128 + the signal that ended it.
template <typename F>
int InChild(F body) {
    // The child leaves through _exit, so that it runs none of the test program's exit handlers and
    // does not write out buffered output a second time. A child killed by SIGKILL, signal 9, gives
    // 128 + 9 = 137.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255;
}

// A child opens the folder for writing, which rewrites MASTER (its size is
// off) and EMASTER (its dates are behind), and is killed inside the rewrite
// of one of them, after its temporary file is made or after it is written
// whole. Each file is then its old self or the new one, never empty, and the
// next open and close write both as a run that was not killed does, byte for
// byte, keeping their rights.
TEST(MasterRewrite, AKillInsideTheRewriteLeavesTheOldFileOrTheNew) {
    const std::vector<MasterRow> before = {{1, 5, "ALPHA", 20050103, 20050110, 'D', "ALPHA"},
                                           {2, 5, "BETA", 20050103, 20050110, 'D', "BETA"}};
    std::vector<MasterRow> after = before;
    // Just BETA's last date moves, from the 10th to the 17th, which is also the last record
    // lay_out puts in F2.DAT. An EMASTER built from the earlier rows is therefore behind.
    after[1].last = 20050117;
    // Opens the folder for writing, taking over the registration a killed
    // caller of the same name left; closes it again when asked.
    auto open_folder = [](const fs::path& dir, const char* kill_in, kxdb::TMasterWriteStage stage, bool close) {
        // The hook is set in the child, so it ends with that child and the later runs from this
        // process start without one. With kill_in null no hook is set and the stage has no effect.
        return InChild([&] {
            if (kill_in)
                kxdb::MasterWriteHook() = [=](const std::string& name, kxdb::TMasterWriteStage at) {
                    // SIGKILL can't be caught, so no clean-up runs: the temporary file, the
                    // working files and the caller's registration stay as they were at that
                    // moment. That is why the open below asks for KXDB_OPEN_REUSE_USER.
                    if (fs::path(name).filename() == kill_in && at == stage) ::raise(SIGKILL);
                };
            if (KXDB1_Initialize("QV3", "tester", 9100) != 0) return 1;
            uint8_t n = 0;
            if (KXDB1_OpenDirectory(dir.c_str(), &n, KXDB_OPEN_REUSE_USER) != 0) return 2;
            // Without close the child ends with the folder still open, which keeps the master
            // files as the open wrote them, before a close could write them again.
            return !close || KXDB1_CloseDirectory(n) == 0 ? 0 : 3;
        });
    };
    // MASTER and EMASTER as an earlier run left them, then MASTER moved on by
    // another program: a newer last date and a spare entry at its end.
    auto lay_out = [&](const fs::path& dir) {
        WriteAll(dir / "MASTER", MasterFile(before));
        WriteAll(dir / "F1.DAT", DataFile(5, {20050103, 20050110}));
        WriteAll(dir / "F2.DAT", DataFile(5, {20050103, 20050117}));
        ASSERT_EQ(0, InChild([&] {
            if (KXDB1_Initialize("QV3", "tester", 9100) != 0) return 1;
            uint8_t n = 0;
            if (KXDB1_OpenDirectory(dir.c_str(), &n, 0) != 0) return 2;
            return KXDB1_CloseDirectory(n) == 0 ? 0 : 3;
        }));
        Bytes master = MasterFile(after);
        // The spare entry makes the file 4 * 53 bytes for two securities. The rewrite drops it,
        // which gives the 3 * 53 checked below.
        PutZeros(master, 53);
        WriteAll(dir / "MASTER", master);
        ::chmod((dir / "EMASTER").c_str(), 0640);
    };
    // What an open writes, and what it leaves once closed, when nobody is killed.
    const fs::path reference = NewFolder("rewrite-ref");
    lay_out(reference);
    ASSERT_EQ(0, open_folder(reference, nullptr, kxdb::TMasterWriteStage::kTempMade, false));
    const Bytes new_master = ReadAll(reference / "MASTER"), new_emaster = ReadAll(reference / "EMASTER");
    ASSERT_EQ(3u * 53, new_master.size());
    ASSERT_EQ(3u * 192, new_emaster.size());
    RemoveFolder(reference);
    const fs::path closed = NewFolder("rewrite-closed");
    lay_out(closed);
    ASSERT_EQ(0, open_folder(closed, nullptr, kxdb::TMasterWriteStage::kTempMade, true));
    const Bytes closed_master = ReadAll(closed / "MASTER"), closed_emaster = ReadAll(closed / "EMASTER");
    // The rights an unkilled run leaves on EMASTER, after lay_out has set them to 0640; each
    // killed and repeated run is measured against them.
    struct stat ref_st {};
    ASSERT_EQ(0, ::stat((closed / "EMASTER").c_str(), &ref_st));
    RemoveFolder(closed);

    struct Case { const char* file; kxdb::TMasterWriteStage stage; };
    const Case cases[] = {
        {"EMASTER", kxdb::TMasterWriteStage::kTempMade},
        {"EMASTER", kxdb::TMasterWriteStage::kTempWritten},
        {"MASTER", kxdb::TMasterWriteStage::kTempMade},
        {"MASTER", kxdb::TMasterWriteStage::kTempWritten},
    };
    for (const Case& c : cases) {
        const std::string row = std::string(c.file) + (c.stage == kxdb::TMasterWriteStage::kTempMade ? " made" : " written");
        const fs::path dir = NewFolder("rewrite");
        lay_out(dir);
        const Bytes old_master = ReadAll(dir / "MASTER"), old_emaster = ReadAll(dir / "EMASTER");
        // If an old file equalled the new one, the check for either of them after the kill would
        // prove nothing about the rewrite.
        ASSERT_NE(old_master, new_master) << row;
        ASSERT_NE(old_emaster, new_emaster) << row;

        // Any other code means that the named stage was never reached or that the library failed
        // earlier, and the row would then not test a kill at all.
        EXPECT_EQ(128 + SIGKILL, open_folder(dir, c.file, c.stage, true)) << row << ": the child was not killed there";
        const Bytes master = ReadAll(dir / "MASTER"), emaster = ReadAll(dir / "EMASTER");
        // Both files are checked whichever one the kill was aimed at, as the other may have been
        // rewritten already or not yet.
        EXPECT_TRUE(master == old_master || master == new_master) << row << ": MASTER of " << master.size() << " bytes";
        EXPECT_TRUE(emaster == old_emaster || emaster == new_emaster) << row << ": EMASTER of " << emaster.size() << " bytes";

        // Opens the folder over what the killed child left behind, and closes it. The result is
        // compared with the closed reference and not with new_master, which was taken before a
        // close.
        EXPECT_EQ(0, open_folder(dir, nullptr, kxdb::TMasterWriteStage::kTempMade, true)) << row;
        EXPECT_EQ(ReadAll(dir / "MASTER"), closed_master) << row;
        EXPECT_EQ(ReadAll(dir / "EMASTER"), closed_emaster) << row;
        struct stat st {};
        ASSERT_EQ(0, ::stat((dir / "EMASTER").c_str(), &st)) << row;
        EXPECT_EQ(st.st_mode & 0777, ref_st.st_mode & 0777) << row << ": the file keeps its rights";
        RemoveFolder(dir);
    }
}

TEST_F(Folder, StatusOfOpenAndClosedFolders) {
    KXDBDirectoryStatus st;
    // Directory number 0 with a path asks about a folder that is not open; further down, the
    // number with a null path asks about the open one.
    EXPECT_EQ(0, KXDB1_GetDirectoryStatus(0, dir_.c_str(), &st));
    EXPECT_EQ(40u, st.size);
    EXPECT_EQ(1u, st.exists);
    EXPECT_EQ(0u, st.indexed);
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    KXDBSecurityInfo info = DailyInfo("A", "A");
    KXDB1_AddSecurity(n, &info, 0);
    EXPECT_EQ(0, KXDB1_GetDirectoryStatus(n, nullptr, &st));
    EXPECT_EQ(1u, st.open_by_caller);
    EXPECT_EQ(1u, st.indexed);
    EXPECT_EQ(n, st.directory);
    EXPECT_EQ(1u, st.securities);
    char path[260];
    EXPECT_EQ(0, KXDB1_GetDataPath(n, path, 1));
    EXPECT_EQ(dir_.string(), path);
    char name[261];
    EXPECT_EQ(0, KXDB2_GetSecurityFileName(info.handle, name, 3));
    EXPECT_EQ((dir_ / "F.DAT").string(), name);  // not locked: no number part
    // With any lock held the file number is known, so the same call now gives F1.DAT.
    KXDB1_LockSecurity(info.handle, 16);
    EXPECT_EQ(0, KXDB2_GetSecurityFileName(info.handle, name, 3));
    EXPECT_EQ((dir_ / "F1.DAT").string(), name);
    EXPECT_EQ(-124, KXDB2_GetSecurityFileName(info.handle, name, 16));
}

// MASTER takes the first 255 securities of the list and XMASTER the rest, and the place in the
// list decides, not the file number. MASTER has a single byte for a file number, so a security
// that lands there with a number above 255 must be given a free one, and its data file renamed,
// when the folder closes.
TEST_F(Folder, ThreeHundredSecuritiesSpillIntoXMasterAndFileNumbersFitTheirMaster) {
    uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    KXDBSecurityHandle first = 0;
    for (int i = 0; i < 300; ++i) {
        KXDBSecurityInfo info = DailyInfo("X" + std::to_string(i), "x");
        ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0)) << i;
        if (i == 0) first = info.handle;
    }
    EXPECT_TRUE(fs::exists(dir_ / "F300.MWD"));
    // Free file number 1, then put a new security (file number 301) at the head of the list.
    ASSERT_EQ(0, KXDB1_DeleteSecurity(first, 0));
    KXDBSecurityInfo head = DailyInfo("HEAD", "head");
    KXDBSecurityInfo second;
    ASSERT_EQ(0, KXDB1_GetFirstSecurityInfo(n, &second));
    // Inserted before the security whose handle is given. The new number is 301, one above the
    // highest, although 1 is free. The list is then HEAD (301), X1 (2) to X299 (300).
    ASSERT_EQ(0, KXDB1_AddSecurity(n, &head, second.handle));
    EXPECT_TRUE(fs::exists(dir_ / "F301.MWD"));
    ASSERT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_FALSE(HasWorkingFiles(dir_));
    const Bytes master = ReadAll(dir_ / "MASTER");
    EXPECT_EQ(255, U16(master, 0));
    EXPECT_EQ(1, master[53]);                    // HEAD now has file number 1 ...
    EXPECT_EQ("HEAD          ", std::string(master.begin() + 53 + 36, master.begin() + 53 + 50));
    EXPECT_TRUE(fs::exists(dir_ / "F1.DAT"));    // ... and its data file moved there
    EXPECT_FALSE(fs::exists(dir_ / "F301.MWD"));
    const Bytes x = ReadAll(dir_ / "XMASTER");
    // MASTER holds HEAD and X1 to X254, which leaves X255 to X299 for XMASTER: 45 entries of 150
    // bytes and a header of the same size. Their file numbers, 256 to 300, can stay as they are.
    ASSERT_EQ(46u * 150, x.size());
    EXPECT_EQ(0x4D58FE5Du, U32(x, 0));
    EXPECT_EQ(45u, U32(x, 10));
    for (int k = 1; k <= 45; ++k) EXPECT_GE(U32(x, k * 150 + 65), 256u) << k;
    // Everything comes back on the next open.
    n = Open();
    int32_t count = 0;
    KXDB1_GetSecurityCount(n, &count);
    EXPECT_EQ(300, count);
}

TEST_F(Folder, ACallerWhoseRegistrationWasRemovedIsEvicted) {
    const uint8_t n = Open(KXDB_OPEN_CREATE_MASTER, 3);
    KXDBSecurityInfo info = DailyInfo("A", "A");
    ASSERT_EQ(0, KXDB1_AddSecurity(n, &info, 0));
    // Another program's clean-up zeroes this caller's user record.
    Bytes users = ReadAll(dir_ / "~KXDB.USR");
    // User records are 71 bytes long, and this caller's is the second unit of the file. The first
    // one is left alone.
    std::fill(users.begin() + 71, users.begin() + 142, 0);
    WriteAll(dir_ / "~KXDB.USR", users);
    // Kept apart because info is handed to the next call, which is expected to fail.
    const KXDBSecurityHandle h = info.handle;
    EXPECT_EQ(-363, KXDB1_GetFirstSecurityInfo(n, &info));
    EXPECT_EQ(-363, KXDB1_LockSecurity(h, 16));
    KXDBDirectoryStatus st;
    // The status call still works for an evicted caller and is how it learns what happened. It can
    // still close the folder too.
    KXDB1_GetDirectoryStatus(n, nullptr, &st);
    EXPECT_EQ(1u, st.evicted);
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
}

// Two securities of one key, each with one copy of it (no EMASTER): nothing
// tells which of them holds it, never the order of their entries, so both
// are left out, told and kept in the master files; asked, the open merges
// the later into the first instead.
TEST_F(Folder, DuplicateSecuritiesAreLeftOutOrMergedWhenAsked) {
    WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "DUP ONE", 20050103, 20050105, 'D', "DUP"},
                                          {2, 5, "DUP TWO", 20050104, 20050105, 'D', "DUP"}}));
    WriteAll(dir_ / "F1.DAT", DataFile(5, {20050103, 20050105}));
    WriteAll(dir_ / "F2.DAT", DataFile(5, {20050104, 20050105}));
    uint8_t n = Open(0, 2);
    char text[512] = {};
    // One byte less than the buffer, so that the zero it was filled with still ends the text.
    KXDB1_GetErrorMessage(2, text, sizeof text - 1);
    EXPECT_STREQ("MASTER: entry 1 (DUP D) holds the key of entry 2 (DUP) too, and nothing tells which of them has "
                 "it; MASTER: entry 2 (DUP D) holds the key of entry 1 (DUP) too, and nothing tells which of them "
                 "has it; they were left out of the folder, and the master files keep them as they are.",
                 text);
    int32_t count = 0;
    KXDB1_GetSecurityCount(n, &count);
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, KXDB1_CloseDirectory(n));
    EXPECT_EQ(3 * 53u, ReadAll(dir_ / "MASTER").size()) << "both entries kept";
    // The first open must have left both entries in MASTER, or there would be nothing here to
    // merge. This time the open answers 0, as no security is left out.
    n = Open(KXDB_OPEN_MERGE_DUPLICATES);
    count = 0;
    KXDB1_GetSecurityCount(n, &count);
    EXPECT_EQ(1, count);
    KXDBSecurityInfo info;
    // The one security is the first and the last at once, so even this call answers 6.
    ASSERT_EQ(6, KXDB1_GetFirstSecurityInfo(n, &info));
    EXPECT_STREQ("DUP ONE", info.name);
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, 16));
    KXDBPriceRecord recs[4];
    // Goes in as the room in recs and comes back as the number read. The files hold the 3rd and
    // 5th, and the 4th and 5th; the shared date is kept once, so three records come for the four
    // asked, with result 52.
    uint16_t got = 4;
    EXPECT_EQ(52, KXDB2_ReadMultipleRecs(info.handle, recs, nullptr, &got, 3));
    ASSERT_EQ(3, got);
    EXPECT_EQ(20050103, recs[0].date);
    EXPECT_EQ(20050104, recs[1].date);
    EXPECT_EQ(20050105, recs[2].date);
    EXPECT_EQ(11.0f, recs[2].close);             // the kept security's record of the 5th
}

TEST_F(Folder, AHundredAndTwentyFiveDirectoriesAtOnce) {
    std::vector<uint8_t> numbers;
    // The first 25 with working files (each keeps its user file open and locked),
    // the others plain folders without master files.
    for (int i = 0; i < 125; ++i) {
        const fs::path sub = dir_ / ("d" + std::to_string(i));
        uint8_t n = 0;
        const bool build = i < 25;
        // A new folder with master files answers 4 and one without them 1, so both kinds fill the
        // same table of 125.
        ASSERT_EQ(build ? 4 : 1, KXDB1_OpenDirectory(sub.c_str(), &n, KXDB_OPEN_CREATE_FOLDER |
                                                                     (build ? KXDB_OPEN_CREATE_MASTER : 0)))
            << i;
        numbers.push_back(n);
    }
    uint8_t n = 0;
    // The table is full, so the 126th folder is refused with -369.
    EXPECT_EQ(-369, KXDB1_OpenDirectory((dir_ / "one-more").c_str(), &n, KXDB_OPEN_CREATE_FOLDER));
    // Every directory is still usable with all of them open.
    KXDBSecurityInfo info = DailyInfo("A", "A");
    EXPECT_EQ(0, KXDB1_AddSecurity(numbers[0], &info, 0));
    EXPECT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE));
    ASSERT_EQ(0, KXDB1_CloseDirectory(numbers[6]));
    // The number freed by the close is the single one left in the full table, so the folder must
    // get it back. Its master files were created by the first open, so the result is now 0.
    EXPECT_EQ(0, KXDB1_OpenDirectory((dir_ / "d6").c_str(), &n, 0));
    EXPECT_EQ(numbers[6], n);
}

}  // namespace
