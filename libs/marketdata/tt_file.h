// tt_file.h — TTFile, the reader of TT files ("TT", extension "tt?" whose last
// letter is the periodicity): a 16-byte header holding the price code, then
// 16-byte records of 16-bit prices. The price code scales the stored values;
// index symbols above 65535 are stored wrapped after given dates.
#pragma once
#include "libs/marketdata/mkt_file.h"

namespace mkt {

class TTFile : public MktFile {
public:
    static constexpr size_t kRecordSize = 16;

    using MktFile::MktFile;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

    // The price of a stored value under price code `code` (-1 for an unknown code).
    static double PriceOf(uint32_t stored, int32_t code, bool half_cent) noexcept;
    // Whether `code` is one PriceOf prices by; Open refuses a file of any other.
    static bool PricesByCode(int32_t code) noexcept;
    // The price-format code a price code is shown with.
    static int32_t PriceFormatOf(int32_t code) noexcept;

private:
    double Price(uint16_t stored, uint16_t date) const noexcept;

    bool half_cent_ = false;
    bool nasdaq_ = false;
    bool oex_ = false;
};

}  // namespace mkt
