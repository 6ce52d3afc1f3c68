// record_exports.cpp — the C exports that position, count, find, read, write,
// insert, delete, sort and reshape a security's records.
#include <cstring>
#include <new>

#include "libs/datafile/api_lock.h"
#include "libs/datafile/data_records.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/export_guard.h"
#include "libs/datafile/kxdb91.h"

using namespace kxdb;

extern "C" {

// Puts a flat C interface over the record functions of namespace kxdb, so callers see only
// handles, pointers, integers and an int32_t result code. An export refuses the null pointers it
// can't do without with kErrArgument, turns the rest into references, narrows int32_t switches to
// bool and passes the engine's code back. Apart from the bar time calculation at the end, the
// bodies run as lambdas inside Guarded. Several calls take neither date nor record number: they
// work at the position the handle stands on, so a find or seek has to come before them.
int32_t KXDB1_SeekBeginData(KXDBSecurityHandle handle) {
    return Guarded([&] { return SeekBegin(handle); });
}

int32_t KXDB1_SeekEndData(KXDBSecurityHandle handle) {
    return Guarded([&] { return SeekEnd(handle); });
}

int32_t KXDB1_GetCurrentDataPos(KXDBSecurityHandle handle, int16_t* number, KXDBDateTime* at) {
    // The return type is spelled out because the lambda returns both an error constant and an
    // engine result; deduction would need both to have exactly the same type. Single-return
    // lambdas leave it out.
    return Guarded([&]() -> int32_t {
        if (!number || !at) return kErrArgument;
        return CurrentPosition(handle, *number, *at);
    });
}

int32_t KXDB1_GetDataRecordCount(KXDBSecurityHandle handle, uint16_t* count) {
    return Guarded([&]() -> int32_t {
        if (!count) return kErrArgument;
        // Starts at 0 because the count is stored whatever the result code: if RecordCount fails
        // without setting it, the caller gets 0 and not an indeterminate value.
        int32_t n = 0;
        const int32_t rc = RecordCount(handle, n);
        *count = static_cast<uint16_t>(n);
        return rc;
    });
}

int32_t KXDB1_GetRecordCountForDateRange(KXDBSecurityHandle handle, const KXDBDateTime* first,
                                         const KXDBDateTime* last, uint16_t* count) {
    return Guarded([&]() -> int32_t {
        if (!first || !last || !count) return kErrArgument;
        return CountForDateRange(handle, *first, *last, *count);
    });
}

int32_t KXDB1_FindDataDate(KXDBSecurityHandle handle, KXDBDateTime* at, uint16_t* number, int32_t mode) {
    return Guarded([&]() -> int32_t {
        if (!at || !number) return kErrArgument;
        // The caller's own date and number go in by reference, so FindDate can write to both.
        // Callers that need the requested date afterwards should keep a copy.
        return FindDate(handle, *at, *number, mode, true);
    });
}

int32_t KXDB1_FindDataRec(KXDBSecurityHandle handle, uint16_t number, KXDBDateTime* at) {
    return Guarded([&]() -> int32_t {
        if (!at) return kErrArgument;
        return FindRecord(handle, number, *at);
    });
}

// Takes no date or number, so what goes is decided by the handle's current position; position
// first.
int32_t KXDB1_DeleteDataRec(KXDBSecurityHandle handle) {
    return Guarded([&] { return DeleteCurrent(handle); });
}

int32_t KXDB2_DeleteMultipleRecs(KXDBSecurityHandle handle, const KXDBDateTime* at, uint16_t count, int32_t mode) {
    return Guarded([&]() -> int32_t {
        // A null date is accepted here and becomes {0, 0}, so calls whose mode needs no date can
        // omit it. The mode itself is judged in DeleteMultiple.
        const KXDBDateTime none{0, 0};
        return DeleteMultiple(handle, at ? *at : none, count, mode);
    });
}

int32_t KXDB2_DeleteMultipleRecsByDates(KXDBSecurityHandle handle, const KXDBDateTime* first, int32_t first_mode,
                                        const KXDBDateTime* last, int32_t last_mode) {
    return Guarded([&]() -> int32_t {
        if (!first || !last) return kErrArgument;
        return DeleteByDates(handle, *first, first_mode, *last, last_mode);
    });
}

int32_t KXDB2_RemoveDuplicateDataRecs(KXDBSecurityHandle handle, int32_t keep_mode) {
    return Guarded([&] { return RemoveDuplicates(handle, keep_mode); });
}

int32_t KXDB1_ReadDataRec(KXDBSecurityHandle handle, KXDBPriceRecord* record) {
    return Guarded([&]() -> int32_t { return record ? ReadOne(handle, *record) : kErrArgument; });
}

int32_t KXDB2_ReadDataRec(KXDBSecurityHandle handle, const KXDBDateTime* at, KXDBPriceRecord* record, int32_t mode) {
    return Guarded([&]() -> int32_t {
        if (!at || !record) return kErrArgument;
        // FindDate takes the date by non-const reference, while this caller's date is const; the
        // search works on a copy and leaves the original untouched.
        KXDBDateTime a = *at;
        uint16_t number = 0;
        const int32_t rc = FindDate(handle, a, number, mode, true);
        // Only negative codes stop the read. A zero or positive find result goes on, and the code
        // of ReadOne then replaces it.
        if (rc < 0) return rc;
        // ReadOne gets no date, so it depends on the position FindDate has just set; the two calls
        // can't be swapped.
        return ReadOne(handle, *record);
    });
}

int32_t KXDB2_ReadMultipleRecs(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* at,
                               uint16_t* count, int32_t mode) {
    return Guarded([&]() -> int32_t {
        if (!records || !count) return kErrArgument;
        // Mode 3 skips the search and reads on from the current position, which is why a null date
        // is refused only for the other modes.
        if (mode != 3) {
            if (!at) return kErrArgument;
            KXDBDateTime a = *at;
            uint16_t number = 0;
            const int32_t rc = FindDate(handle, a, number, mode, true);
            if (rc < 0) {
                *count = 0;
                return rc;
            }
        }
        return ReadForward(handle, records, *count);
    });
}

int32_t KXDB2_ReadBackMultipleRecs(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* at,
                                   uint16_t* count, int32_t mode) {
    return Guarded([&]() -> int32_t {
        if (!records || !count) return kErrArgument;
        // Unlike the forward read, no mode is singled out here: a null date becomes {0, 0} under
        // whichever mode, and ReadBack does its own positioning.
        const KXDBDateTime none{0, 0};
        return ReadBack(handle, records, at ? *at : none, *count, mode);
    });
}

int32_t KXDB2_ReadMultipleRecsByDates(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* first,
                                      const KXDBDateTime* last, uint16_t* count, int32_t mode) {
    return Guarded([&]() -> int32_t {
        if (!records || !count || !first || !last) return kErrArgument;
        return ReadByDates(handle, records, *first, *last, *count, mode);
    });
}

int32_t KXDB1_WriteDataRec(KXDBSecurityHandle handle, const KXDBPriceRecord* record) {
    // A single record is written as a run of one through the same function that takes an array and
    // a count.
    return Guarded([&]() -> int32_t { return record ? WriteAtCurrent(handle, record, 1) : kErrArgument; });
}

int32_t KXDB2_WriteDataRec(KXDBSecurityHandle handle, const KXDBPriceRecord* record, int32_t overwrite) {
    // The record carries the date it is filed under, so no position is needed first. Overwrite is
    // a switch: 1, 2 and -1 all mean true.
    return Guarded([&]() -> int32_t { return record ? WriteByDate(handle, *record, overwrite != 0) : kErrArgument; });
}

int32_t KXDB2_WriteMultipleRecs(KXDBSecurityHandle handle, const KXDBPriceRecord* records, uint16_t count,
                                int32_t mode) {
    // The null check comes before the count is looked at, so a null array is refused even with a
    // count of 0.
    return Guarded([&]() -> int32_t { return records ? WriteMultiple(handle, records, count, mode) : kErrArgument; });
}

int32_t KXDB1_InsertDataRec(KXDBSecurityHandle handle, const KXDBPriceRecord* record) {
    return Guarded([&]() -> int32_t { return record ? InsertAtCurrent(handle, record, 1) : kErrArgument; });
}

int32_t KXDB2_InsertMultipleRecs(KXDBSecurityHandle handle, const KXDBPriceRecord* records, uint16_t count,
                                 int32_t mode) {
    return Guarded([&]() -> int32_t { return records ? InsertMultiple(handle, records, count, mode) : kErrArgument; });
}

int32_t KXDB2_SortData(KXDBSecurityHandle handle) {
    return Guarded([&] { return SortData(handle); });
}

int32_t KXDB2_ChangeFieldsInData(KXDBSecurityHandle handle, uint16_t mask) {
    return Guarded([&] { return ChangeFields(handle, mask); });
}

}  // extern "C"

#include "libs/datafile/data_transfer.h"
#include "libs/datafile/periodicity.h"

extern "C" {

int32_t KXDB2_CopySecurity(KXDBSecurityHandle source, uint8_t directory, int32_t copy_charts, int32_t overwrite) {
    // The source handle already holds its own directory number, so the directory given here is a
    // separate one.
    return Guarded([&] { return CopySecurity(source, directory, copy_charts != 0, overwrite != 0); });
}

int32_t KXDB2_AdjustData(KXDBSecurityHandle handle, const KXDBDateTime* first, const KXDBDateTime* last,
                         const void* adjustment) {
    return Guarded([&]() -> int32_t {
        if (!first || !last || !adjustment) return kErrArgument;
        TAdjustment a;
        // The adjustment arrives untyped; copying its bytes avoids assuming the caller's block is
        // aligned for TAdjustment. The block must hold at least sizeof(TAdjustment) bytes.
        std::memcpy(&a, adjustment, sizeof a);
        return AdjustData(handle, *first, *last, a);
    });
}

int32_t KXDB2_MergeData(KXDBSecurityHandle source, KXDBSecurityHandle destination, int32_t mode) {
    return Guarded([&] { return MergeData(source, destination, mode); });
}

int32_t KXDB2_ReadBackMultipleRecsAs(KXDBSecurityHandle handle, KXDBPriceRecord* records, const KXDBDateTime* at,
                                     uint16_t* count, int32_t find_mode, char periodicity, int32_t interval,
                                     int32_t fill) {
    return Guarded([&]() -> int32_t {
        if (!records || !at || !count) return kErrArgument;
        // The null pointer stands where the by-dates export passes its first date: there is no
        // lower bound, and the given date takes the place of the last one.
        return ReadConverted(handle, records, nullptr, *at, *count, find_mode, periodicity, interval, fill != 0);
    });
}

int32_t KXDB2_ReadMultipleRecsByDatesAs(KXDBSecurityHandle handle, KXDBPriceRecord* records,
                                        const KXDBDateTime* first, const KXDBDateTime* last, uint16_t* count,
                                        int32_t find_mode, char periodicity, int32_t interval, int32_t fill) {
    return Guarded([&]() -> int32_t {
        // Checking the first date matters beyond safety of access: a null passed on would silently
        // select the read-back form of ReadConverted.
        if (!records || !first || !last || !count) return kErrArgument;
        return ReadConverted(handle, records, first, *last, *count, find_mode, periodicity, interval, fill != 0);
    });
}

int32_t KXDB2_GetIntradayBarTimes(int32_t trading_start, int32_t trading_end, int32_t interval,
                                  const KXDBDateTime* record, KXDBDateTime* bar_start, KXDBDateTime* trading_end_out,
                                  KXDBDateTime* bar_end, int32_t hour) {
    // No handle is involved, and the lock is taken directly instead of through Guarded. It is held
    // until return, the argument error included.
    TApiLockGuard lock;
    if (!record || !bar_start || !trading_end_out || !bar_end) return kErrArgument;
    return IntradayBarTimes(trading_start, trading_end, interval, *record, *bar_start, *trading_end_out, *bar_end,
                            hour != 0);
}

}  // extern "C"
