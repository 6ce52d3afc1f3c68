// aiq_file.h — AIQFile, the reader of AIQ daily files ("AIQ", extension "dta").
// A file is 512-byte blocks: a header block, an unused block, then one record
// slot per weekday from the item's first day, so the reader walks the calendar
// and passes over weekends, exchange holidays and empty slots.
#pragma once
#include "libs/marketdata/mkt_file.h"

#include <array>

namespace mkt {

class TTradingCalendar;

class AIQFile : public MktFile {
public:
    static constexpr size_t kBlockSize = 512;

    explicit AIQFile(const DataTypeEntry& type);

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;

    // Two bytes of the header's day fields as a signed AIQ day.
    static int32_t DecodeDay(uint8_t b0, uint8_t b1) noexcept;
    // The data file of an item: its name up to the first ".", "XX" after the
    // device names AUX, CON, PRN and NUL, then ".DTA".
    static std::string DataFileName(std::string_view name);

private:
    struct Prices {
        float open, high, low, close, volume;
    };
    bool ReadDay(int32_t day, Prices& prices);
    bool NextDayWithPrices(Prices& prices);

    TTradingCalendar& calendar_;
    char record_format_ = 0;
    size_t record_size_bytes_ = 12;
    size_t records_per_block_ = 42;
    int32_t first_day_ = 0;
    int32_t last_day_ = 0;
    int32_t current_day_ = 0;
    int64_t file_length_ = 0;
    int64_t block_held_ = -1;  // the block in block_, -1 none
    std::array<uint8_t, kBlockSize> block_{};
};

}  // namespace mkt
