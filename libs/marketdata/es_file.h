// es_file.h — ESFile, the reader of ES files ("ES"): 28-byte records with no
// header, one file per item and periodicity (extension D, W, M or a number of
// minutes). The price code comes from the symbol file "hoursnew.dat" or
// "Symb.es" found in the nearest folder above the data folder.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <string>

namespace mkt {

class ESFile : public MktFile {
public:
    static constexpr size_t kRecordSize = 28;
    static constexpr size_t kSymbolRecordSize = 48;

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

    // The price code of a "hoursnew.dat" byte: 0 to 4 decimals, 5 to 10 the
    // fractions -1 to -6, anything above 2.
    static int32_t HoursPriceCode(uint8_t stored) noexcept;

private:
    // Sets `code` to the price code of the symbol and answers 0; or answers
    // why there is none, with the failure text said: -10 when no symbol file
    // is found (naming the files looked for and where), -1 when the symbol's
    // line of "Symb.es" holds no price code. The code itself may be any
    // number, -10 too: it never stands for a failure.
    int32_t FindPriceCode(std::string_view folder, std::string_view symbol, int32_t& code);

    bool intraday_ = false;
    std::string symbol_file_;  // the symbol file FindPriceCode read
};

}  // namespace mkt
