// text_vendor_files.cpp — see text_vendor_files.h.
#include "libs/marketdata/text_vendor_files.h"

#include "libs/marketdata/vendor_numbers.h"

#include <cmath>
#include <string>
#include <vector>

namespace mkt {

namespace {

// Each preset gives the columns of date, time, open, high, low, close, volume and open interest,
// in that order; columns count from 1 and 0 marks a field the files lack. Here the time starts at
// 4 and the open at 6, which leaves three columns for month, day and year and two for hour and
// minute.
constexpr std::array<int32_t, kFieldCount> kCanColumns = {1, 4, 6, 7, 8, 9, 0, 0};
constexpr std::array<int32_t, kFieldCount> kIntradayCsvColumns = {1, 2, 3, 4, 5, 6, 7, 0};
// Column 2 is bound to no field, so the prices sit one column further right than in kCsfColumns.
constexpr std::array<int32_t, kFieldCount> kDailyCsvColumns = {1, 0, 3, 4, 5, 6, 7, 8};
constexpr std::array<int32_t, kFieldCount> kCsfColumns = {1, 0, 2, 3, 4, 5, 6, 7};
constexpr std::array<int32_t, kFieldCount> kQviColumns = {1, 2, 3, 4, 5, 6, 7, 0};

bool IsScaledCode(int32_t code) noexcept { return code == 55 || code == 66; }

// An extension from a layout file is a plain name part, never a way to another folder.
bool IsPlainExtension(std::string_view ext) noexcept {
    // An empty extension passes, because TXTFile::Prepare accepts a layout that names none.
    for (char c : ext)
        if (IsSeparator(c) || c == '.' || c == ':') return false;
    return true;
}

}  // namespace

// CAN ------------------------------------------------------------------

int32_t CANFile::Prepare(std::string_view folder, std::string_view name) {
    const int32_t opened = OpenInFolder(folder, name);
    if (opened != 0) return opened;
    Layout& layout = TextLayout();
    layout.delimiters.assign(1, ' ');
    ConsumeKeyLine();
    // The columns and formats are set after the key line has been taken, so the preset stands
    // whatever that line held.
    layout.SetColumns(kCanColumns);
    ClearSlots();
    layout.date_format = FindDateFormat("MM_DD_CCYY");
    layout.time_format = FindTimeFormat("HH_MM");
    periodicity_ = 'I';
    joins_groups_ = true;
    return 0;
}

// CQG and QLK ----------------------------------------------------------

int32_t CQGFile::Prepare(std::string_view folder, std::string_view name) {
    const int32_t opened = OpenInFolder(folder, std::string(name) + ".csv");
    if (opened != 0) return opened;
    std::string_view header;
    if (!ReadRawLine(header, kKeyLineLength, true)) return MKT_ERR_BAD_TYPE;
    // The second comma-separated field names the periodicity: minutes for
    // intraday files, else its letter. A header without it reads as daily.
    periodicity_ = 'D';
    // A header without a comma leaves 'D' in place and is not searched for a price code.
    const size_t comma = header.find(',');
    if (comma != std::string_view::npos) {
        std::string_view second = header.substr(comma + 1);
        // When no further comma follows, find gives npos and min cuts it back to the field's
        // length.
        second = second.substr(0, std::min(second.find(','), second.size()));
        while (!second.empty() && second.front() == ' ') second.remove_prefix(1);
        // A leading digit means minutes, so "5" gives 'I', while "w" gives 'W'.
        if (!second.empty()) periodicity_ = (second[0] >= '0' && second[0] <= '9') ? 'I' : UpperAscii(second[0]);
        // The search is case-sensitive and starts behind the first comma, so the same text in the
        // first field does not count.
        const size_t code = header.find("FormatCode", comma + 1);
        if (code != std::string_view::npos) TextLayout().ApplyKeyLine(header.substr(code), 39);
    }
    Layout& layout = TextLayout();
    layout.delimiters.assign(1, ',');
    layout.skip = 1;
    layout.date_format = FindDateFormat("MM_DD_CCYY");
    layout.time_format = FindTimeFormat("HH_MM");
    // The mapping has to come before the scale is worked out: code 16 becomes 66 here and only
    // then counts as a scaled code. Codes of zero or below, kPriceCodeNotGiven among them, are
    // left alone.
    if (MapsPriceCodes() && layout.price_code > 0) layout.price_code = QLKFile::MapPriceCode(layout.price_code);
    price_code_ = layout.price_code;
    // The last digit of the code is the power of ten: 55 gives 100000 and 66 gives 1000000, so
    // under code 55 a price of 1.25 becomes 125000.
    multiplier_ = IsScaledCode(price_code_) ? std::pow(10.0, price_code_ % 10) : 1.0;
    layout.SetColumns(periodicity_ == 'I' ? kIntradayCsvColumns : kDailyCsvColumns);
    ClearSlots();
    return 0;
}

// ConvertPrice has already put the scale into the value, so a scaled code is reported as 0.
int32_t CQGFile::ReportedPriceCode(int32_t code) const { return IsScaledCode(code) ? 0 : code; }

double CQGFile::ConvertPrice(double value) const { return IsScaledCode(price_code_) ? value * multiplier_ : value; }

int32_t CQGFile::GetItemList(std::string_view folder) { return ListFolder(folder, true, true); }

// Codes 1 to 10 change sign, while 11 to 14 and 17 to 20 drop by ten, so 3 gives -3 and 13 gives
// 3. Code 16 turns into the scaled code 66; codes without a rule, such as 15 or 34, come back
// unchanged.
int32_t QLKFile::MapPriceCode(int32_t code) noexcept {
    if (code >= 1 && code <= 10) return -code;
    if ((code >= 11 && code <= 14) || (code >= 17 && code <= 20)) return code - 10;
    switch (code) {
    case 16: return 66;
    case 21: return 10;
    case 22: return 100;
    case 31: case 32: case 33: case 35: return -8;
    case 36: return -6;
    case 37: return -5;
    case 38: return -3;
    default: return code;
    }
}

int32_t QLKFile::Open(std::string_view folder, std::string_view name) {
    last_close_ = 0;  // a reader opened again starts without the last file's close
    return CQGFile::Open(folder, name);
}

bool QLKFile::NextBar(MktBarRec& bar) {
    // Lines without prices are left out, except in intraday files where they
    // repeat the last close.
    while (AcceptLine()) {
        FillBar(bar);
        // The open is not tested, so a line with nothing but an open counts as a line without
        // prices.
        if (bar.High == 0 && bar.Low == 0 && bar.Close == 0) {
            // Until a close has been seen there is nothing to repeat, so empty lines at the start
            // are dropped in intraday files too. Closes of 10.5, 0, 11 give three intraday bars,
            // the second at 10.5, but two daily ones.
            if (periodicity_ != 'I' || last_close_ == 0) continue;
            bar.Open = bar.High = bar.Low = bar.Close = last_close_;
        }
        last_close_ = bar.Close;
        return true;
    }
    return false;
}

// CSF ------------------------------------------------------------------

int32_t CSFFile::Prepare(std::string_view folder, std::string_view name) {
    const int32_t opened = OpenInFolder(folder, name);
    if (opened != 0) return opened;
    Layout& layout = TextLayout();
    layout.delimiters.assign(1, ',');
    layout.skip = 0;
    // These files have no time column, so only a date format is set below.
    layout.SetColumns(kCsfColumns);
    ClearSlots();
    layout.date_format = FindDateFormat("YYMMDD");
    periodicity_ = 'D';
    return 0;
}

int32_t CSFFile::GetItemList(std::string_view folder) {
    std::vector<DirEntry> entries;
    // An incomplete listing still reports the entries it found; the error is returned after them.
    const bool whole = FolderEntries(folder, FileMask(), entries);
    for (const DirEntry& entry : entries)
        if (!entry.is_folder) Report(entry.name, entry.name);
    return whole ? 0 : MKT_ERR_OPEN;
}

// QVI ------------------------------------------------------------------

int32_t QVIFile::Prepare(std::string_view folder, std::string_view name) {
    const int32_t opened = OpenInFolder(folder, name);
    if (opened != 0) return opened;
    Layout& layout = TextLayout();
    layout.delimiters.assign(1, ' ');
    ConsumeKeyLine();
    ConsumeKeyLine();
    layout.skip = 1;
    // Set after both key lines, so the preset's columns replace any those lines may have named.
    layout.SetColumns(kQviColumns);
    ClearSlots();
    layout.date_format = FindDateFormat("YYYMMDD");
    layout.time_format = FindTimeFormat("HHMM");
    periodicity_ = UpperAscii(name.back());
    // Only intraday and tick files use the time in column 2. Clearing it here leaves the other
    // columns and the column count of 7 as they were.
    if (periodicity_ != 'I' && periodicity_ != 'T') layout.columns[1] = 0;
    return 0;
}

int32_t QVIFile::GetItemList(std::string_view folder) {
    std::vector<DirEntry> entries;
    const bool whole = FolderEntries(folder, FileMask(), entries);
    for (const DirEntry& entry : entries) {
        // The empty-name test also protects the back() call below.
        if (entry.is_folder || entry.name.empty()) continue;
        const char kind = UpperAscii(entry.name.back());
        if (std::string_view("IDWMT").find(kind) == std::string_view::npos) continue;
        std::string display = entry.name;
        if (kind == 'I' || kind == 'T') {
            File item;
            const int32_t opened = item.OpenInFolder(folder, entry.name);
            // One file that cannot be opened ends the whole listing; items reported before it stay
            // reported.
            if (opened != 0)
                return FailUnopened(opened, folder, entry.name,
                                    "the list shows the minutes or ticks its first lines give");
            Layout& layout = TextLayout();
            // The layout is shared and is overwritten for each file listed. Without the reset, a
            // file lacking the key would show the minutes or ticks of the one before.
            layout.Reset();
            char buffer[kKeyLineLength + 1];
            size_t length = 0;
            bool ended = false;
            for (int i = 0; i < 2 && ReadTextModeLine(item, buffer, kKeyLineLength, length, true, ended); ++i)
                layout.ApplyKeyLine(std::string_view(buffer, length));
            // An intraday file "qvi" whose key lines give 5 minutes is shown as "qvi 5min"; the
            // plain file name is still reported beside it for opening.
            display.push_back(' ');
            display.append(std::to_string(kind == 'I' ? layout.minutes : layout.ticks));
            display.append(kind == 'I' ? "min" : "tks");
        }
        Report(display, entry.name);
    }
    return whole ? 0 : MKT_ERR_OPEN;
}

// TXT ------------------------------------------------------------------

bool TXTFile::FindLayout(std::string_view folder, std::string_view name, bool for_list, bool& any_key) {
    std::vector<std::string> candidates;  // names in the folder; "" ends the folder's turn
    if (for_list) {
        candidates.push_back("txtinfo.inf");
        // Only the first ".inf" file of the listing becomes a candidate; folders that match the
        // mask are passed over.
        for (const DirEntry& entry : ListDirectory(folder, "*.inf"))
            if (!entry.is_folder) {
                candidates.push_back(entry.name);
                break;
            }
    } else {
        candidates.push_back(std::string(name) + ".inf");
        candidates.push_back("txtinfo.inf");
    }
    File layout_file;
    bool found = false;
    // The first candidate that opens wins, so the order of the list is the order of preference.
    for (const std::string& candidate : candidates)
        if (layout_file.OpenInFolder(folder, candidate) == 0) {
            found = true;
            break;
        }
    if (!found) {
        // The loop keeps at least one character, so the root "/" is not trimmed to nothing.
        std::string_view path = folder;
        while (path.size() > 1 && IsSeparator(path.back())) path.remove_suffix(1);  // "A/" names the folder A too
        DiskItem above;
        if (above.SetPath(path) && above.CutLastFolder() && layout_file.OpenInFolder(above.Path(), "txtinfo.inf") == 0)
            found = true;
    }
    if (!found) return false;
    layout_path_ = layout_file.Path();
    any_key = ReadLayoutFile(layout_file);
    // The mask depends on the extension just read, so it must be set after ReadLayoutFile and
    // before GetItemList asks for FileMask.
    SetMaskFromLayout();
    return true;
}

void TXTFile::SetMaskFromLayout() {
    const std::string& ext = TextLayout().ext;
    // Without an extension the ".inf" files themselves are listed, so "abc.inf" stands for item
    // "abc", whose data file Prepare then opens as plain "abc".
    SetFileMask("*." + (ext.empty() ? std::string("inf") : ext));
}

int32_t TXTFile::Prepare(std::string_view folder, std::string_view name) {
    bool any_key = false;
    if (!FindLayout(folder, name, false, any_key)) return MKT_ERR_OPEN;
    Layout& layout = TextLayout();
    if (!IsPlainExtension(layout.ext)) return MKT_ERR_OPEN;
    // With the extension "txt", item "abc" opens "abc.txt"; this reverses the stripping done in
    // GetItemList.
    std::string data_name(name);
    if (!layout.ext.empty()) data_name += "." + layout.ext;
    const int32_t opened = OpenInFolder(folder, data_name);
    if (opened != 0) return opened;
    ClearSlots();
    periodicity_from_spacing_ = true;
    return 0;
}

int32_t TXTFile::GetItemList(std::string_view folder) {
    // Clears what an earlier reader left in the shared layout, its extension included, before the
    // mask is built from it.
    TextLayout().Reset();
    std::vector<DirEntry> entries;
    // This first pass only proves that the folder can be read, so an unreadable folder is reported
    // as such and not as one lacking a layout.
    if (!FolderEntries(folder, {}, entries)) return MKT_ERR_OPEN;
    // Without a layout the folder's files cannot be read, and so are not
    // listed: the user learns which layout files were looked for.
    bool any_key = false;
    if (!FindLayout(folder, {}, true, any_key)) {
        SetOpenFailureText("Neither \"txtinfo.inf\" nor another \".inf\" file is in " + std::string(folder) +
                           ", nor \"txtinfo.inf\" in the folder above; the layout of the folder's files is read "
                           "from one of them");
        // A missing layout gives an empty list and an explaining text, not an error code.
        return 0;
    }
    if (!any_key)
        return FailFor(0, layout_path_, "the file holds no key line (\"key = value\"); the layout of the folder's files "
                                        "is read from it");
    // The folder is read again because the mask is known only now.
    const bool whole = FolderEntries(folder, FileMask(), entries);
    for (const DirEntry& entry : entries) {
        if (entry.is_folder || EqualNoCase(entry.name, "txtinfo.inf")) continue;
        const std::string bare = NameWithoutExtension(entry.name);
        Report(bare, bare);
    }
    return whole ? 0 : MKT_ERR_OPEN;
}

}  // namespace mkt
