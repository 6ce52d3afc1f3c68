// tick_decoder.cpp — see tick_decoder.h.
#include "libs/tickfile/tick_decoder.h"

#include "libs/tickfile/bit_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tmtick {
namespace {

// Rebuilds ticks from a block's two bit streams and converts their prices and times to the forms
// callers ask for. DecodeBlock runs the price stream first, which creates the ticks with minute
// and price, and the volume stream then fills in one volume per tick in the same order. Prices
// stay whole units until PriceByMode divides or formats them. The table here is indexed by a 5-bit
// volume code.
constexpr int kVolumeSizes[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  15,  16,
                                  17, 18, 19, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 100, 200, 500};

// Keeps a running price and minute, and appends a tick after each code that is not a time jump.
// Each block starts again from the part's opening price and first minute, not from the end of the
// block before, so blocks can be decoded independently.
int DecodePrices(TBitReader& r, const TBlock& block, const TPartHeader& part, std::vector<TTick>& out) {
    uint32_t v = 0;
    int64_t k = 1;
    if (block.flags & kBlockMultiplier) {
        if (!r.Read((block.flags & kBlockMultiplier8) ? 8 : 4, v)) return TT_ERR_STREAM;
        k = v;
    }
    int64_t steps[4] = {1, 2, 3, 4};
    if (block.flags & kBlockSteps) {
        const int w = (block.flags & kBlockSteps8) ? 8 : 4;
        for (auto& s : steps) {
            if (!r.Read(w, v)) return TT_ERR_STREAM;
            s = v;
        }
    }
    // Large steps count from the smallest positive number missing from the step table, as the
    // table already covers the smaller ones. Steps 1, 2, 3, 4 give base 5; steps 1, 2, 5, 10 give
    // base 3. Four entries cannot fill 1 to 5, so a base is always found.
    int64_t base = 0;
    for (int b = 1; b <= 19; ++b) {
        if (std::find(std::begin(steps), std::end(steps), b) == std::end(steps)) {
            base = b;
            break;
        }
    }
    int64_t units = part.open_units;
    int64_t minute = part.FirstMinute();
    // Time jumps add at most 1025 minutes each and the stream is at most 64 KiB,
    // so the minute stays far inside 32 bits; the check keeps that explicit.
    constexpr int64_t kMinuteLimit = std::numeric_limits<int32_t>::max();
    out.clear();
    out.reserve(static_cast<size_t>(block.count));
    while (static_cast<int>(out.size()) < block.count) {
        int64_t delta = 0;
        int advance = 0;
        uint32_t c;
        if (!r.Read(2, c)) return TT_ERR_STREAM;
        // Codes 0, 1 and 2 mean down one step, unchanged and up one step; 3 escapes to the next
        // level, which repeats them with a minute advance.
        if (c < 3) {
            delta = (static_cast<int64_t>(c) - 1) * steps[0];
        } else {
            if (!r.Read(2, c)) return TT_ERR_STREAM;
            if (c < 3) {
                delta = (static_cast<int64_t>(c) - 1) * steps[0];
                advance = 1;
            } else {
                if (!r.Read(2, c)) return TT_ERR_STREAM;
                if (c < 3) {
                    delta = steps[c + 1];
                } else {
                    uint32_t large, wide;
                    if (!r.Read(1, large) || !r.Read(1, wide)) return TT_ERR_STREAM;
                    // The short form covers 2 to 9 minutes and the wide form 2 to 1025; a single
                    // minute is left to the advance flag. The loop continues without counting a
                    // tick.
                    if (!large) {  // time jump, no tick
                        if (!r.Read(wide ? 10 : 3, v)) return TT_ERR_STREAM;
                        minute += static_cast<int64_t>(v) + 2;
                        if (minute > kMinuteLimit) return TT_ERR_STREAM;
                        continue;
                    }
                    if (!wide) {
                        if (!r.Read(3, v)) return TT_ERR_STREAM;
                        delta = base + v;
                    } else {
                        if (!r.Read(10, v)) return TT_ERR_STREAM;
                        // 1023 is reserved as the escape to a signed 16-bit value, so the 10-bit
                        // form reaches base + 1022.
                        if (v == 1023) {
                            if (!r.Read(16, v)) return TT_ERR_STREAM;
                            delta = base + static_cast<int16_t>(static_cast<uint16_t>(v));
                        } else {
                            delta = base + v;
                        }
                    }
                }
                // Both bits follow every third-level tick, table step or large step alike, and
                // must be read to keep the stream aligned.
                uint32_t sign, adv;
                if (!r.Read(1, sign) || !r.Read(1, adv)) return TT_ERR_STREAM;
                if (sign) delta = -delta;
                advance = static_cast<int>(adv);
            }
        }
        minute += advance;
        if (minute > kMinuteLimit) return TT_ERR_STREAM;
        units += k * delta;
        out.push_back(TTick{static_cast<int32_t>(minute), units, 0});
    }
    return 0;
}

// Expects ticks already filled by DecodePrices, since the stream carries no count of its own. Its
// first bits give the width of raw values and whether the six common sizes are replaced.
int DecodeVolumes(const TBlock& block, int unit, std::vector<TTick>& ticks) {
    TBitReader r(block.volume.data(), block.volume.size());
    uint32_t width, custom, v;
    if (!r.Read(5, width) || !r.Read(1, custom)) return TT_ERR_STREAM;
    int64_t table[6] = {1, 2, 3, 4, 5, 10};
    if (custom) {
        uint32_t wide;
        if (!r.Read(1, wide)) return TT_ERR_STREAM;
        for (auto& t : table) {
            if (!r.Read(wide ? 7 : 4, v)) return TT_ERR_STREAM;
            t = v;
        }
    }
    for (auto& tick : ticks) {
        uint32_t g;
        if (!r.Read(3, g)) return TT_ERR_STREAM;
        if (g < 6) {
            tick.volume = table[g] * unit;
        } else if (g == 6) {
            if (!r.Read(5, v)) return TT_ERR_STREAM;
            tick.volume = static_cast<int64_t>(kVolumeSizes[v]) * unit;
        } else {
            if (!r.Read(static_cast<int>(width), v)) return TT_ERR_STREAM;
            tick.volume = static_cast<int64_t>(v) * unit;
            uint32_t tenth;
            if (!r.Read(1, tenth)) return TT_ERR_STREAM;
            // The extra digit adds tenths of a unit: raw 12 with tenth 3 and unit 100 gives 1200 +
            // 30 = 1230 shares.
            if (tenth) {
                if (!r.Read(4, v)) return TT_ERR_STREAM;
                tick.volume += static_cast<int64_t>(v) * unit / 10;
            }
        }
    }
    return 0;
}

}  // namespace

// On an error, out may hold the ticks decoded so far, so callers must check the result before
// using it.
int DecodeBlock(const TBlock& block, const TPartHeader& part, bool want_volume, std::vector<TTick>& out) {
    TBitReader r(block.price.data(), block.price.size());
    if (int e = DecodePrices(r, block, part, out)) return e;
    if (want_volume && part.volume_unit > 0 && !block.volume.empty()) {
        if (int e = DecodeVolumes(block, part.volume_unit, out)) return e;
    }
    return 0;
}

double PriceByMode(int64_t units, int denominator, int price_scale, int mode) noexcept {
    const double x = static_cast<double>(units) / denominator;
    if (mode & TT_MODE_SCALED) return x;
    if (!(mode & TT_MODE_DISPLAY)) return static_cast<double>(units);
    if (price_scale >= 0) {
        const int c = std::min(price_scale, 99);
        return std::round(x * std::pow(10.0, c));  // std::round rounds half away from zero
    }
    const int c = std::max(price_scale, -9);
    // Negative codes show binary fractions: -3 gives 32nds, so 110.5 becomes 110 * 100 + 16 =
    // 11016.
    const double den = std::ldexp(1.0, 2 - c);
    double whole = std::trunc(x);
    double f = x < 0 ? 0 : std::round((x - whole) * den);
    // Rounding can reach a full denominator: 99.999 in 32nds rounds to 32 and must carry to 100
    // and 0.
    if (f >= den) {
        f = 0;
        whole += 1;
    }
    const double b = c == -1 ? 10 : c >= -4 ? 100 : c >= -7 ? 1000 : 10000;
    return whole * b + f;
}

int16_t TimeByMode(int32_t minute, int mode) noexcept {
    if (mode & TT_MODE_MINUTES) return static_cast<int16_t>(minute);
    // The second remainder brings negative minutes into the day: -30 becomes 1410, shown as 2330.
    const int32_t m = ((minute % 1440) + 1440) % 1440;
    return static_cast<int16_t>(m / 60 * 100 + m % 60);
}

}  // namespace tmtick

namespace tmtick {
float ToFloat(double v) noexcept {
    constexpr double kMax = std::numeric_limits<float>::max();
    // NaN passes through std::clamp unchanged, so it needs its own test.
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -kMax, kMax));
}
int32_t ToInt32(int64_t v) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace tmtick
