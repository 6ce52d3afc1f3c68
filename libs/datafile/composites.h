// composites.h — composite securities: records computed date by date from two
// component securities with an operator and a factor for each side.
// When a composite is locked, the records of its two components that share a
// date (and time, intraday) are paired once; reading a composite record
// combines one such pair. At most 8 composites are set up at once; a ninth
// lock is refused and the library carries on.
#pragma once
#include <cstdint>

#include "libs/datafile/kxdb91.h"

namespace kxdb {

struct TLockEntry;
struct TDirectory;

inline constexpr int kCompositeSlots = 8;

// Pairs the components' records and sets the composite's count and dates.
// -125 when all 8 slots are taken.
int32_t SetUpComposite(TDirectory& dir, TLockEntry& composite);
void ReleaseComposite(KXDBSecurityHandle handle) noexcept;
void ReleaseAllComposites() noexcept;

// Reads composite records [first, first + n) (1-based pair numbers).
int32_t ReadCompositeRange(TDirectory& dir, const TLockEntry& composite, uint32_t first, uint32_t n,
                           KXDBPriceRecord* out);

// Combines a component-1 record and a component-2 record of the same date.
void CombineRecords(const KXDBPriceRecord& a, const KXDBPriceRecord& b, char op, float factor1, float factor2,
                    uint16_t mask, KXDBPriceRecord& out) noexcept;

}  // namespace kxdb
