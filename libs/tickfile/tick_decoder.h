// tick_decoder.h — turns a tick block's bit streams into ticks. The price
// stream holds 2-bit codes for small price steps and minute advances, with
// escapes to a step table, to large steps and to time jumps; the volume
// stream holds 3-bit codes into a table of common sizes with an escape to a
// raw value. Both are decoded strictly within their bytes.
#pragma once
#include "libs/tickfile/tick_file.h"

#include <cstdint>
#include <vector>

namespace tmtick {

struct TTick {
    int32_t minute;   // minutes after midnight of the day; past 1440 on the next day
    int64_t units;    // price in units of 1 / the part's denominator
    int64_t volume;   // shares
};

// Decodes a block of `part`; with want_volume and a part that stores volumes
// the volume stream is decoded too (else volumes are 0). Returns 0, or
// TT_ERR_STREAM for an overrun or a malformed stream.
int DecodeBlock(const TBlock& block, const TPartHeader& part, bool want_volume, std::vector<TTick>& out);

// The price of `units` by mode: scaled (units / denominator), display form
// of the price-scale code, or raw units.
double PriceByMode(int64_t units, int denominator, int price_scale, int mode) noexcept;

// HHMM of a minute count (a day's worth or more wraps), or the minutes
// themselves with the minutes mode.
int16_t TimeByMode(int32_t minute, int mode) noexcept;

}  // namespace tmtick

namespace tmtick {
// A double as a float, held within the float range.
float ToFloat(double v) noexcept;
// A count as an int32, held within its range.
int32_t ToInt32(int64_t v) noexcept;
}  // namespace tmtick
