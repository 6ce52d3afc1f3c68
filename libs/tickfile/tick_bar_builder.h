// tick_bar_builder.h — builds the bars of one session of one day from its
// ticks, block after block: N-minute bars (with flat bars for minutes
// without ticks), N-tick bars, or the plain ticks themselves. The bars go
// straight into the caller's set; the open bar is written when it closes.
#pragma once
#include "libs/tickfile/tick_bar_set.h"
#include "libs/tickfile/tick_decoder.h"

#include <vector>

namespace tmtick {

class TTickBarBuilder {
public:
    // `filled` is the set's count of bars, advanced as bars close; bars are
    // written only below capacity - 1, so the next date always fits.
    TTickBarBuilder(TickBarSet& set, int capacity, int bar_type, int mode, int merge_percent, int& filled,
                    int& side) noexcept
        : set_(set), capacity_(capacity), type_(bar_type), mode_(mode), merge_percent_(merge_percent),
          filled_(filled), side_(side) {}

    // Starts a session of `date`: its start and end in minutes after midnight
    // (an end before the start lies on the next day), its price scale and
    // opening price in units.
    void BeginSession(int date, int start_minute, int end_minute, const TPartHeader& part, int price_scale) noexcept;
    // Adds a block's ticks; 0, or TT_ERR_SET_FULL.
    int AddTicks(const std::vector<TTick>& ticks) noexcept;
    // Stores the open bar, pads minute bars to the session end and merges a
    // short last bar; 0, or TT_ERR_SET_FULL.
    int EndSession() noexcept;

private:
    double Price(int64_t units) const noexcept;
    int OpenBar(int64_t units, int32_t stamp) noexcept;
    void CloseBar() noexcept;
    int FlatBar(int32_t stamp) noexcept;
    void MergeShortLastBar() noexcept;

    TickBarSet& set_;
    int capacity_;
    int type_;
    int mode_;
    int merge_percent_;
    int& filled_;
    int& side_;

    int date_ = 0;
    int start_ = 0, end_ = 0;
    int denominator_ = 1;
    int price_scale_ = 0;
    int first_bar_ = 0;          // the session's first bar; nothing before it is merged into
    bool any_tick_ = false;
    int64_t last_units_ = 0;     // the previous tick's price, or the session's open
    bool have_previous_ = false;
    double previous_price_ = 0;  // for the up/down side, across sessions

    bool open_ = false;
    int32_t bar_end_ = 0;        // minute bars: the stamp of the bar being filled
    int64_t o_ = 0, h_ = 0, l_ = 0, c_ = 0;
    int64_t up_ = 0, down_ = 0, volume_ = 0;
    int ticks_in_bar_ = 0;
    int32_t last_minute_ = 0;
};

}  // namespace tmtick
