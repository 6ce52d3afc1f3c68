// exports_test.cpp — every export of the library given what it cannot do:
// null pointers, counts and masks of 0, negative, too large, handles of no
// security or of a closed directory, a composite where a stored security is
// needed. Each answers with an error code; none ends its caller, and what
// the folder stores is as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "libs/datafile/tests/fixture.h"

using namespace kxtest;

namespace {

// One call of an export with edge arguments.
struct TEdgeCall {
    // The label is more than text for a failure: SecuritiesNotLockedForTheCallAreRefused picks
    // calls by searching it for parts of export names, so renaming an entry in HandleCalls can
    // change which calls that test runs.
    std::string what;
    // Run only when a test invokes it, long after the table is built. The tests take a result
    // below 0 as a refusal.
    std::function<int32_t()> call;
};

// A folder of two daily securities, ALPHA (F1) and BETA (F2), and the
// composite ALPHA/BETA; ALPHA is held with the exclusive lock.
class Exports : public ::testing::Test {
protected:
    // The order matters: the files must exist before the directory is opened, n_ must be filled
    // before Handle() is used, and the snapshot comes last so that it holds the state after the
    // composite is added and ALPHA is locked.
    void SetUp() override {
        dir_ = NewFolder("exports");
        WriteAll(dir_ / "MASTER", MasterFile({{1, 5, "ALPHA", 20050103, 20050107, 'D', "ALPHA"},
                                              {2, 5, "BETA", 20050103, 20050107, 'D', "BETA"}}));
        // Both files hold the same three bars. Their dates are those of first_, at_ and last_, and
        // the 3 is what the record count is checked against later.
        WriteAll(dir_ / "F1.DAT", DataFile(5, {20050103, 20050105, 20050107}));
        WriteAll(dir_ / "F2.DAT", DataFile(5, {20050103, 20050105, 20050107}));
        ASSERT_EQ(0, KXDB1_Initialize("Edges", "edges", KXDB_INTERFACE_VERSION));
        ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n_, 0));
        // The handles are computed from the slots in MASTER, not asked of the library. The
        // composite has no entry there, so its handle is taken from info after AddSecurity.
        alpha_ = Handle(1);
        beta_ = Handle(2);
        KXDBSecurityInfo info = DailyInfo("ALPHA", "ratio");
        info.composite = 1;
        std::strcpy(info.second_symbol, "BETA");
        info.op = '/';
        info.factor1 = info.factor2 = 1;
        ASSERT_EQ(0, KXDB1_AddSecurity(n_, &info, 0));
        composite_ = info.handle;
        // Without this lock the tests of null pointers and of bad counts would prove little, since
        // a call on the records of an unlocked security is refused whatever its arguments are.
        ASSERT_EQ(0, KXDB1_LockSecurity(alpha_, KXDB_LOCK_EXCLUSIVE));
        stored_ = Stored();
    }
    // The result of the shutdown is ignored on purpose: one test has already shut the library
    // down, and a further call then answers -400.
    void TearDown() override {
        KXDB1_Shutdown();
        RemoveFolder(dir_);
    }
    // The directory number goes in the top byte and the slot in the lower 24 bits. With directory
    // 1 and slot 2 the handle is 0x01000002. It uses n_ as it is at the moment of the call, so a
    // reopened directory may give other handles.
    KXDBSecurityHandle Handle(int slot) const { return (static_cast<int32_t>(n_) << 24) | slot; }
    // The files a refused call must leave as they were.
    std::vector<Bytes> Stored() const { return {ReadAll(dir_ / "F1.DAT"), ReadAll(dir_ / "F2.DAT")}; }

    // Calls of every export that takes a security handle, each with
    // arguments it must refuse, for the handle `h`.
    std::vector<TEdgeCall> HandleCalls(KXDBSecurityHandle h, const std::string& name) {
        // The lambdas keep `h` by value but reach the arguments through `this`, so the list may be
        // run at any time while the fixture lives. All calls share the same members, and what one
        // call writes there the next one sees.
        std::vector<TEdgeCall> c;
        // Puts the name of the handle before that of the export, as in "slot 0 SortData". It holds
        // `c` and `name` by reference, which is enough because it is used only inside this method.
        auto add = [&](const std::string& what, std::function<int32_t()> f) { c.push_back({name + " " + what, f}); };
        add("SeekBeginData", [h] { return KXDB1_SeekBeginData(h); });
        add("SeekEndData", [h] { return KXDB1_SeekEndData(h); });
        add("GetCurrentDataPos", [this, h] { return KXDB1_GetCurrentDataPos(h, &number_, &at_); });
        add("GetDataRecordCount", [this, h] { return KXDB1_GetDataRecordCount(h, &count_); });
        add("GetRecordCountForDateRange",
            [this, h] { return KXDB1_GetRecordCountForDateRange(h, &first_, &last_, &count_); });
        add("FindDataDate", [this, h] { return KXDB1_FindDataDate(h, &at_, &count_, 0); });
        add("FindDataRec", [this, h] { return KXDB1_FindDataRec(h, 1, &at_); });
        add("DeleteDataRec", [h] { return KXDB1_DeleteDataRec(h); });
        add("DeleteMultipleRecs", [this, h] { return KXDB2_DeleteMultipleRecs(h, &first_, 1, 0); });
        add("DeleteMultipleRecsByDates",
            [this, h] { return KXDB2_DeleteMultipleRecsByDates(h, &first_, 0, &last_, 0); });
        add("RemoveDuplicateDataRecs", [h] { return KXDB2_RemoveDuplicateDataRecs(h, 0); });
        add("ReadDataRec", [this, h] { return KXDB1_ReadDataRec(h, &record_); });
        add("ReadDataRec by date", [this, h] { return KXDB2_ReadDataRec(h, &first_, &record_, 0); });
        // Count(4) stands inside the lambda so that count_ is set to 4 just before the call,
        // whatever an earlier call such as GetDataRecordCount left in it.
        add("ReadMultipleRecs", [this, h] { return KXDB2_ReadMultipleRecs(h, Buffer(), &first_, Count(4), 1); });
        add("ReadBackMultipleRecs",
            [this, h] { return KXDB2_ReadBackMultipleRecs(h, Buffer(), &last_, Count(4), 0); });
        add("ReadMultipleRecsByDates",
            [this, h] { return KXDB2_ReadMultipleRecsByDates(h, Buffer(), &first_, &last_, Count(4), 1); });
        add("WriteDataRec", [this, h] { return KXDB1_WriteDataRec(h, &write_); });
        add("WriteDataRec by date", [this, h] { return KXDB2_WriteDataRec(h, &write_, 1); });
        add("WriteMultipleRecs", [this, h] { return KXDB2_WriteMultipleRecs(h, &write_, 1, 1); });
        add("InsertDataRec", [this, h] { return KXDB1_InsertDataRec(h, &write_); });
        add("InsertMultipleRecs", [this, h] { return KXDB2_InsertMultipleRecs(h, &write_, 1, 1); });
        add("SortData", [h] { return KXDB2_SortData(h); });
        // 0x3F is not among the masks that CountsMasksAndModesOutOfRangeAreRefused expects to
        // fail, so a refusal here has to come from the handle or its lock.
        add("ChangeFieldsInData", [h] { return KXDB2_ChangeFieldsInData(h, 0x3F); });
        add("AdjustData", [this, h] { return KXDB2_AdjustData(h, &first_, &last_, adjustment_); });
        // The handle under test is given in each of the two positions in turn, with BETA in the
        // other, so that a check of only one of them would show.
        add("MergeData", [this, h] { return KXDB2_MergeData(h, beta_, 0); });
        add("MergeData into", [this, h] { return KXDB2_MergeData(beta_, h, 0); });
        add("ReadBackMultipleRecsAs",
            [this, h] { return KXDB2_ReadBackMultipleRecsAs(h, Buffer(), &last_, Count(4), 0, 'W', 0, 0); });
        add("ReadMultipleRecsByDatesAs", [this, h] {
            return KXDB2_ReadMultipleRecsByDatesAs(h, Buffer(), &first_, &last_, Count(4), 1, 'W', 0, 0);
        });
        add("CopySecurity", [this, h] { return KXDB2_CopySecurity(h, n_, 0, 1); });
        add("GetSecurityInfo", [this, h] { return KXDB1_GetSecurityInfo(h, &info_); });
        add("GetNextSecurityInfo", [this, h] { return KXDB1_GetNextSecurityInfo(h, &info_); });
        add("GetPrevSecurityInfo", [this, h] { return KXDB1_GetPrevSecurityInfo(h, &info_); });
        add("GetSecurityID", [this, h] { return KXDB1_GetSecurityID(h, &id_); });
        // On a live handle this could really remove the security. The test with BETA unlocked
        // leaves it out because its label contains "Securit"; a new call that changes a security
        // without needing a lock must be kept out of that loop too.
        add("DeleteSecurity", [h] { return KXDB1_DeleteSecurity(h, 1); });
        add("UpdateSecurity", [this, h] { return KXDB1_UpdateSecurity(h, &update_); });
        add("SortSecurities", [this, h] { return KXDB2_SortSecurities(h, alpha_); });
        add("UnlockSecurity", [h] { return KXDB1_UnlockSecurity(h); });
        add("GetSecurityLockedStatus", [this, h] { return KXDB1_GetSecurityLockedStatus(h, &status_, &type_); });
        return c;
    }

    // The buffer has 65536 records, one more than the largest uint16_t, so even a count of 65535
    // that was wrongly accepted would stay inside it.
    KXDBPriceRecord* Buffer() { return buffer_.data(); }
    // Sets the shared count_ and returns its address, for exports that take the count through a
    // pointer. Two uses within one call would point to the same variable, and the value holds only
    // until the next use.
    uint16_t* Count(uint16_t n) {
        count_ = n;
        return &count_;
    }

    fs::path dir_;
    // Filled by OpenDirectory in SetUp, and again by the test that closes and reopens the folder;
    // handles made before that belong to the earlier opening.
    uint8_t n_ = 0;
    KXDBSecurityHandle alpha_ = 0, beta_ = 0, composite_ = 0;
    // Covers the bytes of F1.DAT and F2.DAT. The list of securities is not part of it;
    // CountsMasksAndModesOutOfRangeAreRefused checks that by reopening the folder and counting
    // them.
    std::vector<Bytes> stored_;
    // Arguments and outputs of the calls, large enough for any count asked.
    std::vector<KXDBPriceRecord> buffer_ = std::vector<KXDBPriceRecord>(65536);
    // The record to write is dated 20050110, after the last stored bar of 20050107, so it matches
    // no bar that is already in the files.
    KXDBPriceRecord record_{}, write_ = Rec(20050110, 12);
    // The dates of the first, last and middle stored bar. As they exist in both files, a call on
    // ALPHA that is given them is not refused for a date that is missing.
    KXDBDateTime first_{20050103, 0}, last_{20050107, 0}, at_{20050105, 0};
    uint16_t count_ = 0;
    int16_t number_ = 0;
    int32_t status_ = 0, type_ = 0;
    KXDBSecurityInfo info_{};
    KXDBSecurityID id_{};
    KXDBSecurityUpdate update_{};
    char text_[512] = {};
    uint8_t adjustment_[36] = {};
};

// Handles that name no security this caller may use: every call refuses them.
TEST_F(Exports, HandlesOfNoSecurityAreRefused) {
    // The extremes also cover odd directory bytes: -1 is directory 255 with slot 0xFFFFFF,
    // INT32_MAX is directory 127, INT32_MIN is directory 128 with slot 0. The entry with 77 pairs
    // a usual slot with a directory that is not open, and the last two keep the open directory and
    // spoil only the slot.
    const std::pair<KXDBSecurityHandle, const char*> handles[] = {
        {0, "handle 0"},
        {-1, "handle -1"},
        {INT32_MAX, "the largest handle"},
        {INT32_MIN, "the most negative handle"},
        {(77 << 24) | 1, "a directory never opened"},
        {Handle(999), "a slot past the file"},
        {Handle(0), "slot 0"},
    };
    // EXPECT_GT(0, x) demands a negative result, so 0 fails as well as any positive value. The
    // exact code is left open, because different exports may find a different reason first.
    for (const auto& [h, name] : handles)
        for (const TEdgeCall& c : HandleCalls(h, name)) EXPECT_GT(0, c.call()) << c.what;
    // Compared once after all handles, so a difference tells that some call wrote to a file but
    // not which one.
    EXPECT_EQ(stored_, Stored());
}

// A security not locked, or locked too low, is neither changed nor read.
TEST_F(Exports, SecuritiesNotLockedForTheCallAreRefused) {
    // The calls on the security itself (information, deleting, copying)
    // need no lock of the caller's; those on its records do.
    for (const TEdgeCall& c : HandleCalls(beta_, "BETA unlocked"))
        if (c.what.find("Securit") == std::string::npos) {
            // The search is for "Securit" and not "Security" so that it also finds SortSecurities.
            // The prefix "BETA unlocked" does not contain it, so the name of the export alone
            // decides.
            EXPECT_GT(0, c.call()) << c.what;
        }
    // BETA now holds a lock that is too low for changes. Only the calls that write are tried,
    // since the reading ones are no longer expected to fail.
    ASSERT_EQ(0, KXDB1_LockSecurity(beta_, KXDB_LOCK_READ));
    // Matched as parts of the labels, so one name may stand for several calls:
    // "DeleteMultipleRecs" also finds DeleteMultipleRecsByDates, and "WriteDataRec" also finds
    // "WriteDataRec by date". The ten names run twelve calls.
    const char* const writers[] = {"DeleteDataRec", "DeleteMultipleRecs", "RemoveDuplicateDataRecs", "WriteDataRec",
                                   "WriteMultipleRecs", "InsertDataRec", "InsertMultipleRecs", "SortData",
                                   "ChangeFieldsInData", "AdjustData"};
    for (const TEdgeCall& c : HandleCalls(beta_, "BETA read-locked"))
        for (const char* w : writers)
            if (c.what.find(w) != std::string::npos) {
                EXPECT_GT(0, c.call()) << c.what;
            }
    // A result of 0 also shows that the refused calls did not drop the read lock on their way out.
    EXPECT_EQ(0, KXDB1_UnlockSecurity(beta_));
    EXPECT_EQ(stored_, Stored());
}

// Every pointer an export reads or writes through, given as null.
TEST_F(Exports, NullPointersAreRefused) {
    // ALPHA is a valid handle held with the exclusive lock, which leaves the null pointer as the
    // thing to refuse.
    const KXDBSecurityHandle h = alpha_;
    // Where an export takes several pointers, a row often gives them all as null, which proves
    // only that one of them is checked. The rows ending in "at" therefore pass a good buffer and
    // count and leave just the date null, and the two rows of GetSecurityHandles differ in whether
    // the count pointer is given.
    const TEdgeCall calls[] = {
        {"OpenDirectory path", [] { uint8_t n = 0; return KXDB1_OpenDirectory(nullptr, &n, 0); }},
        {"OpenDirectory number", [this] { return KXDB1_OpenDirectory(dir_.c_str(), nullptr, 0x40); }},
        {"GetDirectoryStatus", [this] { return KXDB1_GetDirectoryStatus(n_, nullptr, nullptr); }},
        {"GetDirectoryNumber", [this] { return KXDB1_GetDirectoryNumber(dir_.c_str(), nullptr); }},
        {"GetDirectoryNumber path", [] { uint8_t n = 0; return KXDB1_GetDirectoryNumber(nullptr, &n); }},
        {"GetPathRoot", [] { return KXDB2_GetPathRoot(nullptr, nullptr); }},
        {"GetSecurityFileName", [h] { return KXDB2_GetSecurityFileName(h, nullptr, 3); }},
        {"GetDirectoryVersion", [this] { return KXDB2_GetDirectoryVersion(n_, nullptr); }},
        {"GetSecurityHandle", [] { return KXDB1_GetSecurityHandle(nullptr, nullptr); }},
        {"GetHandleFromInfo", [this] { return KXDB2_GetHandleFromInfo(n_, nullptr, nullptr); }},
        {"GetDirNumberFromHandle", [h] { return KXDB1_GetDirNumberFromHandle(h, nullptr); }},
        {"GetFirstSecurityInfo", [this] { return KXDB1_GetFirstSecurityInfo(n_, nullptr); }},
        {"GetLastSecurityInfo", [this] { return KXDB1_GetLastSecurityInfo(n_, nullptr); }},
        {"GetNextSecurityInfo", [h] { return KXDB1_GetNextSecurityInfo(h, nullptr); }},
        {"GetPrevSecurityInfo", [h] { return KXDB1_GetPrevSecurityInfo(h, nullptr); }},
        {"GetSecurityCount", [this] { return KXDB1_GetSecurityCount(n_, nullptr); }},
        {"GetSecurityInfo", [h] { return KXDB1_GetSecurityInfo(h, nullptr); }},
        {"GetSecurityID", [h] { return KXDB1_GetSecurityID(h, nullptr); }},
        {"GetSecurityHandles out", [this] { return KXDB2_GetSecurityHandles(n_, 0, 4, nullptr, nullptr); }},
        {"GetSecurityHandles list", [this] { return KXDB2_GetSecurityHandles(n_, 0, 4, nullptr, &status_); }},
        {"AddSecurity", [this] { return KXDB1_AddSecurity(n_, nullptr, 0); }},
        {"UpdateSecurity", [h] { return KXDB1_UpdateSecurity(h, nullptr); }},
        {"GetSecurityLockedStatus", [h] { return KXDB1_GetSecurityLockedStatus(h, nullptr, nullptr); }},
        {"GetLastFailedFile", [] { return KXDB2_GetLastFailedFile(nullptr, 10); }},
        {"SplitCompositeSymbol", [] { return KXDB2_SplitCompositeSymbol(nullptr, nullptr, nullptr, nullptr); }},
        {"MakeKXDBDate", [] { return KXDB1_MakeKXDBDate(nullptr, 1, 1, 2005); }},
        {"MakeKXDBTime", [] { return KXDB1_MakeKXDBTime(nullptr, 1, 1, 1); }},
        {"GetDayMonthYear", [] { return KXDB1_GetDayMonthYear(nullptr, nullptr, nullptr, 20050103); }},
        {"GetHourMinTicks", [] { return KXDB1_GetHourMinTicks(nullptr, nullptr, nullptr, 1030000); }},
        {"FormatDate", [] { return KXDB1_FormatDate(nullptr, 32, 20050103); }},
        {"FormatTime", [] { return KXDB1_FormatTime(nullptr, 32, 1030000, 0); }},
        {"ParseDateString", [] { return KXDB1_ParseDateString(nullptr, nullptr); }},
        {"ParseTimeString", [] { return KXDB1_ParseTimeString(nullptr, nullptr); }},
        {"GetCurrentDataPos", [h] { return KXDB1_GetCurrentDataPos(h, nullptr, nullptr); }},
        {"GetDataRecordCount", [h] { return KXDB1_GetDataRecordCount(h, nullptr); }},
        {"GetRecordCountForDateRange",
         [h] { return KXDB1_GetRecordCountForDateRange(h, nullptr, nullptr, nullptr); }},
        {"FindDataDate", [h] { return KXDB1_FindDataDate(h, nullptr, nullptr, 0); }},
        {"FindDataRec", [h] { return KXDB1_FindDataRec(h, 1, nullptr); }},
        {"DeleteMultipleRecs", [h] { return KXDB2_DeleteMultipleRecs(h, nullptr, 1, 0); }},
        {"DeleteMultipleRecsByDates",
         [h] { return KXDB2_DeleteMultipleRecsByDates(h, nullptr, 0, nullptr, 0); }},
        {"ReadDataRec", [h] { return KXDB1_ReadDataRec(h, nullptr); }},
        {"ReadDataRec by date", [h] { return KXDB2_ReadDataRec(h, nullptr, nullptr, 0); }},
        {"ReadMultipleRecs", [h] { return KXDB2_ReadMultipleRecs(h, nullptr, nullptr, nullptr, 1); }},
        {"ReadMultipleRecs at", [this, h] { return KXDB2_ReadMultipleRecs(h, Buffer(), nullptr, Count(4), 1); }},
        {"ReadBackMultipleRecs", [h] { return KXDB2_ReadBackMultipleRecs(h, nullptr, nullptr, nullptr, 0); }},
        {"ReadBackMultipleRecs at",
         [this, h] { return KXDB2_ReadBackMultipleRecs(h, Buffer(), nullptr, Count(4), 0); }},
        {"ReadMultipleRecsByDates",
         [h] { return KXDB2_ReadMultipleRecsByDates(h, nullptr, nullptr, nullptr, nullptr, 1); }},
        {"WriteDataRec", [h] { return KXDB1_WriteDataRec(h, nullptr); }},
        {"WriteDataRec by date", [h] { return KXDB2_WriteDataRec(h, nullptr, 1); }},
        {"WriteMultipleRecs", [h] { return KXDB2_WriteMultipleRecs(h, nullptr, 1, 1); }},
        {"InsertDataRec", [h] { return KXDB1_InsertDataRec(h, nullptr); }},
        {"InsertMultipleRecs", [h] { return KXDB2_InsertMultipleRecs(h, nullptr, 1, 1); }},
        {"AdjustData", [h] { return KXDB2_AdjustData(h, nullptr, nullptr, nullptr); }},
        {"ReadBackMultipleRecsAs",
         [h] { return KXDB2_ReadBackMultipleRecsAs(h, nullptr, nullptr, nullptr, 0, 'W', 0, 0); }},
        {"ReadMultipleRecsByDatesAs",
         [h] { return KXDB2_ReadMultipleRecsByDatesAs(h, nullptr, nullptr, nullptr, nullptr, 1, 'W', 0, 0); }},
        {"GetIntradayBarTimes",
         [] { return KXDB2_GetIntradayBarTimes(930000, 1600000, 5, nullptr, nullptr, nullptr, nullptr, 0); }},
    };
    for (const TEdgeCall& c : calls) EXPECT_GT(0, c.call()) << c.what;
    // The calls without a result take a null pointer without harm.
    KXDB2_FloatToMbf(nullptr, 1.0f);
    KXDB2_MbfToFloat(nullptr, nullptr, 0);
    KXDB2_ValidateFloat(nullptr, 0);
    KXDB2_CopyTrimmedText(nullptr, nullptr, 10);
    KXDB2_PadText(nullptr, ' ', 10);
    // This and the calls below it stand apart from the table because their answer to null is not a
    // negative code: a missing record does not count as an empty one, and the two queries for the
    // last failure return 0.
    EXPECT_EQ(0, KXDB2_IsEmptyPriceRecord(nullptr));
    // The function returns the buffer it was given, so a null buffer comes back as null, even with
    // a length of 10 that claims room for text.
    EXPECT_EQ(nullptr, KXDB1_GetErrorMessage(-370, nullptr, 10));
    EXPECT_EQ(0, KXDB1_GetLastFailedOpenDirInfo(nullptr, nullptr));
    EXPECT_EQ(0, KXDB1_GetLastFailedLockInfo(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(stored_, Stored());
}

// Counts, masks, modes and periodicities a call cannot do, on a security
// held with the exclusive lock and on the composite.
TEST_F(Exports, CountsMasksAndModesOutOfRangeAreRefused) {
    const KXDBSecurityHandle h = alpha_;
    // The list is filled by the loops and run only at the end, so the lambdas must capture the
    // loop variables by value; by reference they would name variables that no longer exist.
    std::vector<TEdgeCall> calls;
    // The labels print the mask in decimal, so a failure for 0x0087 reads "mask 135".
    for (uint16_t mask : {0x0000, 0x0001, 0x0007, 0x0080, 0x0087, 0x00FF, 0x7F7F, 0xFFFF})
        calls.push_back({"ChangeFieldsInData mask " + std::to_string(mask),
                         [h, mask] { return KXDB2_ChangeFieldsInData(h, mask); }});
    // The mask is the one HandleCalls uses and not one of those refused above, so the answer
    // depends on the security and not on the mask.
    calls.push_back({"ChangeFieldsInData of the composite",
                     [this] { return KXDB2_ChangeFieldsInData(composite_, 0x3F); }});
    // Zero, the largest uint16_t and 65501, which means that a count an export accepts can be
    // 65500 at most. Each of them fits in the 65536 records of buffer_.
    for (uint16_t count : {0, 65501, 65535}) {
        const std::string n = " count " + std::to_string(count);
        calls.push_back({"WriteMultipleRecs" + n, [this, h, count] {
                             return KXDB2_WriteMultipleRecs(h, Buffer(), count, 1);
                         }});
        calls.push_back({"InsertMultipleRecs" + n, [this, h, count] {
                             return KXDB2_InsertMultipleRecs(h, Buffer(), count, 1);
                         }});
        calls.push_back({"DeleteMultipleRecs" + n, [this, h, count] {
                             return KXDB2_DeleteMultipleRecs(h, &first_, count, 1);
                         }});
        // Count(count) must run inside the lambda. Were it called while the list is built, the
        // calls would all share whatever value count_ was given last.
        calls.push_back({"ReadMultipleRecs" + n, [this, h, count] {
                             return KXDB2_ReadMultipleRecs(h, Buffer(), &first_, Count(count), 1);
                         }});
        calls.push_back({"ReadBackMultipleRecs" + n, [this, h, count] {
                             return KXDB2_ReadBackMultipleRecs(h, Buffer(), &last_, Count(count), 0);
                         }});
        calls.push_back({"ReadMultipleRecsByDates" + n, [this, h, count] {
                             return KXDB2_ReadMultipleRecsByDates(h, Buffer(), &first_, &last_, Count(count), 1);
                         }});
        calls.push_back({"ReadBackMultipleRecsAs" + n, [this, h, count] {
                             return KXDB2_ReadBackMultipleRecsAs(h, Buffer(), &last_, Count(count), 0, 'W', 0, 0);
                         }});
    }
    // Other calls in these tests use modes 0 and 1. The values lie on both sides of those and
    // include the two extremes, so a check of only the upper or only the lower bound would let one
    // through.
    for (int32_t mode : {-1, 4, 99, INT32_MIN, INT32_MAX}) {
        const std::string m = " mode " + std::to_string(mode);
        calls.push_back({"FindDataDate" + m, [this, h, mode] { return KXDB1_FindDataDate(h, &at_, &count_, mode); }});
        calls.push_back({"ReadDataRec by date" + m, [this, h, mode] {
                             return KXDB2_ReadDataRec(h, &at_, &record_, mode);
                         }});
        calls.push_back({"ReadMultipleRecs" + m, [this, h, mode] {
                             return KXDB2_ReadMultipleRecs(h, Buffer(), &at_, Count(2), mode);
                         }});
        calls.push_back({"ReadBackMultipleRecs" + m, [this, h, mode] {
                             return KXDB2_ReadBackMultipleRecs(h, Buffer(), &at_, Count(2), mode);
                         }});
        calls.push_back({"DeleteMultipleRecs" + m, [this, h, mode] {
                             return KXDB2_DeleteMultipleRecs(h, &at_, 1, mode);
                         }});
        // Both modes are bad here, so the refusal does not tell which of the two was looked at.
        calls.push_back({"DeleteMultipleRecsByDates" + m, [this, h, mode] {
                             return KXDB2_DeleteMultipleRecsByDates(h, &first_, mode, &last_, mode);
                         }});
        calls.push_back({"WriteMultipleRecs" + m, [this, h, mode] {
                             return KXDB2_WriteMultipleRecs(h, &write_, 1, mode);
                         }});
        calls.push_back({"InsertMultipleRecs" + m, [this, h, mode] {
                             return KXDB2_InsertMultipleRecs(h, &write_, 1, mode);
                         }});
    }
    // The code is printed as a number because a zero character or 0xFF would make the label
    // unreadable: 'X' appears as 88, and '\xFF' as -1 where char is signed.
    for (char p : {'\0', 'X', '\xFF'})
        calls.push_back({std::string("ReadBackMultipleRecsAs periodicity ") + std::to_string(static_cast<int>(p)),
                         [this, h, p] {
                             return KXDB2_ReadBackMultipleRecsAs(h, Buffer(), &last_, Count(4), 0, p, 0, 0);
                         }});
    // The interval is tested with 'N'. The calls with 'W' elsewhere pass 0 in the same place, so 0
    // must not be taken as wrong for each periodicity.
    for (int32_t interval : {-1, 0, INT32_MIN})
        calls.push_back({"ReadBackMultipleRecsAs bars of " + std::to_string(interval),
                         [this, h, interval] {
                             return KXDB2_ReadBackMultipleRecsAs(h, Buffer(), &last_, Count(4), 0, 'N', interval, 0);
                         }});
    // Record numbers start at 1, so 0 lies just before the first bar; 65535 in the next call lies
    // far past the third and last.
    calls.push_back({"FindDataRec number 0", [this, h] { return KXDB1_FindDataRec(h, 0, &at_); }});
    calls.push_back({"FindDataRec number past the end", [this, h] { return KXDB1_FindDataRec(h, 65535, &at_); }});
    // BETA is used because it holds no lock at this point, so the refusal cannot come from a lock
    // that is already there.
    calls.push_back({"LockSecurity type 0", [this] { return KXDB1_LockSecurity(beta_, 0); }});
    calls.push_back({"LockSecurity type -1", [this] { return KXDB1_LockSecurity(beta_, -1); }});
    calls.push_back({"LockSecurity type 1000", [this] { return KXDB1_LockSecurity(beta_, 1000); }});
    // The array has room for 4 handles. A maximum of -1 has to be refused before it is used as a
    // size or a loop limit.
    calls.push_back({"GetSecurityHandles maximum -1", [this] {
                         KXDBSecurityHandle out[4];
                         int32_t n = 0;
                         return KXDB2_GetSecurityHandles(n_, 0, -1, out, &n);
                     }});
    calls.push_back({"CopySecurity to a directory never opened", [h] { return KXDB2_CopySecurity(h, 77, 0, 1); }});
    // ALPHA is open and held with the exclusive lock, so what is wrong is only that source and
    // target are the same security.
    calls.push_back({"MergeData into itself", [h] { return KXDB2_MergeData(h, h, 0); }});
    calls.push_back({"SortSecurities across directories", [this] {
                         return KXDB2_SortSecurities(alpha_, (77 << 24) | 1);
                     }});
    for (const TEdgeCall& c : calls) EXPECT_GT(0, c.call()) << c.what;
    // A local variable is used because count_ still holds what the calls above put there. The
    // library's own count is checked here, and the bytes on disk are compared separately below.
    uint16_t count = 0;
    EXPECT_EQ(0, KXDB1_GetDataRecordCount(h, &count));
    EXPECT_EQ(3, count);
    // Success shows that ALPHA was still locked after the refusals. It also releases the lock
    // before the directory is closed.
    EXPECT_EQ(0, KXDB1_UnlockSecurity(h));
    EXPECT_EQ(stored_, Stored());
    // The folder opens again with every security and its bars.
    ASSERT_EQ(0, KXDB1_CloseDirectory(n_));
    // n_ may get another number here, so alpha_, beta_ and composite_ must not be used after this
    // line.
    ASSERT_EQ(0, KXDB1_OpenDirectory(dir_.c_str(), &n_, 0));
    int32_t securities = 0;
    EXPECT_EQ(0, KXDB1_GetSecurityCount(n_, &securities));
    // ALPHA, BETA and the composite: the one added in SetUp has to survive the closing and
    // reopening as well.
    EXPECT_EQ(3, securities);
}

// After the directory is closed, its handles name nothing; before the
// library is initialized and after it is shut down, every call that needs
// it answers with the library's state.
TEST_F(Exports, ClosedDirectoriesAndAClosedLibraryAreRefused) {
    const uint8_t closed = n_;
    const KXDBSecurityHandle alpha = alpha_, composite = composite_;
    // SetUp left ALPHA locked; releasing it first means the directory is closed with no lock of
    // this test outstanding.
    ASSERT_EQ(0, KXDB1_UnlockSecurity(alpha_));
    ASSERT_EQ(0, KXDB1_CloseDirectory(closed));
    // The other arguments of these calls, n_, alpha_ and beta_, belong to the closed directory
    // too, so a call that looks at those first is refused just the same.
    for (const TEdgeCall& c : HandleCalls(alpha, "closed ALPHA")) EXPECT_GT(0, c.call()) << c.what;
    for (const TEdgeCall& c : HandleCalls(composite, "closed composite")) EXPECT_GT(0, c.call()) << c.what;
    EXPECT_GT(0, KXDB1_CloseDirectory(closed));
    EXPECT_GT(0, KXDB1_BuildKalvexionDirectory(closed));
    EXPECT_GT(0, KXDB1_GetFirstSecurityInfo(closed, &info_));
    // type_ merely serves as a spare int32_t for the count; its value is not used.
    EXPECT_GT(0, KXDB1_GetSecurityCount(closed, &type_));
    EXPECT_GT(0, KXDB1_GetDataPath(closed, text_, 0));
    // The information is complete and its symbol is new, which leaves the closed directory as the
    // reason to refuse it.
    KXDBSecurityInfo add = DailyInfo("NEW", "new");
    EXPECT_GT(0, KXDB1_AddSecurity(closed, &add, 0));
    EXPECT_GT(0, KXDB2_GetSecurityFileName(alpha, text_, 3));
    // The first shutdown reports -399 rather than 0, while a second one gives -400, so neither may
    // be tested against 0.
    ASSERT_EQ(-399, KXDB1_Shutdown());  // the state it leaves
    // Here the exact code is demanded, unlike above: the same stale handles must now give -400, so
    // the state of the library has to be checked before the handle or the other arguments.
    for (const TEdgeCall& c : HandleCalls(alpha, "no library")) EXPECT_EQ(-400, c.call()) << c.what;
    uint8_t n = 0;
    EXPECT_EQ(-400, KXDB1_OpenDirectory(dir_.c_str(), &n, 0));
    EXPECT_EQ(-400, KXDB1_Shutdown());
    EXPECT_EQ(stored_, Stored());
}

// The text of a refusal that names a damaged file and what is wrong with it
// goes out whole, past 100 characters: only the caller's buffer length cuts
// it, and the terminating zero comes right after the characters it holds.
TEST(ErrorMessages, ADamageTextGoesOutWholeAndOnlyTheBufferLengthCutsIt) {
    // This test does not use the Exports fixture, so it makes its own folder, initializes the
    // library itself and undoes both at the end.
    const fs::path dir = NewFolder("message");
    WriteNewerFormatFolder(dir);
    ASSERT_EQ(0, KXDB1_Initialize("Messages", "messages", KXDB_INTERFACE_VERSION));
    uint8_t n = 0;
    // The code alone cannot name the file, so the library must keep the details of this refusal
    // for GetErrorMessage. Other calls should not be put between the two.
    const int32_t refused = KXDB1_OpenDirectory(dir.c_str(), &n, 0);
    ASSERT_EQ(-247, refused);
    const std::string whole = std::string("EMASTER: ") + kNewerFormatEntry;
    // Guards the test itself: with a shorter text in the fixture, the check of the whole message
    // would no longer prove that more than 100 characters pass.
    ASSERT_GT(whole.size(), 100u);
    char text[1024];
    // The length counts characters without the terminating zero, so one byte of the array is kept
    // back for it.
    EXPECT_EQ(whole, KXDB1_GetErrorMessage(refused, text, sizeof text - 1));
    // No room, a cut near the start, one character short and an exact fit. With length 10 the
    // result is the nine characters of "EMASTER: " and the first one of the entry, the zero is at
    // text[10] and text[11] must still be '#'.
    for (uint16_t length : {uint16_t{0}, uint16_t{10}, static_cast<uint16_t>(whole.size() - 1),
                            static_cast<uint16_t>(whole.size())}) {
        // Filled again in each round, so that neither a zero nor text from the round before can
        // pass for the result of this one.
        std::memset(text, '#', sizeof text);
        KXDB1_GetErrorMessage(refused, text, length);
        EXPECT_EQ(whole.substr(0, length), std::string(text)) << length;
        EXPECT_EQ('#', text[length + 1]) << "nothing written past the zero, length " << length;
    }
    KXDB1_Shutdown();
    RemoveFolder(dir);
}

}  // namespace
