// bench_folder.h — the securities of the benchmarks' folder of 2,000: daily,
// six fields, named by their number, as both benchmark programs add them.
#pragma once
#include <cstdio>
#include <cstring>

#include "libs/datafile/kxdb91.h"

namespace kxbench {

// The information record of the benchmark folder's security `i`
// ("S01000", "Security number 1000").
inline KXDBSecurityInfo NumberedSecurity(int i) {
    KXDBSecurityInfo info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    std::snprintf(info.symbol, sizeof info.symbol, "S%05d", i);
    std::snprintf(info.name, sizeof info.name, "Security number %d", i);
    info.periodicity = 'D';
    info.fields = 0x3F;
    info.first_date = info.last_date = 20050103;
    return info;
}

}  // namespace kxbench
