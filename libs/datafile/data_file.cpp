// data_file.cpp — header record, record count and single records of a data file.
#include "libs/datafile/data_file.h"

#include <cstring>
#include <vector>

#include "libs/datafile/date_time.h"
#include "libs/datafile/directory_table.h"
#include "libs/datafile/error_codes.h"
#include "libs/datafile/field_codec.h"
#include "libs/datafile/file_cache.h"
#include "libs/datafile/file_names.h"
#include "libs/datafile/record_count.h"

namespace kxdb {

std::string DataFileName(TDirectory& dir, uint32_t file_number, int kind_flags) {
    std::string name;
    BuildFileName(dir, file_number, kind_flags, name);
    return name;
}

int OpenDataFile(TDirectory& dir, const TSecRecord& r, int flags) {
    if (r.file_number == 0) return kErrNotFound;
    if (dir.flags & kDirReadOnly) flags |= kOpenReadOnly;
    return OpenCached(dir.number, DataFileName(dir, r.file_number), flags, static_cast<int>(r.file_number));
}

int32_t MakeEmptyDataFile(TDirectory& dir, const TSecRecord& r) {
    const int width = RecordWidth(r.mask);
    if (width < 8) return kErrFieldsMask;
    // Only where no file is: one that is there holds another's bars, or
    // this security's own, and is never emptied to make it.
    const int fd = OpenDataFile(dir, r, kOpenCreate | kOpenNew);
    if (fd < 0) return fd;
    std::vector<uint8_t> header(static_cast<size_t>(width), 0);
    header[2] = 1;
    if (int32_t rc = WriteAt(fd, 0, header.data(), header.size())) return rc;
    for (int kind : {kKindChart, kKindChart2}) {
        const std::string chart = DataFileName(dir, r.file_number, kind);
        if (FileExists(chart)) DeleteFile(chart);
    }
    return 0;
}

int32_t LoadRecordCount(TDirectory& dir, const TSecRecord& r, uint16_t& count, bool& repaired, bool& made_new) {
    count = 0;
    repaired = false;
    made_new = false;
    const int width = RecordWidth(r.mask);
    if (width < 8) return kErrFieldsMask;
    int fd = OpenDataFile(dir, r);
    if (fd == kErrFileNotFound && !(dir.flags & kDirReadOnly)) {
        made_new = true;
        return MakeEmptyDataFile(dir, r);
    }
    if (fd < 0) return fd;
    const int64_t size = FileLength(fd);
    if (size < 0) return static_cast<int32_t>(size);
    if (size < width) {
        // Too short to hold even its header: no records. The file is left as it
        // is; a first write gives it a header again.
        return 0;
    }
    uint8_t head[4];
    if (int32_t rc = ReadAt(fd, 0, head, sizeof head)) return rc;
    const uint32_t stored = static_cast<uint32_t>(head[2] | (head[3] << 8));
    // A number the file does not bear out is repaired, so that the next write
    // goes after the last record instead of over the first.
    // Bars past the stored number are the file's all the same (the number
    // is one copy of the count, the file's length another).
    auto bar = [&](int64_t n) {
        KXDBPriceRecord rec{}, before{};
        if (ReadDataRecord(dir, r, static_cast<uint32_t>(n), rec) != 0 || !IsValidDate(rec.date)) return false;
        return n == 1 || (ReadDataRecord(dir, r, static_cast<uint32_t>(n - 1), before) == 0 && before.date <= rec.date);
    };
    const TRecordCount counted = RecordsInDataFile(stored, size, width, bar);
    repaired = counted.repaired;
    count = static_cast<uint16_t>(counted.records);
    return 0;
}

int32_t WriteRecordCount(TDirectory& dir, const TSecRecord& r, uint32_t count) {
    if (count > static_cast<uint32_t>(kMaxRecords)) return kErrCount;
    const int fd = OpenDataFile(dir, r);
    if (fd < 0) return fd;
    uint8_t head[4];
    if (int32_t rc = ReadAt(fd, 0, head, sizeof head)) return rc;
    const uint32_t stored = count + 1;
    head[2] = static_cast<uint8_t>(stored & 0xFF);
    head[3] = static_cast<uint8_t>(stored >> 8);
    return WriteAt(fd, 0, head, sizeof head);
}

int32_t ReadDataRecord(TDirectory& dir, const TSecRecord& r, uint32_t n, KXDBPriceRecord& out) {
    const int width = RecordWidth(r.mask);
    const int fd = OpenDataFile(dir, r);
    if (fd < 0) return fd;
    uint8_t buf[32];
    if (width > static_cast<int>(sizeof buf) || width < 8) return kErrFieldsMask;
    if (int32_t rc = ReadAt(fd, static_cast<int64_t>(n) * width, buf, static_cast<size_t>(width))) return rc;
    DecodeRecord(buf, r.mask, out);
    return 0;
}

int32_t WriteFieldText(TDirectory& dir, const TSecRecord& r) {
    const std::string name = DataFileName(dir, r.file_number, kKindFieldText);
    const int fd = OpenCached(dir.number, name, kOpenCreate | kOpenTruncate, static_cast<int>(r.file_number));
    if (fd < 0) return fd;
    const std::string text = FieldDescriptionText(r.mask);
    return WriteAt(fd, 0, text.data(), text.size());
}

}  // namespace kxdb
