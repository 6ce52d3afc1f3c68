// tick_bar_walk.h — the readers behind GetTicks and GetTickBars: one block of
// a day's ticks, and the walk over the trading days of a range that switches
// between per-year files and between the months of a futures contract by its
// rollover table, building bars of the set's type day after day.
#pragma once
#include "libs/tickfile/tmtick32.h"

namespace tmtick {

int ReadTicks(const char* path, int date, TickDayHeader* day, int session, int part, int16_t* times,
              float* prices, int32_t* volumes, int mode);

int FillTickBars(char* path, int first_date, int last_date, TickBarSet& set, TickDayHeader* work);

}  // namespace tmtick
