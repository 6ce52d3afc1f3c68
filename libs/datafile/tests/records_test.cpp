// records_test.cpp — a security's price records: finding, reading, writing,
// inserting, deleting, reshaping, composites and periodicity conversion, on
// data files built byte by byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

// Three daily securities: ALPHA (F1, 3 records), BETA (F2, 4 records), EMPTY (F3).
class DataRecords : public ::testing::Test {
protected:
    // Each test gets a new folder with a MASTER index and three hand-built data files before the
    // library starts. EMPTY has an index entry but no records. Initialize runs before
    // OpenDirectory, and the three handles are computed last because they need the directory
    // number that the open stores in n_.
    void SetUp() override {
        dir_ = NewFolder("records");
        WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "ALPHA", 20050103, 20050107, 'D', "ALPHA"},
                                              {2, 5, "BETA", 20050103, 20050110, 'D', "BETA"},
                                              {3, 5, "EMPTY", 20050103, 20050103, 'D', "EMPTY"}}));
        WriteAll(dir_ / "F1.DAT", DataFile(5, {20050103, 20050105, 20050107}));
        WriteAll(dir_ / "F2.DAT", DataFile(5, {20050103, 20050104, 20050105, 20050110}));
        WriteAll(dir_ / "F3.DAT", DataFile(5, {}));
        ASSERT_EQ(0, KXDB1_Initialize("QV3", "records", 9100));
        ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n_, 0));
        alpha_ = Handle(1);
        beta_ = Handle(2);
        empty_ = Handle(3);
    }
    // Shutdown comes before the folder is removed, so the library has ended its session by the
    // time its files are deleted.
    void TearDown() override {
        KXDB1_Shutdown();
        RemoveFolder(dir_);
    }
    // A handle carries the directory number in its top byte and the security's slot below it:
    // directory 1 and slot 2 give 0x01000002. Slots follow the order of the MASTER entries, so
    // Handle(2) is BETA.
    KXDBSecurityHandle Handle(int slot) const { return (static_cast<int32_t>(n_) << 24) | slot; }
    // The folder opened again after its files were replaced.
    void Reopen() {
        // The caller must have called Shutdown first. Only n_ is refreshed here; alpha_, beta_ and
        // empty_ keep their old values and so hold good only if the directory gets the same number
        // again.
        ASSERT_EQ(0, KXDB1_Initialize("QV3", "records", 9100));
        ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n_, 0));
    }
    // The count of a security locked for writing here.
    uint16_t WriteLockedCount(KXDBSecurityHandle h) {
        // The lock stays in place on return, and later calls in the test rely on it. The check is
        // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(0, KXDB1_LockSecurity(h, KXDB_LOCK_WRITE));
        uint16_t count = 0;
        KXDB1_GetDataRecordCount(h, &count);
        return count;
    }
    // Needs a locked security and moves its current position to the end, so a test that goes on by
    // position must seek again. Any nonzero code ends the loop, which means that a failed read
    // shows up as a shorter or empty list.
    std::vector<int32_t> Dates(KXDBSecurityHandle h) {
        std::vector<int32_t> out;
        KXDB1_SeekBeginData(h);
        KXDBPriceRecord r;
        while (KXDB1_ReadDataRec(h, &r) == 0) out.push_back(r.date);
        return out;
    }
    fs::path dir_;
    uint8_t n_ = 0;
    KXDBSecurityHandle alpha_ = 0, beta_ = 0, empty_ = 0;
};

TEST_F(DataRecords, FindByDateInEachMode) {
    ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_READ));
    // One search in ALPHA (3, 5 and 7 January): the date asked for, the mode, then the expected
    // return code, date and record number. A neighbouring record gives 25 and its own date; a
    // failed search leaves the date as asked and sets the number to 0.
    struct Case { int32_t date; int mode; int32_t rc; int32_t found; uint16_t number; };
    const Case cases[] = {
        {20050105, 2, 0, 20050105, 2},     // exact
        {20050104, 0, 25, 20050103, 1},    // previous
        {20050104, 1, 25, 20050105, 2},    // next
        {20050104, 2, -148, 20050104, 0},  // no exact record
        {20041231, 1, 25, 20050103, 1},    // before the first, next
        {20041231, 0, -145, 20041231, 0},  // before the first, previous
        {20050110, 0, 25, 20050107, 3},    // after the last, previous
        {20050110, 1, -146, 20050110, 0},  // after the last, next
    };
    for (const auto& c : cases) {
        KXDBDateTime at{c.date, 0};
        // Starts at a value that no case expects, so the 0 of a failed search is known to have
        // been written by the call.
        uint16_t number = 99;
        EXPECT_EQ(c.rc, KXDB1_FindDataDate(alpha_, &at, &number, c.mode)) << c.date << " mode " << c.mode;
        EXPECT_EQ(c.found, at.date) << c.date << " mode " << c.mode;
        EXPECT_EQ(c.number, number) << c.date << " mode " << c.mode;
    }
    KXDBDateTime at{};
    uint16_t number = 0;
    // EMPTY is locked, so -194 comes from its having no records. BETA has a record on this very
    // date but is not locked, which gives -320 instead.
    ASSERT_EQ(0, KXDB1_LockSecurity(empty_, KXDB_LOCK_READ));
    at.date = 20050105;
    EXPECT_EQ(-194, KXDB1_FindDataDate(empty_, &at, &number, 0));
    EXPECT_EQ(-320, KXDB1_FindDataDate(beta_, &at, &number, 0));
}

TEST_F(DataRecords, ReadForwardsBackwardsAndBetweenDates) {
    ASSERT_EQ(0, KXDB1_LockSecurity(beta_, KXDB_LOCK_READ));
    uint16_t count = 0;
    EXPECT_EQ(0, KXDB1_GetDataRecordCount(beta_, &count));
    EXPECT_EQ(4, count);
    KXDBPriceRecord recs[10];
    // The count goes in as the most records wanted and comes back as the number read. Ten asked
    // and four found gives 52; a request that is met in full gives 0. Mode 3 without a date starts
    // at the current position.
    count = 10;
    EXPECT_EQ(0, KXDB1_SeekBeginData(beta_));
    EXPECT_EQ(52, KXDB2_ReadMultipleRecs(beta_, recs, nullptr, &count, 3));
    ASSERT_EQ(4, count);
    EXPECT_EQ(20050110, recs[3].date);
    EXPECT_EQ(13.0f, recs[3].close);             // fixture: close of record k is 10 + k
    EXPECT_EQ(0x1F, recs[3].fields);
    EXPECT_EQ(0.0f, recs[3].open);               // not in the mask
    KXDBPriceRecord one;
    // The multiple read left the position behind the fourth record, so a single read has nothing
    // to return.
    EXPECT_EQ(-300, KXDB1_ReadDataRec(beta_, &one));
    // Backwards: five records ending at the third give the first three, oldest first.
    KXDBDateTime at{20050105, 0};
    count = 5;
    EXPECT_EQ(52, KXDB2_ReadBackMultipleRecs(beta_, recs, &at, &count, 2));
    ASSERT_EQ(3, count);
    EXPECT_EQ(20050103, recs[0].date);
    EXPECT_EQ(20050105, recs[2].date);
    count = 5;                                   // nothing is left before them
    EXPECT_EQ(52, KXDB2_ReadBackMultipleRecs(beta_, recs, nullptr, &count, 3));
    EXPECT_EQ(0, count);
    // Between dates: the end falls between two records.
    KXDBDateTime first{20050104, 0}, last{20050107, 0};
    count = 10;
    EXPECT_EQ(0, KXDB2_ReadMultipleRecsByDates(beta_, recs, &first, &last, &count, 1));
    ASSERT_EQ(2, count);
    EXPECT_EQ(20050105, recs[1].date);
    int16_t number = 0;
    KXDBDateTime pos{};
    EXPECT_EQ(0, KXDB1_GetCurrentDataPos(beta_, &number, &pos));
    EXPECT_EQ(4, number);
    EXPECT_EQ(20050110, pos.date);
    // Four records lie in this range but there is room for two: 53 reports that the buffer filled
    // up before the range ended.
    count = 2;
    first.date = 20050103;
    last.date = 20050110;
    EXPECT_EQ(53, KXDB2_ReadMultipleRecsByDates(beta_, recs, &first, &last, &count, 1));
    EXPECT_EQ(2, count);
    uint16_t in_range = 0;
    // The end date, 6 January, has no record of its own; 4 and 5 January are counted.
    first.date = 20050104;
    last.date = 20050106;
    EXPECT_EQ(0, KXDB1_GetRecordCountForDateRange(beta_, &first, &last, &in_range));
    EXPECT_EQ(2, in_range);
}

TEST_F(DataRecords, IntradayRecordKeepsItsDiskDateAndTimeBytes) {
    KXDBSecurityInfo info = DailyInfo("TICKS", "intraday");
    info.periodicity = 'I';
    info.interval = 5;
    // Four fields of four bytes each make a 16-byte record on disk.
    info.fields = 0x87;                           // date, close, volume, time
    ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE));
    KXDBPriceRecord r = Rec(20050404, 12.5f, 1030123);
    // The value is dropped on writing, since the file has no column for it, and reads back as 0
    // further down.
    r.open_interest = 77;                         // not a field of this security
    ASSERT_EQ(0, KXDB2_WriteDataRec(info.handle, &r, 0));
    ASSERT_EQ(0, KXDB1_UnlockSecurity(info.handle));
    // The expected file is a header as long as one record (two bytes of 0, the count plus one,
    // twelve zero bytes) followed by the record itself. The comparison comes after the unlock,
    // when the header holds the new count.
    Bytes expected;
    PutU16(expected, 0);
    PutU16(expected, 2);
    PutZeros(expected, 12);
    PutMbf(expected, 1050404.0f);                 // date - 19000000
    // The time 1030123 is stored as 1 x 1000000 + 1030 x 100 + 23: the hundreds digit of the ticks
    // moves to the front and the other two stay at the end. Reading has to reverse this to give
    // 1030123 again.
    PutMbf(expected, 1103023.0f);                 // 10:30 and 123 ticks
    PutMbf(expected, 12.5f);
    PutMbf(expected, 100.0f);
    EXPECT_EQ(expected, ReadAll(dir_ / "F4.DAT"));
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_READ));
    KXDBPriceRecord back;
    ASSERT_EQ(0, KXDB1_ReadDataRec(info.handle, &back));
    EXPECT_EQ(20050404, back.date);
    EXPECT_EQ(1030123, back.time);
    EXPECT_EQ(12.5f, back.close);
    EXPECT_EQ(0.0f, back.open_interest);
    // The security's information follows the data: its first time is now that of the only record.
    KXDB1_GetSecurityInfo(info.handle, &info);
    EXPECT_EQ(1030123, info.first_time);
}

TEST_F(DataRecords, WritesAndInsertsKeepDateOrder) {
    ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_WRITE));
    // ALPHA starts with 3, 5 and 7 January. The record finds its place by date, with no seek
    // before the call.
    KXDBPriceRecord mid = Rec(20050104, 50);
    ASSERT_EQ(0, KXDB2_InsertMultipleRecs(alpha_, &mid, 1, 1));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050104, 20050105, 20050107}), Dates(alpha_));
    // By date: before the first, after the last, an existing date.
    KXDBPriceRecord early = Rec(20041231, 1), late = Rec(20050110, 2), same = Rec(20050105, 3);
    EXPECT_EQ(0, KXDB2_WriteDataRec(alpha_, &early, 0));
    EXPECT_EQ(0, KXDB2_WriteDataRec(alpha_, &late, 0));
    // The last argument decides what happens when the date is already there: 0 refuses with -144,
    // 1 overwrites. The list below therefore shows 5 January once.
    EXPECT_EQ(-144, KXDB2_WriteDataRec(alpha_, &same, 0));
    EXPECT_EQ(0, KXDB2_WriteDataRec(alpha_, &same, 1));
    EXPECT_EQ((std::vector<int32_t>{20041231, 20050103, 20050104, 20050105, 20050107, 20050110}), Dates(alpha_));
    // Out of order at the current position: refused, nothing written.
    const Bytes before = ReadAll(dir_ / "F1.DAT");
    KXDBDateTime at{};
    // Moves to record 2, 3 January. A 2006 date fits neither in front of it nor in its place,
    // because later records of January 2005 would follow.
    ASSERT_EQ(0, KXDB1_FindDataRec(alpha_, 2, &at));
    KXDBPriceRecord wrong = Rec(20060101, 9);
    EXPECT_EQ(-147, KXDB1_InsertDataRec(alpha_, &wrong));
    EXPECT_EQ(-147, KXDB1_WriteDataRec(alpha_, &wrong));
    // The first record would be a valid append, but 30 February is not a date. The whole batch is
    // refused, so the valid record is not written either.
    KXDBPriceRecord batch[2] = {Rec(20050111, 1), Rec(20050230, 2)};
    EXPECT_EQ(-175, KXDB2_WriteMultipleRecs(alpha_, batch, 2, 1));
    EXPECT_EQ(before, ReadAll(dir_ / "F1.DAT"));
    // A multiple write from the last record's date overwrites it and appends the rest.
    KXDBPriceRecord tail[3] = {Rec(20050110, 7), Rec(20050111, 8), Rec(20050112, 9)};
    EXPECT_EQ(0, KXDB2_WriteMultipleRecs(alpha_, tail, 3, 1));
    uint16_t count = 0;
    KXDB1_GetDataRecordCount(alpha_, &count);
    EXPECT_EQ(8, count);
    ASSERT_EQ(0, KXDB1_UnlockSecurity(alpha_));
    const Bytes f1 = ReadAll(dir_ / "F1.DAT");
    EXPECT_EQ(9, U16(f1, 2));                     // count + 1 in the header at unlock
    // Five fields of four bytes make 20 bytes a record, and the header takes up one record's
    // length: 1 + 8 units of 20 bytes, or 180.
    EXPECT_EQ(9u * 20, f1.size());
    KXDBSecurityInfo info;
    KXDB1_GetSecurityInfo(alpha_, &info);
    // The range, which began as 3 to 7 January in MASTER, has widened at both ends with the
    // writes.
    EXPECT_EQ(20041231, info.first_date);
    EXPECT_EQ(20050112, info.last_date);
}

TEST_F(DataRecords, DeletingRecords) {
    ASSERT_EQ(0, KXDB1_LockSecurity(beta_, KXDB_LOCK_WRITE));
    KXDBDateTime at{20050104, 0};
    // Ten records are asked for from 4 January on but only three exist. They are deleted all the
    // same, and 51 tells the caller that there were fewer than asked.
    EXPECT_EQ(51, KXDB2_DeleteMultipleRecs(beta_, &at, 10, 2));
    EXPECT_EQ((std::vector<int32_t>{20050103}), Dates(beta_));
    // Dates() has run to the end of the data, so the position must go back to the one remaining
    // record before it can be deleted.
    KXDB1_SeekBeginData(beta_);
    EXPECT_EQ(0, KXDB1_DeleteDataRec(beta_));
    uint16_t count = 9;
    KXDB1_GetDataRecordCount(beta_, &count);
    EXPECT_EQ(0, count);
    ASSERT_EQ(0, KXDB1_UnlockSecurity(beta_));
    // A file without records keeps its header: the count word is 0 + 1 and the length is one
    // 20-byte unit.
    EXPECT_EQ(1, U16(ReadAll(dir_ / "F2.DAT"), 2));
    EXPECT_EQ(20u, ReadAll(dir_ / "F2.DAT").size());
    ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_READ));
    // A read lock is not enough to delete; the code is the same -319 that a write to a composite
    // gives.
    EXPECT_EQ(-319, KXDB1_DeleteDataRec(alpha_));
}

TEST_F(DataRecords, HandMadeFilesOutOfOrderOrShortAreHandled) {
    // The library is shut down before the files are replaced, so nothing it remembers of the old
    // ones, such as counts or positions, is carried over.
    KXDB1_Shutdown();
    WriteAll(dir_ / "F1.DAT", DataFile(5, {20050107, 20050103, 20050105, 20050103}));
    // The header claims far more than the file holds. At 20 bytes a record, 60 bytes are the
    // header and two records, and two is the count expected below.
    WriteAll(dir_ / "F2.DAT", DataFile(5, {20050103, 20050104}, /*stored_count=*/40));
    Reopen();
    // A count beyond the file is taken from the file's size.
    EXPECT_EQ(2, WriteLockedCount(beta_));
    // Out of order: a merge refuses it, duplicate removal sorts it first.
    ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_WRITE));
    // ALPHA is the source and BETA the target, which is still locked for writing by
    // WriteLockedCount. The dates read afterwards show that the refused merge left the target as
    // it was.
    EXPECT_EQ(-147, KXDB2_MergeData(alpha_, beta_, 0));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050104}), Dates(beta_));
    // The four records sort to 3, 3, 5 and 7 January, and one of the two equal dates goes.
    EXPECT_EQ(0, KXDB2_RemoveDuplicateDataRecs(alpha_, 0));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050105, 20050107}), Dates(alpha_));
}

// A header whose count word is 0 says nothing of the records behind it:
// the count comes from the file's size, and a write goes after the last
// record, never over the first.
TEST_F(DataRecords, ACountWordOfZeroKeepsEveryRecordThroughAWrite) {
    KXDB1_Shutdown();
    Bytes f = DataFile(5, {20050103, 20050104, 20050105});
    // Clears both bytes of the count word. The file's 80 bytes still show three records: 80 / 20
    // less one for the header.
    f[2] = f[3] = 0;
    WriteAll(dir_ / "F2.DAT", f);
    Reopen();
    EXPECT_EQ(3, WriteLockedCount(beta_));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050104, 20050105}), Dates(beta_));
    const KXDBPriceRecord next = Rec(20050106, 20);
    ASSERT_EQ(0, KXDB2_WriteDataRec(beta_, &next, 0));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050104, 20050105, 20050106}), Dates(beta_));
    ASSERT_EQ(0, KXDB1_UnlockSecurity(beta_));
    const Bytes written = ReadAll(dir_ / "F2.DAT");
    ASSERT_EQ(5u * 20, written.size());
    EXPECT_EQ(5, U16(written, 2)) << "four records, stored plus one";
    // Locking again checks that the header just written leads a new reader to the same four
    // records.
    ASSERT_EQ(0, KXDB1_LockSecurity(beta_, KXDB_LOCK_READ));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050104, 20050105, 20050106}), Dates(beta_));
}

TEST_F(DataRecords, ALockHeldByAnotherProgramRefusesWritesAndKeepsTheData) {
    // The library is closed before the fork, so parent and child each open a session of their own.
    // The two pipes set the order: the child sends a byte once it holds the lock, then keeps it
    // until the parent sends one back.
    KXDB1_Shutdown();
    int to[2], from[2];
    ASSERT_EQ(0, ::pipe(to));
    ASSERT_EQ(0, ::pipe(from));
    const pid_t pid = ::fork();
    if (pid == 0) {
        char c = 0;
        // The child reports through its exit code, a different one for each failing step, which
        // the parent checks at the end. It leaves by _exit so that the exit handlers copied from
        // the parent do not run twice.
        if (KXDB1_Initialize("Other", "holder", 9100) != 0) ::_exit(1);
        uint8_t m = 0;
        if (KXDB1_OpenDirectory(dir_.c_str(), &m, 0) != 0) ::_exit(2);
        if (KXDB1_LockSecurity((static_cast<int32_t>(m) << 24) | 1, KXDB_LOCK_WRITE) != 0) ::_exit(3);
        (void)!::write(from[1], "L", 1);
        (void)!::read(to[0], &c, 1);
        KXDB1_Shutdown();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has its write lock; without this wait the parent could lock first and
    // the refusals below would not happen.
    ASSERT_EQ(1, ::read(from[0], &c, 1));
    const Bytes before = ReadAll(dir_ / "F1.DAT");
    ASSERT_EQ(0, KXDB1_Initialize("QV3", "records", 9100));
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n_, 0));
    EXPECT_EQ(-321, KXDB1_LockSecurity(Handle(1), KXDB_LOCK_WRITE));
    KXDBPriceRecord r = Rec(20050110, 1);
    // The lock was refused, so this caller holds none, and the write fails with the same -320 as
    // any use of an unlocked security, even with overwriting allowed.
    EXPECT_EQ(-320, KXDB2_WriteDataRec(Handle(1), &r, 1));
    EXPECT_EQ(before, ReadAll(dir_ / "F1.DAT"));
    (void)!::write(to[1], "C", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(DataRecords, SortAndChangeFields) {
    ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_EXCLUSIVE));
    // 0x9F is the present mask 0x1F plus the time bit 0x80, which is refused for this daily
    // security. 0x3F adds the bit 0x20 for the open.
    EXPECT_EQ(-170, KXDB2_ChangeFieldsInData(alpha_, 0x9F));
    ASSERT_EQ(0, KXDB2_ChangeFieldsInData(alpha_, 0x3F));
    KXDBPriceRecord recs[3];
    uint16_t count = 3;
    KXDB1_SeekBeginData(alpha_);
    ASSERT_EQ(0, KXDB2_ReadMultipleRecs(alpha_, recs, nullptr, &count, 3));
    // Fixture prices: close and high and low of record k are all 10 + (k - 1).
    EXPECT_EQ(recs[0].low, recs[0].open);
    EXPECT_EQ(std::min(std::max(recs[0].close, recs[1].low), recs[1].high), recs[1].open);
    EXPECT_EQ(0x3F, recs[1].fields);
    ASSERT_EQ(0, KXDB1_UnlockSecurity(alpha_));
    // Six fields make 24 bytes, and the header grows with the records: one header and three
    // records.
    EXPECT_EQ(4u * 24, ReadAll(dir_ / "F1.DAT").size());
    // The directory is closed before MASTER is read from disk. The entry for ALPHA begins at byte
    // 53, and its byte 4 holds the number of fields.
    ASSERT_EQ(0, KXDB1_CloseDirectory(n_));
    EXPECT_EQ(6, ReadAll(dir_ / "MASTER")[53 + 4]);  // six fields now
}

TEST_F(DataRecords, CompositeOfTwoSecurities) {
    // The composite names ALPHA as its first security and BETA as its second, so each close is
    // ALPHA's divided by BETA's, both with a factor of 1.
    KXDBSecurityInfo info = DailyInfo("ALPHA", "ratio");
    info.composite = 1;
    std::strcpy(info.second_symbol, "BETA");
    info.op = '/';
    info.factor1 = 1;
    info.factor2 = 1;
    ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
    // This bit, just below the directory byte, marks the handle of a composite.
    EXPECT_NE(0, info.handle & 0x800000);
    EXPECT_EQ(0x1F, info.fields);
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_READ));
    int32_t status = 0, type = 0;
    KXDB1_GetSecurityLockedStatus(alpha_, &status, &type);
    EXPECT_EQ(1, status);                          // the components are locked with it
    uint16_t count = 0;
    KXDB1_GetDataRecordCount(info.handle, &count);
    EXPECT_EQ(2, count);                           // dates in both: 3 and 5 January
    KXDBPriceRecord recs[4];
    count = 4;
    EXPECT_EQ(52, KXDB2_ReadMultipleRecs(info.handle, recs, nullptr, &count, 3));
    ASSERT_EQ(2, count);
    EXPECT_EQ(20050103, recs[0].date);
    EXPECT_FLOAT_EQ(10.0f / 10.0f, recs[0].close);
    EXPECT_EQ(20050105, recs[1].date);
    // 5 January is ALPHA's second record, close 11, but BETA's third, close 12: records are paired
    // by date and not by number.
    EXPECT_FLOAT_EQ(11.0f / 12.0f, recs[1].close);
    EXPECT_EQ(recs[1].close, recs[1].high);        // '/' gives the close to high and low
    KXDBPriceRecord w = Rec(20050110, 1);
    EXPECT_EQ(-319, KXDB2_WriteDataRec(info.handle, &w, 1));
    EXPECT_EQ(0, KXDB1_UnlockSecurity(info.handle));
    // A security that a composite uses is not deleted unless the last argument is 1. The composite
    // is then deleted with it, while BETA, the other component, stays.
    EXPECT_EQ(-195, KXDB1_DeleteSecurity(alpha_, 0));
    EXPECT_EQ(0, KXDB1_DeleteSecurity(alpha_, 1));   // the composite goes first
    KXDBSecurityInfo gone;
    EXPECT_EQ(-191, KXDB1_GetSecurityInfo(info.handle, &gone));
    EXPECT_EQ(-191, KXDB1_GetSecurityInfo(alpha_, &gone));
    EXPECT_EQ(0, KXDB1_GetSecurityInfo(beta_, &gone));
}

TEST_F(DataRecords, ANinthCompositeIsRefusedAndTheLibraryCarriesOn) {
    const char* symbols[] = {"ALPHA", "BETA", "EMPTY"};
    std::vector<KXDBSecurityHandle> composites;
    // Ordered pairs of different symbols with two operators give twelve possible composites, and
    // the loops stop at nine. Eight are used up by the pairs that begin with ALPHA or BETA, so the
    // ninth is EMPTY + ALPHA.
    for (int a = 0; a < 3 && composites.size() < 9; ++a)
        for (int b = 0; b < 3 && composites.size() < 9; ++b)
            for (char op : {'+', '/'}) {
                if (a == b || composites.size() >= 9) continue;
                KXDBSecurityInfo info = DailyInfo(symbols[a], "composite");
                info.composite = 1;
                std::strcpy(info.second_symbol, symbols[b]);
                info.op = op;
                info.factor1 = info.factor2 = 1;
                ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
                composites.push_back(info.handle);
            }
    ASSERT_EQ(9u, composites.size());
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(0, KXDB1_LockSecurity(composites[i], KXDB_LOCK_READ)) << i;
    // Eight composites can be locked at once. The ninth gets -125, and after one of the eight is
    // unlocked the same request succeeds.
    EXPECT_EQ(-125, KXDB1_LockSecurity(composites[8], KXDB_LOCK_READ));
    EXPECT_EQ(-399, KXDB1_GetKXDBState());
    int32_t status = -1, type = -1;
    EXPECT_EQ(0, KXDB1_GetSecurityLockedStatus(composites[8], &status, &type));
    EXPECT_EQ(3, status);                          // its components are held by this caller
    EXPECT_EQ(0, KXDB1_UnlockSecurity(composites[0]));
    EXPECT_EQ(0, KXDB1_LockSecurity(composites[8], KXDB_LOCK_READ));
    uint16_t count = 9;
    EXPECT_EQ(0, KXDB1_GetDataRecordCount(composites[8], &count));
    EXPECT_EQ(0, count);                           // EMPTY and ALPHA share no date
    KXDBPriceRecord r;
    EXPECT_EQ(-300, KXDB1_ReadDataRec(composites[8], &r));
}

TEST_F(DataRecords, DailyRecordsReadAsWeeksAndMonths) {
    KXDBSecurityInfo info = DailyInfo("DAYS", "days");
    ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE));
    // Two weeks: Monday 3 to Friday 7 January, then Tuesday 11 (Monday a holiday) to
    // Thursday 13; then 31 January and 1 February in the same week but other months.
    const int32_t dates[] = {20050103, 20050104, 20050105, 20050106, 20050107, 20050111,
                             20050112, 20050113, 20050131, 20050201};
    std::vector<KXDBPriceRecord> recs;
    for (int i = 0; i < 10; ++i) {
        KXDBPriceRecord r = Rec(dates[i], 10.0f + i);
        r.open = 100.0f + i;
        // The extremes sit inside their weeks, 250 on Wednesday the 5th and a low of 2 on the
        // 12th, so a bar built from only its first and last records would miss them.
        r.high = 200.0f + (i == 2 ? 50 : 0);
        r.low = 5.0f - (i == 6 ? 3 : 0);
        recs.push_back(r);
    }
    ASSERT_EQ(0, KXDB2_WriteMultipleRecs(info.handle, recs.data(), 10, 1));
    KXDBPriceRecord out[10];
    uint16_t count = 10;
    // Later than every record, so the backward read starts from the newest one.
    KXDBDateTime last{20051231, 0};
    ASSERT_EQ(52, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'W', 0, 0));
    ASSERT_EQ(3, count);
    EXPECT_EQ(20050107, out[0].date);              // dated by the week's last record
    EXPECT_EQ(100.0f, out[0].open);                // Monday's open
    EXPECT_EQ(250.0f, out[0].high);
    EXPECT_EQ(14.0f, out[0].close);                // Friday's close
    // Five days of 100 each.
    EXPECT_EQ(500.0f, out[0].volume);
    EXPECT_EQ(20050113, out[1].date);
    EXPECT_EQ(2.0f, out[1].low);
    EXPECT_EQ(20050201, out[2].date);              // 31 January and 1 February: one week
    count = 10;
    ASSERT_EQ(52, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'M', 0, 0));
    ASSERT_EQ(2, count);
    EXPECT_EQ(20050131, out[0].date);
    // January takes the first nine records: the close of the ninth is 10 + 8 and the volume 9 x
    // 100. 1 February stands alone.
    EXPECT_EQ(18.0f, out[0].close);
    EXPECT_EQ(900.0f, out[0].volume);
    EXPECT_EQ(20050201, out[1].date);
    count = 10;
    // Daily records cannot be split into five-minute bars. Asking for days returns all ten
    // unchanged, with 0 because the count was met.
    EXPECT_EQ(-99, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'N', 5, 0));
    count = 10;
    EXPECT_EQ(0, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'D', 0, 0));
    EXPECT_EQ(10, count);
}

TEST_F(DataRecords, MonthsOfDifferentYearsStayApart) {
    KXDBSecurityInfo info = DailyInfo("YEARS", "years");
    ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE));
    // Both records fall in January and in the first quarter, a year apart. Grouping by month or
    // quarter number without the year would join them into one bar.
    KXDBPriceRecord recs[2] = {Rec(20040115, 1), Rec(20050114, 2)};
    ASSERT_EQ(0, KXDB2_WriteMultipleRecs(info.handle, recs, 2, 1));
    KXDBPriceRecord out[4];
    KXDBDateTime last{20051231, 0};
    for (char letter : {'M', 'W', 'Q'}) {
        uint16_t count = 4;
        KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, letter, 0, 0);
        EXPECT_EQ(2, count) << letter;
    }
}

TEST_F(DataRecords, MergeCopyAndAdjust) {
    ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_READ));
    ASSERT_EQ(0, KXDB1_LockSecurity(beta_, KXDB_LOCK_WRITE));
    EXPECT_EQ(-188, KXDB2_MergeData(beta_, beta_, 0));
    // Mode 2 keeps records of equal date from both sides: 3 + 4 records give seven, with 3 and 5
    // January twice.
    ASSERT_EQ(0, KXDB2_MergeData(alpha_, beta_, 2));
    EXPECT_EQ((std::vector<int32_t>{20050103, 20050103, 20050104, 20050105, 20050105, 20050107, 20050110}),
              Dates(beta_));
    // Halve the prices of 4 to 7 January; the volume by 1.5, rounded down.
    Bytes adj(36, 0);
    adj[4] = '/'; adj[5] = '/'; adj[6] = '/'; adj[9] = '*';
    const float two = 2, one_half = 1.5f;
    std::memcpy(&adj[12], &two, 4);
    std::memcpy(&adj[16], &two, 4);
    std::memcpy(&adj[20], &two, 4);
    std::memcpy(&adj[32], &one_half, 4);
    KXDBDateTime first{20050104, 0}, last{20050107, 0};
    ASSERT_EQ(0, KXDB2_AdjustData(beta_, &first, &last, adj.data()));
    KXDBPriceRecord r;
    KXDBDateTime at{20050104, 0};
    ASSERT_EQ(0, KXDB2_ReadDataRec(beta_, &at, &r, 2));
    EXPECT_FLOAT_EQ(11.0f / 2, r.close);
    // The volume of 11 becomes 16.5 and is rounded down to 16.
    EXPECT_FLOAT_EQ(std::floor(11.0f * 1.5f), r.volume);
    at.date = 20050110;
    ASSERT_EQ(0, KXDB2_ReadDataRec(beta_, &at, &r, 2));
    EXPECT_FLOAT_EQ(13.0f, r.close);               // outside the range
    // Copy into another folder, then once more without overwriting.
    const fs::path other = NewFolder("copy");
    uint8_t m = 0;
    // The new folder has no MASTER; with the create flag the open succeeds with 3 instead of 0.
    ASSERT_EQ(3, KXDB1_OpenDirectory(other.c_str(), &m, KXDB_OPEN_CREATE_MASTER));
    ASSERT_EQ(0, KXDB2_CopySecurity(alpha_, m, 0, 0));
    EXPECT_EQ(ReadAll(dir_ / "F1.DAT"), ReadAll(other / "F1.DAT"));
    // The symbol is now in the target folder, and a last argument of 0 refuses to replace it.
    EXPECT_EQ(-198, KXDB2_CopySecurity(alpha_, m, 0, 0));
    EXPECT_EQ(0, KXDB1_CloseDirectory(m));
    RemoveFolder(other);
}

TEST_F(DataRecords, IntradayBarsJoinedIntoLongerSlotsAndGapsFilled) {
    KXDBSecurityInfo info = DailyInfo("FIVE", "five minutes");
    info.periodicity = 'I';
    info.interval = 5;
    info.fields = 0xBF;                          // with open, high and low
    info.session_start = 930000;
    info.session_end = 1600000;
    ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
    ASSERT_EQ(0, KXDB1_LockSecurity(info.handle, KXDB_LOCK_WRITE));
    // Bars stamped at their end: 9:35 to 9:50, then 10:00 (9:55 missing).
    const int32_t times[] = {935000, 940000, 945000, 950000, 1000000};
    KXDBPriceRecord recs[5];
    for (int i = 0; i < 5; ++i) {
        recs[i] = Rec(20050104, 20.0f + i, times[i]);
        recs[i].fields = 0xBF;
    }
    ASSERT_EQ(0, KXDB2_WriteMultipleRecs(info.handle, recs, 5, 1));
    KXDBPriceRecord out[10];
    KXDBDateTime last{20050104, 1600000};
    uint16_t count = 10;
    // Slots of 15 minutes count from 9:30. Bars stamped 9:35, 9:40 and 9:45 make the first; 9:50
    // and 10:00 make the second, which is complete without 9:55.
    ASSERT_EQ(52, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'N', 15, 0));
    ASSERT_EQ(2, count);
    EXPECT_EQ(945000, out[0].time);
    EXPECT_EQ(19.0f, out[0].open);               // 9:35's open
    EXPECT_EQ(22.0f, out[0].close);              // 9:45's close
    EXPECT_EQ(24.0f, out[0].high);
    EXPECT_EQ(300.0f, out[0].volume);
    EXPECT_EQ(1000000, out[1].time);
    count = 10;
    // The last argument of 1 fills gaps: five bars and the missing 9:55 make six. The added bar
    // repeats the 9:50 close of 23 as its prices and has no volume.
    ASSERT_EQ(52, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'N', 5, 1));
    ASSERT_EQ(6, count);
    EXPECT_EQ(955000, out[4].time);              // the flat bar of the gap
    EXPECT_EQ(23.0f, out[4].close);
    EXPECT_EQ(23.0f, out[4].high);
    EXPECT_EQ(0.0f, out[4].volume);
    count = 10;
    // Bars can be joined but not split, so one-minute bars from five-minute data are refused.
    EXPECT_EQ(-99, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'N', 1, 0));
    count = 10;
    ASSERT_EQ(52, KXDB2_ReadBackMultipleRecsAs(info.handle, out, &last, &count, 0, 'D', 0, 0));
    ASSERT_EQ(1, count);
    // A daily bar built from intraday records carries no time, and its volume is the sum of all
    // five.
    EXPECT_EQ(0, out[0].time);
    EXPECT_EQ(500.0f, out[0].volume);
    // The bar holding 9:40 in 15-minute bars, from the trading start or the full hour.
    struct Case { int hour; int32_t start, end; };
    // Both ways of counting agree here, because 9:30 is a whole number of 15-minute steps after
    // 9:00: 9:40 falls in the slot from 9:30 to 9:45 either way.
    for (const Case c : {Case{0, 930000, 945000}, Case{1, 930000, 945000}}) {
        KXDBDateTime rec{20050104, 940000}, bs{}, te{}, be{};
        EXPECT_EQ(0, KXDB2_GetIntradayBarTimes(930000, 1600000, 15, &rec, &bs, &te, &be, c.hour));
        EXPECT_EQ(c.start, bs.time) << c.hour;
        EXPECT_EQ(c.end, be.time) << c.hour;
        EXPECT_EQ(20050104, be.date);
    }
}

TEST_F(DataRecords, EveryNRecordsFormABar) {
    ASSERT_EQ(0, KXDB1_LockSecurity(beta_, KXDB_LOCK_READ));
    KXDBPriceRecord out[4];
    KXDBDateTime last{20051231, 0};
    uint16_t count = 4;
    // Groups of three are counted back from the newest record, so any remainder falls to the
    // oldest bar: four records give one bar of 3 January alone and one of 4, 5 and 10 January,
    // dated by its last.
    ASSERT_EQ(52, KXDB2_ReadBackMultipleRecsAs(beta_, out, &last, &count, 0, 'O', 3, 0));
    ASSERT_EQ(2, count);
    EXPECT_EQ(20050103, out[0].date);            // the oldest record alone
    EXPECT_EQ(20050110, out[1].date);            // the newest three
    EXPECT_EQ(11.0f + 12.0f + 13.0f, out[1].volume);  // fixture volumes are 10 + k
}

}  // namespace
