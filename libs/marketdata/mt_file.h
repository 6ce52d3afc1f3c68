// mt_file.h — MTFile, the reader of MT files ("MT", extension "pro"): 26-byte
// daily records of single floats with no header. The contract list
// "ccmaster.lst" in the folder above gives each market's description and price
// format by the first two characters of the item name.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <string>
#include <vector>

namespace mkt {

class MTFile : public MktFile {
public:
    static constexpr size_t kRecordSize = 26;
    static constexpr int32_t kDateOffset = 30316;

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

private:
    void LoadContracts(std::string_view folder);
    const std::string* ContractLine(std::string_view name) const;

    bool contracts_loaded_ = false;
    std::vector<std::string> contracts_;
};

}  // namespace mkt
