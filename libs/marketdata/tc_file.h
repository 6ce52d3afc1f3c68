// tc_file.h — TCFile, the reader of TC index files ("TC"): the item name cut to
// 8 characters with ".ndx", a 48-byte header and daily records of MBF singles
// (date, high, low, close, volume, open). The items of a data folder are listed
// by the text file "basename" in the folder above it.
#pragma once
#include "libs/marketdata/mkt_file.h"

namespace mkt {

class TCFile : public MktFile {
public:
    static constexpr size_t kHeaderSize = 48;

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

    // Fields per record: 6 for the old formats, else the header's count.
    static int32_t FieldCount(const uint8_t* header) noexcept;
    // A stored date as a day number; MMDD values below 1232 are in the year 2000.
    static int32_t DateOf(float stored) noexcept;

private:
    int32_t fields_ = 6;
};

}  // namespace mkt
