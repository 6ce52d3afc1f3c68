// data_type_table.cpp — see data_type_table.h.
#include "libs/marketdata/data_type_table.h"

#include "libs/marketdata/aiq_file.h"
#include "libs/marketdata/csi_file.h"
#include "libs/marketdata/ct_file.h"
#include "libs/marketdata/dj_file.h"
#include "libs/marketdata/es_file.h"
#include "libs/marketdata/fs_file.h"
#include "libs/marketdata/kxdb_file.h"
#include "libs/marketdata/mt_file.h"
#include "libs/marketdata/tc4_file.h"
#include "libs/marketdata/tc_file.h"
#include "libs/marketdata/text_vendor_files.h"
#include "libs/marketdata/tt_file.h"
#include "libs/marketdata/vendor_numbers.h"
#include "libs/marketdata/xt_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mkt {

namespace {

// Two tables sharing one index tie a data-type code to its text and to the function that makes its
// reader. CreateReader cuts the caller's code, finds its row through FindDataType, calls that
// row's maker and then sets the by-symbol flag. A row's position must equal its first number,
// since that number is used as an array position; a row inserted in the middle shifts both tables
// and IsBySymbolIndex.
constexpr DataTypeEntry kTable[kDataTypeCount] = {
    {0, "AIQ", "dta"},   {1, "CAN", "can"},   {2, "CQG", "csv"},    {3, "CSF", "csf"},  {4, "CSI", nullptr},
    {5, "CSIS", nullptr}, {6, "CT", nullptr}, {7, "DJ", nullptr},   {8, "QVI", "qv?"},  {9, "ES", nullptr},
    {10, "FS", nullptr}, {11, "XT", "xt"},    {12, "KX", nullptr},  {13, "KXA", nullptr}, {14, "KXDB", nullptr},
    {15, "KXDBS", nullptr}, {16, "MT", "pro"}, {17, "QLK", "csv"},  {18, "TC", nullptr}, {19, "TC4", nullptr},
    {20, "TC4S", nullptr}, {21, "TT", "tt?"}, {22, "TXT", "inf"},
};

using ReaderMaker = std::unique_ptr<MktFile> (*)(const DataTypeEntry&);

template <class Reader>
std::unique_ptr<MktFile> Make(const DataTypeEntry& entry) {
    return std::make_unique<Reader>(entry);
}

// The reader of each row.
constexpr ReaderMaker kMakers[kDataTypeCount] = {
    Make<AIQFile>, Make<CANFile>, Make<CQGFile>, Make<CSFFile>, Make<CSIFile>, Make<CSIFile>,
    Make<CTFile>,  Make<DJFile>,  Make<QVIFile>, Make<ESFile>,  Make<FSFile>,  Make<XTFile>,
    Make<CTFile>,  Make<CTFile>,  Make<KXDBFile>, Make<KXDBFile>, Make<MTFile>, Make<QLKFile>,
    Make<TCFile>,  Make<TC4File>, Make<TC4File>, Make<TTFile>,  Make<TXTFile>,
};

// These rows share a reader class with a plain row, 5 with 4 and 20 with 19 for example, so the
// flag must come from the index.
bool IsBySymbolIndex(int index) noexcept { return index == 5 || index == 13 || index == 15 || index == 20; }

}  // namespace

const DataTypeEntry& DataTypeAt(int index) noexcept {
    // The 23 of an unlisted code lands on row 0 here, so callers must test for it first.
    return kTable[index >= 0 && index < kDataTypeCount ? index : 0];
}

int FindDataType(std::string_view code) noexcept {
    for (const DataTypeEntry& entry : kTable)
        if (EqualNoCase(code, entry.code)) return entry.index;
    return kDataTypeCount;
}

int32_t CreateReader(const char* code, std::unique_ptr<MktFile>& reader) {
    const char* text = code ? code : "";
    // Looks at 21 characters at most. The length is taken before the blank cut, so "CT" with 19
    // blanks after it is refused.
    const size_t length = strnlen(text, kMaxDataTypeCode + 1);
    if (length > kMaxDataTypeCode) return MKT_ERR_BAD_TYPE;
    std::string_view cut(text, length);
    // Without a blank, find gives npos and min turns it into the full length.
    cut = cut.substr(0, std::min(cut.find(' '), cut.size()));
    const int index = FindDataType(cut);
    if (index >= kDataTypeCount || !kMakers[index]) return MKT_ERR_NO_READER;
    try {
        reader = kMakers[index](kTable[index]);
    } catch (const std::bad_alloc&) {
        // The maker throws before the assignment, so `reader` keeps what it held.
        return MKT_ERR_NO_READER;
    }
    reader->SetBySymbol(IsBySymbolIndex(index));
    return 0;
}

}  // namespace mkt
