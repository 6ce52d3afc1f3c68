// fuzz_folder.h — turns one fuzz input into the files of a vendor folder and
// drives the library's exports over them, as a caller would: list the items,
// open each (and a few fixed names), read every bar and check it, close.
// Input layout: as fuzz/fuzz_files.h writes the files of one input.
#pragma once
#include "common/bar_dates.h"
#include "fuzz/fuzz_files.h"
#include "libs/marketdata/quotelink4.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

inline std::vector<std::string>& ListedNames() {
    static std::vector<std::string> names;
    return names;
}

inline uint8_t CollectName(const char*, const char* item) {
    if (ListedNames().size() < 8) ListedNames().push_back(item);
    return 1;
}

// Opens one item and reads all its bars (at most a bound, so a hostile count
// cannot make one input run for long). Every bar handed out is dated, in
// order (the lines of a text tick file in any order), with prices that are
// prices: anything else stops the fuzzer with the input kept.
inline void ReadItem(const char* type, const std::string& folder, const std::string& name) {
    MktFileInfo info{};
    const int32_t count = MktFileOpen(type, folder.c_str(), name.c_str(), &info);
    civil::TBarDateOrder order;
    order.TakeAnyOrder(std::string(type) == "QVI" && info.Periodicity == 'T');
    MktBarRec bar{};
    for (int i = 0; count > 0 && i < 200000 && MktReadBar(&bar); ++i)
        Check(civil::HasBarNumbers(bar) && order.Accept(bar.DateTime));
    MktFileClose();
}

// Lists the folder, then opens every listed item and the fixed names.
inline void Exercise(const char* type, const std::string& folder, const std::vector<std::string>& names) {
    ListedNames().clear();
    MktGetItemList(type, folder.c_str(), CollectName);
    std::vector<std::string> all = ListedNames();
    all.insert(all.end(), names.begin(), names.end());
    for (const std::string& name : all) ReadItem(type, folder, name);
}

}  // namespace fuzz
