// csi_file.h — CSIFile, the reader of CSI folders ("CSI", and "CSIS" which
// shows items by symbol). The master file "qmaster" lists the items in 64-byte
// text records; item k's daily records are in f00k.dta, 32 bytes each, prices
// packed as 20-bit integers scaled by the item's conversion factor.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <array>
#include <string>

namespace mkt {

class CSIFile : public MktFile {
public:
    static constexpr size_t kMasterRecordSize = 64;
    static constexpr size_t kRecordSize = 32;

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;
    int32_t PriceFormatCode() const override;

    // The 1-based position of the item in the master file, or -2/-9 (no master
    // file), -10 (not there), -21 (not there but close symbols are), -5 (empty).
    int32_t Find(std::string_view folder, std::string_view name);
    // "symbol" + type letter + ";" for every active record whose first six
    // symbol characters and type letter equal the name.
    std::string SymbolMatches(std::string_view folder, std::string_view name);

private:
    using MasterRecord = std::array<uint8_t, kMasterRecordSize>;
    MasterRecord master_{};
};

}  // namespace mkt
