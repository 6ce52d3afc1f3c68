// dj_file.h — DJFile, the reader of DJ folders ("DJ"): a directory file
// "mapinfo.dat" of 71-byte records and one record file per item. Only the
// dates of the records are decoded; every value field is delivered as 0 and
// flagged absent.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <array>
#include <string>
#include <vector>

namespace mkt {

class DJFile : public MktFile {
public:
    static constexpr size_t kDirRecordSize = 71;
    static constexpr int32_t kDateOffset = 21549;

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

    // The data file of an item name: its first 8 characters with each of
    // + < > | = ; \ / written as the digit 1 to 8.
    static std::string DataFileName(std::string_view name);
    // Bytes per record of a record-type digit; 0 for a type that is not a digit.
    static int32_t RecordSizeOf(char type) noexcept;

private:
    using Entry = std::array<uint8_t, kDirRecordSize>;
    // The entries of "mapinfo.dat": 0, its open code, -5 for a short header,
    // -1 for a count below 0 (both told); for a short entry `short_entry`
    // is set, the entries before it are kept and cut_text_ tells the cut.
    int32_t ReadDirectory(std::string_view folder, std::vector<Entry>& entries, bool& short_entry);
    static int FindEntry(const std::vector<Entry>& entries, const std::string& file_name);

    Entry entry_{};
    std::string directory_path_;  // "mapinfo.dat" as opened
    std::string cut_text_;        // what a directory cut inside an entry holds
};

}  // namespace mkt
