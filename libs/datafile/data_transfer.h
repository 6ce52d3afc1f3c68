// data_transfer.h — whole-security operations: copying a security with its
// files into another directory, adjusting the prices of a date range, and
// merging one security's records into another's in date order.
#pragma once
#include <cstdint>

#include "libs/datafile/disk_layouts.h"
#include "libs/datafile/kxdb91.h"

namespace kxdb {

#pragma pack(push, 1)
struct TAdjustment {       // KXDB2_AdjustData's record, 36 bytes
    uint8_t unused1[4];
    char op_close, op_high, op_low, op_open, op_oi, op_volume;
    uint8_t unused2[2];
    float close, high, low, open, oi, volume;
};
#pragma pack(pop)
static_assert(sizeof(TAdjustment) == 36);

int32_t CopySecurity(KXDBSecurityHandle source, uint8_t directory, bool charts, bool overwrite);
int32_t AdjustData(KXDBSecurityHandle h, const KXDBDateTime& first, const KXDBDateTime& last, const TAdjustment& adj);
int32_t MergeData(KXDBSecurityHandle source, KXDBSecurityHandle destination, int mode);

struct TDirectory;
// Merges the data of a duplicate security into the one kept (both sorted,
// both widened to the union of their fields, the kept one's records winning
// on equal dates); used while a folder's index is built. `keep` is updated.
int32_t MergeDuplicateSecurity(TDirectory& dir, TSecRecord& keep, const TSecRecord& duplicate);

}  // namespace kxdb
