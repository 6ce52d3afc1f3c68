// kxdb_file.h — KXDBFile, the reader of Kalvexion database folders through
// the data-file library KXDB91 ("KXDB", and "KXDBS" whose item list shows the
// item names). An item is a security named by its symbol, a blank and its
// periodicity letter, or its interval in minutes for intraday securities
// ("IBM D", "IBM 5"); a composite by the library's marked text of a
// composite symbol, shown as its two symbols around its operator
// ("IBM/MSFT D"), so that it never takes its first component's name nor a
// plain symbol's ("EUR/USD D"). Every process registers with the library
// under a caller id of its own, so two programs reading one folder never
// take each other's place.
#pragma once
#include "libs/datafile/kxdb91.h"
#include "libs/marketdata/mkt_file.h"
#include "libs/marketdata/vendor_numbers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mkt {

class KXDBFile : public MktFile {
public:
    explicit KXDBFile(const DataTypeEntry& type);
    ~KXDBFile() override;

    int32_t Open(std::string_view folder, std::string_view name) override;
    int32_t GetItemList(std::string_view folder) override;
    bool ReadBar(MktBarRec& bar) override;
    int32_t PriceFormatCode() const override { return price_code_; }
    // The security's data file (F<n>.DAT), which the library reads for the reader.
    std::string OpenedFile() const override { return opened_ ? data_file_ : std::string(); }

    // The name a security is listed and opened by (common/item_name.h). A
    // composite's begins with the library's mark of a composite symbol
    // (0xDB), which no plain symbol's does.
    static std::string ItemName(const KXDBSecurityInfo& info);
    // The same as the user reads it (ShownItemName): a composite's two
    // symbols around its operator ("AAA/BBB D"), a plain security's item
    // name as it is.
    static std::string ShownName(const KXDBSecurityInfo& info);
    // The price-format code of a price-fraction byte: 2^n gives -n, 0 gives 0.
    static int32_t FractionCode(uint8_t fraction) noexcept;

private:
    // Starts the library and opens the folder: 0, or the library's code of
    // the refusal, which is then the reader's failure text (NoteRefusal).
    int32_t OpenFolder(std::string_view folder);
    // "<the file the library refused, else the folder>: <the library's text>".
    void NoteRefusal(int32_t code, std::string_view folder);
    // The library's text of `code` after its last call, as NoteRefusal tells it.
    static std::string LibraryText(int32_t code, std::string_view folder);
    // Walks the folder's securities; with `sought` stops at that item name
    // (info_ then holds it), else reports every one. True when found. Damage
    // of the folder's list met on the way is noticed (NoteOnTheWay) and kept
    // in damage_.
    bool Enumerate(const std::string* sought);
    // Damage met on the way, told after what else was noticed.
    void NoteOnTheWay(const std::string& text);
    // "<file>: <what is wrong with it>" when the library's last call failed
    // with `code` on a damaged file; else empty.
    static std::string LibraryDamage(int32_t code);
    // Why the folder lists nothing when the last Enumerate found nothing to
    // index and its MASTER cannot be read ("<path>: there is no such file;
    // ..."); else empty.
    std::string MissingMaster() const;
    // From the start of the security again, with nothing read ahead.
    bool Rewind();
    // The next record, read ahead a block at a time: the library's lock is
    // taken once per block rather than once per record.
    bool NextRecord();

    uint8_t directory_ = 0;
    bool started_ = false;
    KXDBSecurityInfo info_{};
    KXDBPriceRecord record_{};
    TYmdDays days_;
    std::vector<KXDBPriceRecord> ahead_;
    size_t ahead_next_ = 0;
    bool present_[8] = {};  // date, time, open, high, low, close, volume, open interest
    bool jy_ = false;
    bool opened_ = false;
    std::string data_file_;
    std::string folder_;  // as the library opened it
    std::string damage_;  // of the folder's list, met by the last Enumerate
    bool not_indexed_ = false;  // the last Enumerate found nothing to index
    std::unordered_set<KXDBSecurityHandle> passed_;  // refused by the open's lock: sought no more
};

}  // namespace mkt
