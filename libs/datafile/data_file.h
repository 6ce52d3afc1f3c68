// data_file.h — one security's data file: a header record whose second
// 16-bit word holds the record count plus one, then fixed-width records in
// date order, record k at byte k x width. The record functions of the library
// read and write through here.
#pragma once
#include <cstdint>
#include <string>

#include "libs/datafile/disk_layouts.h"

namespace kxdb {

struct TDirectory;

std::string DataFileName(TDirectory& dir, uint32_t file_number, int kind_flags = 3);
// The cached descriptor of a security's data file, or a code.
int OpenDataFile(TDirectory& dir, const TSecRecord& r, int flags = 0);

// The record count as the lock finds it: from the header, corrected to the
// file's size and capped at 65500; `repaired` when it had to be corrected.
// A missing file is made anew (empty); one too short for its header counts
// as empty and is left untouched.
int32_t LoadRecordCount(TDirectory& dir, const TSecRecord& r, uint16_t& count, bool& repaired, bool& made_new);
// Makes the data file, where none is: one zero header record saying 0
// records (-292 when a file of its name is there).
int32_t MakeEmptyDataFile(TDirectory& dir, const TSecRecord& r);
// Writes the count into the header record (-169 above 65500).
int32_t WriteRecordCount(TDirectory& dir, const TSecRecord& r, uint32_t count);
// Reads record n (1-based) decoded.
int32_t ReadDataRecord(TDirectory& dir, const TSecRecord& r, uint32_t n, KXDBPriceRecord& out);
// Writes the field-description file of a security.
int32_t WriteFieldText(TDirectory& dir, const TSecRecord& r);

}  // namespace kxdb
