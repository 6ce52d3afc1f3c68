// price_codes.h — the price-format code that suits the size of a file's
// prices. The readers give it to a file that names no code of its own, and
// the programs use it in place of a code they do not know, so both follow
// one rule.
#pragma once
#include <cstdint>

namespace pricecode {

// Above 10000 one decimal, above 1000 two, above 10 three, else four.
constexpr int32_t ForLargestPrice(double largest) noexcept {
    if (largest > 10000.0) return 1;
    if (largest > 1000.0) return 2;
    if (largest > 10.0) return 3;
    return 4;
}

}  // namespace pricecode
