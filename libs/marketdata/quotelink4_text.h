// quotelink4_text.h — the texts the market-data library hands out through its
// text calls (MktOpenFailureText, MktOpenNotice, MktUnopenedFile,
// MktOpenedFile), read whole for the user however long they are.
// C++ callers only; the C interface stays as quotelink4.h declares it.
#pragma once
#include "libs/marketdata/quotelink4.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mkt {

// The text `call` writes; empty when it has none. A call whose text does not
// fit writes nothing and answers -1: it is asked again with room for it (the
// text stays until the next open or list), so that a reason naming a long
// path reaches the user whole rather than not at all.
inline std::string LibraryText(int32_t (*call)(char*, int32_t)) {
    constexpr size_t kLargest = size_t{1} << 24;
    std::vector<char> buffer(4096);
    for (;;) {
        const int32_t length = call(buffer.data(), static_cast<int32_t>(buffer.size()));
        if (length >= 0) return std::string(buffer.data(), static_cast<size_t>(length));
        if (buffer.size() >= kLargest) return {};
        buffer.resize(buffer.size() * 16);
    }
}

}  // namespace mkt
