// es_file.cpp — see es_file.h.
#include "libs/marketdata/es_file.h"

#include "libs/marketdata/vendor_numbers.h"

#include <algorithm>
#include <optional>
#include <string>

namespace mkt {

namespace {

// The symbol of an item name: its characters up to the first digit or ".".
std::string SymbolOf(std::string_view name) {
    // "ESH7.D" gives "ESH". A name that begins with a digit or a dot gives an empty symbol, which
    // matches no line of a symbol file.
    size_t end = 0;
    while (end < name.size() && name[end] != '.' && !(name[end] >= '0' && name[end] <= '9')) ++end;
    return std::string(name.substr(0, end));
}

// A symbol file's symbol matches when the item's symbol begins with it.
bool SymbolMatches(std::string_view record_symbol, std::string_view item_symbol) {
    // An empty record symbol would be the beginning of every item, so it is refused first. A
    // record "ES" matches the item symbol "ESH", but a record "ESH" does not match "ES".
    return !record_symbol.empty() && StartsWithNoCase(item_symbol, record_symbol);
}

bool IsPeriodLetter(char c) { return c == 'D' || c == 'W' || c == 'M'; }

}  // namespace

int32_t ESFile::HoursPriceCode(uint8_t stored) noexcept {
    if (stored <= 4) return stored;
    // 5 gives 4 - 5 = -1 and 10 gives -6.
    if (stored <= 10) return 4 - stored;
    return 2;
}

// Climbs from the parent of the data folder towards the root and stops at the first folder that
// holds a symbol file, with "hoursnew.dat" tried before "Symb.es". That file decides alone: when
// it does not list the symbol, the search goes no higher and `code` stays 2 with the answer 0.
// Within the file the first match wins, so the order of its entries matters where one symbol
// begins another.
int32_t ESFile::FindPriceCode(std::string_view folder, std::string_view symbol, int32_t& code) {
    symbol_file_.clear();
    code = 2;  // a symbol the file does not list
    // The price format of every item is in a symbol file: without one no
    // price can be scaled, and the user learns which files were looked for.
    const auto not_found = [&] {
        SetOpenFailureText("Neither \"hoursnew.dat\" nor \"Symb.es\" is in a folder above " + std::string(folder) +
                           "; the prices of its items are scaled by one of them");
        return MKT_ERR_NOT_FOUND;
    };
    DiskItem search;
    if (!search.SetPath(folder)) return not_found();
    std::string start = search.Path();
    // A folder named with a trailing separator is the same folder.
    while (start.size() > 1 && IsSeparator(start.back())) start.pop_back();
    search.SetPath(start);
    // The cut comes before the look, so a symbol file inside the data folder itself is not read.
    while (search.CutLastFolder()) {
        File hours;
        if (hours.OpenInFolder(search.Path(), "hoursnew.dat") == 0) {
            symbol_file_ = hours.Path();
            uint8_t r[kSymbolRecordSize];
            while (hours.ReadExact(r, sizeof r)) {
                // Byte 0 is the length of the symbol and the text follows it. The cap of 10 keeps
                // the text within bytes 1 to 10, short of the price code in byte 11.
                const size_t length = std::min<size_t>(r[0], 10);
                if (SymbolMatches(std::string_view(reinterpret_cast<const char*>(r + 1), length), symbol)) {
                    code = HoursPriceCode(r[11]);
                    break;
                }
            }
            return 0;
        }
        TextFile symbols;
        if (symbols.OpenInFolder(search.Path(), "Symb.es") == 0) {
            symbol_file_ = symbols.Path();
            std::string line;
            while (symbols.ReadLine(line, 80)) {
                // An empty line is skipped here too: indexing a std::string at its size yields a
                // zero character.
                if (line[0] != '"') continue;
                const size_t close = line.find('"', 1);
                if (close == std::string::npos || !SymbolMatches(std::string_view(line).substr(1, close - 1), symbol))
                    continue;
                size_t field_start = 0;
                // Five passes each step past one comma, so field_start ends just after the fifth.
                // With fewer than five commas it stays npos, which is answered below as a missing
                // code.
                for (int field = 1; field < 6 && field_start != std::string::npos; ++field) {
                    field_start = line.find(',', field_start);
                    if (field_start != std::string::npos) ++field_start;
                }
                // The sixth field is the price code: a line without one names
                // no price code, and no other code stands in for it.
                const std::optional<int32_t> given = field_start == std::string::npos
                                                         ? std::nullopt
                                                         : ReadLeadingInt(std::string_view(line).substr(field_start));
                if (!given) {
                    return FailFor(MKT_ERR_BAD_TYPE, symbol_file_,
                                   "the line of " + line.substr(1, close - 1) +
                                       " holds no price code as its sixth field; the prices of " + std::string(symbol) +
                                       " cannot be scaled");
                }
                // The number is taken as it stands; Open decides by FactorShowsPrices whether
                // prices can be shown with it.
                code = *given;
                break;
            }
            return 0;
        }
    }
    return not_found();
}

// Answers the count of bars or an error code. The price code is settled before the data file is
// opened, so a missing symbol file is told first and leaves the data file untouched.
int32_t ESFile::Open(std::string_view folder, std::string_view name) {
    if (IsOpen()) return MKT_ERR_ALREADY_OPEN;
    if (name.empty()) return MKT_ERR_EMPTY_NAME;
    const std::string symbol = SymbolOf(name);
    if (const int32_t found = FindPriceCode(folder, symbol, price_code_); found != 0) return found;
    const int32_t opened = OpenInFolder(folder, name);
    if (opened != 0) return opened;
    if (!FactorShowsPrices(price_code_)) {
        SetOpenFailureText(UnshownFactorText(Path(), price_code_, "for " + symbol + " in " + symbol_file_));
        return MKT_ERR_BAD_TYPE;
    }
    // The last character is enough to tell the kinds apart: "ESH7.D" ends in a period letter,
    // "ES.60" in a digit and so is intraday. The check for an empty name above makes back() valid.
    const char period = UpperAscii(name.back());
    intraday_ = !IsPeriodLetter(period);
    record_size_ = kRecordSize;
    const int64_t length = Length();
    // The division drops a last record that is cut short: 100 bytes hold 3 bars, and the 16 bytes
    // left over are ignored.
    bar_count_ = static_cast<int32_t>(std::clamp<int64_t>(length / static_cast<int64_t>(kRecordSize), 0, INT32_MAX));

    MktFileInfo& info = Info();
    info.PriceFormat = FactorToPriceCode(price_code_);
    info.BarCount = bar_count_;
    if (bar_count_ > 0) {
        uint8_t r[kRecordSize];
        if (!ReadRecord(r, sizeof r)) return MKT_ERR_SHORT_FILE;
        info.FirstDate = static_cast<float>(YmdToDayWindowed(I32At(r)));
        if (!Seek(static_cast<int64_t>(bar_count_ - 1) * kRecordSize)) return MKT_ERR_SEEK;
        if (!ReadRecord(r, sizeof r)) return MKT_ERR_SHORT_FILE;
        info.LastDate = static_cast<float>(YmdToDayWindowed(I32At(r)));
    }
    // Time and open interest exclude each other, because both are read from the same four bytes of
    // a record (see ReadBar).
    SetFieldFlags(true, intraday_, true, true, true, true, true, !intraday_);
    info.Periodicity = intraday_ ? 'I' : period;
    data_start_ = 0;
    // Reading the last date left the position behind the last record, while ReadBar reads on from
    // wherever the file stands.
    if (!Rewind()) return MKT_ERR_SEEK;
    return bar_count_;
}

bool ESFile::ReadBar(MktBarRec& bar) {
    uint8_t r[kRecordSize];
    if (!ReadRecord(r, sizeof r)) return false;
    bar.DateTime = YmdToDayWindowed(I32At(r));
    // Bytes 24 to 27 hold the time of day in an intraday file and the open interest in the others,
    // so intraday_ must have been set by Open.
    if (intraday_) bar.DateTime += HhmmToDayFraction(I32At(r + 24));
    bar.Open = static_cast<float>(ScaleByFactor(F32At(r + 4), price_code_));
    bar.High = static_cast<float>(ScaleByFactor(F32At(r + 8), price_code_));
    bar.Low = static_cast<float>(ScaleByFactor(F32At(r + 12), price_code_));
    bar.Close = static_cast<float>(ScaleByFactor(F32At(r + 16), price_code_));
    bar.Volume = static_cast<float>(I32At(r + 20));
    bar.OpenInterest = intraday_ ? 0.0f : static_cast<float>(I32At(r + 24));
    return true;
}

int32_t ESFile::GetItemList(std::string_view folder) {
    std::vector<DirEntry> entries;
    const bool whole = FolderEntries(folder, "*.*", entries);
    for (const DirEntry& entry : entries) {
        // The symbol files are no items, even when they lie in the listed folder.
        if (entry.is_folder || EqualNoCase(entry.name, "hoursnew.dat") || EqualNoCase(entry.name, "Symb.es")) continue;
        if (entry.name.find('.') == std::string::npos) continue;
        const std::string extension = ExtensionOf(entry.name);
        if (extension.empty()) continue;
        const bool letter = extension.size() == 1 && IsPeriodLetter(UpperAscii(extension[0]));
        // A number of minutes must be digits throughout and not zero: "ES.60" is listed, "ES.000"
        // and "ES.6a" are not.
        const bool minutes = std::all_of(extension.begin(), extension.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                             LeadingInt(extension) != 0;
        if (!letter && !minutes) continue;
        // The whole file name serves as both shown name and item name, since Open needs the
        // extension to find the file and its period.
        if (!Report(entry.name, entry.name)) return MKT_ERR_LIST_STOPPED;
    }
    // When the folder could not be read whole, the entries that were found have still been
    // reported before the error is answered.
    return whole ? 0 : MKT_ERR_OPEN;
}

}  // namespace mkt
