// mkt_file.h — MktFile, the base of every reader of a data type.
// A reader is made by the factory for one data-type code, opens one item,
// writes the caller's MktFileInfo during Open and then delivers bars one by
// one. It owns every file it opens; destroying it closes them.
#pragma once
#include "libs/marketdata/disk_item.h"
#include "libs/marketdata/quotelink4.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace mkt {

// One row of the data-type table.
struct DataTypeEntry {
    int32_t index;
    const char* code;
    const char* extension;  // nullptr: the type has no default extension
};

class MktFile : public File {
public:
    explicit MktFile(const DataTypeEntry& type);
    ~MktFile() override = default;

    // The bar count (0 or more) or a negative MKT_ERR_ code.
    virtual int32_t Open(std::string_view folder, std::string_view name) = 0;
    // Reports the folder's items through the callback: 0, -15 when stopped, or an error.
    virtual int32_t GetItemList(std::string_view folder);
    // True when a bar was written; false at the end or on a read failure.
    virtual bool ReadBar(MktBarRec& bar);
    virtual int32_t PriceFormatCode() const { return 0; }
    // The line of the file (from 1) of the first bar a price of which was no
    // number and was delivered as 0; 0 when there was none. Text readers only.
    virtual int32_t UnreadablePriceLine() const { return 0; }
    // A stored price as the caller sees it; readers whose files scale prices override it.
    virtual double ConvertPrice(double value) const { return value; }

    void SetInfo(MktFileInfo* info) noexcept { info_ = info ? info : &scratch_info_; }
    void SetItemCallback(ItemListCallback callback) noexcept { callback_ = callback; }
    void SetBySymbol(bool by_symbol) noexcept { by_symbol_ = by_symbol; }
    bool BySymbol() const noexcept { return by_symbol_; }
    const DataTypeEntry& TypeEntry() const noexcept { return type_; }
    const std::string& FileMask() const noexcept { return file_mask_; }

protected:
    MktFileInfo& Info() noexcept { return *info_; }
    void SetFieldFlags(bool date, bool time, bool open, bool high, bool low, bool close, bool volume,
                       bool open_interest) noexcept;
    bool ReadRecord(void* buffer, size_t size) noexcept { return ReadExact(buffer, size); }
    bool Rewind() noexcept { return Seek(data_start_); }

    // The generic list: every file of the folder matching the type's mask, with
    // either name shown without its extension when asked.
    int32_t ListFolder(std::string_view folder, bool strip_first, bool strip_second);
    // Hands one item to the caller; false when the caller asked to stop.
    bool Report(const std::string& display_text, const std::string& item_name);
    // Readers whose files are named by a layout change the mask they list by.
    void SetFileMask(std::string mask) { file_mask_ = std::move(mask); }

    int32_t record_size_ = 0;
    int32_t price_code_ = 0;
    double multiplier_ = 1.0;
    int32_t bar_count_ = 0;
    int64_t data_start_ = 0;

private:
    const DataTypeEntry& type_;
    MktFileInfo scratch_info_{};  // stands in when the caller passes no record
    MktFileInfo* info_ = &scratch_info_;
    ItemListCallback callback_ = nullptr;
    bool by_symbol_ = false;
    std::string file_mask_;
};

}  // namespace mkt
