// mkt_file.h — MktFile, the base of every reader of a data type.
// A reader is made by the factory for one data-type code, opens one item,
// writes the caller's MktFileInfo during Open and then delivers bars one by
// one. It owns every file it opens; destroying it closes them.
#pragma once
#include "libs/marketdata/disk_item.h"
#include "libs/marketdata/quotelink4.h"

#include "common/bar_dates.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // ReadBar through the check every handed-out bar passes: a bar whose date
    // is no date, or falls before the bar ahead of it, or one with a price
    // that is no price (common/bar_dates.h), ends the bars; the file is
    // damaged there (DamagedPlace) and no later bar is handed out.
    bool DeliverBar(MktBarRec& bar);
    // Where DeliverBar found the file damaged: the record, or for a text file
    // the line, counted from 1; 0 while no damage was met.
    // Damage a pass of Open met counts too: its count may end before it.
    int32_t DamagedPlace() const noexcept { return damaged_place_ != 0 ? damaged_place_ : scanned_damage_; }
    // The data file of the open item, so that a caller can name it: the
    // reader's own file by default; "" with nothing open.
    virtual std::string OpenedFile() const { return IsOpen() ? Path() : std::string(); }
    // Whether places are lines of a text file rather than records.
    virtual bool PlacesAreLines() const { return false; }
    // Whether the file's bars keep the order they come in, whatever their
    // times (the lines of a tick file): then only a date that is no date is damage.
    virtual bool BarsInAnyOrder() const { return false; }
    // The reader's own words for a failed Open: the file and what is wrong
    // with it (a file shorter than its header, a security another program
    // holds). A reader that gave none, but failed with `code` on a file of
    // its own that it had opened, is told by the code's meaning and that
    // file; empty when the result code says all (a missing file, an item not
    // in its folder: the caller names those).
    std::string OpenFailureText(int32_t code) const;
    // The reader's words about damage it met and got past while opening an
    // item or listing a folder (a folder its library mended as it opened
    // it: what was kept or built again); empty when there was none.
    const std::string& OpenNotice() const noexcept { return notice_; }
    virtual int32_t PriceFormatCode() const { return 0; }
    // The line of the file (from 1) of the first bar a price of which was no
    // number and was delivered as 0; 0 when there was none. Text readers only.
    virtual int32_t UnreadablePriceLine() const { return 0; }
    // The line (from 1) of the first bar that lacks a price column its layout
    // names and so shows the previous line's price; 0 for none. Text readers only.
    virtual int32_t ShortPriceLine() const { return 0; }
    // A stored price as the caller sees it; readers whose files scale prices override it.
    virtual double ConvertPrice(double value) const { return value; }

    // Asked before Open: a text file's last line without its line end that
    // may still be growing (changed since the file's last read, and short of
    // a column of its layout) is no bar, nor damage; it is read once it has
    // its end, or is found unchanged. Readers of records ignore it: they
    // never read a record the file does not hold whole.
    void LeaveUnendedLine(bool leave) noexcept { leave_unended_line_ = leave; }
    bool LeavesUnendedLine() const noexcept { return leave_unended_line_; }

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
    // The next record of record_size_ bytes, in the reader's own buffer, which
    // grows to the record whatever size the file's header or entry gave: no
    // record a file describes is read into a buffer of a fixed size. nullptr
    // at the end of the file or without a record size.
    const uint8_t* ReadSizedRecord();
    bool Rewind() noexcept { return Seek(data_start_); }
    // Readers whose Open reads the bars ahead (for the largest price or the
    // count) stop where DeliverBar would: every bar through the check, then
    // the check starts afresh for the bars handed out after Open.
    template <typename Visit>
    void ScanBars(Visit visit) {
        MktBarRec bar{};
        while (DeliverBar(bar)) visit(bar);
        scanned_damage_ = damaged_place_;
        RestartBarCheck();
    }
    // Readers that read their bars ahead without DeliverBar (the text
    // readers) note where that pass met damage; their count ends before it.
    void NoteScannedDamage(int32_t place) noexcept {
        if (scanned_damage_ == 0) scanned_damage_ = place;
    }
    void SetOpenFailureText(std::string text) { failure_text_ = std::move(text); }
    void SetOpenNotice(std::string text) { notice_ = std::move(text); }
    // An Open that fails because the file holds no bar at all says so and
    // names the file, rather than passing for a missing or damaged one.
    int32_t FailNoBars(int32_t code) {
        SetOpenFailureText("The data file holds no bars: " + Path());
        return code;
    }
    // An Open that fails for what `file` holds: "<file>: <what>", and `code`.
    int32_t FailFor(int32_t code, const std::string& file, std::string_view what) {
        SetOpenFailureText(file + ": " + std::string(what));
        return code;
    }
    // A list or an open that cannot do without the file `name` of `folder`,
    // which did not open: the file, why (UnopenedFileText), then `role`, what
    // the file is for ("a CSI folder lists its items in it"); `code`.
    int32_t FailUnopened(int32_t code, std::string_view folder, std::string_view name, std::string_view role) {
        SetOpenFailureText(UnopenedFileText(folder, name) + "; " + std::string(role));
        return code;
    }
    // The entries of `folder` matching `mask`, for a list: false when the
    // folder cannot be listed, which is then told as a failed open is (the
    // entries read before a failure part way are kept, to be listed). An
    // empty folder is read whole.
    bool FolderEntries(std::string_view folder, std::string_view mask, std::vector<DirEntry>& entries);
    void RestartBarCheck() noexcept {
        order_.Restart();
        delivered_ = 0;
        damaged_place_ = 0;
    }
    // The place of the record or line the last bar ReadBar gave came from;
    // by default its number among the bars.
    virtual int32_t PlaceOfLastBar() const { return delivered_ + 1; }

    // The generic list: every file of the folder matching the type's mask, with
    // either name shown without its extension when asked; -2 for a folder
    // that cannot be listed (FolderEntries).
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
    bool leave_unended_line_ = false;
    std::string file_mask_;
    std::string failure_text_;
    std::string notice_;
    std::vector<uint8_t> record_buffer_;
    civil::TBarDateOrder order_;
    int32_t delivered_ = 0;      // bars DeliverBar handed out
    int32_t damaged_place_ = 0;  // where the bars ended on damage, 0 for none
    int32_t scanned_damage_ = 0;  // where Open's pass over the bars met damage
};

}  // namespace mkt
