// tc4_file.h — TC4File, the reader of the outside charting program's daily
// prices ("TC4", and "TC4S" of the by-symbol variant) through the TC2000
// link: its items are the symbols of the chart list chosen with
// MktTC2000SetListNumber, its bars a symbol's days, oldest first.
#pragma once
#include "libs/marketdata/mkt_file.h"

namespace mkt {

class TC4File : public MktFile {
public:
    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

private:
    int32_t next_ = 1;  // 1-based, oldest first
    int32_t count_ = 0;
};

}  // namespace mkt
