// record_count.h — how many records a data file holds, from the number its
// header stores and the file's size. The data-file library and the market-data
// library's own reader of the same folders both count with it, so either
// shows the same bars of one file.
#pragma once
#include "libs/datafile/disk_layouts.h"

#include <cstdint>

namespace kxdb {

struct TRecordCount {
    int64_t records = 0;
    bool repaired = false;  // the stored number was not the file's: it is written back on the next write
};

// `stored` is the header's count plus one. A file too short for its header
// holds no records. A stored number of 0 (a header never written, or zeroed)
// says nothing about the records behind it, and one larger than the file
// overstates them: then the file's size counts. Never more than kMaxRecords.
inline TRecordCount RecordsInDataFile(uint32_t stored, int64_t size, int64_t width) {
    if (width <= 0 || size < width) return {};
    TRecordCount c{static_cast<int64_t>(stored) - 1, false};
    if (stored == 0 || size < static_cast<int64_t>(stored) * width) c = {size / width - 1, true};
    if (c.records > kMaxRecords) c = {kMaxRecords, true};
    return c;
}

// The same, where the file holds whole records past the stored number: each
// one `bar(n)` (from 1) tells is a bar of the series (a real date, not
// before the bar ahead of it) is taken too, so that a damaged number hides
// no bars; the file is never cut to it.
template <typename Bar>
inline TRecordCount RecordsInDataFile(uint32_t stored, int64_t size, int64_t width, Bar bar) {
    TRecordCount c = RecordsInDataFile(stored, size, width);
    if (width <= 0 || size < width) return c;
    const int64_t held = size / width - 1 < kMaxRecords ? size / width - 1 : kMaxRecords;
    while (c.records < held && bar(c.records + 1)) c = {c.records + 1, true};
    return c;
}

}  // namespace kxdb
