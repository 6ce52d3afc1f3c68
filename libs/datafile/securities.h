// securities.h — the securities of a directory: the information record that
// crosses the interface, the walk along the list, the symbol lookup, and
// adding, deleting, updating and sorting securities.
#pragma once
#include <cstdint>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

// The information of the security read from `slot`: its handle names that
// slot, whatever the record's own slot field says.
void InfoFromRecord(const TSecRecord& r, uint8_t directory, uint32_t slot, KXDBSecurityInfo& info) noexcept;
int32_t GetSecurityHandle(const KXDBSecurityID& id, KXDBSecurityHandle& handle);
int32_t GetSecurityCount(uint8_t directory, int32_t& count);
int32_t GetSecurityInfo(KXDBSecurityHandle handle, KXDBSecurityInfo& info);
// direction: 0 first, 1 last, 2 next, 3 previous.
int32_t WalkSecurities(uint8_t directory, KXDBSecurityHandle handle, int direction, KXDBSecurityInfo& info);
int32_t GetSecurityHandles(uint8_t directory, KXDBSecurityHandle start, int32_t maximum, KXDBSecurityHandle* out,
                           int32_t& count);
int32_t AddSecurity(uint8_t directory, KXDBSecurityInfo& info, KXDBSecurityHandle before);
int32_t DeleteSecurity(KXDBSecurityHandle handle, bool delete_composites);
int32_t UpdateSecurity(KXDBSecurityHandle handle, const KXDBSecurityUpdate& update);
int32_t SortSecurities(KXDBSecurityHandle first, KXDBSecurityHandle last);
int32_t GetDirectoryVersion(uint8_t directory, KXDBDirectoryVersion& version);

}  // namespace kxdb
