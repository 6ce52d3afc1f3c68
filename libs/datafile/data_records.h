// data_records.h — a locked security's price records: positioning, counting,
// finding by date, reading, writing, inserting, deleting, sorting and
// changing fields. Records always stay in date (and, intraday, time) order:
// a write or insert that would break the order is refused before anything is
// written, and a file rewritten whole is built beside the old one and swapped
// in only when complete.
#pragma once
#include <cstdint>

#include "libs/datafile/kxdb91.h"

namespace kxdb {

struct TLockEntry;
struct TDirectory;

// Find modes.
inline constexpr int kFindAtOrBefore = 0;
inline constexpr int kFindAtOrAfter = 1;
inline constexpr int kFindExact = 2;
inline constexpr int kFindCurrent = 3;
// Whether a find mode names one of the searches (or, with `current`, the
// current record too); any other is refused before a record is touched.
constexpr bool IsFindMode(int mode, bool current) noexcept {
    return mode >= kFindAtOrBefore && mode <= (current ? kFindCurrent : kFindExact);
}

int32_t SeekBegin(KXDBSecurityHandle h);
int32_t SeekEnd(KXDBSecurityHandle h);
int32_t CurrentPosition(KXDBSecurityHandle h, int16_t& number, KXDBDateTime& at);
int32_t RecordCount(KXDBSecurityHandle h, int32_t& count);
int32_t CountForDateRange(KXDBSecurityHandle h, const KXDBDateTime& first, const KXDBDateTime& last, uint16_t& count);
// 0 exact, 25 nearest (at replaced), or -145/-146/-148/-194.
int32_t FindDate(KXDBSecurityHandle h, KXDBDateTime& at, uint16_t& number, int mode, bool move);
int32_t FindRecord(KXDBSecurityHandle h, uint16_t number, KXDBDateTime& at);

int32_t DeleteCurrent(KXDBSecurityHandle h);
int32_t DeleteMultiple(KXDBSecurityHandle h, const KXDBDateTime& at, uint16_t count, int mode);
int32_t DeleteByDates(KXDBSecurityHandle h, const KXDBDateTime& first, int first_mode, const KXDBDateTime& last,
                      int last_mode);
int32_t RemoveDuplicates(KXDBSecurityHandle h, int keep_mode);

int32_t ReadOne(KXDBSecurityHandle h, KXDBPriceRecord& out);
int32_t ReadForward(KXDBSecurityHandle h, KXDBPriceRecord* out, uint16_t& count);
int32_t ReadBack(KXDBSecurityHandle h, KXDBPriceRecord* out, const KXDBDateTime& at, uint16_t& count, int mode);
int32_t ReadByDates(KXDBSecurityHandle h, KXDBPriceRecord* out, const KXDBDateTime& first, const KXDBDateTime& last,
                    uint16_t& count, int mode);

int32_t WriteAtCurrent(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count);
int32_t WriteByDate(KXDBSecurityHandle h, const KXDBPriceRecord& record, bool overwrite);
int32_t WriteMultiple(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count, int mode);
int32_t InsertAtCurrent(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count);
int32_t InsertMultiple(KXDBSecurityHandle h, const KXDBPriceRecord* records, uint16_t count, int mode);

int32_t SortData(KXDBSecurityHandle h);
int32_t ChangeFields(KXDBSecurityHandle h, uint16_t mask);

// Compares two records by date, and by time for intraday securities.
int CompareRecords(const KXDBPriceRecord& a, const KXDBPriceRecord& b, bool intraday) noexcept;
// Reads records [first, first + n) of a plain security's data file decoded.
int32_t ReadRange(TDirectory& dir, const TLockEntry& e, uint32_t first, uint32_t n, KXDBPriceRecord* out);
// Replaces a security's data file by the records given (written beside it, then renamed).
int32_t ReplaceDataFile(TDirectory& dir, TLockEntry& e, const KXDBPriceRecord* records, uint32_t n, uint16_t mask);

}  // namespace kxdb
